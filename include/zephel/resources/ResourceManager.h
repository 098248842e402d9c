/// \class zp::ResourceManager
/// Loads the game's sprites, sounds and music once and hands them out by label.
/// The one instance owns every sprite it loaded and every sound and music slot.
///
/// A sprite file is UTF-8 text: a header, a body of frames, each followed by
/// "end", and a footer; color ("black" to "white"), transparency (one
/// character left undrawn) and slowdown (steps per frame) may be left out. A
/// frame row holds width columns; a wide character (zp::columnsOf 2) takes
/// two:
/// \code{.unparsed}
/// <HEADER>
/// frames 2
/// width 3
/// height 1
/// color yellow
/// slowdown 4
/// </HEADER>
/// <BODY>
/// (o)
/// end
/// (O)
/// end
/// </BODY>
/// <FOOTER>
/// version 1
/// </FOOTER>
/// \endcode
/// Cells may have colours of their own. Header lines "palette LETTER COLOUR"
/// (a colour name, "#rrggbb" or "#rrggbbaa") name colours by letters; after a
/// frame's rows, a line "color" and height rows of letters give the cells'
/// ink, a line "background" and height rows their backgrounds, before "end".
/// '.' or a space stands for the sprite's colour, or for no background:
/// \code{.unparsed}
/// <HEADER>
/// frames 1
/// width 3
/// height 2
/// color white
/// palette r #ff4000
/// palette b blue
/// </HEADER>
/// <BODY>
/// <o>
/// [_]
/// color
/// rrr
/// .r.
/// background
/// ...
/// bbb
/// end
/// </BODY>
/// <FOOTER>
/// version 1
/// </FOOTER>
/// \endcode
/// \code
/// zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
/// if (resource_manager.loadSprite("sprites/coin.txt", "coin") != 0) return 1;  // the reasons are in the log
/// p_coin->setSprite("coin");
/// \endcode
/// The tool zp-sprite-check loads sprite files with this same reader and
/// prints what is wrong with each.
#pragma once

#include <array>
#include <istream>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <zephel/audio/Music.h>
#include <zephel/audio/Sound.h>
#include <zephel/core/Manager.h>
#include <zephel/graphics/Frame.h>

namespace zp {

class Sprite;

/// Most sprites the resource manager holds.
constexpr int MAX_SPRITES = 1000;
/// Most sounds the resource manager holds.
constexpr int MAX_SOUNDS = 100;
/// Most musics the resource manager holds.
constexpr int MAX_MUSICS = 50;

class ResourceManager : public Manager {
 public:
  /// The one instance, created at the first call and alive until the program exits.
  static ResourceManager& getInstance();
  /// Releases every sprite, sound and music.
  ~ResourceManager() override;

  /// Starts with nothing loaded; always 0 (also when already started, with
  /// "RM::startUp(): Already started.").
  int startUp() override;
  /// Deletes every sprite and stops every loaded sound and music; the sound and
  /// music slots stay, to be reused after the next startUp.
  void shutDown() override;

  /// Reads a sprite file and stores the sprite under label: 0, or -1 with the
  /// reasons in the log, each with its line number where it has one, and last
  /// "RM::loadSprite(): Sprite '%s' not loaded.". Among the reasons:
  /// "RM::loadSprite(): Error! Cannot open file '%s'.",
  /// "readData(): Error line %d! Expected '%s', have '%s'.",
  /// "RM::loadSprite(): Error! Missing '%s' in header.",
  /// "RM::loadSprite(): Error! Unrecognized color '%s'.",
  /// `"\tError! Line %d: Line length is %d (frame width is %d)."`,
  /// "RM::loadSprite(): Error! Extra BODY:" and
  /// "RM::loadSprite(): Error! Missing '%s' in FOOTER (line %d).". The last
  /// reason, just before the not-loaded line, names the file, the line of the
  /// file where reading stopped and why, in words:
  /// "RM::loadSprite(): Error! '%s' line %d: %s.". Some refusals have that
  /// line alone: a line that is not UTF-8 ("not UTF-8 at byte N", N counted
  /// from 0), a bad palette line (no letter or colour, an unknown colour, a
  /// letter given twice), colour rows of the wrong size, a letter that the
  /// palette does not name, and colour rows without a palette.
  /// A palette letter that no layer uses is a level-1 warning,
  /// "RM::loadSprite(): Warning! Palette letter '%c' (line %d) is used in no layer.".
  ///
  /// Files are read as editors save them: the last line needs no line feed,
  /// lines may end in a carriage return, and spaces and tabs after a section's
  /// tag or a header or footer value are left out (frame rows keep theirs).
  /// A load also writes "RM::loadSprite(): Loading sprite '%s'." and, when it
  /// succeeds, "RM::loadSprite(): Sprite '%s' loaded.". Before start-up it
  /// returns -1 with "%s not started!" ("ResourceManager").
  int loadSprite(std::string filename, std::string label);
  /// The first sprite loaded under label, or null with
  /// "RM::getSprite(): Warning! Sprite '%s' not found.".
  Sprite* getSprite(std::string label) const;
  /// Reads the file that the first sprite under label was loaded from again
  /// and, when it reads, puts the new frames into that same sprite
  /// (Sprite::takeFramesOf): every object and animation showing it shows
  /// them at its next draw, and pointers to it stay good. 0 with
  /// "RM::reloadSprite(): Sprite '%s' reloaded from '%s'."; -1 with the
  /// loader's reasons (as loadSprite writes them, the file, the line and
  /// why) and "RM::reloadSprite(): Sprite '%s' kept as it was.", the sprite
  /// left as it was. An unknown label gives -1 with
  /// "RM::reloadSprite(): Warning! Sprite '%s' not found.", and before
  /// start-up "%s not started!". The game manager calls it for a file that
  /// changed while reloading is on (Config::getReload).
  int reloadSprite(std::string label);
  /// The label and the file of every sprite held, in the order loaded.
  std::vector<std::pair<std::string, std::string>> getSpriteFiles() const;
  /// How many sprites are held.
  int getSpriteCount() const;

  /// Decodes a sound file and keeps it under label: 0, or -1 with
  /// "RM::loadSound(): Error! Cannot load sound from file '%s'.",
  /// "RM::loadSound(): Error! Unable to add more sounds (max is %d)." or, before
  /// start-up, "%s not started!".
  int loadSound(std::string filename, std::string label);
  /// The first sound loaded under label, or null with
  /// "RM::getSound(): Warning! Sound '%s' not found.".
  Sound* getSound(std::string label);

  /// Opens a music file for streaming and keeps it under label: 0, or -1 with
  /// "RM::loadmusic(): Error! Cannot load music from file '%s'.",
  /// "RM::loadMusic(): Error! Must provide label for music.",
  /// "RM::loadMusic(): Error! Unable to add more musics (max is %d)." or, before
  /// start-up, "%s not started!".
  int loadMusic(std::string filename, std::string label);
  /// The first music loaded under label, or null with
  /// "RM::getMusic(): Warning! Music '%s' not found.".
  Music* getMusic(std::string label);

 private:
  ResourceManager();
  // Reads a sprite file into p_read: 0, or -1 with the reasons in the log
  // and p_read empty. What becomes of the sprite is the caller's to write.
  int readSprite(const std::string& filename, const std::string& label, std::unique_ptr<Sprite>& p_read);
  // readSprite, with running out of memory a refusal like any other.
  int readSpriteSafely(const std::string& filename, const std::string& label, std::unique_ptr<Sprite>& p_read);

  // Up to MAX slots, filled in load order and searched by label; the first
  // count are in use. A slot is the thing itself, or for sprites the pointer
  // that owns it.
  template <typename Slot, int MAX>
  class LabelStore {
   public:
    // False, with the unlevelled line full (its %d the limit), when every
    // slot is in use.
    bool hasRoom(const char* full) const;
    // The slot the next load fills; it is in use once add labels it.
    Slot& next();
    void add(const std::string& label);
    // The index of the first slot in use with the label, or -1. Writes the
    // level-5 line looking, and the unlevelled line not_found when there is
    // none (%s the label in both).
    int find(const std::string& label, const char* looking, const char* not_found) const;
    Slot& at(int index);
    const Slot& at(int index) const;
    int getCount() const;
    // Forgets the slots in use; what they hold stays until loaded over.
    void clear();

   private:
    std::array<Slot, MAX> slots;
    int count = 0;
  };

  LabelStore<std::unique_ptr<Sprite>, MAX_SPRITES> sprites;
  // The file each sprite slot in use was read from, by slot.
  std::vector<std::string> sprite_files;
  LabelStore<Sound, MAX_SOUNDS> sounds;
  LabelStore<Music, MAX_MUSICS> musics;
};

// The sprite file reader. A running line counter, reset by each loadSprite,
// puts file line numbers into the messages.

/// The next line without its line feed or a trailing carriage return (a last
/// line without a line feed too); the empty string, with
/// "getLine(): Error! Unexpected end of file.", when no line is left.
std::string getLine(std::istream& file);
/// The lines between "<tag>" and "</tag>" (white space after either tag
/// allowed); an empty list on any failure, with
/// "readData(): Error line %d! Expected '%s', have '%s'." or
/// "readData(): Error! Never encountered '%s'.".
std::list<std::string> readData(std::istream& file, std::string tag);
/// The number of the last line that begins with key, after one separator
/// character; every matching line is removed. -1 when there is none.
/// White space at the end of a value is left out, but never its first
/// character.
int matchLineInt(std::list<std::string>& lines, std::string key);
/// The text of the last line that begins with key, after one separator
/// character; every matching line is removed. "" when there is none.
std::string matchLineStr(std::list<std::string>& lines, std::string key);
/// Takes one frame and its "end" line from the front of the body lines, its
/// rows UTF-8 and as wide as width in columns; the empty frame when they do
/// not hold one (nor colour rows, which need a palette), with
/// `"\tError! Line %d: No more frame data."`,
/// `"\tError! Line %d: Line length is %d (frame width is %d)."` or
/// `"\tError! Line %d: Expected '%s'."` (the last two followed by the line itself).
Frame readFrame(std::list<std::string>& lines, int width, int height);

}  // namespace zp
