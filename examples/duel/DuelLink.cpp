/*
 * Links two duel programs over the engine's network: one serves on a port, the other connects, and
 * each side sends its fighter's changes to the rival every step as attribute text with a length
 * prefix. The state moves from WAITING or CONNECTING to PLAYING in begin, then to OVER or FAILED
 * through leave, which disables the fighter and counts down to the end of the game. A script of L,
 * R, U and D plays one move every few steps. A side that has made all its moves sends round:over,
 * and the round ends once both sides are done.
 */
#include "DuelLink.h"

#include <cstring>
#include <vector>

#include "Fighter.h"

namespace {

// Each message starts with its whole length, prefix included, as a 4-byte int32 in this machine's
// byte order.
constexpr int PREFIX_SIZE = 4;
// About two seconds at the default frame time: time to read the last line.
constexpr int EXIT_DELAY = 60;
// About ten seconds without a word from the server: it does not answer.
constexpr int CONNECT_TIMEOUT = 300;
// Steps between two scripted moves.
constexpr int SCRIPT_DELAY = 3;
// The server's fighter starts on the left, the client's on the right.
const zp::Vector SERVER_START(20, 12);
const zp::Vector CLIENT_START(60, 12);
// The item that tells the rival this side has made all its moves.
const char* const DONE_ITEM = "round:over,";

void play(const char* label) {
  zp::Sound* p_sound = zp::ResourceManager::getInstance().getSound(label);
  if (p_sound != nullptr) p_sound->play(false);
}

// One to five digits, no more than 65535: '8080' passes, while '70000' and '80a' fail.
bool isPort(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return std::stoi(text) <= 65535;
}

}  // namespace

// The mode comes first, then an optional host and port that do not start with '-', then an
// optional --script with its letters; anything left over is an error. Example: --connect host 9000
// --script LRUD. p_options is written only on success.
int parseDuelArguments(int argc, const char* const argv[], DuelOptions* p_options, std::string* p_error) {
  DuelOptions result;
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "--serve") == 0) {
    result.serve = true;
    i++;
    if (i < argc && argv[i][0] != '-') result.port = argv[i++];
  } else if (i < argc && std::strcmp(argv[i], "--connect") == 0) {
    result.serve = false;
    i++;
    if (i < argc && argv[i][0] != '-') result.host = argv[i++];
    if (i < argc && argv[i][0] != '-') result.port = argv[i++];
  } else {
    *p_error = "say --serve [PORT] or --connect [HOST [PORT]]";
    return -1;
  }
  // --script needs its letters after it; a bare --script at the end is left over and refused as
  // unexpected.
  if (i + 1 < argc && std::strcmp(argv[i], "--script") == 0) {
    result.script = argv[i + 1];
    i += 2;
  }
  if (i < argc) {
    *p_error = std::string("unexpected '") + argv[i] + "'";
    return -1;
  }
  if (!isPort(result.port)) {
    *p_error = "'" + result.port + "' is no port number";
    return -1;
  }
  // An empty script passes, and the fighter is then walked with the arrows.
  if (result.script.find_first_not_of("LRUD") != std::string::npos) {
    *p_error = "a script is made of the letters L, R, U and D";
    return -1;
  }
  *p_options = result;
  return 0;
}

// Each item must be key:value ending in a comma, with a key at least one character long and only
// printable ASCII. Example: 'x:3,y:4,' passes; 'x:3' and ':3,' fail. The final comma means
// find(',') never fails inside the loop.
bool isAttributeText(const std::string& text) {
  if (text.empty() || text.back() != ',') return false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    size_t colon = text.find(':', start);
    // colon > end means this item has no colon, and the colon found belongs to a later item.
    if (colon == std::string::npos || colon == start || colon > end) return false;
    for (size_t i = start; i < end; i++) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c < 0x20 || c > 0x7e) return false;
    }
    start = end + 1;
  }
  return true;
}

DuelLink::DuelLink(const DuelOptions& new_options)
    : options(new_options),
      state(WAITING),
      p_fighter(nullptr),
      p_rival(nullptr),
      p_message_view(new zp::ViewObject),
      sock_index(-1),
      waited(0),
      exit_countdown(-1),
      script_done(0),
      move_delay(0),
      my_moves_done(false),
      done_sent(false),
      rival_done(false),
      send_place(false) {
  setType("DuelLink");
  setSolidness(zp::SPECTRAL);
  setVisible(false);
  registerInterest(zp::STEP_EVENT);
  registerInterest(zp::NETWORK_EVENT);
  registerInterest(zp::KEYBOARD_EVENT);

  buildArena();
  p_fighter =
      new Fighter(options.serve ? "fighter-server" : "fighter-client", options.serve ? SERVER_START : CLIENT_START);
  p_rival = new Rival(options.serve ? "fighter-client" : "fighter-server");
  // Everything about the fighter counts as changed when it is new; the rival
  // knows all but its place already, so only changes from here on are sent.
  p_fighter->serialize("ALL");
  p_message_view->setDrawValue(false);
  p_message_view->setBorder(false);
  p_message_view->setLocation(zp::BOTTOM_CENTER);

  // Without networking the link fails at once, and the game ends after the exit delay.
  if (!zp::NetworkManager::getInstance().isStarted()) {
    say("Networking is off: set networking:true in zp-config.txt.");
    leave(FAILED);
  } else if (options.serve) {
    serve();
  } else {
    connect();
  }
}

int DuelLink::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() == zp::STEP_EVENT) {
    step();
    return 1;
  }
  if (p_event->getType() == zp::NETWORK_EVENT) {
    network(dynamic_cast<const zp::EventNetwork*>(p_event));
    return 1;
  }
  if (p_event->getType() == zp::KEYBOARD_EVENT) {
    const auto* p_keyboard = dynamic_cast<const zp::EventKeyboard*>(p_event);
    if (p_keyboard->getKey() == zp::Keyboard::ESCAPE && p_keyboard->getKeyboardAction() == zp::Keyboard::KEY_PRESSED)
      zp::GameManager::getInstance().setGameOver();
    return 1;
  }
  return 0;
}

DuelLink::State DuelLink::getState() const { return state; }

Fighter* DuelLink::getFighter() const { return p_fighter; }

Rival* DuelLink::getRival() const { return p_rival; }

std::string DuelLink::getMessage() const { return message; }

void DuelLink::serve() {
  zp::NetworkManager& network_manager = zp::NetworkManager::getInstance();
  if (network_manager.setServer(options.port) != 0) {
    zp::LogManager::getInstance().writeLog("DuelLink::serve(): Error! Cannot listen on port %s.", options.port.c_str());
    say("Cannot listen on port " + options.port + ": is it in use?");
    leave(FAILED);
    return;
  }
  state = WAITING;
  say("Waiting for a rival on port " + options.port + "...");
}

void DuelLink::connect() {
  sock_index = zp::NetworkManager::getInstance().connect(options.host, options.port);
  if (sock_index < 0) {
    zp::LogManager::getInstance().writeLog("DuelLink::connect(): Error! Cannot reach %s port %s.", options.host.c_str(),
                                           options.port.c_str());
    say("Cannot reach " + options.host + " port " + options.port + ".");
    leave(FAILED);
    return;
  }
  state = CONNECTING;
  say("Calling " + options.host + " port " + options.port + "...");
}

void DuelLink::step() {
  // exit_countdown stays -1 until leave sets it, so the game ends EXIT_DELAY steps after leaving.
  if (exit_countdown > 0 && --exit_countdown == 0) zp::GameManager::getInstance().setGameOver();
  // waited counts only while calling; after CONNECT_TIMEOUT steps with no first message, the call
  // is given up.
  if (state == CONNECTING && ++waited == CONNECT_TIMEOUT) {
    zp::LogManager::getInstance().writeLog("DuelLink::step(): Error! No answer from %s port %s.", options.host.c_str(),
                                           options.port.c_str());
    say("No answer from " + options.host + " port " + options.port + ".");
    zp::NetworkManager::getInstance().close(sock_index);
    leave(FAILED);
    return;
  }
  if (state != PLAYING) return;
  // One scripted move every SCRIPT_DELAY steps: with 3, a script of four letters takes twelve
  // steps.
  if (script_done < options.script.size() && ++move_delay >= SCRIPT_DELAY) {
    move_delay = 0;
    switch (options.script[script_done++]) {
      case 'L':
        p_fighter->walk(zp::Vector(-1, 0));
        break;
      case 'R':
        p_fighter->walk(zp::Vector(1, 0));
        break;
      case 'U':
        p_fighter->walk(zp::Vector(0, -1));
        break;
      // D lands here; parseDuelArguments lets only L, R, U and D through.
      default:
        p_fighter->walk(zp::Vector(0, 1));
        break;
    }
    if (script_done == options.script.size()) my_moves_done = true;
  }
  sendUpdate();
  // The round ends only when both sides are done, so a side walked by the arrows never sets
  // my_moves_done and never ends it here.
  if (my_moves_done && rival_done) endRound();
}

void DuelLink::sendUpdate() {
  // The done item goes out on the first send after the last move, together with any other change.
  const bool send_done = my_moves_done && !done_sent;
  if (!p_fighter->isModified() && !send_done && !send_place) return;
  // A new rival is told the place first; whatever else changed goes next step.
  std::string text = p_fighter->serialize(send_place ? "POSITION," : "");
  send_place = false;
  if (send_done) text += DONE_ITEM;
  // Example: 12 bytes of text make a 16-byte message with 16 in its prefix.
  const int32_t bytes = static_cast<int32_t>(PREFIX_SIZE + text.size());
  std::vector<char> buffer(static_cast<size_t>(bytes));
  std::memcpy(buffer.data(), &bytes, PREFIX_SIZE);
  std::memcpy(buffer.data() + PREFIX_SIZE, text.data(), text.size());
  // A refused send is logged by the network manager; a connection that broke
  // is reported by its close event.
  if (zp::NetworkManager::getInstance().send(sock_index, buffer.data(), bytes) == bytes && send_done) done_sent = true;
}

void DuelLink::network(const zp::EventNetwork* p_network) {
  zp::LogManager& log = zp::LogManager::getInstance();
  switch (p_network->getLabel()) {
    case zp::NETWORK_ACCEPT:
      // The accepted socket becomes the one the link sends on.
      sock_index = p_network->getSocketIndex();
      log.writeLog("DuelLink::network(): A rival joined.");
      begin();
      break;
    case zp::NETWORK_DATA:
      receive(p_network->getSocketIndex(), p_network->getBytes());
      break;
    case zp::NETWORK_CLOSE:
      // Closes of other sockets are ignored; for this one, sock_index is reset before the state
      // decides what follows.
      if (p_network->getSocketIndex() != sock_index) break;
      sock_index = -1;
      if (state == CONNECTING) {
        log.writeLog("DuelLink::network(): Error! No answer from %s port %s.", options.host.c_str(),
                     options.port.c_str());
        say("No answer from " + options.host + " port " + options.port + ".");
        leave(FAILED);
      } else if (state == PLAYING) {
        log.writeLog("DuelLink::network(): The rival left; round over.");
        play("left");
        dropRival(-1, "The rival left.");
      }
      break;
    default:
      break;
  }
}

// bytes is the whole message as the event reports it, prefix included; a short read closes the
// socket.
void DuelLink::receive(int from, int bytes) {
  zp::NetworkManager& network_manager = zp::NetworkManager::getInstance();
  std::vector<char> buffer(static_cast<size_t>(bytes));
  const int got = network_manager.receive(from, buffer.data(), bytes);
  if (got != bytes) {
    zp::LogManager::getInstance().writeLog("DuelLink::receive(): Error! Read %d bytes of a %d-byte message.", got,
                                           bytes);
    network_manager.close(from);
    return;
  }
  // The text after the prefix is checked before anything in it is used.
  const std::string text(buffer.begin() + PREFIX_SIZE, buffer.end());
  if (!isAttributeText(text)) {
    zp::LogManager::getInstance().writeLog(
        "DuelLink::receive(): Warning! The rival sent %d bytes that are no attribute text. Dropping it.", bytes);
    dropRival(from, "The rival sent garbage.");
    return;
  }
  // For the client, the server's first message is the sign that the duel is on.
  if (state == CONNECTING) {
    zp::LogManager::getInstance().writeLog("DuelLink::receive(): Joined the duel on %s port %s.", options.host.c_str(),
                                           options.port.c_str());
    begin();
  }
  // rival_done stays set until dropRival clears it for a new rival.
  if (text.find(DONE_ITEM) != std::string::npos) rival_done = true;
  p_rival->deserialize(text);
  p_rival->setVisible(true);
}

// A close_index of -1 closes nothing, for a socket that is already closed.
void DuelLink::dropRival(int close_index, const std::string& why) {
  p_fighter->setEnabled(false);
  p_rival->setVisible(false);
  if (options.serve) {
    // The server stays: the next rival to call starts a new round.
    state = WAITING;
    rival_done = false;
    say(why + " Waiting for a new one on port " + options.port + "...");
  } else {
    say(why + " Round over.");
    leave(state == CONNECTING ? FAILED : OVER);
  }
  // Closing delivers a close event; the state above makes it change nothing.
  if (close_index >= 0) zp::NetworkManager::getInstance().close(close_index);
  sock_index = -1;
}

void DuelLink::begin() {
  state = PLAYING;
  play("joined");
  say(options.script.empty() ? "Duel on! Arrows walk, Escape quits." : "Duel on! Playing the script.");
  // A scripted side keeps its fighter disabled for keys, while step still walks it.
  p_fighter->setEnabled(options.script.empty());
  // The rival has not seen this side's place yet.
  send_place = true;
  // Only a side walked by the arrows resets this flag; a scripted side keeps its flag from an
  // earlier round.
  if (options.script.empty()) my_moves_done = false;
}

void DuelLink::endRound() {
  state = OVER;
  const zp::Vector me = p_fighter->getPosition();
  const zp::Vector rival = p_rival->getPosition();
  zp::LogManager::getInstance().writeLog("DuelLink::endRound(): Round over. Me at (%d, %d), rival at (%d, %d).",
                                         static_cast<int>(me.getX()), static_cast<int>(me.getY()),
                                         static_cast<int>(rival.getX()), static_cast<int>(rival.getY()));
  say("Round over.");
  leave(OVER);
}

void DuelLink::say(const std::string& text) {
  message = text;
  p_message_view->setViewString(text);
  zp::LogManager::getInstance().writeLog("DuelLink: %s", text.c_str());
}

void DuelLink::leave(State new_state) {
  state = new_state;
  p_fighter->setEnabled(false);
  exit_countdown = EXIT_DELAY;
}
