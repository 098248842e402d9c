// The replay file: what decides a game (configuration, seed, window size in
// cells, frame time) and the input delivered at each step, as plain text, one
// line each. A value type; the recorder writes its lines, the replayer reads
// a whole file into one.
#pragma once

#include <string>
#include <vector>

namespace zp {

class Event;

/// One line of a replay file after the header: an input event delivered (a
/// key, a character typed, the mouse), a reading of a held mouse button, the
/// window being closed, the path finder's work in a pass, a network event, or
/// the start of a game loop run.
struct ReplayEntry {
  /// What the line records.
  enum Kind {
    RUN,       ///< a run of the game loop began; `run` holds its number, from 1
    KEYBOARD,  ///< a keyboard event: `action` (Keyboard::Action), `key`
    MOUSE,     ///< a mouse event: `action` (Mouse::Action), `button`, `x`, `y`
    BUTTON,    ///< a game read a mouse button's state: `button`, `down`
    CLOSE,     ///< the window was closed
    PATH,      ///< the path manager ran `count` search steps in the pass
    NETWORK,   ///< a network event was delivered (a replay cannot repeat it)
    TEXT,      ///< a text event: `code_point`, the character typed
  };

  /// What the line records; it says which of the fields below mean something.
  Kind kind = RUN;
  /// The run of the game loop the line belongs to (from 1).
  int run = 0;
  /// The loop's step count when it happened (each run counts from 0).
  int step = 0;
  /// KEYBOARD: a Keyboard::Action; MOUSE: a Mouse::Action.
  int action = -1;
  /// KEYBOARD: the engine key (Keyboard::Key, or a number no key has).
  int key = -1;
  /// MOUSE and BUTTON: a Mouse::Button (-1 for none).
  int button = -1;
  /// MOUSE: the pointer's position in cells, across and down.
  float x = 0;
  float y = 0;  ///< see x
  /// BUTTON: whether the button was read down.
  bool down = false;
  /// PATH: the number of search steps.
  int count = 0;
  /// TEXT: the character typed, a code point that EventText::isText accepts.
  char32_t code_point = 0;
  /// The line of the file it was read from (1 for the first line), or 0.
  int line = 0;
};

/// A whole replay file: its header and its entries in file order.
///
///     ReplayFile file;
///     std::string error;
///     if (!file.parse(text, error)) log(error);  // "line 12: ..."
class ReplayFile {
 public:
  /// The format version this engine writes and the only one it reads.
  static constexpr int FORMAT_VERSION = 1;

  /// An empty file: no header values, no entries.
  ReplayFile();

  /// Reads a whole file's text. Returns true when it is a replay this engine
  /// can play; false, with error set to "line N: what is wrong", otherwise (and
  /// the file's entries are then not to be used). A last line with no end of
  /// line, a line the recorder was writing when the game stopped, is left out
  /// and described in warning, which is empty otherwise.
  bool parse(const std::string& text, std::string& error, std::string& warning);

  /// The header's lines, each ending with "\n": format version, engine
  /// version, seed, cells, frame time and configuration.
  std::string formatHeader() const;
  /// The line for an entry, ending with "\n"; RUN gives "run N".
  static std::string formatEntry(const ReplayEntry& entry);
  /// The entry for an input event (keyboard, text or mouse) delivered at
  /// step; false for any other kind of event.
  static bool entryFor(const Event* p_event, int step, ReplayEntry& entry);
  /// The line "end RUN STEP" written when a run of the game loop ends, STEP
  /// being its last step.
  static std::string formatEnd(int run, int step);
  /// The configuration text made safe for one line (a backslash, a line feed
  /// and a carriage return escaped with a backslash, as `\\`, `\n` and `\r`).
  static std::string escape(const std::string& text);
  /// The text escape made, back as it was.
  static std::string unescape(const std::string& text);

  /// The engine version written as "%.2f" (for example "4.16").
  std::string engine_version;
  /// The seed the random generator was given; -1 when it was left unseeded.
  int seed;
  /// The window's size in character cells.
  int columns;
  int rows;  ///< see columns
  /// Milliseconds per pass of the game loop.
  int frame_time;
  /// The configuration text as read at start-up.
  std::string config_text;
  /// Every line after the header, in file order.
  std::vector<ReplayEntry> entries;
  /// The last step of each run (index 0 for run 1), -1 for a run the file
  /// does not see end (the recording stopped during it).
  std::vector<int> run_ends;
  /// Whether the last run ended, that is, whether the recording holds the
  /// whole game up to its end.
  bool has_end;
};

}  // namespace zp
