// delve driven headless: levels made again from their seed and walled in the
// world, what the player sees drawn bright, dim or not at all, monsters that
// hunt down the shared map and flee when hurt, a fight to the death of either
// side, the stairs down, and the save written and read back or refused.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Creatures.h"
#include "DelveGame.h"
#include "ExampleFixture.h"
#include "Level.h"

namespace {

// Fixture for the delve tests: SetUp seeds the engine's random stream with 7, so each test starts
// from the same stream, and tests copy that stream to learn the next roll before the game draws
// it.
class Delve : public zp_test::ExampleFixture {
 protected:
  Delve() : ExampleFixture("delve") {}
  void SetUp() override {
    ExampleFixture::SetUp();
    zp::Random::getInstance().seed(7);
  }

  // Parse failure is only an EXPECT, so a game is still built. The third argument of enter is the
  // seed, as getSeed returns it after enter in the damaged-save test; here it is 0.
  DelveGame* start(const std::string& text, int depth = 1) {
    Level level;
    EXPECT_EQ(level.parse(text), 0);
    auto* p_game = new DelveGame;
    p_game->enter(level, depth, 0);
    return p_game;
  }

  // A pass of the loop and the frame it drew, so that its cells can be read.
  zp::ScreenCell cellShown(int x, int y) {
    // The frame is presented after the step so that getScreenCell reads what this pass drew rather
    // than an older frame.
    step();
    zp::DisplayManager::getInstance().presentFrame();
    zp::ScreenCell cell;
    EXPECT_TRUE(zp::DisplayManager::getInstance().getScreenCell(x, y, cell));
    return cell;
  }

  // The game's own lines, "Delve: ...", logged since the count of lines given.
  std::vector<std::string> delveLines(size_t since) const {
    std::vector<std::string> lines;
    // Keeps only lines whose first 7 characters are "Delve: ", dropping the engine's own log
    // lines.
    for (const std::string& line : messagesSince(since))
      if (line.compare(0, 7, "Delve: ") == 0) lines.push_back(line);
    return lines;
  }

  // Distance in moves when a diagonal counts as one step: (1,1) to (4,3) gives max(3,2) = 3.
  static int chebyshev(zp::GridCell a, zp::GridCell b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }
};

TEST_F(Delve, ALevelIsMadeAgainFromItsSeedAndItsWallsStopThePlayer) {
  Level a, b, other;
  ASSERT_EQ(a.generate(3, 12345), 0);
  ASSERT_EQ(b.generate(3, 12345), 0);
  ASSERT_EQ(other.generate(3, 12346), 0);
  EXPECT_EQ(a.getText(), b.getText());
  EXPECT_NE(a.getText(), other.getText());
  EXPECT_EQ(a.getWidth(), LEVEL_WIDTH);
  EXPECT_EQ(a.getHeight(), LEVEL_HEIGHT);
  // A depth-3 level carries five 'm' monsters in its text; the stairs cell is checked to be floor.
  EXPECT_EQ(std::count(a.getText().begin(), a.getText().end(), 'm'), 5);
  EXPECT_FALSE(a.isWall(a.getStairs().x, a.getStairs().y));

  // A new game's seed is the engine stream's next number.
  zp::Random ahead = zp::Random::getInstance();
  const std::uint32_t expected_seed = ahead.next();
  auto* p_game = new DelveGame;
  ASSERT_EQ(p_game->newGame(), 0);
  EXPECT_EQ(p_game->getSeed(), expected_seed);
  EXPECT_TRUE(logged("Delve: Depth 1, seed " + std::to_string(expected_seed) + "."));
  step();

  // The walls are the world's, HARD, and drawn by the game alone.
  int walls = 0;
  zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects();
  zp::ObjectListIterator li(&all);
  for (li.first(); !li.isDone(); li.next()) {
    if (li.currentObject()->getType() != "Wall") continue;
    walls++;
    EXPECT_EQ(li.currentObject()->getSolidness(), zp::HARD);
    EXPECT_FALSE(li.currentObject()->isVisible());
  }
  EXPECT_GT(walls, LEVEL_HEIGHT);

  // Into a wall: refused, and no monster moves, since no turn was taken.
  zp::WorldManager::getInstance().markForDelete(p_game);
  step();
  DelveGame* p_walled = start("#####\n#@.>#\n#m..#\n#####\n");
  step();
  Monster* p_monster = p_walled->getMonsters().at(0);
  // (1,0) is wall: the player stays at (1,1), and since no turn passed the monster stays at (1,2).
  p_walled->act(0, -1);
  EXPECT_EQ(cellOf(*p_walled->getPlayer()), (zp::GridCell{1, 1}));
  EXPECT_EQ(cellOf(*p_monster), (zp::GridCell{1, 2}));
}

// The stairs at (11,2) lie in the far room behind the door '+' at (5,3), out of sight from (1,1),
// so that cell must be blank.
TEST_F(Delve, CellsInSightAreBrightCellsSeenBeforeDimAndTheRestBlank) {
  start(
      "##############\n"
      "#@...#########\n"
      "#....#.....>.#\n"
      "#....+.......#\n"
      "##############\n");
  struct Shown {
    int x, y;
    char32_t ch;
    zp::Rgba ink, paper;
  };
  // lit_ink is floor in sight; dim_ink is floor seen before but out of sight now.
  const zp::Rgba lit_ink(150, 140, 120), dim_ink(60, 60, 76);
  for (const Shown& c : {Shown{2, 2, U'.', lit_ink, LIT_FLOOR}, Shown{0, 0, U'#', {200, 180, 140}, {72, 60, 44}},
                         Shown{1, 1, U'@', {255, 230, 120}, LIT_FLOOR}}) {
    const zp::ScreenCell cell = cellShown(c.x, c.y);
    EXPECT_EQ(cell.ch, c.ch) << c.x << "," << c.y;
    EXPECT_EQ(cell.ink, c.ink) << c.x << "," << c.y;
    EXPECT_EQ(cell.paper, c.paper) << c.x << "," << c.y;
  }
  const zp::ScreenCell unseen = cellShown(12, 2);
  EXPECT_TRUE(unseen.ch == 0 || unseen.ch == U' ') << static_cast<int>(unseen.ch);

  // Through the door into the other room: the first room is remembered.
  for (const auto& move : {std::pair<int, int>{0, 1}, {0, 1}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}})
    key(move.first > 0 ? zp::Keyboard::RIGHTARROW : zp::Keyboard::DOWNARROW);
  const zp::ScreenCell remembered = cellShown(2, 1);
  EXPECT_EQ(remembered.ch, U'.');
  EXPECT_EQ(remembered.ink, dim_ink);
  const zp::ScreenCell stairs = cellShown(11, 2);
  EXPECT_EQ(stairs.ch, U'>');
  EXPECT_EQ(stairs.paper, LIT_FLOOR);
}

// Same map twice; the monster at (6,3) is Chebyshev 5 from the player at (1,1). Two damage makes
// it flee, and it must then step away rather than closer.
TEST_F(Delve, MonstersHuntDownTheSharedMapAndFleeWhenHurt) {
  struct Case {
    const char* name;
    int damage;
    bool closer;
  };
  for (const Case& c : {Case{"unhurt", 0, true}, Case{"hurt to half", 2, false}}) {
    SCOPED_TRACE(c.name);
    DelveGame* p_game = start(
        "############\n"
        "#@.........#\n"
        "#..........#\n"
        "#.....m....#\n"
        "#.........>#\n"
        "############\n");
    Monster* p_monster = p_game->getMonsters().at(0);
    if (c.damage > 0) p_monster->hurt(c.damage);
    EXPECT_EQ(p_monster->isFleeing(), !c.closer);
    const zp::GridCell before = cellOf(*p_monster);
    // PERIOD passes a turn without a move by the player, so only the monster's step changes the
    // distance.
    key(zp::Keyboard::PERIOD);
    const zp::GridCell after = cellOf(*p_monster);
    const zp::GridCell player = cellOf(*p_game->getPlayer());
    EXPECT_NE(after, before);
    if (c.closer) {
      EXPECT_LT(chebyshev(after, player), chebyshev(before, player));
      // The step the shared map gives.
      zp::GridCell downhill{};
      // The hunting monster must take exactly the next step the shared hunt map gives from its old
      // cell, not just any closer cell.
      ASSERT_TRUE(p_game->getHuntMap().nextStep(before.x, before.y, downhill));
      EXPECT_EQ(after, downhill);
    } else {
      EXPECT_GT(chebyshev(after, player), chebyshev(before, player));
    }
    // Each case's game is removed before the next builds its own, so getMonsters().at(0) is always
    // the new monster.
    zp::WorldManager::getInstance().markForDelete(p_game);
    step();
  }
}

TEST_F(Delve, BumpingFightsAMonsterToItsDeathAndTheStairsLeadDeeper) {
  DelveGame* p_game = start("#########\n#@m....>#\n#########\n");
  zp::Random ahead = zp::Random::getInstance();
  // The player's first blow is the next draw from the stream, between 2 and 4, so the copy
  // predicts the number in the first fight line.
  const int first_hit = ahead.between(2, 4);
  const size_t before = messages().size();
  // Bounded at 20 presses; it stops at the first kill, after which the last logged line is the
  // death.
  for (int i = 0; i < 20 && p_game->getKills() == 0; i++) key(zp::Keyboard::RIGHTARROW);
  const std::vector<std::string> fight = delveLines(before);
  ASSERT_FALSE(fight.empty());
  EXPECT_EQ(fight.front(), "Delve: You hit the monster for " + std::to_string(first_hit) + ".");
  EXPECT_EQ(fight.back(), "Delve: The monster dies.");
  EXPECT_EQ(p_game->getKills(), 1);
  EXPECT_TRUE(p_game->getMonsters().empty());
  EXPECT_EQ(p_game->getMessage(), "The monster dies.");

  // The stairs are at (7,1); walking right reaches them within the 10 presses and moves to depth
  // 2.
  for (int i = 0; i < 10 && p_game->getDepth() == 1; i++) key(zp::Keyboard::RIGHTARROW);
  ASSERT_EQ(p_game->getDepth(), 2);
  EXPECT_TRUE(logged("Delve: Depth 2, seed " + std::to_string(p_game->getSeed()) + "."));
  Level expected;
  // Depth 2 is rebuilt with the logged seed; the game's level and player start must match it cell
  // for cell.
  ASSERT_EQ(expected.generate(2, p_game->getSeed()), 0);
  EXPECT_EQ(p_game->getLevel().getText(), expected.getText());
  EXPECT_EQ(cellOf(*p_game->getPlayer()), expected.getPlayerStart());
  EXPECT_EQ(p_game->getMonsters().size(), 4u);
  // A step lets the world delete the old level's objects, leaving one Player.
  step();
  EXPECT_EQ(countOfType("Player"), 1);
}

TEST_F(Delve, AMonsterKillsThePlayerAndRStartsANewGame) {
  DelveGame* p_game = start("######\n#@m.>#\n######\n");
  zp::Random ahead = zp::Random::getInstance();
  // The monster's blow is the next draw, between 1 and 3.
  const int hit = ahead.between(1, 3);
  key(zp::Keyboard::PERIOD);
  EXPECT_TRUE(logged("Delve: The monster hits you for " + std::to_string(hit) + "."));
  EXPECT_EQ(p_game->getPlayer()->getHitPoints(), PLAYER_HIT_POINTS - hit);

  // Leaves exactly 1 hit point, so any blow of at least 1 kills: with 20 points and a hit of 2,
  // hurt(17) leaves 1.
  p_game->getPlayer()->hurt(PLAYER_HIT_POINTS - hit - 1);
  key(zp::Keyboard::PERIOD);
  EXPECT_EQ(p_game->getState(), DelveGame::DEAD);
  EXPECT_TRUE(logged("Delve: You die on depth 1. R starts a new game, Escape quits."));
  // The dead do not walk, and leave no save.
  key(zp::Keyboard::DOWNARROW);
  EXPECT_EQ(cellOf(*p_game->getPlayer()), (zp::GridCell{1, 1}));
  const std::string save = zp_test::tempDir() + "/dead.sav";
  // A stale file is written first; after save returns 0 it can no longer be opened, so a dead game
  // removes any save rather than writing one.
  std::ofstream(save) << "old";
  EXPECT_EQ(p_game->save(save), 0);
  EXPECT_FALSE(std::ifstream(save).good());
  EXPECT_TRUE(logged("Delve: The game is over; no save."));

  key(zp::Keyboard::R);
  EXPECT_EQ(p_game->getState(), DelveGame::PLAYING);
  EXPECT_EQ(p_game->getDepth(), 1);
  EXPECT_EQ(p_game->getPlayer()->getHitPoints(), PLAYER_HIT_POINTS);
}

TEST_F(Delve, ASavedGameIsPlayedOnWhereItWasLeft) {
  const std::string save = zp_test::tempDir() + "/delve.sav";
  auto* p_game = new DelveGame;
  Level level;
  ASSERT_EQ(level.generate(3, 99), 0);
  p_game->enter(level, 3, 99, 13);
  for (int i = 0; i < 4; i++) key(zp::Keyboard::LEFTARROW);
  const zp::GridCell where = cellOf(*p_game->getPlayer());
  const int hit_points = p_game->getPlayer()->getHitPoints();
  ASSERT_EQ(p_game->save(save), 0);
  EXPECT_TRUE(logged("Delve: Saved to '" + save + "': depth 3, at (" + std::to_string(where.x) + "," +
                     std::to_string(where.y) + "), " + std::to_string(hit_points) + " hit points."));
  // The stream is captured after saving and then advanced, so equality after load shows load
  // restored the saved stream state.
  const zp::Random saved_stream = zp::Random::getInstance();
  zp::Random::getInstance().next();
  zp::WorldManager::getInstance().markForDelete(p_game);
  step();

  auto* p_loaded = new DelveGame;
  ASSERT_EQ(p_loaded->load(save), 0);
  EXPECT_TRUE(logged("Delve: Loaded '" + save + "': depth 3."));
  EXPECT_EQ(p_loaded->getDepth(), 3);
  EXPECT_EQ(p_loaded->getSeed(), 99u);
  EXPECT_EQ(p_loaded->getLevel().getText(), level.getText());
  EXPECT_EQ(cellOf(*p_loaded->getPlayer()), where);
  EXPECT_EQ(p_loaded->getPlayer()->getHitPoints(), hit_points);
  EXPECT_TRUE(zp::Random::getInstance() == saved_stream);
  EXPECT_TRUE(p_loaded->canSee(where.x, where.y));
  // No file: a new game, and nothing to say.
  const size_t before = messages().size();
  // A missing file returns 1, not -1, and logs nothing.
  EXPECT_EQ(p_loaded->load(zp_test::tempDir() + "/none.sav"), 1);
  EXPECT_TRUE(messagesSince(before).empty());
}

TEST_F(Delve, ADamagedSaveIsRefusedWithOneLineAndTheGameIsUntouched) {
  const std::string save = zp_test::tempDir() + "/delve.sav";
  auto* p_game = new DelveGame;
  Level level;
  ASSERT_EQ(level.generate(2, 5), 0);
  p_game->enter(level, 2, 5);
  step();
  ASSERT_EQ(p_game->save(save), 0);
  std::string good;
  {
    std::ifstream in(save);
    std::getline(in, good);
  }
  // Replaces the first occurrence of from; if from is absent the EXPECT fails and the text is used
  // unchanged.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const std::string state = zp::match(good, "random_stream");
  std::string even_stream = state;
  // The stream value's last character is replaced by '0', which load must refuse as no valid
  // random state.
  even_stream.back() = '0';
  struct Case {
    std::string text;
    std::string reason;
  };
  // The x cases rename the real x to old_x, so ",x:12," becomes ",x:0,old_x:12,", and the planted
  // x is the one read. Column 0 is wall; 99999999999 does not fit an int.
  const std::vector<Case> cases = {
      {"", "the file is empty"},
      {" \n", "the file is empty"},
      {"\x01\xff garbage", "no 'delve_save:1'"},
      {with("delve_save:1", "delve_save:2"), "no 'delve_save:1'"},
      {with("depth:2", "depth:0"), "'depth' is 0, not from 1 to 99"},
      {with("depth:2", "depth:two"), "'depth' is 'two', not a number"},
      {with("depth:2", "depth:-2"), "'depth' is '-2', not a number"},
      {good.substr(0, good.find(",hp:") + 1), "no 'hp'"},
      {with(",hp:20,", ",hp:25,"), "'hp' is 25, not from 1 to 20"},
      {with(",x:", ",x:99999999999,old_x:"), "'x' is '99999999999', not a number"},
      {with("random_state:", "random_state:zz"), "no valid random state"},
      {with("random_stream:" + state, "random_stream:" + even_stream), "no valid random state"},
      {with(",x:", ",x:0,old_x:"), "the player stands in a wall at (0," + zp::match(good, "y") + ")"},
      {std::string(70000, 'a'), "more than 65536 bytes"},
  };
  for (const Case& c : cases) {
    // Written in binary with truncation so bytes like \x01\xff and the 70000-byte case reach the
    // file unchanged.
    std::ofstream(save, std::ios::trunc | std::ios::binary) << c.text;
    const size_t before = messages().size();
    EXPECT_EQ(p_game->load(save), -1) << c.reason;
    // Each refusal logs exactly one line, and the running game keeps depth 2 and seed 5.
    EXPECT_EQ(messagesSince(before), std::vector<std::string>{"Delve: Error! Save '" + save + "' refused: " + c.reason + "."});
    EXPECT_EQ(p_game->getDepth(), 2);
    EXPECT_EQ(p_game->getSeed(), 5u);
  }
}

}  // namespace
