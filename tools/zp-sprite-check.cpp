// Checks sprite files with the engine's own loader, for people who draw them:
//   zp-sprite-check FILE...
// Prints the loader's messages for each file, a warning for each header line
// the loader does not use (a misspelt key, such as "colour") and for each
// palette letter that no colour layer uses, and one verdict line per file;
// exits 0 only when every file loaded.
//   zp-sprite-check --show FILE
// plays the sprite's animation in this terminal, through the engine's terminal
// display, in its colours, until a key is pressed.
//   zp-sprite-check --frame N FILE
// prints frame N (1 is the first, as the file lists them) as plain text, one
// line a row, whatever standard output is, so that it can be piped, compared
// and pasted; --show is the view with colours. A file that does not load gets
// the checker's report on standard error; a bad N or a missing argument one
// line there; each exits non-zero.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <zephel/zephel.h>

namespace {

// A log line without its time and step count: "HH:MM:SS" (or "(time error)"),
// a space, the count right-aligned in four places or more, a space.
std::string message(const std::string& line) {
  const std::string time_error = "(time error) ";
  size_t i = line.compare(0, time_error.size(), time_error) == 0 ? time_error.size() : 9;
  if (i > line.size()) return line;
  while (i < line.size() && line[i] == ' ') i++;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') i++;
  if (i < line.size() && line[i] == ' ') i++;
  return line.substr(i);
}

// The file line numbers of the header lines that read exactly as given, in
// order, each line taken once.
std::vector<int> headerLineNumbers(const std::string& path, const std::vector<std::string>& texts) {
  std::vector<int> numbers(texts.size(), 0);
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int number = 0;
  bool in_header = false;
  while (std::getline(in, line)) {
    number++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string tag = line.substr(0, line.find_last_not_of(" \t") + 1);
    if (tag == "<HEADER>") in_header = true;
    if (tag == "</HEADER>") break;
    if (!in_header) continue;
    for (size_t i = 0; i < texts.size(); i++) {
      if (numbers[i] == 0 && texts[i] == line) {
        numbers[i] = number;
        break;
      }
    }
  }
  return numbers;
}

// Where the engine's log goes while the tool runs: a file of our own, whose
// lines the tool reads back and hands on.
std::filesystem::path logPath() {
  std::error_code ec;
  return std::filesystem::temp_directory_path(ec) /
         ("zp-sprite-check-" + std::to_string(std::random_device()()) + ".log");
}

// Loads path with the engine's loader under label (the resource manager
// started), and appends to report the loader's messages (read from log_in),
// the warnings and the verdict line. Whether it loaded.
bool checkSprite(const char* path, const std::string& label, std::ifstream& log_in, std::string& report) {
  const bool loaded = zp::ResourceManager::getInstance().loadSprite(path, label) == 0;
  std::string line;
  const std::string opened = "RM::loadSprite(): Opened file '" + std::string(path) + "'.";
  bool in_unused = false;
  std::vector<std::string> unused;
  std::vector<std::string> palette_warnings;
  const std::string unused_letter = "RM::loadSprite(): Warning! Palette letter '";
  while (std::getline(log_in, line)) {
    const std::string text = message(line);
    if (text == opened) continue;
    // "...letter 'x' (line N) is used in no layer.": the letter and the line.
    int letter_line = 0;
    char letter = 0;
    if (text.compare(0, unused_letter.size(), unused_letter) == 0 &&
        std::sscanf(text.c_str() + unused_letter.size(), "%c' (line %d)", &letter, &letter_line) == 2)
      palette_warnings.push_back(std::string(path) + ":" + std::to_string(letter_line) + ": warning: palette letter '" +
                                 letter + "' is used in no colour layer");
    // The unused lines follow their heading, each as a tab and the line quoted.
    if (in_unused && text.size() >= 3 && text[0] == '\t' && text[1] == '\'' && text.back() == '\'')
      unused.push_back(text.substr(2, text.size() - 3));
    else
      in_unused = text == "RM::loadSprite(): Warning! Unused HEADER lines:";
    report += text + "\n";
  }
  log_in.clear();
  const std::vector<int> numbers = headerLineNumbers(path, unused);
  for (size_t k = 0; k < unused.size(); k++)
    report += std::string(path) + ":" + std::to_string(numbers[k]) + ": warning: '" + unused[k] +
              "' has no header key the loader knows; the line is ignored\n";
  for (const std::string& warning : palette_warnings) report += warning + "\n";
  const size_t warnings = unused.size() + palette_warnings.size();
  if (!loaded)
    report += std::string(path) + ": FAILED\n";
  else if (warnings == 0)
    report += std::string(path) + ": ok\n";
  else
    report += std::string(path) + ": ok, " + std::to_string(warnings) + " warning" + (warnings == 1 ? "" : "s") + "\n";
  return loaded;
}

// Starts the log manager on a file of our own, every line flushed, the
// loader's level-1 lines (the header lines it did not use) included.
bool startLog(const std::filesystem::path& log_path) {
  setenv("ZEPHEL_LOG", log_path.c_str(), 1);
  zp::LogManager& log_manager = zp::LogManager::getInstance();
  if (log_manager.startUp() != 0) {
    std::fprintf(stderr, "zp-sprite-check: cannot write the log file %s\n", log_path.c_str());
    return false;
  }
  log_manager.setFlush(true);
  log_manager.setLogLevel(1);
  return true;
}

int checkFiles(int count, char** paths) {
  const std::filesystem::path log_path = logPath();
  if (!startLog(log_path)) return 2;
  std::ifstream log_in(log_path, std::ios::binary);
  zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
  int failed = 0;
  for (int i = 0; i < count; i++) {
    // A fresh manager per file, so that any number of files can be checked.
    resource_manager.startUp();
    std::string report;
    if (!checkSprite(paths[i], paths[i], log_in, report)) failed++;
    resource_manager.shutDown();
    std::fwrite(report.data(), 1, report.size(), stdout);
  }
  std::fflush(stdout);
  zp::LogManager::getInstance().shutDown();
  std::error_code ec;
  std::filesystem::remove(log_path, ec);
  return failed == 0 ? 0 : 1;
}

// Loads one file for --frame or --show: the sprite, or null after the
// checker's report on standard error. The managers are left started.
const zp::Sprite* loadOne(const char* path, const std::filesystem::path& log_path) {
  if (!startLog(log_path)) return nullptr;
  std::ifstream log_in(log_path, std::ios::binary);
  zp::ResourceManager::getInstance().startUp();
  std::string report;
  const bool loaded = checkSprite(path, path, log_in, report);
  if (!loaded) std::fwrite(report.data(), 1, report.size(), stderr);
  return loaded ? zp::ResourceManager::getInstance().getSprite(path) : nullptr;
}

void stopAll(const std::filesystem::path& log_path) {
  zp::ResourceManager::getInstance().shutDown();
  zp::LogManager::getInstance().shutDown();
  std::error_code ec;
  std::filesystem::remove(log_path, ec);
}

// Frame number text as 1 to count, or 0.
int frameNumber(const std::string& text, int count) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int number = std::stoi(text);
  return number >= 1 && number <= count ? number : 0;
}

int printFrame(const std::string& number_text, const char* path) {
  const std::filesystem::path log_path = logPath();
  const zp::Sprite* p_sprite = loadOne(path, log_path);
  if (p_sprite == nullptr) {
    stopAll(log_path);
    return 1;
  }
  const int count = p_sprite->getFrameCount();
  const int number = frameNumber(number_text, count);
  if (number == 0) {
    std::fprintf(stderr, "zp-sprite-check: %s has %d frame%s: --frame takes 1 to %d, not '%s'\n", path, count,
                 count == 1 ? "" : "s", count, number_text.c_str());
    stopAll(log_path);
    return 2;
  }
  const zp::Frame frame = p_sprite->getFrame(number - 1);
  std::string text;
  for (int y = 0; y < frame.getHeight(); y++) {
    for (int x = 0; x < frame.getWidth(); x++) {
      const char32_t ch = frame.getCharacter(x, y);
      // 0 is the right half of a wide character, printed with its left.
      if (ch != 0) text += zp::encodeUtf8(ch);
    }
    text += '\n';
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  stopAll(log_path);
  return 0;
}

// The sprite played at the middle of the screen, with a line below that says
// which frame shows; any key ends the game.
class Preview : public zp::Object {
 public:
  explicit Preview(std::string new_name) : name(std::move(new_name)) {
    setType("Preview");
    setSolidness(zp::SPECTRAL);
    setSprite("preview");
    const zp::DisplayManager& display = zp::DisplayManager::getInstance();
    setPosition(zp::Vector(static_cast<float>(display.getColumns() / 2), static_cast<float>(display.getRows() / 2)));
    registerInterest(zp::KEYBOARD_EVENT);
    registerInterest(zp::TEXT_EVENT);
  }

  int eventHandler(const zp::Event* p_event) override {
    const bool pressed =
        p_event->getType() == zp::KEYBOARD_EVENT &&
        dynamic_cast<const zp::EventKeyboard*>(p_event)->getKeyboardAction() == zp::Keyboard::KEY_PRESSED;
    if (!pressed && p_event->getType() != zp::TEXT_EVENT) return 0;
    zp::GameManager::getInstance().setGameOver();
    return 1;
  }

  int draw() override {
    const zp::Animation animation = getAnimation();
    const int count = animation.getSprite() != nullptr ? animation.getSprite()->getFrameCount() : 0;
    const std::string status = name + ": frame " + std::to_string(animation.getIndex() + 1) + " of " +
                               std::to_string(count) + " - any key ends";
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    display.drawText(zp::Vector(0, static_cast<float>(display.getRows() - 1)), status, zp::ALIGN_LEFT, zp::WHITE);
    return Object::draw();
  }

 private:
  std::string name;
};

int showSprite(const char* path) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "zp-sprite-check: --show plays in a terminal; standard input and output are not one\n");
    return 2;
  }
  // The file is checked first, so that a sprite that does not load is
  // reported as the checker reports it, before the terminal is taken.
  std::filesystem::path log_path = logPath();
  const bool loaded = loadOne(path, log_path) != nullptr;
  stopAll(log_path);
  if (!loaded) return 1;

  // The engine's own game loop in the terminal, whatever the environment or
  // a zp-config.txt here would choose.
  log_path = logPath();
  const std::filesystem::path config_path = log_path.string() + ".config";
  {
    std::ofstream config(config_path);
    config << "display:terminal,\n";
    if (!config) {
      std::fprintf(stderr, "zp-sprite-check: cannot write %s\n", config_path.c_str());
      return 2;
    }
  }
  setenv("ZEPHEL_CONFIG", config_path.c_str(), 1);
  setenv("ZEPHEL_DISPLAY", "terminal", 1);
  setenv("ZEPHEL_LOG", log_path.c_str(), 1);
  unsetenv("ZEPHEL_REPLAY");
  unsetenv("ZEPHEL_RECORD");
  std::error_code ec;
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  // It has said why on standard error, naming the log, which is kept.
  if (game_manager.startUp() != 0) {
    game_manager.shutDown();
    std::filesystem::remove(config_path, ec);
    return 1;
  }
  zp::LogManager::getInstance().setFlush(true);
  int status = 0;
  if (zp::ResourceManager::getInstance().loadSprite(path, "preview") == 0) {
    new Preview(std::filesystem::path(path).filename().string());
    game_manager.run();
  } else {
    status = 1;
  }
  game_manager.shutDown();
  std::filesystem::remove(config_path, ec);
  if (status != 0) {
    std::fprintf(stderr, "zp-sprite-check: %s did not load for the game; see %s\n", path, log_path.c_str());
    return status;
  }
  std::filesystem::remove(log_path, ec);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zp-sprite-check FILE...\n");
    return 2;
  }
  // The resource manager holds sound and music players too, which would open
  // the audio device and complain on machines without one; sprites need none.
  setenv("ALSOFT_DRIVERS", "null", 1);
  const std::string first = argv[1];
  if (first == "--show") {
    if (argc != 3) {
      std::fprintf(stderr, "usage: zp-sprite-check --show FILE\n");
      return 2;
    }
    return showSprite(argv[2]);
  }
  if (first == "--frame") {
    if (argc != 4) {
      std::fprintf(stderr, "usage: zp-sprite-check --frame N FILE\n");
      return 2;
    }
    return printFrame(argv[2], argv[3]);
  }
  return checkFiles(argc - 1, argv + 1);
}
