// Starts a game of one's own on the installed engine:
//   zp-new NAME
// writes the folder NAME/ with a CMakeLists.txt that finds the engine, a
// main.cpp with a hero that the arrow keys or WASD walk, its sprite, a
// zp-config.txt that points at the engine's default font, and a README. Then
//   cmake -S NAME -B NAME/build && cmake --build NAME/build
//   cd NAME && ./build/NAME
// builds and plays it. NAME must be an identifier (a letter or an underscore,
// then letters, digits and underscores), and nothing may exist there yet:
// anything else is refused with one line on standard error and exit status 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

#ifdef ZP_DEFAULT_FONT
// When the build defines ZP_DEFAULT_FONT, its text becomes the font_file value that main writes
// into zp-config.txt.
const char* const DEFAULT_FONT = ZP_DEFAULT_FONT;
#else
const char* const DEFAULT_FONT = "";
#endif

// Accepts only ASCII letters, digits and underscores, with no digit first. For example "_game2"
// passes, while "2d", "my-game" and the empty string are refused. The name becomes a folder, a
// CMake project and an executable name.
bool isIdentifier(const std::string& name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(name[0])) return false;
  // The first character is checked again here, which is harmless since it already passed as a
  // letter.
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// Every "@NAME@" and "@PREFIX@" of text replaced.
std::string fill(std::string text, const std::string& name, const std::string& prefix) {
  // The keys are filled in order, @NAME@ first. An identifier cannot contain '@', so a name can
  // never create a @PREFIX@ key.
  const std::vector<std::pair<std::string, std::string>> keys = {{"@NAME@", name}, {"@PREFIX@", prefix}};
  // Each search resumes just past the text it inserted, so a replacement that contains its own key
  // is not rescanned and the loop ends. For example, "a@NAME@b" with name "hero" becomes "aherob",
  // and the next search starts at index 5.
  for (const auto& key : keys)
    for (size_t at = text.find(key.first); at != std::string::npos; at = text.find(key.first, at + key.second.size()))
      text.replace(at, key.first.size(), key.second);
  return text;
}

// The prefix this program was installed under (bin/zp-new's parent), quoted
// for a CMake string; empty when it cannot be told.
std::string installPrefix() {
  // Reading the /proc/self/exe link works on Linux. When it fails, the prefix is empty instead of
  // the tool stopping.
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  // Two parents up from the executable: /usr/local/bin/zp-new gives /usr/local.
  std::string prefix = self.parent_path().parent_path().string();
  std::string quoted;
  for (char c : prefix) {
    // The prefix is placed inside "..." in a CMake file, so characters CMake treats specially
    // there are backslash-escaped. For example, /opt/a;b becomes /opt/a\;b.
    if (c == '\\' || c == '"' || c == '$' || c == ';') quoted += '\\';
    quoted += c;
  }
  return quoted;
}

// This template and the next ones pass through fill before writing, except HERO_SPRITE. That is
// why only @NAME@ and @PREFIX@ are meant as keys.
const char* const CMAKE_LISTS = R"(# @NAME@: a game on the Zephel engine.
#   cmake -S . -B build && cmake --build build
cmake_minimum_required(VERSION 3.22)
project(@NAME@ LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)

# Where zp-new was installed is looked at first; CMAKE_PREFIX_PATH picks another.
find_package(Zephel REQUIRED HINTS "@PREFIX@")

# The target keeps a name of its own, since CMake keeps some (test, install,
# ...) for itself; the program is called @NAME@.
add_executable(game main.cpp)
set_target_properties(game PROPERTIES OUTPUT_NAME @NAME@)
target_link_libraries(game PRIVATE Zephel::engine)
)";

const char* const MAIN_CPP = R"(// @NAME@: a hero that walks. The arrow keys or WASD walk it, Escape quits.
// Run it from this folder, where it finds zp-config.txt and sprites/:
//   ./build/@NAME@
#include <zephel/zephel.h>

namespace {

class Hero : public zp::Object {
 public:
  Hero() {
    setType("Hero");
    setSprite("hero");
    setPosition(zp::Vector(40, 12));
    registerInterest(zp::KEYBOARD_EVENT);
  }

  int eventHandler(const zp::Event* p_event) override {
    if (p_event->getType() != zp::KEYBOARD_EVENT) return 0;
    const auto* p_keyboard = dynamic_cast<const zp::EventKeyboard*>(p_event);
    if (p_keyboard->getKeyboardAction() != zp::Keyboard::KEY_PRESSED) return 1;
    switch (p_keyboard->getKey()) {
      case zp::Keyboard::LEFTARROW:
      case zp::Keyboard::A:
        walk(-1, 0);
        break;
      case zp::Keyboard::RIGHTARROW:
      case zp::Keyboard::D:
        walk(1, 0);
        break;
      case zp::Keyboard::UPARROW:
      case zp::Keyboard::W:
        walk(0, -1);
        break;
      case zp::Keyboard::DOWNARROW:
      case zp::Keyboard::S:
        walk(0, 1);
        break;
      case zp::Keyboard::ESCAPE:
        zp::GameManager::getInstance().setGameOver();
        break;
      default:
        break;
    }
    return 1;
  }

 private:
  // One cell at a time, and never off the screen.
  void walk(int dx, int dy) {
    const zp::DisplayManager& display = zp::DisplayManager::getInstance();
    const zp::Vector next = getPosition() + zp::Vector(static_cast<float>(dx), static_cast<float>(dy));
    if (next.getX() < 0 || next.getY() < 0 || next.getX() >= display.getColumns() ||
        next.getY() >= display.getRows())
      return;
    zp::WorldManager::getInstance().moveObject(this, next);
  }
};

}  // namespace

int main() {
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  // A game that cannot start says why on the terminal and in the log.
  if (game_manager.startUp() != 0) {
    game_manager.shutDown();
    return 1;
  }
  // Each line reaches the log file at once, to be read while the game plays.
  zp::LogManager& log_manager = zp::LogManager::getInstance();
  log_manager.setFlush(true);
  if (zp::ResourceManager::getInstance().loadSprite("sprites/hero.txt", "hero") != 0) {
    log_manager.writeLog("@NAME@: cannot load sprites/hero.txt; run the game from its folder.");
    game_manager.shutDown();
    return 1;
  }
  new Hero;
  log_manager.writeLog("@NAME@: ready. The arrow keys or WASD walk, Escape quits.");
  game_manager.run();
  game_manager.shutDown();
  return 0;
}
)";

// Written byte for byte; it has no keys to fill.
const char* const HERO_SPRITE = R"(<HEADER>
frames 2
width 1
height 1
color yellow
slowdown 10
</HEADER>
<BODY>
@
end
O
end
</BODY>
<FOOTER>
version 1
</FOOTER>
)";

// @FONT@ is not one of fill's keys; main replaces it separately after fill.
const char* const CONFIG = R"(# @NAME@'s settings; every key not named here keeps its default.
window_title:@NAME@,
font_file:@FONT@,
logfile:@NAME@.log,
)";

const char* const README = R"(# @NAME@

A game on the Zephel engine: a hero that the arrow keys or WASD walk around
the screen; Escape quits.

Build it, then play it from this folder, where it finds its files:

    cmake -S . -B build && cmake --build build
    ./build/@NAME@

- `main.cpp`: the game; the hero is an object that handles keyboard events.
- `sprites/hero.txt`: the hero's two frames, which it blinks between
  (`zp-sprite-check --show sprites/hero.txt` plays them in the terminal).
- `zp-config.txt`: the engine's settings: the window's title, its font, the
  log file (`@NAME@.log`). Add `display:terminal,` to play in the terminal.
)";

}  // namespace

// Exit status is 2 for a wrong argument count and 1 for a refused name, an existing path or a
// failed write. After a failure past the existence check, the folder is removed.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zp-new NAME\n");
    return 2;
  }
  const std::string name = argv[1];
  if (!isIdentifier(name)) {
    std::fprintf(stderr,
                 "zp-new: '%s' is not a valid name: a letter or an underscore, then letters, digits or "
                 "underscores\n",
                 name.c_str());
    return 1;
  }
  std::error_code ec;
  const fs::path dir(name);
  // symlink_status does not follow links, so even a dangling symlink named NAME counts as taken.
  if (fs::exists(fs::symlink_status(dir, ec))) {
    std::fprintf(stderr, "zp-new: '%s' already exists; nothing was written\n", name.c_str());
    return 1;
  }
  // Short-circuiting makes sprites/ only after NAME/ exists, and ec then holds the message of
  // whichever call failed. remove_all takes away whatever part was made.
  if (!fs::create_directory(dir, ec) || !fs::create_directory(dir / "sprites", ec)) {
    std::fprintf(stderr, "zp-new: cannot make the folder '%s': %s\n", name.c_str(), ec.message().c_str());
    fs::remove_all(dir, ec);
    return 1;
  }

  const std::string prefix = installPrefix();
  std::string config = fill(CONFIG, name, prefix);
  // The font is put in after fill, so its text is never scanned for @NAME@ or @PREFIX@. The count
  // 6 is the length of "@FONT@", which CONFIG contains once.
  const size_t font_at = config.find("@FONT@");
  config.replace(font_at, 6, DEFAULT_FONT);
  // Each path is relative to NAME/. sprites/hero.txt can be opened because sprites/ was created
  // above.
  const std::vector<std::pair<std::string, std::string>> files = {{"CMakeLists.txt", fill(CMAKE_LISTS, name, prefix)},
                                                                  {"main.cpp", fill(MAIN_CPP, name, prefix)},
                                                                  {"sprites/hero.txt", HERO_SPRITE},
                                                                  {"zp-config.txt", config},
                                                                  {"README.md", fill(README, name, prefix)}};
  for (const auto& file : files) {
    // Binary mode writes each '\n' unchanged.
    std::ofstream out(dir / file.first, std::ios::binary);
    out << file.second;
    // Closing before the test makes a failed final flush show up in the stream state.
    out.close();
    if (!out) {
      std::fprintf(stderr, "zp-new: cannot write '%s/%s'; nothing was kept\n", name.c_str(), file.first.c_str());
      // The whole folder goes, so a failed run leaves no half-made game behind.
      fs::remove_all(dir, ec);
      return 1;
    }
  }
  std::printf("zp-new: made %s/ (CMakeLists.txt, main.cpp, sprites/hero.txt, zp-config.txt, README.md)\n",
              name.c_str());
  std::printf("Build it and play it:\n");
  // These commands are run from the folder that contains NAME/.
  std::printf("  cmake -S %s -B %s/build && cmake --build %s/build\n", name.c_str(), name.c_str(), name.c_str());
  std::printf("  cd %s && ./build/%s\n", name.c_str(), name.c_str());
  return 0;
}
