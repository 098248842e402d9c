/*
 * Runs delve a turn at a time on top of the engine's world. Key presses become act calls, and each
 * player step is followed by monstersTurn and then look, which refreshes the field of view and the
 * remembered cells that draw paints. enter is the one place a level starts playing: it clears the
 * old walls, monsters and player through clearLevel, builds new ones and resets the seen grid, so
 * newGame, descend and load all go through it. The game keeps the monster list and the player
 * pointer that the world also holds. save and load turn depth, seed, hit points, kills, position
 * and the random stream into attribute text and back.
 */
#include "DelveGame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "Creatures.h"

namespace {

// The deepest depth a save may name; load refuses any deeper.
constexpr int DEEPEST = 99;
// load reads one byte past this, so a file that is too long can be told from one exactly this
// long.
constexpr int MAX_SAVE_BYTES = 65536;

// Monster hit points grow one per depth: depth 1 gives 4, depth 10 gives 13. load passes the same
// value to hurt so that a monster on the player's cell dies outright.
int monsterHitPoints(int depth) { return 3 + depth; }

// Each kind of cell, in sight and remembered.
struct Look {
  zp::Rgba ink;
  zp::Rgba paper;
};
// Walls, stairs and doors get colours of their own, and every other glyph is drawn as floor. Out
// of sight, floor, stairs and doors take the default Rgba as paper, so only walls keep their own
// remembered background.
Look lookOf(char32_t glyph, bool in_sight) {
  if (glyph == U'#') return in_sight ? Look{{200, 180, 140}, {72, 60, 44}} : Look{{80, 80, 100}, {24, 24, 34}};
  if (glyph == U'>') return in_sight ? Look{{255, 255, 255}, LIT_FLOOR} : Look{{150, 150, 170}, zp::Rgba()};
  if (glyph == U'+') return in_sight ? Look{{210, 140, 60}, LIT_FLOOR} : Look{{90, 70, 50}, zp::Rgba()};
  return in_sight ? Look{{150, 140, 120}, LIT_FLOOR} : Look{{60, 60, 76}, zp::Rgba()};
}

// A whole number from the attribute text, checked: the reason it is refused,
// or "" with the number in out.
std::string readNumber(const std::string& text, const std::string& key, long long low, long long high,
                       long long& out) {
  // zp::match gives the value after the key in the text, and an empty value is refused as missing.
  // Example: 'depth:05' with the range 1 to 99 puts 5 in out.
  const std::string value = zp::match(text, key);
  if (value.empty()) return "no '" + key + "'";
  // Ten digits at most keep stoll within long long. A sign, a space or a point fails the digit
  // test, so '-3' is refused as not a number rather than as out of range.
  if (value.size() > 10 || !std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return "'" + key + "' is '" + value + "', not a number";
  out = std::stoll(value);
  // Example: 'hp:25' with the range 1 to 20 gives "'hp' is 25, not from 1 to 20".
  if (out < low || out > high)
    return "'" + key + "' is " + value + ", not from " + std::to_string(low) + " to " + std::to_string(high);
  return "";
}

// Exactly sixteen hex digits in either case; load checks the random state and the stream with it.
bool isHex16(const std::string& value) {
  return value.size() == 16 &&
         std::all_of(value.begin(), value.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

// A label with no loaded sound is skipped, so the game runs without its sound files.
void playSound(const char* label) {
  zp::Sound* p_sound = zp::ResourceManager::getInstance().getSound(label);
  if (p_sound != nullptr) p_sound->play(false);
}

// p_player stays null until enter, and act, look and canSee check for that before using it.
DelveGame::DelveGame() : state(PLAYING), depth(0), seed(0), kills(0), p_player(nullptr) {
  setType("DelveGame");
  setSolidness(zp::SPECTRAL);
  // Under the monsters and the player.
  setAltitude(0);
  registerInterest(zp::KEYBOARD_EVENT);
}

// Key presses alone count. Other keyboard actions still return 1 and change nothing, and events
// that are not keyboard events return 0.
int DelveGame::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() != zp::KEYBOARD_EVENT) return 0;
  const auto* p_keyboard = dynamic_cast<const zp::EventKeyboard*>(p_event);
  if (p_keyboard->getKeyboardAction() != zp::Keyboard::KEY_PRESSED) return 1;
  switch (p_keyboard->getKey()) {
    case zp::Keyboard::ESCAPE:
      zp::GameManager::getInstance().setGameOver();
      break;
    case zp::Keyboard::R:
      // R only restarts after death; while playing it does nothing.
      if (state == DEAD) newGame();
      break;
    case zp::Keyboard::LEFTARROW:
      act(-1, 0);
      break;
    case zp::Keyboard::RIGHTARROW:
      act(1, 0);
      break;
    case zp::Keyboard::UPARROW:
      act(0, -1);
      break;
    case zp::Keyboard::DOWNARROW:
      act(0, 1);
      break;
    case zp::Keyboard::PERIOD:
      // Period waits: act(0, 0) skips the move and still gives the monsters their turn.
      act(0, 0);
      break;
    default:
      break;
  }
  return 1;
}

bool DelveGame::isAlwaysInView() const { return true; }

int DelveGame::draw() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  for (int y = 0; y < level.getHeight(); y++) {
    for (int x = 0; x < level.getWidth(); x++) {
      const bool in_sight = canSee(x, y);
      if (!in_sight && !hasSeen(x, y)) continue;
      const char32_t glyph = level.getGlyph(x, y);
      const Look look = lookOf(glyph, in_sight);
      display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)), glyph, look.ink, look.paper);
    }
  }
  if (p_player != nullptr) {
    // 96 bytes hold the status line, and snprintf cuts a longer one short rather than writing past
    // the array.
    char status[96];
    std::snprintf(status, sizeof status, "Depth %d   HP %d/%d   Kills %d", depth, p_player->getHitPoints(),
                  p_player->getMaxHitPoints(), kills);
    // The status and the message take the two rows under the map, LEVEL_HEIGHT + 1 and
    // LEVEL_HEIGHT + 2.
    display.drawText(zp::Vector(0, LEVEL_HEIGHT + 1), status, zp::ALIGN_LEFT, zp::Rgba(zp::YELLOW));
  }
  display.drawText(zp::Vector(0, LEVEL_HEIGHT + 2), message, zp::ALIGN_LEFT, zp::Rgba(zp::WHITE));
  return 0;
}

int DelveGame::newGame() {
  Level first;
  // The seed comes from the shared stream, so each new game differs while the level depends on
  // this seed alone. If generate fails, nothing changes and -1 is returned; kills reset only once
  // a level exists.
  const std::uint32_t first_seed = zp::Random::getInstance().next();
  if (first.generate(1, first_seed) != 0) return -1;
  kills = 0;
  enter(first, 1, first_seed);
  return 0;
}

void DelveGame::enter(const Level& new_level, int new_depth, std::uint32_t new_seed, int hit_points) {
  // The old walls, monsters and player go first so nothing from the previous level stays; then the
  // level is copied in and its walls are built.
  clearLevel();
  level = new_level;
  depth = new_depth;
  seed = new_seed;
  state = PLAYING;
  level.buildWalls();
  // hit_points of 0 or less gives a full-strength player; descend and load pass the value carried
  // over.
  p_player = new Player(level.getPlayerStart(), hit_points > 0 ? hit_points : PLAYER_HIT_POINTS, PLAYER_HIT_POINTS);
  for (const zp::GridCell& cell : level.getMonsterStarts())
    monsters.push_back(new Monster(cell, monsterHitPoints(depth)));
  // One flag per cell, all false: a new level starts unseen.
  seen.assign(static_cast<size_t>(level.getWidth() * level.getHeight()), false);
  zp::LogManager::getInstance().writeLog("Delve: Depth %d, seed %u.", depth, seed);
  message = "Depth " + std::to_string(depth) + ". Find the stairs down, '>'.";
  // look marks the first view before the first draw.
  look();
}

void DelveGame::act(int dx, int dy) {
  // When dead, or before any game exists, keys move nothing.
  if (state != PLAYING || p_player == nullptr) return;
  const zp::GridCell from = cellOf(*p_player);
  const zp::GridCell to{from.x + dx, from.y + dy};
  // A bump into a monster attacks instead of moving: the first monster found on the target cell is
  // hit, and the turn ends after the monsters' reply.
  if (dx != 0 || dy != 0) {
    for (Monster* p_monster : monsters) {
      if (cellOf(*p_monster) == to) {
        attack(p_monster);
        monstersTurn();
        look();
        return;
      }
    }
    // The world's walls refuse the move: a bump into a wall takes no turn.
    const zp::Vector where(static_cast<float>(to.x), static_cast<float>(to.y));
    if (zp::WorldManager::getInstance().moveObject(p_player, where) != 0) return;
    // Stepping onto the stairs descends at once: the monsters of this level take no turn, and
    // descend enters the next level.
    if (to == level.getStairs()) {
      descend();
      return;
    }
  }
  monstersTurn();
  look();
}

void DelveGame::attack(Monster* p_monster) {
  // Damage is 2 to 4, drawn from the shared stream.
  const int damage = zp::Random::getInstance().between(2, 4);
  p_monster->hurt(damage);
  say("You hit the monster for " + std::to_string(damage) + ".");
  playSound("hit");
  if (!p_monster->isDead()) return;
  say("The monster dies.");
  kills++;
  // erase runs only after isDead, so the pointer is in the list; the dead monster no longer acts
  // or blocks a cell.
  monsters.erase(std::find(monsters.begin(), monsters.end(), p_monster));
}

void DelveGame::monstersTurn() {
  // Called after the player's move, so the target is the player's new cell.
  const zp::GridCell target = cellOf(*p_player);
  // One map for every monster: the way to the player, from anywhere. The
  // flee map is made from it, so it too is worked out once a turn.
  hunt.setCosts(level.getWalls());
  hunt.addGoal(target.x, target.y);
  // If either map cannot be computed, no monster moves this turn.
  if (hunt.compute() != 0) return;
  // flee starts as a copy of hunt and is reshaped by makeFlee.
  flee = hunt;
  if (flee.makeFlee() != 0) return;
  for (Monster* p_monster : monsters) {
    const zp::GridCell cell = cellOf(*p_monster);
    // Monsters farther than SCENT_RANGE steps by the hunt map stay put: with SCENT_RANGE 12, one
    // 13 steps away waits.
    if (hunt.getDistance(cell.x, cell.y) > SCENT_RANGE) continue;
    zp::GridCell next{};
    // A fleeing monster steps down the flee map, the rest down the hunt map; a monster with no
    // next step waits.
    if (!(p_monster->isFleeing() ? flee : hunt).nextStep(cell.x, cell.y, next)) continue;
    // A step onto the player is an attack, and the monster stays where it is.
    if (next == target) {
      const int damage = zp::Random::getInstance().between(1, 3);
      p_player->hurt(damage);
      say("The monster hits you for " + std::to_string(damage) + ".");
      // On death the loop stops, so the monsters after this one take no turn.
      if (p_player->getHitPoints() == 0) {
        state = DEAD;
        say("You die on depth " + std::to_string(depth) + ". R starts a new game, Escape quits.");
        playSound("died");
        return;
      }
      continue;
    }
    // Monsters do not share a cell: one in the way makes this one wait.
    const bool taken = std::any_of(monsters.begin(), monsters.end(), [&](Monster* p_other) { return cellOf(*p_other) == next; });
    if (!taken) p_monster->setPosition(zp::Vector(static_cast<float>(next.x), static_cast<float>(next.y)));
  }
}

void DelveGame::descend() {
  // Hit points are read before enter replaces the player.
  const int hit_points = p_player->getHitPoints();
  const std::uint32_t next_seed = zp::Random::getInstance().next();
  Level next;
  // Each depth gets a fresh seed from the shared stream; a level that cannot be made leaves the
  // player on this one with the message.
  if (next.generate(depth + 1, next_seed) != 0) {
    say("The stairs are blocked.");
    return;
  }
  // The rest gives five hit points back, capped at PLAYER_HIT_POINTS: 17 becomes 20, 9 becomes 14.
  playSound("down");
  // A short rest on the stairs.
  enter(next, depth + 1, next_seed, std::min(hit_points + 5, PLAYER_HIT_POINTS));
}

void DelveGame::look() {
  if (p_player == nullptr) return;
  const zp::GridCell at = cellOf(*p_player);
  // If the view cannot be computed, the seen cells and the monsters' visibility stay as they were.
  if (view.compute(level.getWalls(), at.x, at.y, SIGHT_RADIUS) != 0) return;
  for (const zp::GridCell& cell : view.getVisibleCells())
    seen[static_cast<size_t>(cell.y * level.getWidth() + cell.x)] = true;
  // Monsters out of sight are not drawn, not even where the player has been.
  for (Monster* p_monster : monsters) {
    const zp::GridCell cell = cellOf(*p_monster);
    p_monster->setVisible(view.isVisible(cell.x, cell.y));
  }
}

void DelveGame::say(const std::string& text) {
  zp::LogManager::getInstance().writeLog("Delve: %s", text.c_str());
  message = text;
}

void DelveGame::clearLevel() {
  zp::WorldManager& world = zp::WorldManager::getInstance();
  // Only walls, monsters and players are removed; the game object itself and any other object
  // stay.
  zp::ObjectList all = world.getAllObjects(true);
  zp::ObjectListIterator li(&all);
  for (li.first(); !li.isDone(); li.next()) {
    zp::Object* p_object = li.currentObject();
    const std::string type = p_object->getType();
    if (type != "Wall" && type != "Monster" && type != "Player") continue;
    // Out of the way at once; deleted at the step's end.
    p_object->setActive(false);
    world.markForDelete(p_object);
  }
  // Only the pointers are dropped here; the objects go with the world's deletes.
  monsters.clear();
  p_player = nullptr;
}

int DelveGame::save(const std::string& filename) const {
  zp::LogManager& log = zp::LogManager::getInstance();
  // After death the old save is removed, so the next start plays a new game rather than the last
  // save.
  if (state == DEAD || p_player == nullptr) {
    std::remove(filename.c_str());
    log.writeLog("Delve: The game is over; no save.");
    return 0;
  }
  const zp::GridCell at = cellOf(*p_player);
  std::ofstream file(filename, std::ios::trunc);
  // One line of 'key:value,' items, followed by the random stream's own text; load expects
  // random_state and random_stream among those items.
  file << "delve_save:1,depth:" << depth << ",seed:" << seed << ",hp:" << p_player->getHitPoints()
       << ",kills:" << kills << ",x:" << at.x << ",y:" << at.y << "," << zp::Random::getInstance().serialize()
       << "\n";
  file.close();
  // close flushes the file, so a failed write shows on the stream here.
  if (!file) {
    log.writeLog("Delve: Error! Cannot write the save '%s'.", filename.c_str());
    return -1;
  }
  log.writeLog("Delve: Saved to '%s': depth %d, at (%d,%d), %d hit points.", filename.c_str(), depth, at.x, at.y,
               p_player->getHitPoints());
  return 0;
}

int DelveGame::load(const std::string& filename) {
  std::ifstream file(filename, std::ios::binary);
  // 1 for no file, apart from -1 for a bad one; main starts a new game on either.
  if (!file) return 1;
  // Reading one byte past MAX_SAVE_BYTES: a file of 65537 bytes or more keeps 65537 and is refused
  // as too big.
  std::string text(MAX_SAVE_BYTES + 1, '\0');
  file.read(&text[0], MAX_SAVE_BYTES + 1);
  text.resize(static_cast<size_t>(file.gcount()));
  // zp::match reads an empty text as "the text read last": never hand it one.
  const bool empty = text.find_first_not_of(" \t\r\n") == std::string::npos;

  // Nothing in the game changes until every check passes; the parsed values and the level wait in
  // these locals.
  long long saved_depth = 0, saved_seed = 0, hp = 0, saved_kills = 0, x = 0, y = 0;
  Level saved_level;
  std::string why;
  if (empty)
    why = "the file is empty";
  else if (text.size() > static_cast<size_t>(MAX_SAVE_BYTES))
    why = "more than " + std::to_string(MAX_SAVE_BYTES) + " bytes";
  else if (zp::match(text, "delve_save") != "1")
    why = "no 'delve_save:1'";
  // Each check runs only while all before it passed.
  if (why.empty()) why = readNumber(text, "depth", 1, DEEPEST, saved_depth);
  // The seed must fit in 32 bits, 0 to 0xFFFFFFFF.
  if (why.empty()) why = readNumber(text, "seed", 0, 0xFFFFFFFFLL, saved_seed);
  // hp 0 is refused, since save writes nothing after death.
  if (why.empty()) why = readNumber(text, "hp", 1, PLAYER_HIT_POINTS, hp);
  if (why.empty()) why = readNumber(text, "kills", 0, 1000000, saved_kills);
  // x and y must lie on the screen-sized map; the wall test below checks the cell itself.
  if (why.empty()) why = readNumber(text, "x", 0, LEVEL_WIDTH - 1, x);
  if (why.empty()) why = readNumber(text, "y", 0, LEVEL_HEIGHT - 1, y);
  // Checked here so that the stream refuses nothing with a line of its own.
  const std::string stream = zp::match(text, "random_stream");
  // Both must be sixteen hex digits, and the last digit of the stream must be odd. stream.back()
  // is reached only after isHex16(stream) passed, so it never reads an empty string.
  if (why.empty() && (!isHex16(zp::match(text, "random_state")) || !isHex16(stream) ||
                      std::string("13579bdfBDF").find(stream.back()) == std::string::npos))
    why = "no valid random state";
  // The level is made again from depth and seed alone, so it is the level the save was made on.
  if (why.empty() && saved_level.generate(static_cast<int>(saved_depth), static_cast<std::uint32_t>(saved_seed)) != 0)
    why = "its level cannot be made";
  if (why.empty() && saved_level.isWall(static_cast<int>(x), static_cast<int>(y)))
    why = "the player stands in a wall at (" + std::to_string(x) + "," + std::to_string(y) + ")";
  if (!why.empty()) {
    zp::LogManager::getInstance().writeLog("Delve: Error! Save '%s' refused: %s.", filename.c_str(), why.c_str());
    return -1;
  }

  // The random stream is restored before enter, so play after load goes on with the saved stream.
  zp::Random::getInstance().deserialize(text);
  kills = static_cast<int>(saved_kills);
  enter(saved_level, static_cast<int>(saved_depth), static_cast<std::uint32_t>(saved_seed), static_cast<int>(hp));
  // enter puts the player on the level's start; the saved cell replaces it.
  p_player->setPosition(zp::Vector(static_cast<float>(x), static_cast<float>(y)));
  // The level is made anew with all its monsters: none may start on the player.
  for (Monster* p_monster : getMonsters()) {
    if (cellOf(*p_monster) != cellOf(*p_player)) continue;
    // Full monster hit points kill it. The loop walks the copy getMonsters returned, so erasing
    // from monsters does not disturb it.
    p_monster->hurt(monsterHitPoints(depth));
    monsters.erase(std::find(monsters.begin(), monsters.end(), p_monster));
  }
  // look runs again from the restored cell, since enter looked from the start.
  look();
  zp::LogManager::getInstance().writeLog("Delve: Loaded '%s': depth %d.", filename.c_str(), depth);
  return 0;
}

DelveGame::State DelveGame::getState() const { return state; }

int DelveGame::getDepth() const { return depth; }

std::uint32_t DelveGame::getSeed() const { return seed; }

int DelveGame::getKills() const { return kills; }

Player* DelveGame::getPlayer() const { return p_player; }

const Level& DelveGame::getLevel() const { return level; }

std::vector<Monster*> DelveGame::getMonsters() const { return monsters; }

const std::string& DelveGame::getMessage() const { return message; }

bool DelveGame::canSee(int x, int y) const { return p_player != nullptr && view.isVisible(x, y); }

// Cells off the map count as unseen, so callers may ask about any coordinate.
bool DelveGame::hasSeen(int x, int y) const {
  if (x < 0 || y < 0 || x >= level.getWidth() || y >= level.getHeight()) return false;
  return seen[static_cast<size_t>(y * level.getWidth() + x)];
}

const zp::DijkstraMap& DelveGame::getHuntMap() const { return hunt; }
