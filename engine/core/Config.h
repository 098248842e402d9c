// The engine's settings, with built-in defaults, read once from the
// configuration file at start-up. A plain singleton; every manager reads its
// settings through the getters.
#pragma once

#include <string>

namespace zp {

class Config {
 public:
  static Config& getInstance();
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  // An empty text makes it read the configuration file.
  void loadConfig(std::string text);
  // The file's lines joined, comments and empty lines left out; empty if the
  // file cannot be opened.
  std::string readConfig();
  // The summary of the settings, to the log.
  void writeToLog() const;

  std::string getConfigText() const;
  int getWindowHorizontalPixels() const;
  int getWindowVerticalPixels() const;
  int getWindowHorizontalChars() const;
  int getWindowVerticalChars() const;
  int getWindowStyle() const;
  int getWindowBackgroundColor() const;
  int getFrameTime() const;
  float getFontScale() const;
  std::string getWindowTitle() const;
  bool getShowMouse() const;
  bool getHeadless() const;
  std::string getFontFile() const;
  std::string getLogFile() const;
  int getRandomSeed() const;
  bool getNetworking() const;
  int getQuadtreeThreshold() const;
  int getQuadtreeDepth() const;
  int getGridWidth() const;
  int getGridHeight() const;
  /// Where the game plays: "window" (the default) or "terminal". The key
  /// "display" sets it and the environment variable ZEPHEL_DISPLAY, when set
  /// and not empty, overrides the file. Headless mode uses neither.
  /// @return "window" or "terminal".
  std::string getDisplay() const;
  /// Whether the game plays in the terminal (getDisplay() is "terminal").
  bool getTerminal() const;

  // Back to the built-in defaults (as the first getInstance left them).
  void reset();

 private:
  Config();

  std::string config_text;
  int window_horizontal_pixels;
  int window_vertical_pixels;
  int window_horizontal_chars;
  int window_vertical_chars;
  int window_style;
  int window_background_color;
  int frame_time;
  float font_scale;
  std::string window_title;
  bool show_mouse;
  bool headless;
  std::string font_file;
  std::string logfile;
  int random_seed;
  bool networking;
  int quadtree_threshold;
  int quadtree_depth;
  int grid_width;
  int grid_height;
  std::string display;
};

}  // namespace zp
