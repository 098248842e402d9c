/*
 * Tests for replay files, which record input as plain text: a six-line header, then 'run N' lines,
 * then entries that each start with a step number, and 'end' lines. formatEntry, formatEnd and
 * formatHeader write the text; parse reads it back into entries, run_ends and has_end, setting an
 * error or a warning. entryFor turns an engine event into an entry, or returns false for an event
 * that is not input. Each test writes text with the formatters, parses it, and checks that every
 * field survives the round trip.
 */
#include <zephel/input/ReplayFile.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventStep.h>
#include <zephel/events/EventText.h>

namespace {

const std::string HEADER =
    "zephel-replay 1\nengine 4.16\nseed 4242\ncells 80 24\nframe_time 33\nconfig frame_time:33,random_seed:0,\n";

// Sets only the fields a key line writes; every other field keeps the ReplayEntry default.
zp::ReplayEntry keyboard(int step, int action, int key) {
  zp::ReplayEntry e;
  e.kind = zp::ReplayEntry::KEYBOARD;
  e.step = step;
  e.action = action;
  e.key = key;
  return e;
}

// Fills the fields that a mouse line writes: action, button and the x, y position.
zp::ReplayEntry mouse(int step, int action, int button, float x, float y) {
  zp::ReplayEntry e;
  e.kind = zp::ReplayEntry::MOUSE;
  e.step = step;
  e.action = action;
  e.button = button;
  e.x = x;
  e.y = y;
  return e;
}

// Builds the entry kinds that carry at most a button, a down flag or a count: BUTTON uses button
// and down, PATH uses count, and NETWORK and CLOSE use none of them.
zp::ReplayEntry other(zp::ReplayEntry::Kind kind, int step, int button = -1, bool down = false, int count = 0) {
  zp::ReplayEntry e;
  e.kind = kind;
  e.step = step;
  e.button = button;
  e.down = down;
  e.count = count;
  return e;
}

}  // namespace

TEST(ReplayFile, EveryKindOfEntryIsWrittenAsOneLineAndReadBackAsItWas) {
  // Positions are pixels divided by the cell size: they must come back as the
  // very same floats, or a replayed pointer would land elsewhere.
  const std::vector<zp::ReplayEntry> written = {
      keyboard(0, zp::Keyboard::KEY_PRESSED, zp::Keyboard::SPACE),
      keyboard(3, zp::Keyboard::KEY_DOWN, zp::Keyboard::NUM0),
      keyboard(3, zp::Keyboard::KEY_RELEASED, 136),  // left Alt: no engine name
      other(zp::ReplayEntry::BUTTON, 4, zp::Mouse::LEFT, true),
      mouse(4, zp::Mouse::CLICKED, zp::Mouse::LEFT, 517 / 12.8f, 250 / 32.0f),
      mouse(4, zp::Mouse::PRESSED, zp::Mouse::MIDDLE, 1 / 12.8f, 767 / 32.0f),
      mouse(5, zp::Mouse::MOVED, zp::Mouse::UNDEFINED_MOUSE_BUTTON, 1023 / 12.8f, 0.1f),
      other(zp::ReplayEntry::BUTTON, 6, zp::Mouse::LEFT, false),
      other(zp::ReplayEntry::PATH, 6, -1, false, 1234),
      other(zp::ReplayEntry::NETWORK, 7),
      other(zp::ReplayEntry::CLOSE, 9),
  };
  // One 'run 1' line plus the 11 entries after the six-line header, so entry i lands on file line
  // i + 8.
  std::string text = HEADER + "run 1\n";
  std::vector<std::string> lines;
  for (const zp::ReplayEntry& entry : written) {
    lines.push_back(zp::ReplayFile::formatEntry(entry));
    text += lines.back();
  }
  // Closes run 1 at step 9, the step of the last entry. parse then reports it as run_ends {9} with
  // has_end set.
  text += zp::ReplayFile::formatEnd(1, 9);
  EXPECT_EQ(lines[0], "0 key pressed SPACE\n");
  EXPECT_EQ(lines[1], "3 key down NUM0\n");
  // A key code with no engine name is written as its number and read back as that number.
  EXPECT_EQ(lines[2], "3 key released 136\n");
  EXPECT_EQ(lines[3], "4 button left down\n");
  // 517 / 12.8 = 40.390625 and 250 / 32 = 7.8125 are exact in binary, so the text shows them in
  // full.
  EXPECT_EQ(lines[4], "4 mouse clicked left 40.390625 7.8125\n");
  // Only the prefix is compared: 1023 / 12.8 = 79.921875, but the written form of 0.1f is not
  // fixed here. The loop below checks that both floats come back exactly.
  EXPECT_EQ(lines[6].substr(0, 24), "5 mouse moved none 79.92");
  EXPECT_EQ(lines[8], "6 path 1234\n");
  EXPECT_EQ(lines[9], "7 network\n");
  EXPECT_EQ(lines[10], "9 close\n");

  zp::ReplayFile file;
  std::string error, warning;
  ASSERT_TRUE(file.parse(text, error, warning)) << error;
  EXPECT_EQ(warning, "");
  // parse also stores the 'run 1' line as an entry of kind RUN, hence the extra one.
  ASSERT_EQ(file.entries.size(), written.size() + 1);
  EXPECT_EQ(file.entries[0].kind, zp::ReplayEntry::RUN);
  EXPECT_EQ(file.entries[0].run, 1);
  for (size_t i = 0; i < written.size(); i++) {
    const zp::ReplayEntry& read = file.entries[i + 1];
    const zp::ReplayEntry& expected = written[i];
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(read.kind, expected.kind);
    EXPECT_EQ(read.run, 1);
    EXPECT_EQ(read.step, expected.step);
    // Each entry records the file line it came from; parse uses these numbers in its messages.
    EXPECT_EQ(read.line, static_cast<int>(i) + 8);
    if (expected.kind == zp::ReplayEntry::KEYBOARD) {
      EXPECT_EQ(read.action, expected.action);
      EXPECT_EQ(read.key, expected.key);
    }
    if (expected.kind == zp::ReplayEntry::MOUSE) {
      EXPECT_EQ(read.action, expected.action);
      EXPECT_EQ(read.button, expected.button);
      // Exact equality, not a tolerance: the written text must carry enough digits for the float
      // to read back bit for bit.
      EXPECT_EQ(read.x, expected.x);
      EXPECT_EQ(read.y, expected.y);
    }
    if (expected.kind == zp::ReplayEntry::BUTTON) {
      EXPECT_EQ(read.button, expected.button);
      EXPECT_EQ(read.down, expected.down);
    }
    if (expected.kind == zp::ReplayEntry::PATH) {
      EXPECT_EQ(read.count, expected.count);
    }
  }
  EXPECT_TRUE(file.has_end);
  EXPECT_EQ(file.run_ends, std::vector<int>{9});
}

TEST(ReplayFile, ACharacterTypedIsWrittenAsItsCodePointInHexAndReadBackAsItWas) {
  // Whatever the character, the line stays plain ASCII words: a space, a '#'
  // or a line end typed cannot split it or hide it as a comment.
  const struct {
    char32_t code_point;
    const char* line;
  } cases[] = {
      {U'A', "2 text U+0041\n"},        {U' ', "2 text U+0020\n"},
      {U'#', "2 text U+0023\n"},        {U'\\', "2 text U+005C\n"},
      {U'\u00E9', "2 text U+00E9\n"},   {U'\u6F22', "2 text U+6F22\n"},
      {U'\U0001F600', "2 text U+1F600\n"}, {U'\U0010FFFD', "2 text U+10FFFD\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // entryFor maps a text event to a TEXT entry holding its code point.
    const zp::EventText typed(c.code_point);
    zp::ReplayEntry entry;
    ASSERT_TRUE(zp::ReplayFile::entryFor(&typed, 2, entry));
    EXPECT_EQ(entry.kind, zp::ReplayEntry::TEXT);
    EXPECT_EQ(zp::ReplayFile::formatEntry(entry), c.line);

    zp::ReplayFile file;
    std::string error, warning;
    // The code point is checked by parsing a whole file, not just the line. The trailing 'end 1 2'
    // matches the step of the text entry.
    ASSERT_TRUE(file.parse(HEADER + "run 1\n" + c.line + "end 1 2\n", error, warning)) << error;
    ASSERT_EQ(file.entries.size(), 2u);
    EXPECT_EQ(file.entries[1].kind, zp::ReplayEntry::TEXT);
    EXPECT_EQ(file.entries[1].step, 2);
    EXPECT_EQ(file.entries[1].code_point, c.code_point);
  }
  // Lower-case hex, as a person editing the file may write it, reads too.
  zp::ReplayFile file;
  std::string error, warning;
  // The file has no 'end' line, and parse still succeeds.
  ASSERT_TRUE(file.parse(HEADER + "run 1\n4 text U+00e9\n", error, warning)) << error;
  ASSERT_EQ(file.entries.size(), 2u);
  EXPECT_EQ(file.entries[1].code_point, U'\u00E9');
}

TEST(ReplayFile, TheHeaderComesBackAsWrittenWhateverTheConfigurationHolds) {
  zp::ReplayFile header;
  header.engine_version = "4.16";
  // A seed of -1 and a frame_time of 0 are written and read like any other value.
  header.seed = -1;
  header.columns = 100;
  header.rows = 30;
  header.frame_time = 0;
  // A configuration given as text (not read from a file) may hold line ends.
  header.config_text = "window_title:a\\b,\nfont_file:c\r\n,";
  // In config_text a backslash is doubled and line feeds and carriage returns become \n and \r, so
  // the configuration stays on one header line. parse undoes this, as the equality check two
  // blocks down shows.
  const std::string text = header.formatHeader();
  EXPECT_EQ(text,
            "zephel-replay 1\nengine 4.16\nseed -1\ncells 100 30\nframe_time 0\n"
            "config window_title:a\\\\b,\\nfont_file:c\\r\\n,\n");

  zp::ReplayFile read;
  std::string error, warning;
  ASSERT_TRUE(read.parse(text, error, warning)) << error;
  EXPECT_EQ(read.engine_version, "4.16");
  EXPECT_EQ(read.seed, -1);
  EXPECT_EQ(read.columns, 100);
  EXPECT_EQ(read.rows, 30);
  EXPECT_EQ(read.frame_time, 0);
  EXPECT_EQ(read.config_text, header.config_text);
  // A header with no run lines parses to no entries and no end.
  EXPECT_TRUE(read.entries.empty());
  EXPECT_FALSE(read.has_end);

  // A game read from no configuration file at all.
  ASSERT_TRUE(read.parse("zephel-replay 1\nengine 4.16\nseed 5\ncells 80 24\nframe_time 33\nconfig\n", error, warning))
      << error;
  // A bare 'config' line with nothing after it gives an empty config_text.
  EXPECT_EQ(read.config_text, "");
}

TEST(ReplayFile, OnlyInputEventsMakeEntries) {
  zp::EventKeyboard key;
  key.setKey(zp::Keyboard::P);
  key.setKeyboardAction(zp::Keyboard::KEY_PRESSED);
  zp::ReplayEntry entry;
  ASSERT_TRUE(zp::ReplayFile::entryFor(&key, 12, entry));
  EXPECT_EQ(zp::ReplayFile::formatEntry(entry), "12 key pressed P\n");

  zp::EventMouse moved;
  moved.setMouseAction(zp::Mouse::MOVED);
  // A MOVED event carries no button and is written as 'none'. The position is printed in its
  // shortest form, 21.5 rather than padded decimals.
  moved.setMousePosition(zp::Vector(21.5f, 15.5f));
  ASSERT_TRUE(zp::ReplayFile::entryFor(&moved, 13, entry));
  EXPECT_EQ(zp::ReplayFile::formatEntry(entry), "13 mouse moved none 21.5 15.5\n");

  zp::EventStep step(3);
  // Non-input events and a null event pointer both give false.
  EXPECT_FALSE(zp::ReplayFile::entryFor(&step, 3, entry));
  EXPECT_FALSE(zp::ReplayFile::entryFor(nullptr, 3, entry));
}

TEST(ReplayFile, RunsEndWhereTheirEndLinesSayAndCommentsAndBlankLinesAreSkipped) {
  zp::ReplayFile file;
  std::string error, warning;
  ASSERT_TRUE(file.parse(HEADER + "run 1\n\n# the splash, skipped\n4 key pressed SPACE\nend 1 4\nrun 2\n"
                                  "  7   key pressed   P  \r\n",
                         error, warning))
      << error;
  // Run 1 ends at step 4, while run 2 has no 'end' line and is recorded as -1.
  EXPECT_EQ(file.run_ends, (std::vector<int>{4, -1}));
  EXPECT_FALSE(file.has_end) << "run 2 never ended: the recording was cut short";
  // The four entries are run 1, its key line, run 2 and its key line.
  ASSERT_EQ(file.entries.size(), 4u);
  EXPECT_EQ(file.entries[1].line, 10);
  EXPECT_EQ(file.entries[3].run, 2);
  EXPECT_EQ(file.entries[3].key, zp::Keyboard::P);
}

TEST(ReplayFile, ALastLineCutShortIsLeftOutWithAWarningThatNamesIt) {
  zp::ReplayFile file;
  std::string error, warning;
  ASSERT_TRUE(file.parse(HEADER + "run 1\n3 key pressed SPACE\n5 mouse moved none 40.3", error, warning)) << error;
  EXPECT_EQ(warning, "line 9: cut short (no end of line), left out: the recording stopped while writing it");
  ASSERT_EQ(file.entries.size(), 2u);
  EXPECT_EQ(file.entries.back().step, 3);
  EXPECT_FALSE(file.has_end);
}

// Each case must fail, with a message naming the file line and the rule broken. The two text
// prefixes fix the line numbers: after HEADER the next line is 7, and after run it is 8.
TEST(ReplayFile, AFileThatCannotBeReplayedNamesTheLineAndWhatIsWrong) {
  const std::string run = HEADER + "run 1\n";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "line 1: the file is empty; a replay begins with 'zephel-replay 1'"},
      {"hello\n", "line 1: not a replay file: it must begin with 'zephel-replay'"},
      {"zephel-replay two\n", "line 1: 'zephel-replay' must be followed by the format version, a whole number"},
      {"zephel-replay 2\nengine 5.00\n", "line 1: format version 2 is not one this engine reads (it reads 1)"},
      {"zephel-replay 1\nengine 4.16\nseed 42", "line 3: the file ends in the middle of the header"},
      {"zephel-replay 1\nengine 4.16\ncells 80 24\nframe_time 33\nconfig\nrun 1\n",
       "line 3: expected the 'seed' line of the header"},
      {"zephel-replay 1\nengine 4.16\nseed x\ncells 80 24\nframe_time 33\nconfig\n",
       "line 3: the seed 'x' is not a whole number"},
      {"zephel-replay 1\nengine 4.16\nseed 1\ncells 80\nframe_time 33\nconfig\n", "line 4: 'cells' takes 2 values"},
      {"zephel-replay 1\nengine 4.16\nseed 1\ncells 80 24\n",
       "line 5: the header ends early: it has 6 lines "
       "(zephel-replay, engine, seed, cells, frame_time, "
       "config)"},
      {HEADER + "3 key pressed P\n", "line 7: an entry before the first 'run' line"},
      {HEADER + "run 2\n", "line 7: run 2 follows run 0: runs are numbered 1, 2, 3 ... in order"},
      {run + "3 key pressed SPACE\n5 jump high\n",
       "line 9: unknown entry 'jump' (key, text, mouse, button, close, path, network)"},
      {run + "3 text\n", "line 8: 'text' takes 1 field, this line has 0"},
      {run + "3 text U+0041 U+0042\n", "line 8: 'text' takes 1 field, this line has 2"},
      {run + "3 text \xC3\xA9\n",
       "line 8: '\xC3\xA9' is no character typed (U+ and its code point in hex, not a control character)"},
      {run + "3 text 00E9\n", "line 8: '00E9' is no character typed (U+ and its code point in hex, not a control character)"},
      {run + "3 text U+E9\n", "line 8: 'U+E9' is no character typed (U+ and its code point in hex, not a control character)"},
      {run + "3 text U+00G9\n",
       "line 8: 'U+00G9' is no character typed (U+ and its code point in hex, not a control character)"},
      {run + "3 text U+000A\n",
       "line 8: 'U+000A' is no character typed (U+ and its code point in hex, not a control character)"},
      {run + "3 text U+D800\n",
       "line 8: 'U+D800' is no character typed (U+ and its code point in hex, not a control character)"},
      {run + "3 text U+110000\n",
       "line 8: 'U+110000' is no character typed (U+ and its code point in hex, not a control character)"},
      {run + "3 text U+0000041\n",
       "line 8: 'U+0000041' is no character typed (U+ and its code point in hex, not a control character)"},
      {run + "5 mouse moved none 4.x 2\n", "line 8: the position '4.x 2' is not two numbers"},
      {run + "5 mouse moved none nan 2\n", "line 8: the position 'nan 2' is not two numbers"},
      {run + "5 mouse hovered none 4 2\n", "line 8: 'hovered' is no mouse action (clicked, pressed, moved)"},
      {run + "3 key pressed\n", "line 8: 'key' takes 2 fields, this line has 1"},
      {run + "3 key pressed JUMP\n", "line 8: 'JUMP' is no key"},
      {run + "3 button left sideways\n", "line 8: a button is 'down' or 'up', not 'sideways'"},
      {run + "3 path -4\n", "line 8: '-4' is no count of search steps"},
      {run + "x3 close\n", "line 8: 'x3' is neither a step number nor 'run' or 'end'"},
      {run + "7 key pressed P\n5 key released P\n",
       "line 9: step 5 comes after step 7: steps must not go back within a run"},
      {run + "end 1 5\n6 key pressed P\n", "line 9: after the 'end' of run 1 only 'run 2' may come"},
      {run + "9 key pressed P\nend 1 5\n",
       "line 9: 'end 1 5' does not close the current run (run 1, last entry at step 9)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    zp::ReplayFile file;
    std::string error, warning;
    EXPECT_FALSE(file.parse(c.text, error, warning));
    EXPECT_EQ(error, c.error);
  }
}
