/*
 * Runs the rounds of chase: the constructor builds the walls, the floor and the view objects once,
 * and startRound puts the coins, the player and the guards on the maze. Collisions reported by
 * Player and Guard reach coinTaken and caught, which end the round through endRound. After that,
 * state makes them do nothing, and R calls restart, which has the world delete the round's objects
 * at the step's end and starts another round at once.
 */
#include "ChaseGame.h"

#include "Coin.h"
#include "Guard.h"
#include "Player.h"

namespace {

constexpr int POINTS_PER_COIN = 10;

}  // namespace

// A label with no sound loaded gives nullptr and plays nothing, so a missing sound only silences
// that event.
void playSound(const char* label) {
  zp::Sound* p_sound = zp::ResourceManager::getInstance().getSound(label);
  if (p_sound != nullptr) p_sound->play(false);
}

// The maze is copied into the game, and the Floor keeps references to that copy and to the game,
// so it can read them for as long as the game lives.
ChaseGame::ChaseGame(const Maze& new_maze)
    : maze(new_maze),
      state(PLAYING),
      score(0),
      coins_left(0),
      p_player(nullptr),
      p_score_view(new zp::ViewObject),
      p_coins_view(new zp::ViewObject),
      p_message(new zp::ViewObject) {
  setType("ChaseGame");
  setSolidness(zp::SPECTRAL);
  setVisible(false);
  registerInterest(zp::KEYBOARD_EVENT);

  p_score_view->setViewString("Score");
  p_score_view->setBorder(false);
  p_score_view->setLocation(zp::TOP_LEFT);
  p_coins_view->setViewString("Coins");
  p_coins_view->setBorder(false);
  p_coins_view->setLocation(zp::TOP_RIGHT);
  p_coins_view->setColor(zp::YELLOW);
  p_message->setDrawValue(false);
  p_message->setLocation(zp::CENTER_CENTER);
  p_message->setColor(zp::RED);

  // The walls and the floor are made only here; restart deletes only players, guards and coins, so
  // they last through every round.
  maze.buildWalls();
  new Floor(maze, *this);
  startRound();
}

int ChaseGame::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() != zp::KEYBOARD_EVENT) return 0;
  const auto* p_keyboard = dynamic_cast<const zp::EventKeyboard*>(p_event);
  if (p_keyboard->getKeyboardAction() != zp::Keyboard::KEY_PRESSED) return 1;
  if (p_keyboard->getKey() == zp::Keyboard::ESCAPE) zp::GameManager::getInstance().setGameOver();
  if (p_keyboard->getKey() == zp::Keyboard::R && state != PLAYING) restart();
  return 1;
}

// The guard's handler and the player's handler both call this for the same touch; the state check
// ends the round only on the first call.
void ChaseGame::caught() {
  if (state != PLAYING) return;
  zp::LogManager::getInstance().writeLog("ChaseGame::caught(): Caught with %d points and %d coins left.", score,
                                         coins_left);
  endRound(CAUGHT, "caught", "CAUGHT!  R plays again, Escape quits");
}

void ChaseGame::coinTaken(Coin* p_coin) {
  // A taken coin stays in the world until the step ends, so a second report in the same step is
  // refused by isTaken.
  if (state != PLAYING || p_coin->isTaken()) return;
  p_coin->take();
  score += POINTS_PER_COIN;
  coins_left--;
  p_score_view->setValue(score);
  p_coins_view->setValue(coins_left);
  playSound("coin");
  if (coins_left == 0) {
    zp::LogManager::getInstance().writeLog("ChaseGame::coinTaken(): Every coin taken: %d points.", score);
    endRound(CLEARED, "cleared", "ALL COINS!  R plays again, Escape quits");
  }
}

void ChaseGame::restart() {
  zp::WorldManager& world = zp::WorldManager::getInstance();
  // Inactive objects are included so that none of the round's objects is missed; they linger until
  // the step ends, beside the new round's objects.
  zp::ObjectList all = world.getAllObjects(true);
  zp::ObjectListIterator li(&all);
  for (li.first(); !li.isDone(); li.next()) {
    const std::string type = li.currentObject()->getType();
    if (type == "Player" || type == "Guard" || type == "Coin") world.markForDelete(li.currentObject());
  }
  startRound();
}

ChaseGame::State ChaseGame::getState() const { return state; }

int ChaseGame::getScore() const { return score; }

int ChaseGame::getCoinsLeft() const { return coins_left; }

Player* ChaseGame::getPlayer() const { return p_player; }

const Maze& ChaseGame::getMaze() const { return maze; }

void ChaseGame::startRound() {
  state = PLAYING;
  score = 0;
  // parse refuses a map with no coins, so coins_left starts above zero.
  coins_left = static_cast<int>(maze.getCoins().size());
  for (const Cell& cell : maze.getCoins()) new Coin(maze.toWorld(cell));
  // The player is made before the guards, which take it as their target.
  p_player = new Player(this, maze.toWorld(maze.getPlayerStart()));
  for (const Cell& cell : maze.getGuardStarts()) new Guard(this, p_player, maze.toWorld(cell));
  p_score_view->setValue(score);
  p_coins_view->setValue(coins_left);
  p_message->setVisible(false);
}

void ChaseGame::endRound(State new_state, const char* sound, const char* message) {
  state = new_state;
  playSound(sound);
  p_message->setViewString(message);
  p_message->setVisible(true);
  zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects();
  zp::ObjectListIterator li(&all);
  for (li.first(); !li.isDone(); li.next())
    if (li.currentObject()->getType() == "Guard") static_cast<Guard*>(li.currentObject())->stop();
}
