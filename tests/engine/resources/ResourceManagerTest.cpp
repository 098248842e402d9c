#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

std::string joined(const Lines& lines, const std::string& ending = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + ending;
  return text;
}

// The example with the header lines (file lines 2 to 6) replaced.
Lines withHeader(const Lines& header) {
  Lines lines = {"<HEADER>"};
  lines.insert(lines.end(), header.begin(), header.end());
  lines.insert(lines.end(), EXAMPLE.begin() + 6, EXAMPLE.end());
  return lines;
}

std::string writeExample() { return zp_test::writeFile("example.txt", joined(EXAMPLE)); }

class SpriteLoading : public zp_test::ResourceFixture {
 protected:
  // Loads text as a sprite file and returns the messages written by the load,
  // from the line after "Loading sprite" on.
  Lines load(const std::string& text, int expected_result, const std::string& label = "s") {
    const std::string path = zp_test::writeFile("sprite.txt", text);
    const size_t before = messages().size();
    EXPECT_EQ(rm().loadSprite(path, label), expected_result);
    Lines written = messagesSince(before);
    if (!written.empty() && written.front() == "RM::loadSprite(): Loading sprite '" + path + "'.")
      written.erase(written.begin());
    return written;
  }
};

TEST_F(SpriteLoading, TheExampleFileLoadsWithEveryValueOfItsHeader) {
  for (const std::string& ending : {std::string("\n"), std::string("\r\n")}) {
    SCOPED_TRACE(ending == "\n" ? "line feeds" : "carriage returns and line feeds");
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
  const std::string example = joined(EXAMPLE);
  Lines spaced = EXAMPLE;
  for (const size_t tag : {0, 6, 7, 12, 13, 15}) spaced[tag] += " \t ";
  spaced[4] = "color green  ";
  spaced[1] = "frames 2\t";
  spaced[14] = "version 1 ";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no line feed after the last line", example.substr(0, example.size() - 1)},
      {"carriage returns, none after the last line", joined(EXAMPLE, "\r\n").substr(0, example.size() + 14)},
      {"white space after tags and values", joined(spaced)},
      {"white space and carriage returns", joined(spaced, "\r\n")},
  };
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
  struct Case {
    const char* name;
    Lines header;
    zp::Color color;
    char transparency;
    int slowdown;
  };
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rm().shutDown();
    ASSERT_EQ(rm().startUp(), 0);
    EXPECT_EQ(load(joined(withHeader(c.header)), 0), Lines({"RM::loadSprite(): Sprite 's' loaded."}));
    zp::Sprite* p_sprite = rm().getSprite("s");
    ASSERT_NE(p_sprite, nullptr);
    EXPECT_EQ(p_sprite->getWidth(), 3);
    EXPECT_EQ(p_sprite->getColor(), c.color);
    EXPECT_EQ(p_sprite->getTransparency(), c.transparency);
    EXPECT_EQ(p_sprite->getSlowdown(), c.slowdown);
    EXPECT_EQ(p_sprite->getFrameCount(), 2);
  }
}

// Each broken file, with the exact lines that explain it.
TEST_F(SpriteLoading, BrokenFilesFailWithLinesThatSayWhereAndWhy) {
  const std::string not_loaded = "RM::loadSprite(): Sprite 's' not loaded.";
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines expected = c.expected;
    expected.insert(expected.end() - 1, "RM::loadSprite(): Error! '" + zp_test::tempDir() + "/sprite.txt' line " +
                                            std::to_string(c.line) + ": " + c.reason + ".");
    EXPECT_EQ(load(c.text, -1), expected);
    EXPECT_EQ(rm().getSprite("s"), nullptr);
  }
}

// Absurd numbers and bytes that are no text: each load ends with its lines,
// takes no more memory than the file's size calls for, and stores nothing.
TEST_F(SpriteLoading, HostileFilesFailWithoutCrashingOrClaimingMemory) {
  const std::string not_loaded = "RM::loadSprite(): Sprite 's' not loaded.";
  auto replaced = [](size_t index, const std::string& line) {
    Lines lines = EXAMPLE;
    lines[index] = line;
    return joined(lines);
  };
  const std::string megabyte_row(4 << 20, 'x');
  const char binary_bytes[] =
      "\x7f"
      "ELF\x02\x01\x00\x00\xff\xfe<HEADER>\r\r\x00\n";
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines expected = c.expected;
    expected.insert(expected.end() - 1, "RM::loadSprite(): Error! '" + zp_test::tempDir() + "/sprite.txt' line " +
                                            std::to_string(c.line) + ": " + c.reason + ".");
    EXPECT_EQ(load(c.text, -1), expected);
    EXPECT_EQ(rm().getSprite("s"), nullptr);
  }
}

TEST_F(SpriteLoading, TheThousandAndFirstSpriteIsRefusedBeforeItsFileIsOpened) {
  const std::string path = writeExample();
  for (int i = 0; i < zp::MAX_SPRITES; i++) {
    ASSERT_EQ(rm().loadSprite(path, "s" + std::to_string(i)), 0) << i;
  }
  const size_t before = messages().size();
  EXPECT_EQ(rm().loadSprite(zp_test::tempDir() + "/missing.txt", "one too many"), -1);
  EXPECT_EQ(messagesSince(before), Lines({"RM::loadSprite(): Error! Cannot add more Sprites (max is 1000).",
                                          "RM::loadSprite(): Sprite 'one too many' not loaded."}));
  EXPECT_NE(rm().getSprite("s999"), nullptr);
}

TEST_F(SpriteLoading, LookupsFindTheFirstSpriteWithTheLabelOrSayItIsMissing) {
  Lines wide = EXAMPLE;
  wide[4] = "color red";
  ASSERT_EQ(rm().loadSprite(zp_test::writeFile("a.txt", joined(EXAMPLE)), "twice"), 0);
  ASSERT_EQ(rm().loadSprite(zp_test::writeFile("b.txt", joined(wide)), "twice"), 0);
  zp::Sprite* p_sprite = rm().getSprite("twice");
  ASSERT_NE(p_sprite, nullptr);
  EXPECT_EQ(p_sprite->getColor(), zp::GREEN);

  EXPECT_EQ(rm().getSprite("Twice"), nullptr);
  EXPECT_EQ(messages().back(), "RM::getSprite(): Warning! Sprite 'Twice' not found.");
}

TEST_F(SpriteLoading, AMissingFileIsNamedInTheLog) {
  const std::string path = zp_test::tempDir() + "/no-such-sprite.txt";
  const size_t before = messages().size();
  EXPECT_EQ(rm().loadSprite(path, "s"), -1);
  EXPECT_EQ(messagesSince(before), Lines({"RM::loadSprite(): Loading sprite '" + path + "'.",
                                          "RM::loadSprite(): Error! Cannot open file '" + path + "'.",
                                          "RM::loadSprite(): Sprite 's' not loaded."}));
}

TEST_F(SpriteLoading, ShutDownDeletesTheSpritesAndStartingTwiceIsHarmless) {
  const std::string path = writeExample();
  ASSERT_EQ(rm().loadSprite(path, "s"), 0);
  EXPECT_EQ(rm().startUp(), 0);
  EXPECT_EQ(messages().back(), "RM::startUp(): Already started.");
  EXPECT_NE(rm().getSprite("s"), nullptr);

  rm().shutDown();
  EXPECT_FALSE(rm().isStarted());
  ASSERT_EQ(rm().startUp(), 0);
  EXPECT_EQ(rm().getSprite("s"), nullptr);
}

using UnstartedResourceManager = zp_test::LogCapture;

TEST_F(UnstartedResourceManager, RefusesEveryLoad) {
  zp::ResourceManager& rm = zp::ResourceManager::getInstance();
  const std::string path = writeExample();
  EXPECT_EQ(rm.loadSprite(path, "s"), -1);
  EXPECT_EQ(rm.loadSound(path, "s"), -1);
  EXPECT_EQ(rm.loadMusic(path, "m"), -1);
  EXPECT_EQ(messages(), Lines(3, "ResourceManager not started!"));
}

// Runs the sprite checker on the files and returns its exit status and all it
// printed.
int runSpriteCheck(const std::string& arguments, std::string& output) {
  // The tools sit next to the tests' own directory in the build tree.
  const char* binary_dir = std::getenv("ZP_BINARY_DIR");
  const std::filesystem::path build_dir =
      binary_dir != nullptr ? std::filesystem::path(binary_dir)
                            : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
  const std::string command = "'" + (build_dir / "tools" / "zp-sprite-check").string() + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SpriteCheck, PrintsTheLoadersLinesAndAVerdictPerFileAndFailsIfOneFails) {
  const std::string good = writeExample();
  Lines broken = EXAMPLE;
  broken[8] = "-oo-";
  const std::string bad = zp_test::writeFile("broken.txt", joined(broken));

  std::string output;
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
  EXPECT_EQ(runSpriteCheck(good + " " + good, output), 0) << output;
  output.clear();
  EXPECT_EQ(runSpriteCheck("", output), 2);
  EXPECT_EQ(output, "usage: zp-sprite-check FILE...\n");
}

}  // namespace
