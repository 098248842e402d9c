/// \class zp::DijkstraMap
/// The cost of the cheapest walk from every cell of a grid to the nearest of
/// any number of goals, with the path finder's moves: eight neighbours, a
/// straight step costing the entered cell's cost and a diagonal one that cost
/// times the square root of 2, and no diagonal step between two impassable
/// cells. One map serves every monster that heads for the same goals: each
/// asks nextStep for its way downhill. Multiplied by a negative factor and
/// scanned again (makeFlee) it becomes a map for running away that still
/// prefers open ground to corners. Whoever makes one owns it; large maps can
/// be computed a few cells a frame by the path manager (DijkstraRequest).
/// \code
/// zp::DijkstraMap chase;
/// chase.setCosts(walls);          // a set cell is impassable, the others cost 1
/// chase.addGoal(hero_x, hero_y);
/// chase.compute();
/// zp::GridCell next;
/// if (chase.nextStep(orc_x, orc_y, next)) orc->moveTo(next);
/// \endcode
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include <zephel/grid/BitGrid.h>

namespace zp {

class DijkstraMap {
 public:
  /// The distance of a cell no goal can be reached from.
  static constexpr float UNREACHED = std::numeric_limits<float>::infinity();
  /// The highest cost of a cell; 0 is impassable.
  static constexpr int MAX_COST = 255;
  /// The largest goal value, either way from 0.
  static constexpr float MAX_GOAL_VALUE = 16777216.0f;

  /// A map of no cells.
  DijkstraMap();

  /// Makes the map width x height cells, each of cost 1, with no goal and
  /// nothing computed. 0; -1 and the map unchanged for a size that is not
  /// positive ("DijkstraMap::setSize(): Error! Size %d x %d not positive. Map unchanged.")
  /// or too large for memory or BitGrid::MAX_CELLS
  /// ("DijkstraMap::setSize(): Error! Unable to hold %d x %d cells. Map unchanged.").
  int setSize(int width, int height);
  /// Sizes the map as the grid, a set cell impassable and every other cell
  /// of cost 1, with no goal and nothing computed. 0; -1 and the map
  /// unchanged as setSize refuses, with the same lines.
  int setCosts(const BitGrid& blocked);
  /// The width in cells.
  int getWidth() const;
  /// The height in cells.
  int getHeight() const;

  /// Sets what entering the cell costs: 0 for impassable, up to MAX_COST.
  /// What was computed is forgotten (isDone turns false). 0; -1 and nothing
  /// changed for a cell off the map
  /// ("DijkstraMap::setCost(): Error! Cell (%d,%d) outside the %d x %d map. Nothing set.")
  /// or a cost out of range ("DijkstraMap::setCost(): Error! Cost %d not in [0,255]. Nothing set.").
  int setCost(int x, int y, int cost);
  /// What entering the cell costs; 0 (impassable) off the map.
  int getCost(int x, int y) const;

  /// Adds a goal: the cell starts at value (0 for a plain goal; a lower
  /// value draws harder). A goal on an impassable cell keeps its value and
  /// can be stepped onto (the hero who is himself an obstacle). What was
  /// computed is forgotten. 0; -1 and nothing added for a cell off the map
  /// ("DijkstraMap::addGoal(): Error! Goal (%d,%d) outside the %d x %d map. Not added.")
  /// or a value that is no number or beyond MAX_GOAL_VALUE
  /// ("DijkstraMap::addGoal(): Error! Goal value %g out of range. Not added.").
  int addGoal(int x, int y, float value = 0.0f);
  /// Removes every goal; what was computed is forgotten.
  void clearGoals();
  /// The number of goals added (one cell added twice counts twice).
  int getGoalCount() const;

  /// Computes the whole map from the goals. 0; -1 and nothing computed for a
  /// map of no cells ("DijkstraMap::compute(): Error! Map has no cells. Nothing computed."),
  /// one with no goal ("DijkstraMap::compute(): Error! No goal set. Nothing computed.")
  /// or when memory runs out
  /// ("DijkstraMap::compute(): Error! Out of memory. Nothing computed.").
  int compute();
  /// Turns the finished map into one for running away: every reached cell
  /// starts at its distance times factor (negative; -1.2 is usual) and the
  /// map is scanned again, so that a cell next to a dead end is worth less
  /// than one with a way past the chaser. 0; -1 and the map unchanged for a
  /// factor that is not below zero or is no finite number
  /// ("DijkstraMap::makeFlee(): Error! Factor %g not a number below zero. Nothing computed."),
  /// a map not finished ("DijkstraMap::makeFlee(): Error! No finished map to flee from. Nothing computed.")
  /// or when memory runs out ("DijkstraMap::makeFlee(): Error! Out of memory. Nothing computed.").
  int makeFlee(float factor = -1.2f);

  /// Begins computing the map from the goals, to be carried on by step: as
  /// compute, with "DijkstraMap::start(): " in place of "DijkstraMap::compute(): "
  /// in its lines.
  int start();
  /// Begins turning the finished map into a flee map, to be carried on by
  /// step: as makeFlee, with "DijkstraMap::startFlee(): " in its lines.
  int startFlee(float factor = -1.2f);
  /// Carries the computation on by up to count cells settled: their
  /// distances are final. Returns the number settled; 0 when nothing is
  /// being computed. The map is done (isDone) after the call that settles
  /// its last cell, however the cells are split between calls. -1 when
  /// memory ran out ("DijkstraMap::step(): Error! Out of memory. Computation abandoned.").
  int step(int count);
  /// Whether a computation is under way.
  bool isComputing() const;
  /// Whether the map is finished and nothing changed since.
  bool isDone() const;

  /// The cost of the cheapest walk from the cell to a goal (plus the goal's
  /// value; on a flee map, its value); UNREACHED for a cell no goal can be
  /// reached from, for an impassable cell that is not a goal, off the map, and
  /// before anything is computed. While a computation is under way, only the
  /// cells settled so far are final.
  float getDistance(int x, int y) const;
  /// The step downhill from the cell on the finished map: the neighbour that
  /// is reached by a move the path finder allows, whose distance is lower
  /// than the cell's own and for which the move's cost plus its distance is
  /// least, ties going to the first in the order above-left, above,
  /// above-right, left, right, below-left, below, below-right. On a goal
  /// map it lies on a cheapest walk to a goal. From an impassable cell (a
  /// monster that is itself an obstacle) every reached neighbour counts.
  /// True with the cell in next; false, next unchanged, at the bottom (a
  /// goal), where no neighbour is reached, and, with a line, for a cell off
  /// the map ("DijkstraMap::nextStep(): Error! Cell (%d,%d) outside the %d x %d map. No step.")
  /// or a map not finished ("DijkstraMap::nextStep(): Error! No finished map. No step.").
  bool nextStep(int x, int y, GridCell& next) const;

 private:
  // What keeps a start from happening; NONE when it can.
  enum Problem { NONE, NO_CELLS, NO_GOAL, NOT_FINISHED, BAD_FACTOR };
  enum State { IDLE, COMPUTING, DONE };
  struct Seed {
    float value;
    std::uint32_t index;
  };

  // Fills the seeds and the distances and starts the scan; throws
  // std::bad_alloc when memory runs out.
  void begin(bool flee, float factor);
  // Moves to the next cell waiting that is not settled yet, past settled
  // ones and empty buckets, putting starting cells in their buckets on the
  // way: true when there is one, at place in the current bucket; false, and
  // the map done, when none is left.
  bool seekNext();
  // Settles one cell: relaxes its neighbours.
  void settle(std::uint32_t index);
  // Forgets what was computed.
  void forget();
  // The padded index of a cell: the map has a border of impassable cells
  // all round, so that a neighbour is never off the storage.
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y + 1) * padded_width + static_cast<std::size_t>(x + 1); }
  bool onMap(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  int width;
  int height;
  int padded_width;
  State state;
  // Per padded cell: the cost of entering it, its distance, and whether the
  // current computation settled it.
  std::vector<std::uint8_t> costs;
  std::vector<float> distances;
  std::vector<std::uint8_t> settled;
  std::vector<Seed> goals;
  // The starting cells of the current computation, by value, and the next
  // one not yet put in a bucket.
  std::vector<Seed> seeds;
  std::size_t next_seed;
  // The cells waiting, by the whole part of their distance, in a ring of
  // buckets: every step costs at least 1 and at most 255 times the square
  // root of 2, so that a bucket is done before anything lands in it and the
  // ring never wraps onto a bucket in use.
  static constexpr int RING = 512;
  std::vector<std::vector<std::uint32_t>> ring;
  long long bucket;
  std::size_t place;
  std::size_t waiting;
};

}  // namespace zp
