// The network side of duel: serves or joins, then every step sends what changed
// of this side's Fighter (its modified attributes as attribute text, behind a
// 4-byte length prefix) and applies what arrives to the Rival. Failures - a
// port in use, a host that does not answer, a rival that leaves or sends
// garbage - are said on screen and in the log, never fatal. One per process.
#pragma once

#include <string>

#include <zephel/zephel.h>

class Fighter;
class Rival;

struct DuelOptions {
  bool serve = true;
  std::string host = "localhost";
  std::string port = zp::DEFAULT_PORT;
  // Moves to make once the round is on, one letter each (L, R, U, D), for
  // tests and demonstrations; the round ends when both sides have made theirs.
  std::string script;
};

// Reads "--serve [PORT]" or "--connect [HOST [PORT]]", then "--script MOVES":
// 0, or -1 with what was wrong in *p_error.
int parseDuelArguments(int argc, const char* const argv[], DuelOptions* p_options, std::string* p_error);

// Whether the text is a run of key:value, items, as serialize writes them.
bool isAttributeText(const std::string& text);

class DuelLink : public zp::Object {
 public:
  enum State { WAITING, CONNECTING, PLAYING, OVER, FAILED };

  // Builds the arena and both figures, then serves or connects.
  explicit DuelLink(const DuelOptions& options);
  int eventHandler(const zp::Event* p_event) override;

  State getState() const;
  Fighter* getFighter() const;
  Rival* getRival() const;
  // The last line said on screen.
  std::string getMessage() const;

 private:
  void serve();
  void connect();
  void step();
  void network(const zp::EventNetwork* p_network);
  void receive(int sock_index, int bytes);
  // Sends what changed of the fighter, and the end of the script once made.
  void sendUpdate();
  // Ends the round with the rival: a server waits for a new one, a client
  // leaves. Closes the connection at close_index, if one is given.
  void dropRival(int close_index, const std::string& why);
  void begin();
  void endRound();
  // Shows the line in the message view and writes it to the log.
  void say(const std::string& text);
  // Ends the program after a moment, so that the last line can be read.
  void leave(State new_state);

  DuelOptions options;
  State state;
  Fighter* p_fighter;
  Rival* p_rival;
  zp::ViewObject* p_message_view;
  std::string message;
  int sock_index;
  // Steps since connecting without a word from the server.
  int waited;
  // Steps left before the program ends; -1 while it goes on.
  int exit_countdown;
  size_t script_done;
  int move_delay;
  bool my_moves_done;
  bool done_sent;
  bool rival_done;
  // Whether the next update must carry the fighter's place, changed or not.
  bool send_place;
};
