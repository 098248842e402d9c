/*
 * Holds the engine's settings in a single instance, which reset fills with defaults and
 * readSettings fills from a text of joined "key:value," items. When that text is empty,
 * readSettings reads the configuration file through readConfig, and three environment variables
 * take precedence over the file. loadConfig also snapshots every value through settings().
 * reloadConfig later reads the file into a fresh Config, turns the whole reload down on any
 * malformed line or refused value, and copies only the background colour, frame time and log level
 * into the running instance, comparing the two snapshots entry by entry. The getters return copies
 * of the fields.
 */
#include <zephel/core/Config.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <zephel/core/LogManager.h>
#include <zephel/core/utility.h>
#include <zephel/core/Color.h>

namespace zp {

namespace {

// Window style bits: a title bar with a close button, or full screen.
constexpr int STYLE_DEFAULT = 5;
constexpr int STYLE_FULLSCREEN = 8;
constexpr int STYLE_RESIZABLE = 7;

// A minute per frame is far beyond any game. The loop counts the frame in
// microseconds in an int and takes float shares of it; a bound this size
// keeps all of that, and the negative side, from overflowing.
constexpr int FRAME_TIME_MIN = 0;
constexpr int FRAME_TIME_MAX = 60000;

// A TCP port: digits only, 0 (any free one) to 65535.
bool isPort(const std::string& text) {
  // At most five digits keeps atoi within an int: "00080" passes and is read as 80, while "65536"
  // fails the final test.
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return std::atoi(text.c_str()) <= 65535;
}

}  // namespace

// Runs reset, so each instance, including the fresh one reloadConfig makes, starts from the
// defaults.
Config::Config() { reset(); }

Config& Config::getInstance() {
  static Config instance;
  return instance;
}

// Sets the built-in defaults and clears refused_keys; the constructor calls it, and it can be
// called later to start over.
void Config::reset() {
  config_text = "";
  window_horizontal_pixels = 1024;
  window_vertical_pixels = 768;
  window_horizontal_chars = 80;
  window_vertical_chars = 24;
  window_style = STYLE_DEFAULT;
  window_background_color = 0;
  window_background = Rgba(BLACK);
  window_resize = "scale";
  window_scale = 0.0f;
  font_map = "";
  screenshot_key = "F12";
  frame_time = 33;
  font_scale = 2.0f;
  window_title = "Zephel";
  show_mouse = false;
  headless = false;
  font_file = "zp-font.ttf";
  logfile = "zephel.log";
  random_seed = 0;
  networking = false;
  quadtree_threshold = 1;
  quadtree_depth = 10;
  grid_width = 20;
  grid_height = 8;
  display = "window";
  record = "";
  log_level = 0;
  reload = false;
  web_port = 8080;
  web_bind = "127.0.0.1";
  refused_keys.clear();
  // This snapshot of the defaults is what reloadConfig compares against until loadConfig takes a
  // new one.
  loaded_settings = settings();
}

std::string Config::getConfigFile() const {
  // Set, even to an empty name, the environment overrides the default file.
  const char* env = std::getenv("ZEPHEL_CONFIG");
  return env != nullptr ? std::string(env) : std::string("zp-config.txt");
}

std::string Config::readConfig() {
  const std::string filename = getConfigFile();
  std::ifstream file(filename);
  // A missing file is logged at level 1 and read as empty text, which leaves the fields as they
  // were apart from what the environment sets.
  if (!file.is_open()) {
    LogManager::getInstance().writeLog(1, "Config::readConfig(): Cannot open Zephel configuration file '%s'.",
                                       filename.c_str());
    return "";
  }
  std::string result;
  std::string line;
  // Lines are joined with nothing between them, so each item must end in its own ','. A '#' marks
  // a comment only in the first column.
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    result += line;
  }
  return result;
}

void Config::loadConfig(std::string text) {
  // Cleared first so that refused_keys lists only what this text refused.
  refused_keys.clear();
  readSettings(text);
  // Taken after reading, so a later reloadConfig compares the reloaded file with what this call
  // produced.
  loaded_settings = settings();
}

void Config::readSettings(std::string text) {
  if (text.empty()) text = readConfig();
  // config_text keeps the text actually read, so getConfigText gives the file's joined lines when
  // no text was passed.
  config_text = text;
  // A variable set and not empty overrides the file, even without one:
  // true when its value was taken; one it does not accept is logged with the
  // line given and ignored.
  const auto fromEnvironment = [](const char* name, const std::function<bool(const std::string&)>& take,
                                  const char* refused) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') return false;
    if (take(value)) return true;
    LogManager::getInstance().writeLog(refused, value);
    return false;
  };
  // The three flags record which values the environment fixed, so the file's display, reload and
  // web_port keys below leave those values alone.
  const bool display_from_env = fromEnvironment(
      "ZEPHEL_DISPLAY",
      [&](const std::string& value) {
        if (value != "window" && value != "terminal" && value != "web") return false;
        display = value;
        return true;
      },
      "loadConfig(): Unsupported display '%s' in ZEPHEL_DISPLAY");
  // ZEPHEL_RELOAD takes only "1" or "0", while the file's reload key takes "true"; a "true" in the
  // variable is refused and logged.
  const bool reload_from_env = fromEnvironment(
      "ZEPHEL_RELOAD",
      [&](const std::string& value) {
        if (value != "1" && value != "0") return false;
        reload = value == "1";
        return true;
      },
      "loadConfig(): Unsupported reload '%s' in ZEPHEL_RELOAD (1 or 0)");
  // Uses the same port rule as the file's web_port key, checked by isPort.
  const bool web_port_from_env = fromEnvironment(
      "ZEPHEL_WEB_PORT",
      [&](const std::string& value) {
        if (!isPort(value)) return false;
        web_port = std::atoi(value.c_str());
        return true;
      },
      "loadConfig(): Unsupported web port '%s' in ZEPHEL_WEB_PORT");
  // Nothing to read. match() of an empty text would answer from whatever it
  // parsed last, an earlier configuration or some object's record.
  if (text.empty()) return;

  // An empty match leaves the field at its current value, whether that is the default or an
  // earlier reading.
  auto readInt = [&](const char* key, int& field) {
    std::string value = match(text, key);
    if (!value.empty()) field = parseInt(value);
  };
  auto readBool = [&](const char* key, bool& field) {
    std::string value = match(text, key);
    // Any value other than the exact word "true", including "TRUE" or "1", reads as false.
    if (!value.empty()) field = (value == "true");
  };
  auto readString = [&](const char* key, std::string& field) {
    std::string value = match(text, key);
    if (!value.empty()) field = value;
  };

  std::string value = match(text, "frame_time");
  if (!value.empty()) {
    frame_time = parseInt(value);
    // An out-of-range value is bounded and logged, not refused: 70000 becomes 60000 and -5 becomes
    // 0, so a reload still accepts it.
    if (frame_time < FRAME_TIME_MIN || frame_time > FRAME_TIME_MAX) {
      int bounded = frame_time < FRAME_TIME_MIN ? FRAME_TIME_MIN : FRAME_TIME_MAX;
      LogManager::getInstance().writeLog(
          "loadConfig(): Warning! Frame time %d ms is out of range (%d to %d); using %d.", frame_time, FRAME_TIME_MIN,
          FRAME_TIME_MAX, bounded);
      frame_time = bounded;
    }
  }
  value = match(text, "font_scale");
  if (!value.empty()) {
    float scale = parseFloat(value);
    // A scale that is not a number would give every shape a size that is not one.
    if (std::isfinite(scale))
      font_scale = scale;
    else {
      LogManager::getInstance().writeLog("loadConfig(): Warning! Font scale '%s' is not a finite number. Ignored.",
                                         value.c_str());
      // Listed in refused_keys so that reloadConfig turns the whole reload down; font_scale keeps
      // its previous value.
      refused_keys.push_back("font_scale");
    }
  }
  readInt("window_horizontal_pixels", window_horizontal_pixels);
  readInt("window_vertical_pixels", window_vertical_pixels);
  readInt("window_horizontal_chars", window_horizontal_chars);
  readInt("window_vertical_chars", window_vertical_chars);

  value = match(text, "window_background_color");
  if (!value.empty()) {
    Color color = BLACK;
    Rgba any;
    // A name is tried first so that its Color number is kept; colorFromText would also accept
    // names but yields only an Rgba.
    if (colorFromName(value, color)) {
      window_background_color = color;
      window_background = Rgba(color);
    } else if (colorFromText(value, any)) {
      // A background covers the window whole: no alpha.
      window_background_color = CUSTOM;
      // Hex is recorded as CUSTOM even for "#ff0000", and "#ff000080" becomes opaque (255, 0, 0).
      window_background = Rgba(any.r, any.g, any.b, 255);
    } else {
      // An unreadable colour is logged and refused, and the previous background stays.
      LogManager::getInstance().writeLog("loadConfig(): Unsupported window color '%s'", value.c_str());
      refused_keys.push_back("window_background_color");
    }
  }

  value = match(text, "window_style");
  if (!value.empty()) {
    // Each name maps to its style constant; an unknown name keeps the previous style.
    if (value == "fullscreen")
      window_style = STYLE_FULLSCREEN;
    else if (value == "default")
      window_style = STYLE_DEFAULT;
    else if (value == "resizable")
      window_style = STYLE_RESIZABLE;
    else {
      LogManager::getInstance().writeLog("loadConfig(): Unsupported window style '%s'", value.c_str());
      refused_keys.push_back("window_style");
    }
  }

  readString("window_title", window_title);
  readBool("show_mouse", show_mouse);
  readBool("headless", headless);
  readString("font_file", font_file);
  readString("logfile", logfile);
  readInt("random_seed", random_seed);
  readBool("networking", networking);
  readInt("grid_width", grid_width);
  readInt("grid_height", grid_height);
  readInt("quadtree_depth", quadtree_depth);
  readInt("quadtree_threshold", quadtree_threshold);
  readString("record", record);
  readInt("log_level", log_level);
  readString("font_map", font_map);
  value = match(text, "reload");
  // Only the exact word "true" turns reload on, and only when ZEPHEL_RELOAD did not already set
  // it.
  if (!value.empty() && !reload_from_env) reload = value == "true";

  value = match(text, "window_resize");
  if (!value.empty()) {
    if (value == "scale" || value == "grow")
      window_resize = value;
    else {
      LogManager::getInstance().writeLog("loadConfig(): Unsupported window resize '%s'", value.c_str());
      refused_keys.push_back("window_resize");
    }
  }

  value = match(text, "window_scale");
  if (!value.empty()) {
    // "auto" is stored as 0.0, the same as the default. A number must be finite and from 0.25 to
    // 8, so "0.1" or "inf" is refused.
    const float scale = value == "auto" ? 0.0f : parseFloat(value);
    if (value == "auto" || (std::isfinite(scale) && scale >= 0.25f && scale <= 8.0f))
      window_scale = scale;
    else {
      LogManager::getInstance().writeLog("loadConfig(): Unsupported window scale '%s'", value.c_str());
      refused_keys.push_back("window_scale");
    }
  }

  value = match(text, "screenshot_key");
  if (!value.empty()) {
    bool known = value == "none";
    // Stops at the first match. It accepts "none" and "F1" to "F15" with case as written, so "f12"
    // and "F16" are refused.
    for (int f = 1; f <= 15 && !known; f++) known = value == "F" + std::to_string(f);
    if (known)
      screenshot_key = value;
    else {
      LogManager::getInstance().writeLog("loadConfig(): Unsupported screenshot key '%s'", value.c_str());
      refused_keys.push_back("screenshot_key");
    }
  }

  value = match(text, "display");
  // When ZEPHEL_DISPLAY set the display, the file's value is skipped unchecked, so even an
  // unsupported one is not refused.
  if (!value.empty() && !display_from_env) {
    if (value == "window" || value == "terminal" || value == "web")
      display = value;
    else {
      LogManager::getInstance().writeLog("loadConfig(): Unsupported display '%s'", value.c_str());
      refused_keys.push_back("display");
    }
  }

  value = match(text, "web_port");
  // As with display, a port that ZEPHEL_WEB_PORT supplied makes the file's web_port go unchecked.
  if (!value.empty() && !web_port_from_env) {
    if (isPort(value))
      web_port = std::atoi(value.c_str());
    else {
      LogManager::getInstance().writeLog("loadConfig(): Unsupported web port '%s'", value.c_str());
      refused_keys.push_back("web_port");
    }
  }
  // Taken as written, with no address check here.
  readString("web_bind", web_bind);
}

std::vector<std::pair<std::string, std::string>> Config::settings() const {
  // Every key, to tell what an edit of the file changed; a key missing here
  // is never reported.
  char background[8];
  // Holds only red, green and blue: "#rrggbb" plus its NUL fits in eight bytes, since the
  // background is always stored opaque.
  std::snprintf(background, sizeof background, "#%02x%02x%02x", window_background.r, window_background.g,
                window_background.b);
  // reloadConfig pairs the entries index against index, so each key must keep its place in this
  // order.
  return {{"window_horizontal_pixels", toString(window_horizontal_pixels)},
          {"window_vertical_pixels", toString(window_vertical_pixels)},
          {"window_horizontal_chars", toString(window_horizontal_chars)},
          {"window_vertical_chars", toString(window_vertical_chars)},
          {"window_style", toString(window_style)},
          {"window_background_color", background},
          {"window_resize", window_resize},
          {"window_scale", toString(window_scale)},
          {"font_map", font_map},
          {"screenshot_key", screenshot_key},
          {"frame_time", toString(frame_time)},
          {"font_scale", toString(font_scale)},
          {"window_title", window_title},
          {"show_mouse", show_mouse ? "true" : "false"},
          {"headless", headless ? "true" : "false"},
          {"font_file", font_file},
          {"logfile", logfile},
          {"random_seed", toString(random_seed)},
          {"networking", networking ? "true" : "false"},
          {"quadtree_threshold", toString(quadtree_threshold)},
          {"quadtree_depth", toString(quadtree_depth)},
          {"grid_width", toString(grid_width)},
          {"grid_height", toString(grid_height)},
          {"display", display},
          {"record", record},
          {"log_level", toString(log_level)},
          {"reload", reload ? "true" : "false"},
          {"web_port", toString(web_port)},
          {"web_bind", web_bind}};
}

// Returns -1 with every setting kept when the file cannot be opened, a line is malformed or any
// value is refused. Otherwise it returns 0 and appends to applied the keys that were changed in
// the running game.
int Config::reloadConfig(std::vector<std::string>& applied) {
  LogManager& log_manager = LogManager::getInstance();
  const std::string filename = getConfigFile();
  std::ifstream file(filename);
  if (!file.is_open()) {
    log_manager.writeLog("Config::reloadConfig(): Error! Cannot open '%s'. Settings kept.", filename.c_str());
    return -1;
  }
  // Checked line by line before anything is taken: the lines are joined
  // to be read, and an item without its ',' would run into the next line's.
  std::vector<std::string> lines;
  std::string text;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // bare is the line with all whitespace removed and is used for the checks only; the original
    // line is what gets joined.
    std::string bare;
    for (char c : line)
      if (!std::isspace(static_cast<unsigned char>(c))) bare += c;
    // Skips lines that are blank once whitespace is removed, and lines with '#' in the first
    // column.
    if (bare.empty() || line[0] == '#') continue;
    const size_t colon = bare.find(':');
    // With spaces removed, "grid_width : 10 ," passes as "grid_width:10,". ":10," fails because
    // its colon is at 0, and "grid_width:10" fails for lacking the trailing ','. The line number
    // lines.size() counts from 1, because this line was already pushed.
    if (colon == 0 || colon == std::string::npos || bare.back() != ',') {
      log_manager.writeLog("Config::reloadConfig(): Error! '%s' line %d: '%s' is not 'key:value,'. Settings kept.",
                           filename.c_str(), static_cast<int>(lines.size()), line.c_str());
      return -1;
    }
    text += line;
  }
  // Read from the defaults, so that a key taken out of the file goes back to
  // its default.
  Config fresh;
  // Skipped for an empty text, because loadConfig would then read the file again by itself; fresh
  // then stays at the defaults.
  if (!text.empty()) fresh.loadConfig(text);
  if (!fresh.refused_keys.empty()) {
    // Only the first refused key is reported.
    const std::string& key = fresh.refused_keys.front();
    int key_line = 0;
    for (size_t i = 0; i < lines.size() && key_line == 0; i++) {
      std::string bare;
      for (char c : lines[i])
        if (!std::isspace(static_cast<unsigned char>(c))) bare += c;
      // Matches "key:" at the start of a line with spaces removed, so "display" does not match a
      // line beginning "display_x:". key_line stays 0 when no line starts that way.
      if (bare.compare(0, key.size() + 1, key + ":") == 0) key_line = static_cast<int>(i) + 1;
    }
    log_manager.writeLog("Config::reloadConfig(): Error! '%s' line %d: the value of '%s' is refused. Settings kept.",
                         filename.c_str(), key_line, key.c_str());
    return -1;
  }

  const std::vector<std::pair<std::string, std::string>> now = fresh.settings();
  std::string applied_text;
  std::string restart_text;
  // For example, frame_time changed from 33 to 16 copies 16 into frame_time, appends "frame_time"
  // to applied and logs it as applied.
  for (size_t i = 0; i < now.size() && i < loaded_settings.size(); i++) {
    const std::string& key = now[i].first;
    if (now[i].second == loaded_settings[i].second) continue;
    // What the running game can take; the rest is read once, at start-up.
    if (key == "window_background_color") {
      window_background_color = fresh.window_background_color;
      window_background = fresh.window_background;
    } else if (key == "frame_time") {
      frame_time = fresh.frame_time;
    } else if (key == "log_level") {
      log_level = fresh.log_level;
    } else {
      // The field here keeps its old value until a restart, and the key is named in the warning
      // below.
      restart_text += (restart_text.empty() ? "" : ", ") + key;
      continue;
    }
    applied.push_back(key);
    applied_text += (applied_text.empty() ? "" : ", ") + key;
  }
  // Taken whatever was applied, so a change that needs a restart is warned about once, not again
  // on later reloads.
  loaded_settings = now;
  config_text = text;
  log_manager.writeLog("Config::reloadConfig(): '%s' reloaded; applied: %s.", filename.c_str(),
                       applied_text.empty() ? "nothing" : applied_text.c_str());
  if (!restart_text.empty())
    log_manager.writeLog("Config::reloadConfig(): Warning! These keys need a restart: %s.", restart_text.c_str());
  return 0;
}

void Config::writeToLog() const {
  LogManager& log_manager = LogManager::getInstance();
  log_manager.writeLog(1, "-----------------------------------");
  log_manager.writeLog(1, "Zephel configuration:");
  log_manager.writeLog(1, "  Window horizontal pixels: %d", window_horizontal_pixels);
  log_manager.writeLog(1, "  Window vertical pixels: %d", window_vertical_pixels);
  log_manager.writeLog(1, "  Window horizontal characters: %d", window_horizontal_chars);
  log_manager.writeLog(1, "  Window vertical characters: %d", window_vertical_chars);
  log_manager.writeLog(1, "  Window background color: %d", window_background_color);
  log_manager.writeLog(1, "  Frame time: %d", frame_time);
  // Any style other than default and resizable prints as fullscreen.
  log_manager.writeLog(1, "  Window style: %s",
                       window_style == STYLE_DEFAULT ? "default"
                       : window_style == STYLE_RESIZABLE ? "resizable"
                                                          : "fullscreen");
  log_manager.writeLog(1, "  Window title: %s", window_title.c_str());
  log_manager.writeLog(1, "  Show mouse: %s", show_mouse ? "true" : "false");
  log_manager.writeLog(1, "  Headless: %s", headless ? "true" : "false");
  log_manager.writeLog(1, "  Font file: %s", font_file.c_str());
  log_manager.writeLog(1, "  Log file: %s", logfile.c_str());
  log_manager.writeLog(1, "  Random seed: %d", random_seed);
  log_manager.writeLog(1, "  Networking: %s", networking ? "true" : "false");
  log_manager.writeLog(1, "  Scene graph: simple");
  log_manager.writeLog(1, "-----------------------------------");
}

std::string Config::getConfigText() const { return config_text; }
int Config::getWindowHorizontalPixels() const { return window_horizontal_pixels; }
int Config::getWindowVerticalPixels() const { return window_vertical_pixels; }
int Config::getWindowHorizontalChars() const { return window_horizontal_chars; }
int Config::getWindowVerticalChars() const { return window_vertical_chars; }
int Config::getWindowStyle() const { return window_style; }
int Config::getWindowBackgroundColor() const { return window_background_color; }
Rgba Config::getWindowBackground() const { return window_background; }
std::string Config::getWindowResize() const { return window_resize; }
float Config::getWindowScale() const { return window_scale; }
std::string Config::getFontMap() const { return font_map; }
std::string Config::getScreenshotKey() const { return screenshot_key; }
int Config::getFrameTime() const { return frame_time; }
float Config::getFontScale() const { return font_scale; }
std::string Config::getWindowTitle() const { return window_title; }
bool Config::getShowMouse() const { return show_mouse; }
bool Config::getHeadless() const { return headless; }
std::string Config::getFontFile() const { return font_file; }
std::string Config::getLogFile() const { return logfile; }
int Config::getRandomSeed() const { return random_seed; }
bool Config::getNetworking() const { return networking; }
int Config::getQuadtreeThreshold() const { return quadtree_threshold; }
int Config::getQuadtreeDepth() const { return quadtree_depth; }
int Config::getGridWidth() const { return grid_width; }
int Config::getGridHeight() const { return grid_height; }
std::string Config::getDisplay() const { return display; }
// Derived from display; it has no field of its own.
bool Config::getTerminal() const { return display == "terminal"; }
std::string Config::getRecord() const { return record; }
int Config::getLogLevel() const { return log_level; }
bool Config::getReload() const { return reload; }
int Config::getWebPort() const { return web_port; }
std::string Config::getWebBind() const { return web_bind; }
// Changes only the field; the snapshot that reloadConfig compares against keeps the old value.
void Config::setHeadless(bool new_headless) { headless = new_headless; }

}  // namespace zp
