/// \class zp::DijkstraRequest
/// A Dijkstra map computed by the path manager a few cells at a time within
/// each frame's budget, the way its path searches are, so that a map of a
/// large level costs no frame its rate. The game sets up the plan (size,
/// costs, goals), hands the request to the manager, and reads the last
/// finished map while the next one is computed; the manager owns the request
/// and the game holds a pointer only to use it and to end it.
/// \code
/// auto request = std::make_unique<zp::DijkstraRequest>();
/// request->getPlan().setCosts(walls);
/// request->getPlan().addGoal(hero_x, hero_y);
/// zp::DijkstraRequest* p_chase = request.get();
/// zp::PathManager::getInstance().addDijkstra(std::move(request));
/// // Every turn the hero moves:
/// p_chase->getPlan().clearGoals();
/// p_chase->getPlan().addGoal(hero_x, hero_y);
/// p_chase->start();
/// // Every monster, every step:
/// zp::GridCell next;
/// if (p_chase->getMap().nextStep(x, y, next)) ...
/// \endcode
#pragma once

#include <functional>

#include <zephel/grid/DijkstraMap.h>

namespace zp {

class DijkstraRequest {
 public:
  /// How many cells one step of the path manager settles: a step takes about
  /// as long as one step of a path search.
  static constexpr int CELLS_PER_STEP = 8;

  /// A request with an empty plan, not computing.
  DijkstraRequest();
  DijkstraRequest(const DijkstraRequest&) = delete;
  DijkstraRequest& operator=(const DijkstraRequest&) = delete;

  /// The map to compute next: its size, costs and goals are the game's to
  /// set before start. Changing it while it is computed abandons that
  /// computation (start again).
  DijkstraMap& getPlan();
  /// Begins computing the plan, continued by the path manager's cycles once
  /// the request is added to it; with a flee factor below zero, the finished
  /// goal map is then turned into a flee map (DijkstraMap::makeFlee) before
  /// it counts as finished. 0; -1 and nothing started when the plan cannot
  /// start (DijkstraMap::start's lines) or the flee factor is not a number below
  /// zero or 0 ("DijkstraRequest::start(): Error! Flee factor %g not below zero or 0. Nothing computed.").
  int start(float flee_factor = 0.0f);
  /// Whether a computation is under way.
  bool isComputing() const;
  /// The last finished map, which stays as it is while the next one is
  /// computed; a map of no cells before the first is finished.
  const DijkstraMap& getMap() const;
  /// How many maps this request has finished.
  int getFinishedCount() const;
  /// What to call each time a map is finished, from within the path
  /// manager's cycle; it may start the request again or end it through the
  /// manager.
  void setOnFinished(std::function<void(DijkstraRequest&)> on_finished);

  /// Settles up to count cells of the plan and, when it is finished, makes it
  /// the map and calls the function set, last of all: the function may
  /// destroy the request. The number of cells settled, or -1 when the plan's
  /// step failed (logged, and the computation abandoned); when p_finished is
  /// given, whether this call finished a map goes there before the function
  /// is called. The path manager calls it; a game without the manager may too.
  int advance(int count, bool* p_finished = nullptr);

 private:
  DijkstraMap plan;
  DijkstraMap finished;
  float flee_factor;
  bool fleeing;
  int finished_count;
  std::function<void(DijkstraRequest&)> on_finished;
};

}  // namespace zp
