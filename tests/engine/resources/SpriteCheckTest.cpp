// zp-sprite-check's views of a sprite: --frame N prints one frame as plain
// text, and --show plays the animation in a real terminal (tmux) until a key.
// Its checks are tested with the resource manager's (ResourceManagerTest.cpp).
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TerminalFixture.h"
#include "TestFiles.h"
#include "Tmux.h"
#include "Wait.h"

namespace {

// Two frames of 4 x 2: the first with a wide character, the second with its
// own colours on the sprite's green.
const char* const SAUCER =
    "<HEADER>\n"
    "frames 2\n"
    "width 4\n"
    "height 2\n"
    "color green\n"
    "slowdown 3\n"
    "palette r #ff4000\n"
    "</HEADER>\n"
    "<BODY>\n"
    "/漢\\\n"
    "|..|\n"
    "end\n"
    " oo \n"
    "(--)\n"
    "color\n"
    ".rr.\n"
    "r..r\n"
    "end\n"
    "</BODY>\n"
    "<FOOTER>\n"
    "version 1\n"
    "</FOOTER>\n";

std::string spriteCheck() {
  const char* binary_dir = std::getenv("ZP_BINARY_DIR");
  const std::filesystem::path build_dir =
      binary_dir != nullptr ? std::filesystem::path(binary_dir)
                            : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
  return (build_dir / "tools" / "zp-sprite-check").string();
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the checker with these arguments (each quoted for the shell), its
// standard input not a terminal; what it wrote on each stream.
Outcome runSpriteCheck(const std::vector<std::string>& args) {
  std::string command = "'" + spriteCheck() + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  const std::string out = zp_test::tempDir() + "/check.out";
  const std::string err = zp_test::tempDir() + "/check.err";
  const int status = std::system((command + " < /dev/null > '" + out + "' 2> '" + err + "'").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

TEST(SpriteCheck, FramePrintsOneFrameAsPlainTextOneLineARow) {
  const std::string path = zp_test::writeFile("saucer.txt", SAUCER);
  // A wide character once, for both of its cells; no colours, even for the
  // cells that have their own.
  const Outcome first = runSpriteCheck({"--frame", "1", path});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "/漢\\\n|..|\n");
  EXPECT_EQ(first.err, "");
  const Outcome second = runSpriteCheck({"--frame", "2", path});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, " oo \n(--)\n");
  EXPECT_EQ(second.err, "");
}

TEST(SpriteCheck, FrameRefusesANumberThatIsNoFrameOfTheSprite) {
  const std::string path = zp_test::writeFile("saucer.txt", SAUCER);
  for (const char* number : {"0", "3", "-1", "x", "1.5", "", "99999999999"}) {
    SCOPED_TRACE(number);
    const Outcome run = runSpriteCheck({"--frame", number, path});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zp-sprite-check: " + path + " has 2 frames: --frame takes 1 to 2, not '" + number + "'\n");
  }
  const Outcome missing = runSpriteCheck({"--frame", "1"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "usage: zp-sprite-check --frame N FILE\n");
}

// A file that does not load gets the checker's report, on standard error, so
// that nothing on standard output passes for a frame.
TEST(SpriteCheck, FrameOfAFileThatDoesNotLoadReportsWhyOnStandardError) {
  std::string broken = SAUCER;
  broken.replace(broken.find("|..|"), 4, "|...|");
  const std::string path = zp_test::writeFile("broken.txt", broken);
  const Outcome run = runSpriteCheck({"--frame", "1", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, runSpriteCheck({path}).out);
  EXPECT_NE(run.err.find(path + ": FAILED\n"), std::string::npos) << run.err;
}

TEST(SpriteCheck, ShowRefusesWithoutATerminal) {
  const std::string path = zp_test::writeFile("saucer.txt", SAUCER);
  const Outcome run = runSpriteCheck({"--show", path});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zp-sprite-check: --show plays in a terminal; standard input and output are not one\n");
}

class SpriteShow : public zp_test::TerminalFixture {};

// The animation plays in the middle of a 60 x 16 terminal, frame after frame
// in the sprite's colours, with a line that says which frame shows; a key
// ends it with status 0 and the terminal as it was.
TEST_F(SpriteShow, PlaysTheFramesInTheirColoursUntilAKey) {
  const std::string path = zp_test::writeFile("saucer.txt", SAUCER);
  launch({spriteCheck(), "--show", path}, 60, 16, {"COLORTERM=truecolor"});
  zp_test::Tmux& tmux = *p_tmux;
  // Each frame with the line that names it, on one screen, and the first
  // again after the last.
  auto shows = [&](const std::string& frame, const std::string& status) {
    return zp_test::waitFor(
        [&] {
          const std::string screen = tmux.capture();
          return screen.find(frame) != std::string::npos && screen.find(status) != std::string::npos;
        },
        30, 10);
  };
  ASSERT_TRUE(shows("/漢\\", "saucer.txt: frame 1 of 2 - any key ends")) << tmux.capture();
  ASSERT_TRUE(shows("(--)", "saucer.txt: frame 2 of 2 - any key ends")) << tmux.capture();
  ASSERT_TRUE(shows("/漢\\", "saucer.txt: frame 1 of 2 - any key ends")) << tmux.capture();

  // Centred on cell (30, 8), the 4 x 2 frame's corner falls half-way, at
  // (28.5, 7.5), which the terminal rounds right and down: columns 29 to 32
  // of rows 8 and 9. Frame 2 in its own orange where it has it, else the
  // sprite's green.
  std::vector<std::vector<zp_test::Tmux::Cell>> cells;
  ASSERT_TRUE(zp_test::waitFor(
      [&] {
        cells = tmux.cells();
        return cells.size() > 9 && cells[9].size() > 32 && cells[9][29].code == U'(';
      },
      10, 10))
      << tmux.capture();
  // The named green goes as the terminal's own green, colour 2 of its eight.
  const int green = 2;
  const int orange = zp_test::Tmux::rgb(255, 64, 0);
  const std::u32string rows[] = {U" oo ", U"(--)"};
  const int inks[2][4] = {{green, orange, orange, green}, {orange, green, green, orange}};
  for (int y = 0; y < 2; y++) {
    for (int x = 0; x < 4; x++) {
      SCOPED_TRACE("cell " + std::to_string(x) + ", " + std::to_string(y) + " of the frame");
      const zp_test::Tmux::Cell& cell = cells[static_cast<size_t>(8 + y)][static_cast<size_t>(29 + x)];
      EXPECT_EQ(cell.code, rows[y][static_cast<size_t>(x)]);
      EXPECT_EQ(cell.ink_color, inks[y][x]);
    }
  }

  tmux.keys({"q"});
  int status = -1;
  ASSERT_TRUE(tmux.waitForExit(30, status)) << tmux.capture();
  EXPECT_EQ(status, 0);
  expectGivenBack();
}

}  // namespace
