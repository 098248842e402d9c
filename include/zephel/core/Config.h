/// \class zp::Config
/// The engine's settings, with built-in defaults, read once from the
/// configuration file at start-up. A plain singleton; every manager reads its
/// settings through the getters.
///
/// The file ("zp-config.txt" in the working directory, or the file named by
/// the environment variable ZEPHEL_CONFIG) holds one "key:value," item per
/// line; lines that start with "#" are comments:
///
/// \code{.unparsed}
/// window_horizontal_chars:80,
/// window_vertical_chars:24,
/// frame_time:33,
/// window_title:MyGame,
/// \endcode
///
/// With "reload:true" (or ZEPHEL_RELOAD=1) the game manager watches this
/// file and the sprite files while the game runs, and takes an edit once the
/// file has been quiet for a moment: see reloadConfig for what a running
/// game takes, and ResourceManager::reloadSprite.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <zephel/core/Color.h>

namespace zp {

class Config {
 public:
  /// The one instance; the first call sets every setting to its default.
  static Config& getInstance();
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  /// Reads the settings from the attribute text; an empty text makes it read
  /// the configuration file. A key that is absent or has an empty value keeps
  /// its setting. A refused value keeps it too, with an unlevelled log line
  /// (before the log is open, on the standard error stream):
  /// - "loadConfig(): Warning! Frame time %d ms is out of range (%d to %d); using %d."
  ///   (the nearer bound is used instead);
  /// - "loadConfig(): Warning! Font scale '%s' is not a finite number. Ignored.";
  /// - "loadConfig(): Unsupported window color '%s'";
  /// - "loadConfig(): Unsupported window style '%s'".
  void loadConfig(std::string text);
  /// The file's lines joined, comments and empty lines left out; empty if the
  /// file cannot be opened, which is logged at level 1 as
  /// "Config::readConfig(): Cannot open Zephel configuration file '%s'.".
  std::string readConfig();
  /// The configuration file's name: ZEPHEL_CONFIG when it is set (even
  /// empty), else "zp-config.txt".
  std::string getConfigFile() const;
  /// Reads the configuration file again while the game runs and takes what a
  /// running game can change: window_background_color, frame_time and
  /// log_level, each key changed since the file was last read appended to
  /// applied (the game manager hands them on to the display, the loop and
  /// the log). A key taken out of the file goes back to its default. Keys
  /// read only at start-up keep their running values. Returns 0 and writes
  /// "Config::reloadConfig(): '%s' reloaded; applied: %s." (the keys, or
  /// "nothing"), then, when keys read only at start-up changed,
  /// "Config::reloadConfig(): Warning! These keys need a restart: %s.".
  /// A file that does not read changes nothing and returns -1 with one of:
  /// - "Config::reloadConfig(): Error! Cannot open '%s'. Settings kept.";
  /// - "Config::reloadConfig(): Error! '%s' line %d: '%s' is not 'key:value,'. Settings kept.";
  /// - "Config::reloadConfig(): Error! '%s' line %d: the value of '%s' is refused. Settings kept.",
  ///   after the line loadConfig writes for the value.
  int reloadConfig(std::vector<std::string>& applied);
  /// The summary of the settings, to the log, at level 1.
  void writeToLog() const;

  /// The configuration text as last loaded.
  std::string getConfigText() const;
  /// Window width in pixels ("window_horizontal_pixels", default 1024).
  int getWindowHorizontalPixels() const;
  /// Window height in pixels ("window_vertical_pixels", default 768).
  int getWindowVerticalPixels() const;
  /// Window width in character cells ("window_horizontal_chars", default 80).
  int getWindowHorizontalChars() const;
  /// Window height in character cells ("window_vertical_chars", default 24).
  int getWindowVerticalChars() const;
  /// The window's style bits as SFML defines them: 5 for "default" (title bar
  /// and close button), 8 for "fullscreen", 7 for "resizable" (title bar,
  /// close button and a frame the player can drag) ("window_style").
  int getWindowStyle() const;
  /// The background's Color as a number ("window_background_color", a colour
  /// name; default 0, black); CUSTOM (8) when the file gives "#rrggbb".
  int getWindowBackgroundColor() const;
  /// The background's colour, named or "#rrggbb" ("window_background_color";
  /// default black); always opaque.
  Rgba getWindowBackground() const;
  /// What a window whose size the player changes does ("window_resize"):
  /// "scale" (the default) scales the grid of cells to fit, letterboxed, in
  /// whole steps for bitmap fonts and tilesets; "grow" keeps the cell size and
  /// shows as many whole cells as fit.
  std::string getWindowResize() const;
  /// How many screen pixels a pixel of the window's configured size takes
  /// ("window_scale": a number from 0.25 to 8, or "auto", the default, which
  /// takes the screen's dots per inch where the X server reports them: 2 at
  /// 192 and above, 1 otherwise). Returns 0 for "auto".
  float getWindowScale() const;
  /// The file mapping the cells of a tileset image to code points
  /// ("font_map"; default empty: the image is 16 x 16 tiles in code page 437
  /// order). One tile a line: its index (0 to 255 or 0x00 to 0xff), then the
  /// code points it draws, each U+XXXX or the character itself; a word
  /// starting with '#' begins a comment. Tiles it does not name keep their
  /// code page 437 character.
  std::string getFontMap() const;
  /// The key that writes a screenshot of the window to a PNG
  /// ("screenshot_key": "F1" to "F15", or "none" to turn it off; default "F12").
  std::string getScreenshotKey() const;
  /// Milliseconds per pass of the game loop, 0 to 60000 ("frame_time",
  /// default 33).
  int getFrameTime() const;
  /// Glyph size as a multiple of the smaller cell side ("font_scale", default 2).
  float getFontScale() const;
  /// The window's title ("window_title", default "Zephel").
  std::string getWindowTitle() const;
  /// Whether the mouse pointer shows over the window ("show_mouse", default false).
  bool getShowMouse() const;
  /// Whether the engine runs without a window ("headless", default false).
  bool getHeadless() const;
  /// The font of every glyph ("font_file", default "zp-font.ttf"): a TrueType
  /// font, or a bitmap font whose glyph size sets the cell size: a Linux
  /// console font (.psf, .psf.gz), a BDF font (.bdf) or a tileset image of 16
  /// x 16 tiles (.png, .bmp, .tga, .jpg, .gif; see getFontMap()). The
  /// content decides where it tells, the extension otherwise.
  std::string getFontFile() const;
  /// The log file ("logfile", default "zephel.log"); ZEPHEL_LOG overrides it.
  std::string getLogFile() const;
  /// The random generator's seed ("random_seed"); 0, the default, seeds from
  /// the calendar time, and -1 leaves the generator alone.
  int getRandomSeed() const;
  /// Whether the game manager starts the network manager ("networking",
  /// default false).
  bool getNetworking() const;
  /// Read from the file and kept ("quadtree_threshold", default 1); nothing uses it.
  int getQuadtreeThreshold() const;
  /// Read from the file and kept ("quadtree_depth", default 10); nothing uses it.
  int getQuadtreeDepth() const;
  /// Width in world cells of a cell of the world's collision index ("grid_width", default 20).
  int getGridWidth() const;
  /// Height in world cells of a cell of the world's collision index ("grid_height", default 8).
  int getGridHeight() const;
  /// Where the game plays: "window" (the default), "terminal" or "web" (a
  /// page served to a browser, see getWebPort()). The key
  /// "display" sets it and the environment variable ZEPHEL_DISPLAY, when set
  /// and not empty, overrides the file. Headless mode uses neither.
  /// @return "window", "terminal" or "web".
  std::string getDisplay() const;
  /// Whether the game plays in the terminal (getDisplay() is "terminal").
  bool getTerminal() const;
  /// The replay file to record the game into (key "record"), or empty for
  /// none. The environment variable ZEPHEL_RECORD, when set, overrides it.
  std::string getRecord() const;
  /// The log level the game manager gives the log manager at start-up (key
  /// "log_level", default 0): 5 adds the sounds and music started and the
  /// sprites looked up, the lines a replay is compared by.
  int getLogLevel() const;
  /// Whether the configuration and sprite files are reloaded when they change
  /// while the game runs ("reload", default false, so that a game shipped
  /// watches no files). The environment variable ZEPHEL_RELOAD, when set and
  /// not empty, overrides the file: "1" turns it on, "0" off; another value
  /// is logged as "loadConfig(): Unsupported reload '%s' in ZEPHEL_RELOAD (1 or 0)"
  /// and ignored. A replay never reloads.
  bool getReload() const;
  /// The TCP port the web display serves its page and socket on ("web_port",
  /// default 8080; 0 takes any free port, which the start-up line names).
  /// The environment variable ZEPHEL_WEB_PORT, when set and not empty,
  /// overrides the file.
  int getWebPort() const;
  /// The address the web display listens on ("web_bind", default
  /// "127.0.0.1"). Any other address makes the game ask its pages for a
  /// token printed at start-up.
  std::string getWebBind() const;
  /// Turns headless mode on or off; a replay without a display runs headless.
  void setHeadless(bool new_headless);

  /// Back to the built-in defaults (as the first getInstance left them).
  void reset();

 private:
  Config();
  // loadConfig's reading of the text, refusals noted in refused_keys.
  void readSettings(std::string text);
  // Every key with its value as text, in one order.
  std::vector<std::pair<std::string, std::string>> settings() const;

  std::string config_text;
  int window_horizontal_pixels;
  int window_vertical_pixels;
  int window_horizontal_chars;
  int window_vertical_chars;
  int window_style;
  int window_background_color;
  Rgba window_background;
  std::string window_resize;
  float window_scale;
  std::string font_map;
  std::string screenshot_key;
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
  std::string record;
  int log_level;
  bool reload;
  int web_port;
  std::string web_bind;
  // The keys whose values the last loadConfig refused.
  std::vector<std::string> refused_keys;
  // The settings as the file last gave them, to tell what an edit changed.
  std::vector<std::pair<std::string, std::string>> loaded_settings;
};

}  // namespace zp
