// Loads the game's sprites, sounds and music once and hands them out by label.
// The one instance owns every sprite it loaded and every sound and music slot.
#pragma once

#include <array>
#include <istream>
#include <list>
#include <memory>
#include <string>

#include <zephel/audio/Music.h>
#include <zephel/audio/Sound.h>
#include <zephel/core/Manager.h>
#include <zephel/graphics/Frame.h>

namespace zp {

class Sprite;

constexpr int MAX_SPRITES = 1000;
constexpr int MAX_SOUNDS = 100;
constexpr int MAX_MUSICS = 50;

class ResourceManager : public Manager {
 public:
  static ResourceManager& getInstance();
  ~ResourceManager() override;

  int startUp() override;
  // Deletes every sprite and stops every loaded sound and music; the sound and
  // music slots stay, to be reused after the next startUp.
  void shutDown() override;

  // Reads a sprite file and stores the sprite under label: 0, or -1 with the
  // reasons in the log.
  int loadSprite(std::string filename, std::string label);
  // The first sprite loaded under label, or null.
  Sprite* getSprite(std::string label) const;

  int loadSound(std::string filename, std::string label);
  Sound* getSound(std::string label);

  int loadMusic(std::string filename, std::string label);
  Music* getMusic(std::string label);

 private:
  ResourceManager();
  // loadSprite's work once the manager is known to be started.
  int readSprite(const std::string& filename, const std::string& label);

  std::array<std::unique_ptr<Sprite>, MAX_SPRITES> sprites;
  int sprite_count;
  std::array<Sound, MAX_SOUNDS> sounds;
  int sound_count;
  std::array<Music, MAX_MUSICS> musics;
  int music_count;
};

// The sprite file reader. A running line counter, reset by each loadSprite,
// puts file line numbers into the messages.

// The next line without its line feed or a trailing carriage return; the
// empty string, with a log line, when the stream ends before a line feed.
std::string getLine(std::istream& file);
// The lines between "<tag>" and "</tag>"; an empty list on any failure.
std::list<std::string> readData(std::istream& file, std::string tag);
// The value of the last line that begins with key, after one separator
// character; every matching line is removed. -1 (or "") when there is none.
int matchLineInt(std::list<std::string>& lines, std::string key);
std::string matchLineStr(std::list<std::string>& lines, std::string key);
// Takes one frame and its "end" line from the front of the body lines; the
// empty frame, with log lines, when they do not hold one.
Frame readFrame(std::list<std::string>& lines, int width, int height);

}  // namespace zp
