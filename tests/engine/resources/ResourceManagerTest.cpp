/*
 * Writes sprite text files into the test temp directory, loads them through the resource manager
 * and checks three things: the status each call returns, the values of the stored sprite, and the
 * exact log lines the load wrote. The SpriteLoading fixture supplies rm(), messages() and
 * messagesSince(). Table-driven tests call shutDown() and startUp() before each case, so earlier
 * labels are gone. The helpers build variants of the EXAMPLE and LAYERED files by replacing,
 * inserting or erasing lines at a vector index, which is one less than the file line number. The
 * last tests run the separate zp-sprite-check tool through a shell pipe and compare its merged
 * output and exit status.
 */
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Color.h>
#include <zephel/core/utf8.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/resources/ResourceManager.h>
#include "ResourceFixture.h"
#include "TestFiles.h"

namespace {

using Lines = std::vector<std::string>;

// The two-frame example sprite: 16 lines, every one ended by a line feed.
const Lines EXAMPLE = {"<HEADER>",  "frames 2", "width 3",   "height 1", "color green", "slowdown 4",
                       "</HEADER>", "<BODY>",   "-o-",       "end",      "(o)",         "end",
                       "</BODY>",   "<FOOTER>", "version 1", "</FOOTER>"};

// Puts the ending after every line, the last one included, so {"a", "b"} becomes "a\nb\n" and an
// empty list becomes "". Tests that need a file without a final line feed cut the joined text
// afterwards.
std::string joined(const Lines& lines, const std::string& ending = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + ending;
  return text;
}

// The example with the header lines (file lines 2 to 6) replaced.
Lines withHeader(const Lines& header) {
  // Builds "<HEADER>", then the given header lines, then EXAMPLE from "</HEADER>" on. With the
  // three lines frames, width and height, the result has 1 + 3 + 10 = 14 lines, and colour and
  // slowdown fall back to their defaults.
  Lines lines = {"<HEADER>"};
  lines.insert(lines.end(), header.begin(), header.end());
  // Index 6 of EXAMPLE is "</HEADER>", so EXAMPLE's own header values at indexes 1 to 5 are
  // dropped.
  lines.insert(lines.end(), EXAMPLE.begin() + 6, EXAMPLE.end());
  return lines;
}

// Returns the path written inside the temp directory. Later writes to "example.txt" overwrite this
// same file, which the reload test relies on.
std::string writeExample() { return zp_test::writeFile("example.txt", joined(EXAMPLE)); }

// Each load writes the same file name, so every refusal message names tempDir() + "/sprite.txt".
// The default label is "s".
class SpriteLoading : public zp_test::ResourceFixture {
 protected:
  // Loads text as a sprite file and returns the messages written by the load,
  // from the line after "Loading sprite" on.
  Lines load(const std::string& text, int expected_result, const std::string& label = "s") {
    // The path returned here is the one the loader prints, and it is also what the "Loading
    // sprite" line is matched against below.
    const std::string path = zp_test::writeFile("sprite.txt", text);
    // Counting the messages before the call limits the comparison to the lines this one load
    // wrote.
    const size_t before = messages().size();
    EXPECT_EQ(rm().loadSprite(path, label), expected_result);
    Lines written = messagesSince(before);
    // The opening line is dropped only when it comes first and names this exact path. If the
    // loader wrote something else first, the mismatch stays visible in the test's comparison.
    if (!written.empty() && written.front() == "RM::loadSprite(): Loading sprite '" + path + "'.")
      written.erase(written.begin());
    return written;
  }
};

// Runs the same file once with line feeds and once with carriage-return line feeds. Both passes
// must give identical sprite values.
TEST_F(SpriteLoading, TheExampleFileLoadsWithEveryValueOfItsHeader) {
  for (const std::string& ending : {std::string("\n"), std::string("\r\n")}) {
    SCOPED_TRACE(ending == "\n" ? "line feeds" : "carriage returns and line feeds");
    // Restarting clears the "saucer" sprite from the first pass, so the second lookup finds the
    // sprite loaded from the CRLF text.
    rm().shutDown();
    ASSERT_EQ(rm().startUp(), 0);
    EXPECT_EQ(load(joined(EXAMPLE, ending), 0, "saucer"), Lines({"RM::loadSprite(): Sprite 'saucer' loaded."}));
    zp::Sprite* p_sprite = rm().getSprite("saucer");
    ASSERT_NE(p_sprite, nullptr);
    EXPECT_EQ(p_sprite->getLabel(), "saucer");
    EXPECT_EQ(p_sprite->getFrameCount(), 2);
    EXPECT_EQ(p_sprite->getWidth(), 3);
    EXPECT_EQ(p_sprite->getHeight(), 1);
    EXPECT_EQ(p_sprite->getColor(), zp::GREEN);
    EXPECT_EQ(p_sprite->getSlowdown(), 4);
    // The example has no transparency line, and 0 is what the sprite reports when none is given.
    EXPECT_EQ(p_sprite->getTransparency(), 0);
    EXPECT_EQ(p_sprite->getFrame(0).getData(), "-o-");
    EXPECT_EQ(p_sprite->getFrame(1).getData(), "(o)");
    EXPECT_EQ(p_sprite->getFrame(1).getWidth(), 3);
    EXPECT_EQ(p_sprite->getFrame(1).getHeight(), 1);
  }
}

// As editors save them: no line feed after the last line, carriage returns,
// spaces and tabs after tags and values. Frame rows keep their spaces.
TEST_F(SpriteLoading, FilesAsEditorsSaveThemLoad) {
  // Indexes 0, 6, 7, 12, 13 and 15 are the six section tags. Only tags and header or footer values
  // get trailing blanks; the frame rows at indexes 8 and 10 stay as they are because spaces in a
  // row are characters.
  const std::string example = joined(EXAMPLE);
  Lines spaced = EXAMPLE;
  for (const size_t tag : {0, 6, 7, 12, 13, 15}) spaced[tag] += " \t ";
  spaced[4] = "color green  ";
  spaced[1] = "frames 2\t";
  spaced[14] = "version 1 ";
  // In the CRLF case each of the 16 lines gains one carriage return, so the text is example.size()
  // + 16 bytes long. Taking example.size() + 14 bytes drops exactly the final "\r\n".
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no line feed after the last line", example.substr(0, example.size() - 1)},
      {"carriage returns, none after the last line", joined(EXAMPLE, "\r\n").substr(0, example.size() + 14)},
      {"white space after tags and values", joined(spaced)},
      {"white space and carriage returns", joined(spaced, "\r\n")},
  };
  // Every variant must load to the same frame count, colour and second frame as the plain example.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rm().shutDown();
    ASSERT_EQ(rm().startUp(), 0);
    EXPECT_EQ(load(c.text, 0), Lines({"RM::loadSprite(): Sprite 's' loaded."}));
    zp::Sprite* p_sprite = rm().getSprite("s");
    ASSERT_NE(p_sprite, nullptr);
    EXPECT_EQ(p_sprite->getFrameCount(), 2);
    EXPECT_EQ(p_sprite->getColor(), zp::GREEN);
    EXPECT_EQ(p_sprite->getFrame(1).getData(), "(o)");
  }
}

// One frame of three rows: the rows "ab", "cd" and "ef" are joined in file order into one data
// string of width times height characters. With no color or slowdown line, the defaults WHITE and
// 0 apply.
TEST_F(SpriteLoading, FramesOfSeveralRowsKeepTheirRowsInOrder) {
  const Lines lines = {"<HEADER>", "frames 1", "width 2", "height 3", "</HEADER>", "<BODY>",    "ab",
                       "cd",       "ef",       "end",     "</BODY>",  "<FOOTER>",  "version 2", "</FOOTER>"};
  EXPECT_EQ(load(joined(lines), 0), Lines({"RM::loadSprite(): Sprite 's' loaded."}));
  zp::Sprite* p_sprite = rm().getSprite("s");
  ASSERT_NE(p_sprite, nullptr);
  EXPECT_EQ(p_sprite->getFrame(0).getData(), "abcdef");
  EXPECT_EQ(p_sprite->getColor(), zp::WHITE);
  EXPECT_EQ(p_sprite->getSlowdown(), 0);
}

// Header lines are matched by prefix and the last matching line wins.
TEST_F(SpriteLoading, HeaderValuesFollowTheKeyMatchingRules) {
  // Each case lists only the header lines; withHeader supplies the tags and body. The expected
  // colour, transparency character and slowdown are what the header should produce.
  struct Case {
    const char* name;
    Lines header;
    zp::Color color;
    char transparency;
    int slowdown;
  };
  // Cases worth tracing: "width 5" followed by "width 3" gives 3 because the later line wins.
  // "framesize 9" before "frames 2" still counts 2 frames because the frames line comes later.
  // "width:  +3x" gives 3 and "slowdown\t7 steps" gives 7. "slowdown -1" reads as missing, so the
  // slowdown stays 0. In "transparency  " the first space is the separator and the second is the
  // value.
  const Case cases[] = {
      {"a second width line wins", {"frames 2", "width 5", "width 3", "height 1"}, zp::WHITE, 0, 0},
      {"default is white", {"frames 2", "width 3", "height 1", "color default"}, zp::WHITE, 0, 0},
      {"a colour by name", {"frames 2", "width 3", "height 1", "color magenta"}, zp::MAGENTA, 0, 0},
      {"hash is transparent", {"frames 2", "width 3", "height 1", "transparency #"}, zp::WHITE, '#', 0},
      {"two spaces make space transparent", {"frames 2", "width 3", "height 1", "transparency  "}, zp::WHITE, ' ', 0},
      {"only the first character counts", {"frames 2", "width 3", "height 1", "transparency *+"}, zp::WHITE, '*', 0},
      {"slowdown -1 is missing", {"frames 2", "width 3", "height 1", "slowdown -1"}, zp::WHITE, 0, 0},
      {"any separator, then decimal digits up to the first other character",
       {"frames 2", "width:  +3x", "height 1", "slowdown\t7 steps"},
       zp::WHITE,
       0,
       7},
      {"framesize is taken by frames before frames 2 wins",
       {"framesize 9", "frames 2", "width 3", "height 1"},
       zp::WHITE,
       0,
       0},
      {"an unknown key is only unused", {"frames 2", "speed 9", "width 3", "height 1"}, zp::WHITE, 0, 0},
      {"a key alone is missing, the colour stays default",
       {"frames 2", "width 3", "height 1", "color"},
       zp::WHITE,
       0,
       0},
  };
  // A restart before each case keeps the label "s" free, so every case's load must succeed on its
  // own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rm().shutDown();
    ASSERT_EQ(rm().startUp(), 0);
    EXPECT_EQ(load(joined(withHeader(c.header)), 0), Lines({"RM::loadSprite(): Sprite 's' loaded."}));
    zp::Sprite* p_sprite = rm().getSprite("s");
    ASSERT_NE(p_sprite, nullptr);
    // Every case ends up with width 3, including the case where "width 5" comes first and the case
    // "width:  +3x".
    EXPECT_EQ(p_sprite->getWidth(), 3);
    EXPECT_EQ(p_sprite->getColor(), c.color);
    EXPECT_EQ(p_sprite->getTransparency(), c.transparency);
    EXPECT_EQ(p_sprite->getSlowdown(), c.slowdown);
    EXPECT_EQ(p_sprite->getFrameCount(), 2);
  }
}

// Besides the eight names, a header's colour may be any #rrggbb; one with the
// values of a name is that name.
TEST_F(SpriteLoading, AHeaderColourMayBeAnyRgbValue) {
  // ink is the exact RGBA value expected. named is the Color enum value the sprite reports: CUSTOM
  // unless the value equals one of the named colours.
  struct Case {
    const char* value;
    zp::Rgba ink;
    zp::Color named;
  };
  // "#FF0000" shows that upper-case digits are read and that red's own value maps back to RED. In
  // the eight-digit case the fourth pair is alpha: 0x10, 0x20, 0x30 and 0x80 are 16, 32, 48 and
  // 128.
  const Case cases[] = {
      {"#ff8000", zp::Rgba(255, 128, 0), zp::CUSTOM},
      {"#FF0000", zp::Rgba(255, 0, 0), zp::RED},
      {"#10203080", zp::Rgba(16, 32, 48, 128), zp::CUSTOM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    rm().shutDown();
    ASSERT_EQ(rm().startUp(), 0);
    EXPECT_EQ(load(joined(withHeader({"frames 2", "width 3", "height 1", std::string("color ") + c.value})), 0),
              Lines({"RM::loadSprite(): Sprite 's' loaded."}));
    zp::Sprite* p_sprite = rm().getSprite("s");
    ASSERT_NE(p_sprite, nullptr);
    EXPECT_EQ(p_sprite->getInk(), c.ink);
    EXPECT_EQ(p_sprite->getColor(), c.named);
  }
  // Six digits or eight, nothing between.
  rm().shutDown();
  ASSERT_EQ(rm().startUp(), 0);
  EXPECT_EQ(load(joined(withHeader({"frames 2", "width 3", "height 1", "color #ff80"})), -1),
            Lines({"RM::loadSprite(): Error! Unrecognized color '#ff80'.", "  Valid colors are: black, red, green, yellow,",
                   "                    blue, magenta, cyan and white.",
                   "RM::loadSprite(): Error! '" + zp_test::tempDir() + "/sprite.txt' line 5: unknown colour '#ff80'.",
                   "RM::loadSprite(): Sprite 's' not loaded."}));
}

// Each broken file, with the exact lines that explain it.
TEST_F(SpriteLoading, BrokenFilesFailWithLinesThatSayWhereAndWhy) {
  // Every expected list in this test ends with not_loaded; the loop below inserts the summary line
  // in front of it.
  const std::string not_loaded = "RM::loadSprite(): Sprite 's' not loaded.";
  // Replacing a line keeps every file line number. Vector index i is file line i + 1.
  auto replaced = [](size_t index, const std::string& line) {
    Lines lines = EXAMPLE;
    lines[index] = line;
    return joined(lines);
  };
  auto inserted = [](size_t index, const std::string& line) {
    Lines lines = EXAMPLE;
    lines.insert(lines.begin() + static_cast<long>(index), line);
    return joined(lines);
  };
  // Each refusal ends with the file, the line and the reason in words, then
  // the not-loaded line.
  struct Case {
    const char* name;
    std::string text;
    Lines expected;
    int line;
    const char* reason;
  };
  const std::string example = joined(EXAMPLE);
  Lines unused = EXAMPLE;
  unused.insert(unused.begin() + 4, "speed 3");
  unused[9] = "-oo-";
  const std::string unused_then_long_row = joined(unused);
  const Case cases[] = {
      {"missing width",
       replaced(2, "wide 3"),
       {"RM::loadSprite(): Error! Missing 'width' in header.", not_loaded},
       7,
       "the header has no 'width N' line"},
      {"frames -1 counts as missing",
       replaced(1, "frames -1"),
       {"RM::loadSprite(): Error! Missing 'frames' in header.", not_loaded},
       7,
       "the header has no 'frames N' line"},
      {"a height line that is the key alone",
       replaced(3, "height"),
       {"RM::loadSprite(): Error! Missing 'height' in header.", not_loaded},
       7,
       "the header has no 'height N' line"},
      {"a bare key after a good line takes the value away",
       inserted(2, "frames"),
       {"RM::loadSprite(): Error! Missing 'frames' in header.", not_loaded},
       8,
       "the header has no 'frames N' line"},
      {"colour names are lower case",
       replaced(4, "color Red"),
       {"RM::loadSprite(): Error! Unrecognized color 'Red'.", "  Valid colors are: black, red, green, yellow,",
        "                    blue, magenta, cyan and white.", not_loaded},
       5,
       "unknown colour 'Red'"},
      {"a row too long",
       replaced(8, "-oo-"),
       {"\tError! Line 9: Line length is 4 (frame width is 3).", "\tLine 9: '-oo-'",
        "RM::loadSprite(): Error! No frame data to add.", not_loaded},
       9,
       "row 1 of frame 1 is 4 characters wide, the header's width is 3"},
      {"a row too short in the second frame",
       replaced(10, "()"),
       {"\tError! Line 11: Line length is 2 (frame width is 3).", "\tLine 11: '()'",
        "RM::loadSprite(): Error! No frame data to add.", not_loaded},
       11,
       "row 1 of frame 2 is 2 characters wide, the header's width is 3"},
      {"an unused header line keeps later numbers right",
       unused_then_long_row,
       {"\tError! Line 10: Line length is 4 (frame width is 3).", "\tLine 10: '-oo-'",
        "RM::loadSprite(): Error! No frame data to add.", not_loaded},
       10,
       "row 1 of frame 1 is 4 characters wide, the header's width is 3"},
      {"no end line",
       replaced(9, "edn"),
       {"\tError! Line 10: Expected 'end'.", "\tLine 10: 'edn'", "RM::loadSprite(): Error! No frame data to add.",
        not_loaded},
       10,
       "frame 1 has more rows than the header's height of 1, or no 'end' line after them"},
      {"too few frames",
       replaced(1, "frames 3"),
       {"\tError! Line 13: No more frame data.", "RM::loadSprite(): Error! No frame data to add.", not_loaded},
       13,
       "the body ends after 2 of the header's 3 frames"},
      {"extra body lines",
       inserted(12, "xyz"),
       {"\tline 13: xyz", not_loaded},
       13,
       "the body goes on after the header's 2 frames"},
      {"frames 0 leaves the whole body extra",
       replaced(1, "frames 0"),
       {"\tline 9: -o-", "\tline 10: end", "\tline 11: (o)", "\tline 12: end", not_loaded},
       9,
       "the body goes on after the header's 0 frames"},
      {"framesize after frames 2 reads as 0",
       inserted(2, "framesize 9"),
       {"\tline 10: -o-", "\tline 11: end", "\tline 12: (o)", "\tline 13: end", not_loaded},
       10,
       "the body goes on after the header's 0 frames"},
      {"a negative frame count",
       replaced(1, "frames -2"),
       {"RM::loadSprite(): Error! Unable to create Sprite.", not_loaded},
       2,
       "the frame count is negative"},
      {"missing version",
       replaced(14, "author me"),
       {"RM::loadSprite(): Error! Missing 'version' in FOOTER (line 15).", not_loaded},
       16,
       "the footer has no 'version' line"},
      {"a version line that is the key alone",
       replaced(14, "version"),
       {"RM::loadSprite(): Error! Missing 'version' in FOOTER (line 16).", not_loaded},
       16,
       "the footer has no 'version' line"},
      {"a frame shorter than the header's height takes its end line as a row",
       replaced(3, "height 2"),
       {"\tError! Line 11: Expected 'end'.", "\tLine 11: '(o)'", "RM::loadSprite(): Error! No frame data to add.",
        not_loaded},
       10,
       "frame 1 ends here after 1 of the header's 2 rows"},
      {"a frame taller than the header's height",
       inserted(9, " o "),
       {"\tError! Line 10: Expected 'end'.", "\tLine 10: ' o '", "RM::loadSprite(): Error! No frame data to add.",
        not_loaded},
       10,
       "frame 1 has more rows than the header's height of 1, or no 'end' line after them"},
      {"more frames than the header says",
       replaced(1, "frames 1"),
       {"\tline 11: (o)", "\tline 12: end", not_loaded},
       11,
       "the body goes on after the header's 1 frame"},
      {"a blank line between sections",
       inserted(7, ""),
       {"readData(): Error line 8! Expected '<BODY>', have ''.", not_loaded},
       8,
       "'<BODY>' expected here"},
      {"a blank line inside a section",
       inserted(3, ""),
       {"readData(): Error! Never encountered '</HEADER>'.", not_loaded},
       4,
       "a blank line inside the HEADER section, before '</HEADER>'"},
      {"a wrong first line",
       replaced(0, "<HEAD>"),
       {"readData(): Error line 1! Expected '<HEADER>', have '<HEAD>'.", not_loaded},
       1,
       "'<HEADER>' expected here"},
      {"an empty section", joined({"<HEADER>", "</HEADER>"}), {not_loaded}, 2, "the HEADER section is empty"},
      {"an empty file",
       "",
       {"getLine(): Error! Unexpected end of file.", "readData(): Error line 1! Expected '<HEADER>', have ''.",
        not_loaded},
       1,
       "the file ends where '<HEADER>' should come"},
  };
  // The manager is not restarted between these cases. Each failed load must leave no "s" behind;
  // the null lookup below checks exactly that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines expected = c.expected;
    // The summary goes just before the final not-loaded line and carries the case's line number
    // and reason, ending with a full stop.
    expected.insert(expected.end() - 1, "RM::loadSprite(): Error! '" + zp_test::tempDir() + "/sprite.txt' line " +
                                            std::to_string(c.line) + ": " + c.reason + ".");
    EXPECT_EQ(load(c.text, -1), expected);
    EXPECT_EQ(rm().getSprite("s"), nullptr);
  }
}

// Absurd numbers and bytes that are no text: each load ends with its lines,
// takes no more memory than the file's size calls for, and stores nothing.
TEST_F(SpriteLoading, HostileFilesFailWithoutCrashingOrClaimingMemory) {
  // Same layout as the previous test: each expected list ends with not_loaded, and the summary is
  // inserted in front of it.
  const std::string not_loaded = "RM::loadSprite(): Sprite 's' not loaded.";
  auto replaced = [](size_t index, const std::string& line) {
    Lines lines = EXAMPLE;
    lines[index] = line;
    return joined(lines);
  };
  // 4 << 20 is 4194304 characters, the exact length the expected messages print. That whole row is
  // also echoed back in one log line.
  const std::string megabyte_row(4 << 20, 'x');
  // The literal is split after the first escape so that the letters after it are not read as more
  // hex digits of the same escape.
  const char binary_bytes[] =
      "\x7f"
      "ELF\x02\x01\x00\x00\xff\xfe<HEADER>\r\r\x00\n";
  // The length form of the constructor keeps the embedded zero byte. Subtracting one drops only
  // the terminator the literal adds at its end.
  const std::string binary(binary_bytes, sizeof binary_bytes - 1);
  // Each refusal ends with the file, the line and the reason in words, then
  // the not-loaded line.
  struct Case {
    const char* name;
    std::string text;
    Lines expected;
    int line;
    const char* reason;
  };
  // Numbers too big for int saturate to 2147483647 instead of wrapping. A frame count or height
  // that large still ends with the same "No more frame data" refusal once the two-frame body runs
  // out. In the binary case, the quoted line in the expected message stops just before the
  // embedded zero byte.
  const Case cases[] = {
      {"two thousand million frames over a body of two",
       replaced(1, "frames 2000000000"),
       {"\tError! Line 13: No more frame data.", "RM::loadSprite(): Error! No frame data to add.", not_loaded},
       13,
       "the body ends after 2 of the header's 2000000000 frames"},
      {"a frame count beyond int saturates",
       replaced(1, "frames 99999999999999999999"),
       {"\tError! Line 13: No more frame data.", "RM::loadSprite(): Error! No frame data to add.", not_loaded},
       13,
       "the body ends after 2 of the header's 2147483647 frames"},
      {"a width beyond int saturates",
       replaced(2, "width 99999999999"),
       {"\tError! Line 9: Line length is 3 (frame width is 2147483647).", "\tLine 9: '-o-'",
        "RM::loadSprite(): Error! No frame data to add.", not_loaded},
       9,
       "row 1 of frame 1 is 3 characters wide, the header's width is 2147483647"},
      {"a huge height",
       replaced(3, "height 2147483647"),
       {"\tError! Line 13: No more frame data.", "RM::loadSprite(): Error! No frame data to add.", not_loaded},
       10,
       "frame 1 ends here after 1 of the header's 2147483647 rows"},
      {"a negative width",
       replaced(2, "width -3"),
       {"\tError! Line 9: Line length is 3 (frame width is -3).", "\tLine 9: '-o-'",
        "RM::loadSprite(): Error! No frame data to add.", not_loaded},
       9,
       "row 1 of frame 1 is 3 characters wide, the header's width is -3"},
      {"a negative height",
       replaced(3, "height -4"),
       {"\tError! Line 9: Expected 'end'.", "\tLine 9: '-o-'", "RM::loadSprite(): Error! No frame data to add.",
        not_loaded},
       9,
       "frame 1 has more rows than the header's height of -4, or no 'end' line after them"},
      {"height 0 gives frames without characters",
       replaced(3, "height 0"),
       {"\tError! Line 9: Expected 'end'.", "\tLine 9: '-o-'", "RM::loadSprite(): Error! No frame data to add.",
        not_loaded},
       9,
       "frame 1 has more rows than the header's height of 0, or no 'end' line after them"},
      {"a row of megabytes",
       replaced(8, megabyte_row),
       {"\tError! Line 9: Line length is 4194304 (frame width is 3).", "\tLine 9: '" + megabyte_row + "'",
        "RM::loadSprite(): Error! No frame data to add.", not_loaded},
       9,
       "row 1 of frame 1 is 4194304 characters wide, the header's width is 3"},
      {"binary bytes",
       binary,
       {"readData(): Error line 1! Expected '<HEADER>', have '\x7f"
        "ELF\x02\x01'.",
        not_loaded},
       1,
       "'<HEADER>' expected here"},
  };
  // Same checking loop as the previous test: the summary goes before not_loaded, and no sprite may
  // be stored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines expected = c.expected;
    expected.insert(expected.end() - 1, "RM::loadSprite(): Error! '" + zp_test::tempDir() + "/sprite.txt' line " +
                                            std::to_string(c.line) + ": " + c.reason + ".");
    EXPECT_EQ(load(c.text, -1), expected);
    // The absence of "s" after each refusal shows that even absurd sizes leave nothing half built.
    EXPECT_EQ(rm().getSprite("s"), nullptr);
  }
}

// The file is loaded MAX_SPRITES times under the labels s0 to s999, which fills every slot. The
// message below gives the maximum as 1000.
TEST_F(SpriteLoading, TheThousandAndFirstSpriteIsRefusedBeforeItsFileIsOpened) {
  const std::string path = writeExample();
  for (int i = 0; i < zp::MAX_SPRITES; i++) {
    ASSERT_EQ(rm().loadSprite(path, "s" + std::to_string(i)), 0) << i;
  }
  const size_t before = messages().size();
  // The path does not exist. The expected lines contain neither "Loading sprite" nor "Cannot open
  // file", which shows the capacity check comes before the file is touched.
  EXPECT_EQ(rm().loadSprite(zp_test::tempDir() + "/missing.txt", "one too many"), -1);
  EXPECT_EQ(messagesSince(before), Lines({"RM::loadSprite(): Error! Cannot add more Sprites (max is 1000).",
                                          "RM::loadSprite(): Sprite 'one too many' not loaded."}));
  // The refusal leaves the last sprite already stored in place.
  EXPECT_NE(rm().getSprite("s999"), nullptr);
}

// Two loads under one label both succeed and both sprites are kept. The lookup returns the first,
// green one, not the red one loaded second.
TEST_F(SpriteLoading, LookupsFindTheFirstSpriteWithTheLabelOrSayItIsMissing) {
  Lines wide = EXAMPLE;
  wide[4] = "color red";
  ASSERT_EQ(rm().loadSprite(zp_test::writeFile("a.txt", joined(EXAMPLE)), "twice"), 0);
  ASSERT_EQ(rm().loadSprite(zp_test::writeFile("b.txt", joined(wide)), "twice"), 0);
  zp::Sprite* p_sprite = rm().getSprite("twice");
  ASSERT_NE(p_sprite, nullptr);
  EXPECT_EQ(p_sprite->getColor(), zp::GREEN);

  // Labels are compared case-sensitively. A failed lookup returns null and logs a warning as the
  // newest message.
  EXPECT_EQ(rm().getSprite("Twice"), nullptr);
  EXPECT_EQ(messages().back(), "RM::getSprite(): Warning! Sprite 'Twice' not found.");
}

// Without the fixture's load helper, the full sequence is visible: the opening line, the open
// failure naming the path, and the not-loaded line.
TEST_F(SpriteLoading, AMissingFileIsNamedInTheLog) {
  const std::string path = zp_test::tempDir() + "/no-such-sprite.txt";
  const size_t before = messages().size();
  EXPECT_EQ(rm().loadSprite(path, "s"), -1);
  EXPECT_EQ(messagesSince(before), Lines({"RM::loadSprite(): Loading sprite '" + path + "'.",
                                          "RM::loadSprite(): Error! Cannot open file '" + path + "'.",
                                          "RM::loadSprite(): Sprite 's' not loaded."}));
}

// A second startUp while the manager is running returns 0, logs "Already started" and keeps the
// loaded sprites.
TEST_F(SpriteLoading, ShutDownDeletesTheSpritesAndStartingTwiceIsHarmless) {
  const std::string path = writeExample();
  ASSERT_EQ(rm().loadSprite(path, "s"), 0);
  EXPECT_EQ(rm().startUp(), 0);
  EXPECT_EQ(messages().back(), "RM::startUp(): Already started.");
  EXPECT_NE(rm().getSprite("s"), nullptr);

  // shutDown deletes the sprites. After a fresh startUp the old label is no longer found.
  rm().shutDown();
  EXPECT_FALSE(rm().isStarted());
  ASSERT_EQ(rm().startUp(), 0);
  EXPECT_EQ(rm().getSprite("s"), nullptr);
}

// Reloading reads the sprite's recorded file again into the same Sprite object, so pointers
// already held stay valid. A failed reload changes nothing.
TEST_F(SpriteLoading, AReloadPutsTheFileAsItIsNowIntoTheSameSpriteOrLeavesItWhole) {
  const std::string path = writeExample();
  ASSERT_EQ(rm().loadSprite(path, "s"), 0);
  ASSERT_EQ(rm().loadSprite(zp_test::writeFile("other.txt", joined(EXAMPLE)), "other"), 0);
  EXPECT_EQ(rm().getSpriteCount(), 2);
  using Files = std::vector<std::pair<std::string, std::string>>;
  // The recorded files are listed in load order as pairs of label and path.
  EXPECT_EQ(rm().getSpriteFiles(), Files({{"s", path}, {"other", zp_test::tempDir() + "/other.txt"}}));
  zp::Sprite* p_sprite = rm().getSprite("s");
  ASSERT_NE(p_sprite, nullptr);

  // Three frames of five, in a colour of no name.
  Lines changed = withHeader({"frames 3", "width 5", "height 1", "color #ff8000"});
  // In the withHeader result, indexes 7 to 10 are the two frame rows and their "end" lines. They
  // are replaced by three frames of width 5.
  changed.erase(changed.begin() + 7, changed.begin() + 11);
  changed.insert(changed.begin() + 7, {"-----", "end", "(ooo)", "end", "<<>>>", "end"});
  // This overwrites the file that "s" was loaded from, which is the file reloadSprite reads.
  zp_test::writeFile("example.txt", joined(changed));
  size_t before = messages().size();
  EXPECT_EQ(rm().reloadSprite("s"), 0);
  EXPECT_EQ(messagesSince(before), Lines({"RM::loadSprite(): Loading sprite '" + path + "'.",
                                          "RM::reloadSprite(): Sprite 's' reloaded from '" + path + "'."}));
  EXPECT_EQ(rm().getSprite("s"), p_sprite);
  EXPECT_EQ(p_sprite->getLabel(), "s");
  // A successful reload raises the change count from 0 to 1. Colour, ink, width, slowdown and
  // frames all come from the new file, and the slowdown goes back to 0 because the new header has
  // no slowdown line.
  EXPECT_EQ(p_sprite->getChangeCount(), 1);
  EXPECT_EQ(p_sprite->getColor(), zp::CUSTOM);
  EXPECT_EQ(p_sprite->getInk(), zp::Rgba(255, 128, 0));
  EXPECT_EQ(p_sprite->getWidth(), 5);
  EXPECT_EQ(p_sprite->getSlowdown(), 0);
  ASSERT_EQ(p_sprite->getFrameCount(), 3);
  EXPECT_EQ(p_sprite->getFrame(2).getCharacter(0, 0), U'<');

  // A broken file: the reasons as a load gives them, and the sprite as it was.
  Lines broken = changed;
  broken[9] = "(oooo)";
  zp_test::writeFile("example.txt", joined(broken));
  before = messages().size();
  EXPECT_EQ(rm().reloadSprite("s"), -1);
  const Lines written = messagesSince(before);
  ASSERT_GE(written.size(), 2u);
  // The reload repeats the loader's own summary line, and that summary is followed only by the
  // reload's "kept as it was" line.
  EXPECT_EQ(written[written.size() - 2], "RM::loadSprite(): Error! '" + path +
                                             "' line 10: row 1 of frame 2 is 6 characters wide, the header's "
                                             "width is 5.");
  EXPECT_EQ(written.back(), "RM::reloadSprite(): Sprite 's' kept as it was.");
  // The change count and the frames are unchanged: column 4 of frame 2 is still ')' from "(ooo)".
  EXPECT_EQ(p_sprite->getChangeCount(), 1);
  EXPECT_EQ(p_sprite->getFrameCount(), 3);
  EXPECT_EQ(p_sprite->getFrame(1).getCharacter(4, 0), U')');

  // An unknown label fails with a warning. The other sprite was never reloaded, so its change
  // count stays 0.
  EXPECT_EQ(rm().reloadSprite("none"), -1);
  EXPECT_EQ(messages().back(), "RM::reloadSprite(): Warning! Sprite 'none' not found.");
  EXPECT_EQ(rm().getSprite("other")->getChangeCount(), 0);
}

using UnstartedResourceManager = zp_test::LogCapture;

// This fixture only captures the log and does not start the manager. Each of the four calls must
// refuse with the same single line, and nothing else may be logged.
TEST_F(UnstartedResourceManager, RefusesEveryLoad) {
  zp::ResourceManager& rm = zp::ResourceManager::getInstance();
  const std::string path = writeExample();
  EXPECT_EQ(rm.loadSprite(path, "s"), -1);
  EXPECT_EQ(rm.loadSound(path, "s"), -1);
  EXPECT_EQ(rm.loadMusic(path, "m"), -1);
  EXPECT_EQ(rm.reloadSprite("s"), -1);
  EXPECT_EQ(messages(), Lines(4, "ResourceManager not started!"));
}

// The example's frames as UTF-8: a row is as wide as the columns its code
// points take, a wide character two of them, and the transparency is one code
// point.
TEST_F(SpriteLoading, Utf8RowsAreCodePointsAndWideCharactersTakeTwoColumns) {
  // width is both the header's width and the number of columns expected. transparency is left
  // empty when the header has no transparency line.
  struct Case {
    const char* name;
    int width;
    std::string transparency;  // the header's value; empty for none
    std::string row;
    std::u32string cells;  // each column's code point, 0 under a wide character's right half
  };
  // Column counts: "┌─┐" is 3 code points in 3 columns, "Größe" 5, "漢字" 4 because each character
  // takes two columns, and "a漢b" 4. cells shows 0 under each right half.
  const Case cases[] = {
      {"box drawing", 3, "", "┌─┐", U"┌─┐"},
      {"letters of two bytes", 5, "", "Größe", U"Größe"},
      {"a wide character takes two columns", 4, "", "漢字", {U'漢', 0, U'字', 0}},
      {"wide and narrow mixed", 4, "", "a漢b", {U'a', U'漢', 0, U'b'}},
      {"a transparency of three bytes", 3, "░", "░▓░", U"░▓░"},
      {"a wide transparency", 3, "字", "字o", {U'字', 0, U'o'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rm().shutDown();
    ASSERT_EQ(rm().startUp(), 0);
    // The transparency line is added only when the case has one, so the other cases check the
    // default.
    Lines file = {"<HEADER>", "frames 1", "width " + std::to_string(c.width), "height 1"};
    if (!c.transparency.empty()) file.push_back("transparency " + c.transparency);
    const Lines rest = {"</HEADER>", "<BODY>", c.row, "end", "</BODY>", "<FOOTER>", "version 1", "</FOOTER>"};
    file.insert(file.end(), rest.begin(), rest.end());
    EXPECT_EQ(load(joined(file), 0), Lines({"RM::loadSprite(): Sprite 's' loaded."}));
    zp::Sprite* p_sprite = rm().getSprite("s");
    ASSERT_NE(p_sprite, nullptr);
    const zp::Frame frame = p_sprite->getFrame(0);
    EXPECT_EQ(frame.getWidth(), c.width);
    // getData returns the row as written, in UTF-8 bytes, while getCharacter reads it column by
    // column.
    EXPECT_EQ(frame.getData(), c.row);
    std::u32string cells;
    // Reads one code point per column. The right half of a wide character gives 0, which matches
    // the zeros in the expected cells.
    for (int x = 0; x < c.width; x++) cells += frame.getCharacter(x, 0);
    EXPECT_EQ(cells, c.cells);
    std::u32string transparency;
    size_t bad = 0;
    // Decoding the header value gives its first code point, the value the sprite is expected to
    // report. For the cases with no transparency line, 0 is expected.
    ASSERT_TRUE(zp::decodeUtf8(c.transparency, transparency, bad));
    EXPECT_EQ(p_sprite->getTransparencyCodePoint(), transparency.empty() ? 0 : transparency[0]);
  }
}

// A sprite with a colour layer and a background layer on its first frame;
// its second frame has neither. File lines as numbered.
const Lines LAYERED = {"<HEADER>",    // 1
                       "frames 2",    // 2
                       "width 3",     // 3
                       "height 1",    // 4
                       "palette r #ff4000",  // 5
                       "palette b blue",     // 6
                       "</HEADER>",   // 7
                       "<BODY>",      // 8
                       "-o-",         // 9
                       "color",       // 10
                       "r.r",         // 11
                       "background",  // 12
                       "bb ",         // 13
                       "end",         // 14
                       "(o)",         // 15
                       "end",         // 16
                       "</BODY>",     // 17
                       "<FOOTER>",    // 18
                       "version 1",   // 19
                       "</FOOTER>"};  // 20

// The list is taken by value, so the shared LAYERED and EXAMPLE constants are never changed. Calls
// can therefore be nested, as in insertedIn(erasedIn(...)).
Lines replacedIn(Lines lines, size_t index, const std::string& line) {
  lines[index] = line;
  return lines;
}

Lines insertedIn(Lines lines, size_t index, const Lines& inserted) {
  lines.insert(lines.begin() + static_cast<long>(index), inserted.begin(), inserted.end());
  return lines;
}

// Removes count lines starting at first. For example erasedIn(LAYERED, 11, 2) drops "background"
// and "bb ", which leaves only the colour layer.
Lines erasedIn(Lines lines, size_t first, size_t count) {
  lines.erase(lines.begin() + static_cast<long>(first), lines.begin() + static_cast<long>(first + count));
  return lines;
}

// Each cell's ink and paper as the frames hold them, "." for none.
TEST_F(SpriteLoading, ColourLayersGiveCellsTheirOwnInkAndBackground) {
  // A default Rgba stands for "no colour". ember is the value of palette letter r, #ff4000, and
  // glass has alpha 0x60.
  const zp::Rgba none;
  const zp::Rgba ember(0xff, 0x40, 0x00);
  const zp::Rgba blue = zp::BLUE;
  const zp::Rgba glass(0x00, 0x80, 0xff, 0x60);
  struct Case {
    const char* name;
    Lines file;
    std::vector<zp::Rgba> inks;    // of frame 1, row after row
    std::vector<zp::Rgba> papers;  // of frame 1
  };
  // In LAYERED, the row "r.r" gives ember, none, ember, and "bb " gives blue, blue, none: both '.'
  // and a space leave a cell uncoloured. In "background before ink", erasing the colour layer puts
  // "end" at index 11, and the colour layer is inserted back after the background. Erasing four
  // lines at index 9 keeps the palette but removes both layers.
  const Case cases[] = {
      {"ink and background", LAYERED, {ember, none, ember}, {blue, blue, none}},
      {"ink alone", erasedIn(LAYERED, 11, 2), {ember, none, ember}, {none, none, none}},
      {"background alone", erasedIn(LAYERED, 9, 2), {none, none, none}, {blue, blue, none}},
      {"background before ink", insertedIn(erasedIn(LAYERED, 9, 2), 11, {"color", "r.r"}),
       {ember, none, ember}, {blue, blue, none}},
      {"a colour with alpha, spaces after the colour",
       replacedIn(replacedIn(LAYERED, 5, "palette b #0080ff60  "), 12, "..b"),
       {ember, none, ember}, {none, none, glass}},
      {"letters, digits and signs", replacedIn(replacedIn(LAYERED, 4, "palette 7 #ff4000"), 10, "7 7"),
       {ember, none, ember}, {blue, blue, none}},
      {"a palette without layers", erasedIn(LAYERED, 9, 4), {none, none, none}, {none, none, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rm().shutDown();
    ASSERT_EQ(rm().startUp(), 0);
    EXPECT_EQ(load(joined(c.file), 0), Lines({"RM::loadSprite(): Sprite 's' loaded."}));
    zp::Sprite* p_sprite = rm().getSprite("s");
    ASSERT_NE(p_sprite, nullptr);
    // Only frame 1 has layers. The loop below checks that frame 2 gets no ink or paper at all.
    ASSERT_EQ(p_sprite->getFrameCount(), 2);
    const zp::Frame first = p_sprite->getFrame(0);
    EXPECT_EQ(first.getData(), "-o-");
    for (int x = 0; x < 3; x++) {
      EXPECT_EQ(first.getInk(x, 0), c.inks[static_cast<size_t>(x)]) << "column " << x;
      EXPECT_EQ(first.getPaper(x, 0), c.papers[static_cast<size_t>(x)]) << "column " << x;
    }
    const zp::Frame second = p_sprite->getFrame(1);
    EXPECT_EQ(second.getData(), "(o)");
    for (int x = 0; x < 3; x++) {
      EXPECT_EQ(second.getInk(x, 0), none);
      EXPECT_EQ(second.getPaper(x, 0), none);
    }
  }
}

// In row 0, "漢" fills columns 0 and 1 and "a" column 2. In row 1, "b" is column 0 and "字" fills
// columns 1 and 2. The colour rows "g.r" and "rgg" have one letter per column.
TEST_F(SpriteLoading, ALayerUnderAWideCharacterColoursItByItsLeftHalf) {
  const Lines file = {"<HEADER>", "frames 1", "width 3",  "height 2",  "palette g green", "palette r red",
                      "</HEADER>", "<BODY>",  "漢a",      "b字",       "color",           "g.r",
                      "rgg",       "end",     "</BODY>",  "<FOOTER>",  "version 1",       "</FOOTER>"};
  EXPECT_EQ(load(joined(file), 0), Lines({"RM::loadSprite(): Sprite 's' loaded."}));
  zp::Sprite* p_sprite = rm().getSprite("s");
  ASSERT_NE(p_sprite, nullptr);
  const zp::Frame frame = p_sprite->getFrame(0);
  EXPECT_EQ(frame.getCharacter(0, 0), U'漢');
  EXPECT_EQ(frame.getCharacter(1, 0), 0u);
  // Column 0 of row 0 takes 'g', green, and column 2 takes 'r', red. In row 1, column 0 takes 'r'
  // and the wide character at column 1 takes the 'g' below its left half.
  EXPECT_EQ(frame.getInk(0, 0), zp::Rgba(zp::GREEN));
  EXPECT_EQ(frame.getInk(2, 0), zp::Rgba(zp::RED));
  EXPECT_EQ(frame.getCharacter(1, 1), U'字');
  EXPECT_EQ(frame.getInk(0, 1), zp::Rgba(zp::RED));
  EXPECT_EQ(frame.getInk(1, 1), zp::Rgba(zp::GREEN));
}

// Text that is not UTF-8 anywhere in the file, rows too wide in columns,
// broken palettes and layers: each refused with the line that says where and
// why, after the lines that the frame reader writes where it has its own.
TEST_F(SpriteLoading, BrokenUtf8AndLayersFailWithTheLineAndTheReason) {
  // Unlike the earlier tables, expected here holds only the lines before the summary. The loop
  // appends both the summary and not_loaded.
  const std::string not_loaded = "RM::loadSprite(): Sprite 's' not loaded.";
  const std::string no_frame = "RM::loadSprite(): Error! No frame data to add.";
  struct Case {
    const char* name;
    Lines file;
    Lines expected;  // before the refusal
    int line;
    std::string reason;
  };
  const Case cases[] = {
      {"a byte that starts no character in a row", replacedIn(EXAMPLE, 8, "-\xffo"), {}, 9, "not UTF-8 at byte 1"},
      {"a character cut short in the header", replacedIn(EXAMPLE, 4, "color gr\xc3"), {}, 5,
       "not UTF-8 at byte 8"},
      {"an overlong form in the footer", replacedIn(EXAMPLE, 14, "version \xc0\xaf"), {}, 15,
       "not UTF-8 at byte 8"},
      {"a surrogate in a colour row", replacedIn(LAYERED, 10, "r\xed\xa0\x80r"), {}, 11, "not UTF-8 at byte 1"},
      {"wide characters too wide for the row",
       replacedIn(EXAMPLE, 8, "漢字"),
       {"\tError! Line 9: Line length is 4 (frame width is 3).", "\tLine 9: '漢字'", no_frame},
       9,
       "row 1 of frame 1 is 4 columns wide (a wide character takes two), the header's width is 3"},
      {"a colour row too wide", replacedIn(LAYERED, 10, "r.rr"), {no_frame}, 11,
       "color row 1 of frame 1 is 4 characters wide, the header's width is 3"},
      {"a background row too narrow", replacedIn(LAYERED, 12, "b"), {no_frame}, 13,
       "background row 1 of frame 1 is 1 characters wide, the header's width is 3"},
      {"a frame shorter than the height takes the marker as a row",
       replacedIn(LAYERED, 3, "height 2"),
       {"\tError! Line 10: Line length is 5 (frame width is 3).", "\tLine 10: 'color'", no_frame},
       10,
       "frame 1 ends here after 1 of the header's 2 rows"},
      {"a colour layer shorter than the frame",
       insertedIn(replacedIn(LAYERED, 3, "height 2"), 9, {"-o-"}),
       {no_frame},
       13,
       "the color rows of frame 1 end here after 1 of the header's 2 rows"},
      {"more colour rows than the height",
       insertedIn(LAYERED, 11, {"rrr"}),
       {"\tError! Line 12: Expected 'end'.", "\tLine 12: 'rrr'", no_frame},
       12,
       "the colour rows of frame 1 are more than the header's height of 1, or no 'end' line follows them"},
      {"a letter that the palette does not name", replacedIn(LAYERED, 10, "rqr"), {no_frame}, 11,
       "letter 'q' in color row 1 of frame 1 is not in the palette"},
      {"a letter that is no ASCII", replacedIn(LAYERED, 12, "bßb"), {no_frame}, 13,
       "letter 'ß' in background row 1 of frame 1 is not in the palette"},
      {"a wide letter", replacedIn(LAYERED, 10, "r漢"), {no_frame}, 11,
       "letter '漢' in color row 1 of frame 1 is not in the palette"},
      {"a layer without a palette", erasedIn(LAYERED, 4, 2), {no_frame}, 8,
       "frame 1 has color rows, but the header has no palette lines to name them"},
      {"two colour layers", insertedIn(LAYERED, 11, {"color", "rrr"}), {no_frame}, 12,
       "frame 1 has a second layer of color rows"},
      {"the body ends inside the layer",
       erasedIn(LAYERED, 12, 4),
       {"\tError! Line 13: No more frame data.", no_frame},
       13,
       "the body ends inside the background rows of frame 1, after 0 rows"},
      {"a palette colour that is no colour", replacedIn(LAYERED, 4, "palette r orange"), {}, 5,
       "unknown colour 'orange' for palette letter 'r' (black to white, #rrggbb or #rrggbbaa)"},
      {"a palette letter given twice", replacedIn(LAYERED, 5, "palette r blue"), {}, 6,
       "palette letter 'r' is given twice (first on line 5)"},
      {"a palette letter without a colour", replacedIn(LAYERED, 5, "palette b"), {}, 6,
       "palette letter 'b' has no colour"},
      {"a palette letter of two characters", replacedIn(LAYERED, 5, "palette bb blue"), {}, 6,
       "palette letter 'bb' is not one ASCII letter, digit or sign other than '.'"},
      {"the dot as a palette letter", replacedIn(LAYERED, 5, "palette . blue"), {}, 6,
       "palette letter '.' is not one ASCII letter, digit or sign other than '.'"},
      {"a palette line without letter", replacedIn(LAYERED, 5, "palette"), {}, 6,
       "a palette line is 'palette', a letter and a colour, as in 'palette r #ff4000'"},
      {"the line numbers of later frames stay right",
       replacedIn(LAYERED, 14, "(oo)"),
       {"\tError! Line 15: Line length is 4 (frame width is 3).", "\tLine 15: '(oo)'", no_frame},
       15,
       "row 1 of frame 2 is 4 characters wide, the header's width is 3"},
  };
  // Every case must fail with -1 and store no "s".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines expected = c.expected;
    expected.push_back("RM::loadSprite(): Error! '" + zp_test::tempDir() + "/sprite.txt' line " +
                       std::to_string(c.line) + ": " + c.reason + ".");
    expected.push_back(not_loaded);
    EXPECT_EQ(load(joined(c.file), -1), expected);
    EXPECT_EQ(rm().getSprite("s"), nullptr);
  }
}

// Runs the sprite checker on the files and returns its exit status and all it
// printed.
int runSpriteCheck(const std::string& arguments, std::string& output) {
  // The tools sit next to the tests' own directory in the build tree.
  const char* binary_dir = std::getenv("ZP_BINARY_DIR");
  // ZP_BINARY_DIR wins when set. Otherwise the build tree is two levels above the running test
  // binary: a binary at BUILD/tests/runner gives BUILD. Reading /proc/self/exe only works on
  // Linux.
  const std::filesystem::path build_dir =
      binary_dir != nullptr ? std::filesystem::path(binary_dir)
                            : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
  // Only the tool path is quoted against spaces. The arguments are split by the shell, and 2>&1
  // merges the tool's error output into what is read.
  const std::string command = "'" + (build_dir / "tools" / "zp-sprite-check").string() + "' " + arguments + " 2>&1";
  // The process is read until end of file, so the whole output is collected before pclose waits
  // for the exit.
  FILE* pipe = popen(command.c_str(), "r");
  // -1 also comes back for a run that did not exit normally, and no test here expects that value.
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // pclose returns a wait status, not the exit code. WEXITSTATUS extracts the code only when the
  // tool exited normally.
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// output is appended to rather than replaced, so each later run clears it first. The tool uses the
// file path as the sprite label, which is why the loaded and not-loaded lines name the path.
TEST(SpriteCheck, PrintsTheLoadersLinesAndAVerdictPerFileAndFailsIfOneFails) {
  const std::string good = writeExample();
  Lines broken = EXAMPLE;
  broken[8] = "-oo-";
  const std::string bad = zp_test::writeFile("broken.txt", joined(broken));

  std::string output;
  // One good file and one bad file give exit status 1. Both verdicts are still printed, each after
  // the loader lines for its own file.
  EXPECT_EQ(runSpriteCheck(good + " " + bad, output), 1);
  EXPECT_EQ(output, joined({"RM::loadSprite(): Loading sprite '" + good + "'.",
                            "RM::loadSprite(): Sprite '" + good + "' loaded.", good + ": ok",
                            "RM::loadSprite(): Loading sprite '" + bad + "'.",
                            "\tError! Line 9: Line length is 4 (frame width is 3).", "\tLine 9: '-oo-'",
                            "RM::loadSprite(): Error! No frame data to add.",
                            "RM::loadSprite(): Error! '" + bad +
                                "' line 9: row 1 of frame 1 is 4 characters wide, the header's width is 3.",
                            "RM::loadSprite(): Sprite '" + bad + "' not loaded.", bad + ": FAILED"}));

  // A misspelt key loads (the line is ignored), but is pointed out.
  Lines misspelt = EXAMPLE;
  misspelt[4] = "colour yellow";
  const std::string odd = zp_test::writeFile("misspelt.txt", joined(misspelt));
  output.clear();
  EXPECT_EQ(runSpriteCheck(odd, output), 0);
  EXPECT_EQ(output, joined({"RM::loadSprite(): Loading sprite '" + odd + "'.",
                            "RM::loadSprite(): Warning! Unused HEADER lines:", "\t'colour yellow'",
                            "RM::loadSprite(): Sprite '" + odd + "' loaded.",
                            odd + ":5: warning: 'colour yellow' has no header key the loader knows; the line is ignored",
                            odd + ": ok, 1 warning"}));

  output.clear();
  // The same file twice passes, since duplicate labels are allowed. The output is printed only if
  // the run fails.
  EXPECT_EQ(runSpriteCheck(good + " " + good, output), 0) << output;
  output.clear();
  // With no file arguments, the tool prints a one-line usage message and exits with 2.
  EXPECT_EQ(runSpriteCheck("", output), 2);
  EXPECT_EQ(output, "usage: zp-sprite-check FILE...\n");
}

// Colour layers through the checker: a good file, one with a letter no layer
// uses, and one of each way a layer or its palette breaks, in one run.
TEST(SpriteCheck, ChecksColourLayersAndTheirPalette) {
  // All seven files go to one run. Their expected lines are concatenated in argument order, and
  // the run exits 1 because some of the files fail.
  const std::string no_frame = "RM::loadSprite(): Error! No frame data to add.";
  struct Case {
    const char* file;
    Lines lines;
    Lines messages;  // between the loading line and the verdict, the file's name as FILE
    const char* verdict;
  };
  const Case cases[] = {
      {"layered.txt", LAYERED, {"RM::loadSprite(): Sprite 'FILE' loaded."}, "ok"},
      {"unused-letter.txt",
       insertedIn(LAYERED, 6, {"palette g green"}),
       {"RM::loadSprite(): Warning! Palette letter 'g' (line 7) is used in no layer.",
        "RM::loadSprite(): Sprite 'FILE' loaded.",
        "FILE:7: warning: palette letter 'g' is used in no colour layer"},
       "ok, 1 warning"},
      {"wide-layer.txt",
       replacedIn(LAYERED, 10, "r.rr"),
       {no_frame, "RM::loadSprite(): Error! 'FILE' line 11: color row 1 of frame 1 is 4 characters wide, the "
                  "header's width is 3.",
        "RM::loadSprite(): Sprite 'FILE' not loaded."},
       "FAILED"},
      {"unknown-letter.txt",
       replacedIn(LAYERED, 12, "bxb"),
       {no_frame, "RM::loadSprite(): Error! 'FILE' line 13: letter 'x' in background row 1 of frame 1 is not in the "
                  "palette.",
        "RM::loadSprite(): Sprite 'FILE' not loaded."},
       "FAILED"},
      {"bad-colour.txt",
       replacedIn(LAYERED, 5, "palette b #12345"),
       {"RM::loadSprite(): Error! 'FILE' line 6: unknown colour '#12345' for palette letter 'b' (black to white, "
        "#rrggbb or #rrggbbaa).",
        "RM::loadSprite(): Sprite 'FILE' not loaded."},
       "FAILED"},
      {"letter-twice.txt",
       insertedIn(LAYERED, 6, {"palette r red"}),
       {"RM::loadSprite(): Error! 'FILE' line 7: palette letter 'r' is given twice (first on line 5).",
        "RM::loadSprite(): Sprite 'FILE' not loaded."},
       "FAILED"},
      {"no-palette.txt",
       erasedIn(LAYERED, 4, 2),
       {no_frame,
        "RM::loadSprite(): Error! 'FILE' line 8: frame 1 has color rows, but the header has no palette lines to "
        "name them.",
        "RM::loadSprite(): Sprite 'FILE' not loaded."},
       "FAILED"},
  };
  std::string arguments;
  Lines expected;
  for (const Case& c : cases) {
    const std::string path = zp_test::writeFile(c.file, joined(c.lines));
    // Each path is added with a leading space, so the string starts with one, which the shell
    // ignores.
    arguments += " " + path;
    expected.push_back("RM::loadSprite(): Loading sprite '" + path + "'.");
    for (std::string line : c.messages) {
      // Searching again from at + path.size() skips the path just written, so a path that itself
      // contains "FILE" is not replaced again.
      for (size_t at = line.find("FILE"); at != std::string::npos; at = line.find("FILE", at + path.size()))
        line.replace(at, 4, path);
      expected.push_back(line);
    }
    // The verdict line follows the file's messages, as "PATH: ok", "PATH: ok, 1 warning" or "PATH:
    // FAILED".
    expected.push_back(path + ": " + c.verdict);
  }
  std::string output;
  EXPECT_EQ(runSpriteCheck(arguments, output), 1);
  EXPECT_EQ(output, joined(expected));
}

}  // namespace
