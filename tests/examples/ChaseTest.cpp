// chase driven headless: the maze read from its map (and refused with the line
// and the reason when malformed), coins scored, guards that find the shortest
// route to the player and plan again when the player moves, caught and cleared
// rounds and the restart.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ChaseGame.h"
#include "Coin.h"
#include "ExampleFixture.h"
#include "Guard.h"
#include "Maze.h"
#include "Player.h"
#include "Spawn.h"

namespace {

class Chase : public zp_test::ExampleFixture {
 protected:
  Chase() : ExampleFixture("chase") {}
  void SetUp() override {
    ExampleFixture::SetUp();
    zp::ResourceManager& resources = zp::ResourceManager::getInstance();
    for (const char* label : {"player", "guard", "coin"})
      ASSERT_EQ(resources.loadSprite(std::string("sprites/") + label + ".txt", label), 0);
    for (const char* label : {"coin", "caught", "cleared"})
      ASSERT_EQ(resources.loadSound(std::string("sounds/") + label + ".wav", label), 0);
  }
  ChaseGame* start(const std::string& map_text) {
    Maze maze;
    EXPECT_EQ(maze.parse(map_text), 0);
    return new ChaseGame(maze);
  }
  std::vector<Guard*> guards() const {
    std::vector<Guard*> result;
    zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects();
    zp::ObjectListIterator li(&all);
    for (li.first(); !li.isDone(); li.next())
      if (li.currentObject()->getType() == "Guard") result.push_back(static_cast<Guard*>(li.currentObject()));
    return result;
  }
};

// The length of the shortest route between two cells over the maze's free
// cells, moving as the path finder does: to any of the eight neighbours, a
// straight step costing 1 and a diagonal one the square root of 2, a diagonal
// refused only when both cells beside it are walls. A breadth-first search in
// order of length (Dijkstra's), independent of the engine's A*.
double shortestRoute(const Maze& maze, Cell from, Cell to) {
  const int w = maze.getWidth();
  const int h = maze.getHeight();
  std::vector<double> best(static_cast<size_t>(w * h), std::numeric_limits<double>::infinity());
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> frontier;
  best[static_cast<size_t>(from.y * w + from.x)] = 0;
  frontier.push({0, from.y * w + from.x});
  while (!frontier.empty()) {
    auto [length, index] = frontier.top();
    frontier.pop();
    const Cell cell{index % w, index / w};
    if (cell == to) return length;
    if (length > best[static_cast<size_t>(index)]) continue;
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) {
        const Cell next{cell.x + dx, cell.y + dy};
        if ((dx == 0 && dy == 0) || maze.isWall(next)) continue;
        if (dx != 0 && dy != 0 && maze.isWall(Cell{next.x, cell.y}) && maze.isWall(Cell{cell.x, next.y})) continue;
        const double next_length = length + ((dx != 0 && dy != 0) ? std::sqrt(2.0) : 1.0);
        const int next_index = next.y * w + next.x;
        if (next_length < best[static_cast<size_t>(next_index)]) {
          best[static_cast<size_t>(next_index)] = next_length;
          frontier.push({next_length, next_index});
        }
      }
  }
  return -1;
}

// The route's length; every step must go to a free neighbouring cell the way
// the path finder may move, or the length is -1.
double routeLength(const Maze& maze, const zp::Path& route) {
  double length = 0;
  for (int i = 1; i < route.getNodeCount(); i++) {
    const Cell a = maze.toCell(route.getNode(i - 1));
    const Cell b = maze.toCell(route.getNode(i));
    const int dx = b.x - a.x;
    const int dy = b.y - a.y;
    if (std::abs(dx) > 1 || std::abs(dy) > 1 || (dx == 0 && dy == 0) || maze.isWall(b)) return -1;
    if (dx != 0 && dy != 0 && maze.isWall(Cell{b.x, a.y}) && maze.isWall(Cell{a.x, b.y})) return -1;
    length += (dx != 0 && dy != 0) ? std::sqrt(2.0) : 1.0;
  }
  return length;
}

TEST_F(Chase, GuardsReachAStillPlayerByTheShortestRoute) {
  Maze maze;
  ASSERT_EQ(maze.load("maps/maze.txt"), 0);
  ChaseGame* p_game = new ChaseGame(maze);
  const Cell player = maze.getPlayerStart();
  ASSERT_EQ(maze.getGuardStarts().size(), 2u);

  // Every cell each guard stands on when it is on a cell, in order.
  std::vector<std::vector<Cell>> visited(2);
  std::vector<Guard*> hunters = guards();
  ASSERT_EQ(hunters.size(), 2u);
  int steps = 0;
  while (p_game->getState() == ChaseGame::PLAYING && steps < 2000) {
    step();
    steps++;
    for (size_t g = 0; g < 2; g++) {
      const zp::Vector p = hunters[g]->getPosition();
      if (std::fabs(p.getX() - std::round(p.getX())) < 1e-3f && std::fabs(p.getY() - std::round(p.getY())) < 1e-3f &&
          (visited[g].empty() || visited[g].back() != maze.toCell(p)))
        visited[g].push_back(maze.toCell(p));
    }
  }
  ASSERT_EQ(p_game->getState(), ChaseGame::CAUGHT) << "not caught in " << steps << " steps";
  EXPECT_TRUE(logged("ChaseGame::caught(): Caught with 0 points and " + std::to_string(maze.getCoins().size()) +
                     " coins left."));

  double fastest = std::numeric_limits<double>::infinity();
  for (size_t g = 0; g < 2; g++) {
    SCOPED_TRACE("guard " + std::to_string(g));
    const Cell start = maze.getGuardStarts()[g];
    // The player stood still: one search each.
    EXPECT_EQ(hunters[g]->getSearches(), 1);
    const zp::Path route = hunters[g]->getRoute();
    ASSERT_GT(route.getNodeCount(), 1);
    EXPECT_EQ(maze.toCell(route.getNode(0)), start);
    EXPECT_EQ(maze.toCell(route.getNode(route.getNodeCount() - 1)), player);
    const double shortest = shortestRoute(maze, start, player);
    ASSERT_GT(shortest, 0);
    EXPECT_NEAR(routeLength(maze, route), shortest, 1e-4);
    fastest = std::min(fastest, shortest);
    // The guard went along its route, node after node, and nowhere else.
    ASSERT_FALSE(visited[g].empty());
    for (size_t i = 0; i < visited[g].size(); i++)
      EXPECT_EQ(visited[g][i], maze.toCell(route.getNode(static_cast<int>(i)))) << "cell " << i;
  }
  // Caught by the nearer guard, at its speed: no detour, no dawdling.
  const int expected = static_cast<int>(std::ceil((fastest - 1) / GUARD_SPEED));
  EXPECT_GE(steps, expected - 2);
  EXPECT_LE(steps, expected + 12);
}

TEST_F(Chase, GuardsPlanAgainWhenThePlayerMoves) {
  ChaseGame* p_game = start(
      "###########\n"
      "#G.......o#\n"
      "#.#######.#\n"
      "#....P....#\n"
      "###########\n");
  const Maze& maze = p_game->getMaze();
  step(3);
  Guard* p_guard = guards().at(0);
  ASSERT_EQ(p_guard->getSearches(), 1);
  EXPECT_EQ(maze.toCell(p_guard->getRoute().getNode(p_guard->getRoute().getNodeCount() - 1)), (Cell{5, 3}));
  key(zp::Keyboard::RIGHTARROW);
  step(2);
  EXPECT_EQ(p_guard->getSearches(), 2);
  const zp::Path route = p_guard->getRoute();
  EXPECT_EQ(maze.toCell(route.getNode(route.getNodeCount() - 1)), (Cell{6, 3}));
  EXPECT_NEAR(routeLength(maze, route), shortestRoute(maze, maze.toCell(route.getNode(0)), Cell{6, 3}), 1e-4);
  // Standing still again: no new search.
  step(10);
  EXPECT_EQ(p_guard->getSearches(), 2);
}

TEST_F(Chase, CoinsScoreAndTheLastOneClearsTheRound) {
  ChaseGame* p_game = start(
      "######\n"
      "#Po.o#\n"
      "######\n");
  EXPECT_EQ(view("Coins")->getValue(), 2);
  key(zp::Keyboard::RIGHTARROW);
  EXPECT_EQ(p_game->getScore(), 10);
  EXPECT_EQ(view("Score")->getValue(), 10);
  EXPECT_EQ(view("Coins")->getValue(), 1);
  EXPECT_TRUE(soundPlaying("coin"));
  EXPECT_EQ(countOfType("Coin"), 1);
  key(zp::Keyboard::RIGHTARROW);
  key(zp::Keyboard::RIGHTARROW);
  EXPECT_EQ(p_game->getState(), ChaseGame::CLEARED);
  EXPECT_TRUE(logged("ChaseGame::coinTaken(): Every coin taken: 20 points."));
  EXPECT_TRUE(soundPlaying("cleared"));
  EXPECT_TRUE(view("ALL COINS!  R plays again, Escape quits")->isVisible());
  // The round is over: keys do not walk.
  const zp::Vector stopped = p_game->getPlayer()->getPosition();
  key(zp::Keyboard::LEFTARROW);
  EXPECT_EQ(p_game->getPlayer()->getPosition(), stopped);

  key(zp::Keyboard::R);
  EXPECT_EQ(p_game->getState(), ChaseGame::PLAYING);
  EXPECT_EQ(countOfType("Coin"), 2);
  EXPECT_EQ(countOfType("Player"), 1);
  EXPECT_EQ(view("Score")->getValue(), 0);
  EXPECT_EQ(view("Coins")->getValue(), 2);
  EXPECT_EQ(p_game->getMaze().toCell(p_game->getPlayer()->getPosition()), (Cell{1, 1}));
}

TEST_F(Chase, AGuardCatchingThePlayerEndsTheRoundAndRPlaysAgain) {
  ChaseGame* p_game = start(
      "#######\n"
      "#P..Go#\n"
      "#######\n");
  step(40);
  EXPECT_EQ(p_game->getState(), ChaseGame::CAUGHT);
  EXPECT_TRUE(logged("ChaseGame::caught(): Caught with 0 points and 1 coins left."));
  EXPECT_TRUE(soundPlaying("caught"));
  EXPECT_TRUE(view("CAUGHT!  R plays again, Escape quits")->isVisible());
  // The guards stand still once the round is over.
  const zp::Vector stopped = guards().at(0)->getPosition();
  step(10);
  EXPECT_EQ(guards().at(0)->getPosition(), stopped);
  key(zp::Keyboard::R);
  EXPECT_EQ(p_game->getState(), ChaseGame::PLAYING);
  EXPECT_EQ(countOfType("Guard"), 1);
  EXPECT_FALSE(view("CAUGHT!  R plays again, Escape quits")->isVisible());
  key(zp::Keyboard::ESCAPE);
  EXPECT_TRUE(zp::GameManager::getInstance().getGameOver());
}

TEST_F(Chase, MalformedMapsAreRefusedWithTheLineAndWhatWasWrong) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "Maze::parse(): Error! The map has no rows."},
      {"#####\n#Po.#\n####\n", "Maze::parse(): Error line 3! Row of 4 cells, expected 5."},
      {"#####\n#Po.#\n#.x.#\n#####\n", "Maze::parse(): Error line 3! Unknown character 'x' in column 3."},
      {"#####\n#Po.#\n#P..#\n#####\n", "Maze::parse(): Error line 3! A second player start 'P' in column 2."},
      {"#####\n#..o#\n#####\n", "Maze::parse(): Error! No player start 'P' in the map."},
      {"#####\n#P..#\n#####\n", "Maze::parse(): Error! No coin 'o' in the map."},
      {"#######\n#PoGGG#\n#GG...#\n#######\n", "Maze::parse(): Error line 3! More than 4 guards."},
      {std::string(81, '#') + "\n", "Maze::parse(): Error line 1! Row of 81 cells, more than the window's 80."},
  };
  for (const auto& c : cases) {
    Maze maze;
    EXPECT_EQ(maze.parse(c.text), -1) << c.message;
    EXPECT_TRUE(logged(c.message)) << c.message;
    EXPECT_EQ(maze.getError(), c.message);
  }
  std::string tall;
  for (int i = 0; i < 23; i++) tall += "#P.o#\n";
  Maze maze;
  EXPECT_EQ(maze.parse(tall), -1);
  EXPECT_TRUE(logged("Maze::parse(): Error line 23! The map has more than 22 rows."));
}

// A map the engine generates, written in chase's characters, is a maze chase
// plays: the player, a guard and a coin put on its floor, the guard finds
// its way to the player.
TEST_F(Chase, AGeneratedMapIsAMazeToPlay) {
  zp::TerrainMap generated;
  ASSERT_EQ(zp::generateRooms(generated, 60, 20, 12), 0);
  std::string text = generated.toText('#', '.', '.');
  text[text.find('.')] = 'P';
  text[text.rfind('.')] = 'G';
  text[text.find('.')] = 'o';
  Maze maze;
  ASSERT_EQ(maze.parse(text), 0) << text;
  EXPECT_EQ(maze.getWidth(), 60);
  EXPECT_EQ(maze.getHeight(), 20);
  ChaseGame* p_game = new ChaseGame(maze);
  step(3);
  Guard* p_guard = guards().at(0);
  EXPECT_EQ(p_guard->getSearches(), 1);
  ASSERT_GT(p_guard->getRoute().getNodeCount(), 0);
  const zp::Path route = p_guard->getRoute();
  EXPECT_EQ(p_game->getMaze().toCell(route.getNode(route.getNodeCount() - 1)), maze.getPlayerStart());
}

TEST_F(Chase, AMissingMapFileIsNamed) {
  Maze maze;
  EXPECT_EQ(maze.load("maps/no-such-maze.txt"), -1);
  EXPECT_TRUE(logged("Maze::load(): Error! Cannot open 'maps/no-such-maze.txt'."));
}

TEST_F(Chase, AMapWithCarriageReturnsReadsAsWithout) {
  Maze maze;
  ASSERT_EQ(maze.parse("#####\r\n#PoG#\r\n#####\r\n"), 0);
  EXPECT_EQ(maze.getWidth(), 5);
  EXPECT_EQ(maze.getHeight(), 3);
  EXPECT_EQ(maze.getPlayerStart(), (Cell{1, 1}));
  EXPECT_EQ(maze.getGuardStarts().size(), 1u);
  EXPECT_EQ(maze.getCoins().size(), 1u);
}

// Each wall cell's line runs towards the walls beside it, and stops at the
// map's edge.
TEST_F(Chase, WallsJoinTheirNeighboursInLineDrawing) {
  Maze maze;
  ASSERT_EQ(maze.parse("#######\n#Po#..#\n#.###.#\n#..#..#\n#######\n"), 0);
  const std::u32string expected[] = {
      U"\u250C\u2500\u2500\u252C\u2500\u2500\u2510",  // ┌──┬──┐
      U"\u2502  \u2502  \u2502",                      // │  │  │
      U"\u2502 \u2500\u253C\u2500 \u2502",            // │ ─┼─ │
      U"\u2502  \u2502  \u2502",                      // │  │  │
      U"\u2514\u2500\u2500\u2534\u2500\u2500\u2518",  // └──┴──┘
  };
  for (int y = 0; y < 5; y++) {
    std::u32string row;
    for (int x = 0; x < 7; x++) row += maze.isWall(Cell{x, y}) ? maze.wallGlyph(Cell{x, y}) : U' ';
    EXPECT_EQ(row, expected[y]) << "row " << y;
  }
  Maze lone;
  ASSERT_EQ(lone.parse("Po#\n"), 0);
  EXPECT_EQ(lone.wallGlyph(Cell{2, 0}), U'\u25A0');
}

// The program itself, given a map that is not there: it says so and ends.
TEST(ChaseProgram, AMissingMapIsNamedAndTheProgramEnds) {
  const std::string dir = zp_test::tempDir() + "/chase";
  std::filesystem::copy(std::string(std::getenv("ZP_EXAMPLES_DIR")) + "/chase/run", dir,
                        std::filesystem::copy_options::recursive);
  std::ofstream(dir + "/zp-config.txt", std::ios::trunc) << "headless:true,\nlogfile:chase.log,\n";
  std::vector<std::string> env;
  const char* preload = std::getenv("ZP_GAME_PRELOAD");
  if (preload != nullptr && *preload != '\0') env.push_back(std::string("LD_PRELOAD=") + preload);
  const pid_t pid = zp_test::spawn({dir + "/chase", "maps/nowhere.txt"}, dir, env);
  ASSERT_GT(pid, 0);
  int status = -1;
  bool ended = false;
  for (int i = 0; i < 600 && !ended; i++) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  ASSERT_TRUE(ended) << "chase did not end";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::vector<std::string> lines = zp_test::logMessages(dir + "/chase.log");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Maze::load(): Error! Cannot open 'maps/nowhere.txt'."), lines.end());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "chase: cannot play on the map 'maps/nowhere.txt'; see the line above."),
      lines.end());
}

}  // namespace
