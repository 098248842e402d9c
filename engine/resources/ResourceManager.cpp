#include <zephel/resources/ResourceManager.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <zephel/core/LogManager.h>
#include <zephel/core/utility.h>
#include <zephel/core/Color.h>
#include <zephel/core/utf8.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Sprite.h>

namespace zp {

namespace {

// Animations read back from text name their sprites by label; they find them
// here.
Sprite* findSprite(const std::string& label) { return ResourceManager::getInstance().getSprite(label); }
const bool sprite_lookup_set = (Animation::setSpriteLookup(findSprite), true);

// The sprite reader's line counter; only messages read it.
int line_number = 0;

// Where the reader stands in the file, counted the plain way (the line counter
// above follows its own rules), and where and why it stopped: each refused
// file is named with a line of the file and a reason in words.
int file_line = 0;
int section_first_line = 0;
int failure_line = 0;
std::string failure_reason;

void failAt(int line, const std::string& reason) {
  failure_line = line;
  failure_reason = reason;
}

// Editors leave spaces and tabs at the ends of lines; a tag or a value with
// them is still the same tag or value.
std::string trimmedEnd(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) end--;
  return text.substr(0, end);
}

// How the last frame read ended, for the words of a refusal; FRAME_REFUSED
// when the reader has named the line and the reason itself (failAt).
enum FrameFailure { FRAME_READ, FRAME_NO_DATA, FRAME_WIDTH, FRAME_NO_END, FRAME_REFUSED };
FrameFailure frame_failure = FRAME_READ;
int frame_rows_read = 0;
int frame_row_width = 0;
// The file line of the body's front line, and of a row of the last frame
// that was "end" (0 when none): a frame shorter than the header's height
// takes its own end line as a row.
int body_front_line = 0;
int frame_end_as_row = 0;
int frame_rows_before_end = 0;
// The row read last holds wide characters, its width counted in columns.
bool frame_row_has_wide = false;
// The frame being read (from 1) and the file line that closes the body, for
// the words of a refusal.
int frame_number = 0;
int body_closing_line = 0;

// The header's palette: the colours that the letters of colour layers name.
using Palette = std::map<char, Rgba>;
// The palette's letters in file order with their lines, and those that some
// layer used: a letter that none uses is worth a warning.
std::vector<std::pair<char, int>> palette_lines;
std::set<char> letters_used;

// A frame may be followed by layers of colour letters, each introduced by its
// marker line, before its "end" line.
const char* const INK_MARKER = "color";
const char* const PAPER_MARKER = "background";

// Every line of a section is UTF-8, or the section is refused naming the
// first line that is not and the offset of its first bad byte.
bool sectionIsUtf8(const std::list<std::string>& lines, int first_line) {
  int line = first_line;
  for (const std::string& text : lines) {
    size_t bad_offset = 0;
    if (!isUtf8(text, bad_offset)) {
      failAt(line, "not UTF-8 at byte " + std::to_string(bad_offset));
      return false;
    }
    line++;
  }
  return true;
}

// Reads "palette LETTER COLOUR" lines (any separator after the key, as for
// every key) into palette; false, with the line and the reason set, at the
// first that is not one.
bool readPalette(const std::vector<std::string>& section, int first_line, Palette& palette) {
  const std::string key = "palette";
  std::map<char, int> defined_on;
  palette_lines.clear();
  for (size_t i = 0; i < section.size(); i++) {
    const std::string& line = section[i];
    if (line.compare(0, key.size(), key) != 0) continue;
    const int file_line_of = first_line + static_cast<int>(i);
    const std::string value = line.size() > key.size() + 1 ? trimmedEnd(line.substr(key.size() + 1)) : "";
    const size_t gap = value.find_first_of(" \t");
    const std::string letter = value.substr(0, gap);
    const size_t colour_start = gap == std::string::npos ? std::string::npos : value.find_first_not_of(" \t", gap);
    const std::string colour = colour_start == std::string::npos ? "" : value.substr(colour_start);
    if (letter.empty()) {
      failAt(file_line_of, "a palette line is 'palette', a letter and a colour, as in 'palette r #ff4000'");
      return false;
    }
    if (letter.size() != 1 || letter[0] < '!' || letter[0] > '~' || letter[0] == '.') {
      failAt(file_line_of, "palette letter '" + letter + "' is not one ASCII letter, digit or sign other than '.'");
      return false;
    }
    if (colour.empty()) {
      failAt(file_line_of, "palette letter '" + letter + "' has no colour");
      return false;
    }
    Rgba rgba;
    if (!colorFromText(colour, rgba)) {
      failAt(file_line_of, "unknown colour '" + colour + "' for palette letter '" + letter +
                               "' (black to white, #rrggbb or #rrggbbaa)");
      return false;
    }
    const auto earlier = defined_on.find(letter[0]);
    if (earlier != defined_on.end()) {
      failAt(file_line_of, "palette letter '" + letter + "' is given twice (first on line " +
                               std::to_string(earlier->second) + ")");
      return false;
    }
    defined_on[letter[0]] = file_line_of;
    palette[letter[0]] = rgba;
    palette_lines.emplace_back(letter[0], file_line_of);
  }
  return true;
}

// One layer of colour letters after its marker line: height rows of width
// letters, each '.' or a space (none of its own) or a letter of the palette.
// False, with the line and the reason set, when the rows are not that.
bool readLayer(std::list<std::string>& lines, int width, int height, const Palette& palette, const char* marker,
               std::vector<Rgba>& layer) {
  LogManager& log = LogManager::getInstance();
  const std::string frame_name = "frame " + std::to_string(frame_number);
  const std::string rows_name = std::string(marker) + " rows of " + frame_name;
  layer.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Rgba());
  for (int row = 0; row < height; row++) {
    if (lines.empty()) {
      log.writeLog("\tError! Line %d: No more frame data.", line_number + 1);
      failAt(body_closing_line, "the body ends inside the " + rows_name + ", after " + std::to_string(row) +
                                    (row == 1 ? " row" : " rows"));
      return false;
    }
    const std::string& line = lines.front();
    line_number++;
    // A layer shorter than the header's height runs into the next marker or
    // the end line, which then reads as a row of strange letters.
    const bool ends_early = line == "end" || line == INK_MARKER || line == PAPER_MARKER;
    auto endsHere = [&]() {
      failAt(body_front_line, "the " + rows_name + " end here after " + std::to_string(row) + " of the header's " +
                                  std::to_string(height) + " rows");
      return false;
    };
    std::u32string letters;
    size_t bad_offset = 0;
    if (!decodeUtf8(line, letters, bad_offset)) {
      failAt(body_front_line, "not UTF-8 at byte " + std::to_string(bad_offset));
      return false;
    }
    const int columns = columnsOf(letters);
    if (columns != width) {
      if (ends_early) return endsHere();
      failAt(body_front_line, std::string(marker) + " row " + std::to_string(row + 1) + " of " + frame_name + " is " +
                                  std::to_string(columns) + " characters wide, the header's width is " +
                                  std::to_string(width));
      return false;
    }
    int column = 0;
    for (const char32_t letter : letters) {
      // Only a wide letter takes two columns, and no palette letter is wide.
      const int at = column;
      column += columnsOf(letter);
      if (letter == U'.' || letter == U' ') continue;
      const auto entry = letter < 0x80 ? palette.find(static_cast<char>(letter)) : palette.end();
      if (entry == palette.end()) {
        if (ends_early) return endsHere();
        failAt(body_front_line, "letter '" + encodeUtf8(letter) + "' in " + marker + " row " +
                                    std::to_string(row + 1) + " of " + frame_name + " is not in the palette");
        return false;
      }
      layer[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(at)] = entry->second;
      letters_used.insert(entry->first);
    }
    lines.pop_front();
    body_front_line++;
  }
  return true;
}

Frame readFrameWith(std::list<std::string>& lines, int width, int height, const Palette& palette);

// Every line that begins with key is taken; the last one's value wins. A line
// that is the key alone has no value, which counts as the key being missing.
// White space at the end of a value goes, but never its first character (a
// space may be the transparent character).
template <typename T, typename Convert>
T matchLine(std::list<std::string>& lines, const std::string& key, const T& none, const char* multiple_warning,
            Convert convert) {
  T result = none;
  auto it = lines.begin();
  while (it != lines.end()) {
    if (it->size() < key.size() || it->compare(0, key.size(), key) != 0) {
      ++it;
      continue;
    }
    if (result != none) LogManager::getInstance().writeLog(1, multiple_warning, it->c_str());
    if (it->size() > key.size() + 1) {
      std::string value = it->substr(key.size() + 1);
      const std::string trimmed = trimmedEnd(value);
      value = trimmed.empty() ? value.substr(0, 1) : trimmed;
      result = convert(value);
    } else {
      result = none;
    }
    it = lines.erase(it);
    line_number++;
  }
  return result;
}

// The file line of the last line of a section that begins with key; 0 when
// none does.
int lineOfKey(const std::vector<std::string>& section, int first_line, const std::string& key) {
  int found = 0;
  for (size_t i = 0; i < section.size(); i++)
    if (section[i].compare(0, key.size(), key) == 0) found = first_line + static_cast<int>(i);
  return found;
}

// What a store's slot holds: the slot itself, or what its pointer owns.
template <typename T>
T& held(T& slot) {
  return slot;
}
template <typename T>
T& held(std::unique_ptr<T>& slot) {
  return *slot;
}
template <typename T>
T& held(const std::unique_ptr<T>& slot) {
  return *slot;
}

}  // namespace

template <typename Slot, int MAX>
bool ResourceManager::LabelStore<Slot, MAX>::hasRoom(const char* full) const {
  if (count < MAX) return true;
  LogManager::getInstance().writeLog(full, MAX);
  return false;
}

template <typename Slot, int MAX>
Slot& ResourceManager::LabelStore<Slot, MAX>::next() {
  return slots[count];
}

template <typename Slot, int MAX>
void ResourceManager::LabelStore<Slot, MAX>::add(const std::string& label) {
  held(slots[count]).setLabel(label);
  count++;
}

template <typename Slot, int MAX>
int ResourceManager::LabelStore<Slot, MAX>::find(const std::string& label, const char* looking,
                                                 const char* not_found) const {
  LogManager& log = LogManager::getInstance();
  log.writeLog(5, looking, label.c_str());
  for (int i = 0; i < count; i++) {
    if (held(slots[i]).getLabel() == label) return i;
  }
  log.writeLog(not_found, label.c_str());
  return -1;
}

template <typename Slot, int MAX>
Slot& ResourceManager::LabelStore<Slot, MAX>::at(int index) {
  return slots[index];
}

template <typename Slot, int MAX>
const Slot& ResourceManager::LabelStore<Slot, MAX>::at(int index) const {
  return slots[index];
}

template <typename Slot, int MAX>
int ResourceManager::LabelStore<Slot, MAX>::getCount() const {
  return count;
}

template <typename Slot, int MAX>
void ResourceManager::LabelStore<Slot, MAX>::clear() {
  count = 0;
}

// A last line without a line feed is a line all the same, as editors save it.
std::string getLine(std::istream& file) {
  std::string line;
  std::getline(file, line);
  if (file.fail() || file.bad()) {
    LogManager::getInstance().writeLog("getLine(): Error! Unexpected end of file.");
    return "";
  }
  file_line++;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::list<std::string> readData(std::istream& file, std::string tag) {
  const std::string opening = "<" + tag + ">";
  const std::string closing = "</" + tag + ">";
  LogManager& log = LogManager::getInstance();
  const int before = file_line;
  std::string line = getLine(file);
  line_number++;
  if (trimmedEnd(line) != opening) {
    log.writeLog("readData(): Error line %d! Expected '%s', have '%s'.", line_number, opening.c_str(), line.c_str());
    if (file_line == before)
      failAt(before + 1, "the file ends where '" + opening + "' should come");
    else
      failAt(file_line, "'" + opening + "' expected here");
    return {};
  }
  section_first_line = file_line + 1;
  std::list<std::string> data;
  while (true) {
    const int line_before = file_line;
    line = getLine(file);
    if (trimmedEnd(line) == closing) {
      line_number++;
      return data;
    }
    if (line.empty()) {
      log.writeLog("readData(): Error! Never encountered '%s'.", closing.c_str());
      if (file_line == line_before)
        failAt(line_before, "the file ends before '" + closing + "'");
      else
        failAt(file_line, "a blank line inside the " + tag + " section, before '" + closing + "'");
      return {};
    }
    data.push_back(std::move(line));
  }
}
int matchLineInt(std::list<std::string>& lines, std::string key) {
  return matchLine<int>(lines, key, -1, "matchLineInt(): Warning! '%s' matches multiple lines.", parseInt);
}

std::string matchLineStr(std::list<std::string>& lines, std::string key) {
  return matchLine<std::string>(lines, key, std::string(), "matchLineStr(): Warning! '%s' matches multiple lines.",
                                [](std::string value) { return value; });
}

Frame readFrame(std::list<std::string>& lines, int width, int height) {
  return readFrameWith(lines, width, height, Palette());
}

namespace {

Frame readFrameWith(std::list<std::string>& lines, int width, int height, const Palette& palette) {
  LogManager& log = LogManager::getInstance();
  frame_failure = FRAME_NO_DATA;
  frame_rows_read = 0;
  frame_end_as_row = 0;
  frame_row_has_wide = false;
  if (lines.empty()) {
    log.writeLog("\tError! Line %d: No more frame data.", line_number + 1);
    return Frame();
  }
  std::u32string code_points;
  for (int row = 0; row < height; row++) {
    if (lines.empty()) {
      log.writeLog("\tError! Line %d: No more frame data.", line_number + 1);
      return Frame();
    }
    const std::string& line = lines.front();
    line_number++;
    // With a palette, a layer's marker where a row should be ends a short
    // frame too.
    const bool marker = !palette.empty() && (line == INK_MARKER || line == PAPER_MARKER);
    if ((line == "end" || marker) && frame_end_as_row == 0) {
      frame_end_as_row = body_front_line;
      frame_rows_before_end = frame_rows_read;
    }
    std::u32string row_points;
    size_t bad_offset = 0;
    if (!decodeUtf8(line, row_points, bad_offset)) {
      failAt(body_front_line, "not UTF-8 at byte " + std::to_string(bad_offset));
      frame_failure = FRAME_REFUSED;
      return Frame();
    }
    // A row is as wide as the cells it takes: a wide character takes two.
    const int columns = columnsOf(row_points);
    if (columns != width) {
      log.writeLog("\tError! Line %d: Line length is %d (frame width is %d).", line_number, columns, width);
      log.writeLog("\tLine %d: '%s'", line_number, line.c_str());
      frame_failure = FRAME_WIDTH;
      frame_row_width = columns;
      frame_row_has_wide = static_cast<size_t>(columns) != row_points.size();
      return Frame();
    }
    code_points += row_points;
    lines.pop_front();
    body_front_line++;
    frame_rows_read++;
  }
  const std::string frame_name = "frame " + std::to_string(frame_number);
  std::vector<Rgba> inks;
  std::vector<Rgba> papers;
  while (true) {
    if (lines.empty()) {
      log.writeLog("\tError! Line %d: No more frame data.", line_number + 1);
      return Frame();
    }
    const std::string& line = lines.front();
    if (line == "end") break;
    const bool ink_layer = line == INK_MARKER;
    if (!ink_layer && line != PAPER_MARKER) {
      line_number++;
      log.writeLog("\tError! Line %d: Expected '%s'.", line_number, "end");
      log.writeLog("\tLine %d: '%s'", line_number, line.c_str());
      frame_failure = FRAME_NO_END;
      if (!inks.empty() || !papers.empty()) {
        // After a layer, it is the layer that went on too long.
        failAt(body_front_line, "the colour rows of " + frame_name + " are more than the header's height of " +
                                    std::to_string(height) + ", or no 'end' line follows them");
        frame_failure = FRAME_REFUSED;
      }
      return Frame();
    }
    frame_failure = FRAME_REFUSED;
    std::vector<Rgba>& layer = ink_layer ? inks : papers;
    if (palette.empty()) {
      failAt(body_front_line, frame_name + " has " + line + " rows, but the header has no palette lines to name them");
      return Frame();
    }
    if (!layer.empty()) {
      failAt(body_front_line, frame_name + " has a second layer of " + line + " rows");
      return Frame();
    }
    const char* marker = ink_layer ? INK_MARKER : PAPER_MARKER;
    line_number++;
    lines.pop_front();
    body_front_line++;
    if (!readLayer(lines, width, height, palette, marker, layer)) return Frame();
    frame_failure = FRAME_NO_DATA;
  }
  line_number++;
  lines.pop_front();
  body_front_line++;
  frame_failure = FRAME_READ;
  // A frame without rows has no characters: it is the empty frame, which the
  // loader refuses.
  if (code_points.empty()) return Frame();
  return Frame(width, height, code_points, std::move(inks), std::move(papers));
}

}  // namespace

ResourceManager::ResourceManager() { setType("ResourceManager"); }

ResourceManager::~ResourceManager() = default;

ResourceManager& ResourceManager::getInstance() {
  static ResourceManager instance;
  return instance;
}

int ResourceManager::startUp() {
  if (isStarted()) {
    LogManager::getInstance().writeLog("RM::startUp(): Already started.");
    return 0;
  }
  sprites.clear();
  sprite_files.clear();
  sounds.clear();
  musics.clear();
  Manager::startUp();
  LogManager::getInstance().writeLog(5, "RM::startUp(): successfully started.");
  return 0;
}

void ResourceManager::shutDown() {
  for (int i = 0; i < sprites.getCount(); i++) sprites.at(i).reset();
  sprites.clear();
  sprite_files.clear();
  for (int i = 0; i < sounds.getCount(); i++) sounds.at(i).stop();
  for (int i = 0; i < musics.getCount(); i++) musics.at(i).stop();
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "RM::shutDown(): successfully stopped.");
}

int ResourceManager::loadSprite(std::string filename, std::string label) {
  LogManager& log = LogManager::getInstance();
  if (!isStarted()) {
    log.writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (sprites.hasRoom("RM::loadSprite(): Error! Cannot add more Sprites (max is %d).")) {
    std::unique_ptr<Sprite> p_sprite;
    if (readSpriteSafely(filename, label, p_sprite) == 0) {
      // The file's name stays beside the slot, for reloading.
      sprite_files.resize(static_cast<size_t>(sprites.getCount()) + 1);
      sprite_files.back() = filename;
      sprites.next() = std::move(p_sprite);
      sprites.add(label);
      log.writeLog("RM::loadSprite(): Sprite '%s' loaded.", label.c_str());
      return 0;
    }
  }
  log.writeLog("RM::loadSprite(): Sprite '%s' not loaded.", label.c_str());
  return -1;
}

int ResourceManager::readSpriteSafely(const std::string& filename, const std::string& label,
                                      std::unique_ptr<Sprite>& p_read) {
  // The lines of a file are held in memory while it is checked; a file too big
  // for that is refused like any other broken file.
  try {
    return readSprite(filename, label, p_read);
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("RM::loadSprite(): Error! Out of memory reading '%s'.", filename.c_str());
  } catch (const std::length_error&) {
    LogManager::getInstance().writeLog("RM::loadSprite(): Error! Out of memory reading '%s'.", filename.c_str());
  }
  p_read.reset();
  return -1;
}

int ResourceManager::reloadSprite(std::string label) {
  LogManager& log = LogManager::getInstance();
  if (!isStarted()) {
    log.writeLog("%s not started!", getType().c_str());
    return -1;
  }
  const int i = sprites.find(label, "RM::reloadSprite(): Looking for sprite '%s'.",
                             "RM::reloadSprite(): Warning! Sprite '%s' not found.");
  if (i == -1) return -1;
  const std::string filename = sprite_files[static_cast<size_t>(i)];
  // Read whole into a sprite of its own first: a file that does not read
  // leaves the one shown untouched.
  std::unique_ptr<Sprite> p_new;
  if (readSpriteSafely(filename, label, p_new) != 0) {
    log.writeLog("RM::reloadSprite(): Sprite '%s' kept as it was.", label.c_str());
    return -1;
  }
  sprites.at(i)->takeFramesOf(*p_new);
  log.writeLog("RM::reloadSprite(): Sprite '%s' reloaded from '%s'.", label.c_str(), filename.c_str());
  return 0;
}

std::vector<std::pair<std::string, std::string>> ResourceManager::getSpriteFiles() const {
  std::vector<std::pair<std::string, std::string>> result;
  for (int i = 0; i < sprites.getCount(); i++)
    result.emplace_back(sprites.at(i)->getLabel(), sprite_files[static_cast<size_t>(i)]);
  return result;
}

int ResourceManager::getSpriteCount() const { return sprites.getCount(); }

int ResourceManager::readSprite(const std::string& filename, const std::string& label,
                                std::unique_ptr<Sprite>& p_read) {
  LogManager& log = LogManager::getInstance();
  // The caller writes what became of the sprite.
  auto fail = []() { return -1; };
  // The file and the line where the reading stopped, and why, before the
  // not-loaded line: what a person fixing the file looks for first.
  auto refuse = [&log, &filename, &fail](int line, const std::string& reason) {
    log.writeLog("RM::loadSprite(): Error! '%s' line %d: %s.", filename.c_str(), line, reason.c_str());
    return fail();
  };
  auto refuseAtFailure = [&refuse]() { return refuse(failure_line, failure_reason); };
  log.writeLog("RM::loadSprite(): Loading sprite '%s'.", filename.c_str());
  std::ifstream file(filename, std::ios::in | std::ios::binary);
  if (!file.is_open()) {
    log.writeLog("RM::loadSprite(): Error! Cannot open file '%s'.", filename.c_str());
    return fail();
  }
  log.writeLog(1, "RM::loadSprite(): Opened file '%s'.", filename.c_str());

  line_number = 0;
  file_line = 0;
  failAt(0, "");
  std::list<std::string> header = readData(file, "HEADER");
  if (header.empty()) {
    if (failure_line == 0) failAt(file_line, "the HEADER section is empty");
    return refuseAtFailure();
  }
  const int header_first = section_first_line;
  const int header_end = file_line;
  if (!sectionIsUtf8(header, header_first)) return refuseAtFailure();
  const std::vector<std::string> header_lines(header.begin(), header.end());

  const char* required[] = {"frames", "width", "height"};
  int values[3];
  for (int i = 0; i < 3; i++) {
    values[i] = matchLineInt(header, required[i]);
    if (values[i] == -1) {
      log.writeLog("RM::loadSprite(): Error! Missing '%s' in header.", required[i]);
      return refuse(header_end, std::string("the header has no '") + required[i] + " N' line");
    }
  }
  const int frames = values[0];
  const int width = values[1];
  const int height = values[2];

  std::string color_name = matchLineStr(header, "color");
  if (color_name.empty()) {
    log.writeLog(5, "RM::loadSprite(): Warning! No '%s' in header.", "color");
    color_name = "default";
  }
  char32_t transparency = 0;
  const std::string transparency_value = matchLineStr(header, "transparency");
  if (!transparency_value.empty()) {
    // Its first code point; the header is known to be UTF-8.
    std::u32string code_points;
    size_t bad_offset = 0;
    decodeUtf8(transparency_value, code_points, bad_offset);
    if (!code_points.empty()) transparency = code_points[0];
  } else {
    log.writeLog(5, "RM::loadSprite(): Warning! No '%s' in header.", "transparency");
  }
  int slowdown = matchLineInt(header, "slowdown");
  if (slowdown == -1) {
    log.writeLog(5, "RM::loadSprite(): Warning! No '%s' in header.", "slowdown");
    slowdown = 0;
  }
  Palette palette;
  if (!readPalette(header_lines, header_first, palette)) return refuseAtFailure();
  const size_t before_palette = header.size();
  header.remove_if([](const std::string& line) { return line.compare(0, 7, "palette") == 0; });
  line_number += static_cast<int>(before_palette - header.size());
  if (!header.empty()) {
    log.writeLog(1, "RM::loadSprite(): Warning! Unused HEADER lines:");
    for (const std::string& line : header) log.writeLog(1, "\t'%s'", line.c_str());
    line_number += static_cast<int>(std::min<size_t>(header.size(), INT_MAX));
  }

  log.writeLog(5, "\t      Frames: %d", frames);
  log.writeLog(5, "\t       Width: %d", width);
  log.writeLog(5, "\t      Height: %d", height);
  log.writeLog(5, "\t    Slowdown: %d", slowdown);
  if (transparency != 0) {
    log.writeLog(5, "\tTransparency: %s", encodeUtf8(transparency).c_str());
  } else {
    log.writeLog(5, "\tTransparency: (none)");
  }
  log.writeLog(5, "\t       Color: %s", color_name.c_str());

  std::list<std::string> body = readData(file, "BODY");
  if (body.empty()) {
    if (failure_line == 0) failAt(file_line, "the BODY section is empty");
    return refuseAtFailure();
  }
  const int body_first = section_first_line;
  const int body_end = file_line;
  if (!sectionIsUtf8(body, body_first)) return refuseAtFailure();

  // Every frame that loads takes height rows and an "end" line from the body,
  // so no more frames than that can ever be added: room beyond it would only
  // let a header claim gigabytes for a file of a few lines.
  std::unique_ptr<Sprite> p_sprite;
  if (frames >= 0) {
    const long long lines_per_frame = static_cast<long long>(std::max(height, 0)) + 1;
    const long long room = std::min<long long>(frames, static_cast<long long>(body.size()) / lines_per_frame);
    try {
      p_sprite = std::make_unique<Sprite>(static_cast<int>(room));
    } catch (const std::bad_alloc&) {
      p_sprite.reset();
    }
  }
  if (!p_sprite) {
    log.writeLog("RM::loadSprite(): Error! Unable to create Sprite.");
    return refuse(lineOfKey(header_lines, header_first, "frames"),
                  frames < 0 ? "the frame count is negative" : "no memory for the frames");
  }
  p_sprite->setWidth(width);
  p_sprite->setHeight(height);
  p_sprite->setSlowdown(slowdown);
  p_sprite->setTransparency(transparency);
  // "default", which a header without a colour also gets, is white; besides
  // the names, any colour as #rrggbb.
  Rgba color = WHITE;
  if (color_name != "default" && !colorFromText(color_name, color)) {
    log.writeLog("RM::loadSprite(): Error! Unrecognized color '%s'.", color_name.c_str());
    log.writeLog("  Valid colors are: black, red, green, yellow,");
    log.writeLog("                    blue, magenta, cyan and white.");
    return refuse(lineOfKey(header_lines, header_first, "color"), "unknown colour '" + color_name + "'");
  }
  p_sprite->setColor(color);

  line_number--;
  body_front_line = body_first;
  body_closing_line = body_end;
  letters_used.clear();
  for (int i = 0; i < frames; i++) {
    const int frame_first = body_front_line;
    frame_number = i + 1;
    Frame frame = readFrameWith(body, width, height, palette);
    if (frame.getData().empty()) {
      log.writeLog("RM::loadSprite(): Error! No frame data to add.");
      if (frame_failure == FRAME_REFUSED) return refuseAtFailure();
      const std::string frame_name = "frame " + std::to_string(i + 1);
      const std::string rows_read = std::to_string(frame_rows_read) + (frame_rows_read == 1 ? " row" : " rows");
      if (frame_end_as_row != 0)
        return refuse(frame_end_as_row, frame_name + " ends here after " + std::to_string(frame_rows_before_end) +
                                            " of the header's " + std::to_string(height) + " rows");
      switch (frame_failure) {
        case FRAME_WIDTH:
          return refuse(body_front_line, "row " + std::to_string(frame_rows_read + 1) + " of " + frame_name + " is " +
                                             std::to_string(frame_row_width) +
                                             (frame_row_has_wide ? " columns wide (a wide character takes two)"
                                                                 : " characters wide") +
                                             ", the header's width is " + std::to_string(width));
        case FRAME_NO_END:
          return refuse(body_front_line, frame_name + " has more rows than the header's height of " +
                                             std::to_string(height) + ", or no 'end' line after them");
        case FRAME_NO_DATA:
          if (body_front_line == frame_first)
            return refuse(body_end, "the body ends after " + std::to_string(i) + " of the header's " +
                                        std::to_string(frames) + " frames");
          return refuse(body_end, "the body ends inside " + frame_name + ", after " + rows_read);
        default:
          return refuse(frame_first, frame_name + " has no rows (the header's height is " + std::to_string(height) + ")");
      }
    }
    if (p_sprite->addFrame(frame) != 0) {
      log.writeLog("RM::loadSprite(): Error! Cannot add Frame.");
      log.writeLog("\tFramecount is %d, max is %d", p_sprite->getFrameCount() + 1, frames);
      return refuse(frame_first, "frame " + std::to_string(i + 1) + " cannot be added");
    }
  }
  line_number++;
  if (!body.empty()) {
    log.writeLog(1, "RM::loadSprite(): Error! Extra BODY:");
    for (const std::string& line : body) {
      log.writeLog("\tline %d: %s", line_number, line.c_str());
      line_number++;
    }
    return refuse(body_front_line, "the body goes on after the header's " + std::to_string(frames) +
                                       (frames == 1 ? " frame" : " frames"));
  }

  std::list<std::string> footer = readData(file, "FOOTER");
  if (footer.empty()) {
    if (failure_line == 0) failAt(file_line, "the FOOTER section is empty");
    return refuseAtFailure();
  }
  if (!sectionIsUtf8(footer, section_first_line)) return refuseAtFailure();
  const std::string version = matchLineStr(footer, "version");
  if (version.empty()) {
    log.writeLog("RM::loadSprite(): Error! Missing '%s' in FOOTER (line %d).", "version", line_number);
    return refuse(file_line, "the footer has no 'version' line");
  }
  if (!footer.empty()) {
    log.writeLog(1, "RM::loadSprite(): Warning! Unused FOOTER lines:");
    for (const std::string& line : footer) log.writeLog(1, "\t'%s'", line.c_str());
  }
  for (const auto& letter : palette_lines) {
    if (letters_used.count(letter.first) == 0)
      log.writeLog(1, "RM::loadSprite(): Warning! Palette letter '%c' (line %d) is used in no layer.", letter.first,
                   letter.second);
  }

  log.writeLog(15, "Sprite '%s' frames:", label.c_str());
  for (int k = 0; k < p_sprite->getFrameCount(); k++) {
    log.writeLog(15, "Frame %d:", k + 1);
    const Frame frame = p_sprite->getFrame(k);
    for (int row = 0; row < height; row++) {
      std::string text;
      for (int column = 0; column < width; column++) {
        const char32_t c = frame.getCharacter(column, row);
        if (c != 0) text += encodeUtf8(c);
      }
      log.writeLog(15, "\t%s", text.c_str());
    }
  }
  p_read = std::move(p_sprite);
  return 0;
}

Sprite* ResourceManager::getSprite(std::string label) const {
  const int i = sprites.find(label, "RM::getSprite(): Looking for sprite '%s'.",
                             "RM::getSprite(): Warning! Sprite '%s' not found.");
  return i == -1 ? nullptr : sprites.at(i).get();
}

int ResourceManager::loadSound(std::string filename, std::string label) {
  LogManager& log = LogManager::getInstance();
  if (!isStarted()) {
    log.writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (!sounds.hasRoom("RM::loadSound(): Error! Unable to add more sounds (max is %d).")) return -1;
  if (sounds.next().load(filename) != 0) {
    log.writeLog("RM::loadSound(): Error! Cannot load sound from file '%s'.", filename.c_str());
    return -1;
  }
  sounds.add(label);
  log.writeLog(1, "RM::loadSound(): Sound '%s' successfully loaded.", label.c_str());
  return 0;
}

Sound* ResourceManager::getSound(std::string label) {
  const int i =
      sounds.find(label, "RM::getSound(): Looking for sound '%s'.", "RM::getSound(): Warning! Sound '%s' not found.");
  return i == -1 ? nullptr : &sounds.at(i);
}

int ResourceManager::loadMusic(std::string filename, std::string label) {
  LogManager& log = LogManager::getInstance();
  if (!isStarted()) {
    log.writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (!musics.hasRoom("RM::loadMusic(): Error! Unable to add more musics (max is %d).")) return -1;
  if (label.empty()) {
    log.writeLog("RM::loadMusic(): Error! Must provide label for music.");
    return -1;
  }
  if (musics.next().load(filename) != 0) {
    log.writeLog("RM::loadmusic(): Error! Cannot load music from file '%s'.", filename.c_str());
    return -1;
  }
  musics.add(label);
  log.writeLog(1, "RM::loadMusic(): Music '%s' successfully loaded.", label.c_str());
  return 0;
}

Music* ResourceManager::getMusic(std::string label) {
  const int i =
      musics.find(label, "RM::getMusic(): Looking for music '%s'.", "RM::getMusic(): Warning! Music '%s' not found.");
  return i == -1 ? nullptr : &musics.at(i);
}

}  // namespace zp
