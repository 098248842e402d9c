// The file watcher against real files in a temporary folder, told by the
// kernel (inotify) and by polling modification times alike: each edit an
// editor or a person makes is reported for the file edited, and for no other.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "platform/filewatch.h"

namespace {

namespace fs = std::filesystem;

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }

std::vector<std::string> changes(zp::platform::FileWatcher& watcher) {
  std::vector<std::string> changed;
  watcher.takeChanges(changed);
  std::sort(changed.begin(), changed.end());
  return changed;
}

}  // namespace

TEST(FileWatcher, EachEditIsReportedForTheFileEditedOnlyWhetherToldOrPolled) {
  for (const bool use_inotify : {true, false}) {
    SCOPED_TRACE(use_inotify ? "inotify" : "polled");
    const std::string dir = zp_test::tempDir() + (use_inotify ? "/told" : "/polled");
    fs::create_directories(dir + "/art");
    const std::string a = dir + "/art/a.txt";
    const std::string b = dir + "/art/b.txt";
    const std::string other = dir + "/art/other.txt";
    const std::string later = dir + "/later/c.txt";
    write(a, "1");
    write(b, "1");
    write(other, "1");

    zp::platform::FileWatcher watcher(use_inotify);
    EXPECT_EQ(watcher.usesInotify(), use_inotify);
    for (const std::string& path : {a, b, later, a}) watcher.watch(path);
    EXPECT_TRUE(watcher.isWatched(a));
    EXPECT_FALSE(watcher.isWatched(other));

    // Each step changes the size too: polling cannot tell two writes apart
    // within one tick of the file system's clock otherwise.
    struct Step {
      const char* what;
      std::function<void()> act;
      std::vector<std::string> reported;
    };
    const std::vector<Step> steps = {
        {"nothing done", [] {}, {}},
        {"written in place", [&] { write(a, "22"); }, {a}},
        {"another file of the folder written", [&] { write(other, "22"); }, {}},
        {"both written",
         [&] {
           write(a, "333");
           write(b, "333");
         },
         {a, b}},
        {"saved to a temporary file renamed over it",
         [&] {
           write(dir + "/art/.a.txt.swp", "4444");
           fs::rename(dir + "/art/.a.txt.swp", a);
         },
         {a}},
        {"truncated, then written in pieces",
         [&] {
           std::ofstream out(a, std::ios::trunc);
           out << "55" << std::flush;
           out << "555";
         },
         {a}},
        {"removed", [&] { fs::remove(a); }, {a}},
        {"put back", [&] { write(a, "666666"); }, {a}},
        {"a file whose folder was missing made",
         [&] {
           fs::create_directories(dir + "/later");
           write(later, "1");
         },
         {later}},
        {"its folder removed whole", [&] { fs::remove_all(dir + "/art"); }, {a, b}},
        {"the folder and a file put back",
         [&] {
           fs::create_directories(dir + "/art");
           write(b, "7777777");
         },
         {b}},
        {"the file put back written again", [&] { write(b, "88888888"); }, {b}},
    };
    for (const Step& step : steps) {
      step.act();
      EXPECT_EQ(changes(watcher), step.reported) << step.what;
      // Each change is reported once.
      EXPECT_EQ(changes(watcher), std::vector<std::string>()) << step.what << ", asked again";
    }
  }
}
