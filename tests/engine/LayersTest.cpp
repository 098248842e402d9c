// The engine's folders are layers: each includes (in headers and sources) only
// its own folder and the folders below it, and no header includes itself back
// through others. Read from the tree: every #include of a public header
// (<zephel/folder/...>) or an internal one ("folder/...") under include/zephel/
// and engine/.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Bottom to top.
const std::vector<std::string> LAYERS = {"platform",  "geometry", "core",  "events", "audio", "net",  "graphics",
                                         "resources", "input",    "world", "grid",   "path",  "loop", "splash"};

int layerOf(const std::string& folder) {
  const auto it = std::find(LAYERS.begin(), LAYERS.end(), folder);
  return it == LAYERS.end() ? -1 : static_cast<int>(it - LAYERS.begin());
}

struct Include {
  int line;
  std::string target;  // the included file, as "folder/Name.h"
};

struct File {
  std::string path;    // as shown in messages, relative to the tree
  std::string folder;  // its layer's folder ("" for the umbrella header)
  std::string key;     // "folder/Name.h" for a header, "" for a source
  bool forwarding;     // a header that only forwards to one moved elsewhere
  std::vector<Include> includes;
};

// A forwarding header keeps an old include path working for games: beside
// comments, only "#pragma once" and one include.
bool isForwarding(const std::vector<std::string>& code_lines, const std::vector<Include>& includes) {
  return includes.size() == 1 && code_lines.size() == 2 && code_lines[0] == "#pragma once";
}

File readFile(const fs::path& file, const fs::path& root, const std::string& key_root) {
  File result;
  result.path = fs::relative(file, root).string();
  const std::string below = fs::relative(file, key_root).string();
  const size_t slash = below.find('/');
  result.folder = slash == std::string::npos ? "" : below.substr(0, slash);
  result.key = file.extension() == ".h" ? below : "";
  std::ifstream in(file);
  const std::regex include_line(R"re(^\s*#\s*include\s*(<zephel/([^>]+)>|"([^"]+)"))re");
  std::vector<std::string> code_lines;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    number++;
    std::smatch match;
    if (std::regex_search(text, match, include_line)) {
      std::string target = match[2].matched ? match[2].str() : match[3].str();
      // A quoted include without a folder names a file of the same folder.
      if (target.find('/') == std::string::npos) target = result.folder + "/" + target;
      result.includes.push_back({number, target});
    }
    const size_t first = text.find_first_not_of(" \t");
    if (first != std::string::npos && text.compare(first, 2, "//") != 0) code_lines.push_back(text.substr(first));
  }
  result.forwarding = !result.key.empty() && isForwarding(code_lines, result.includes);
  return result;
}

std::vector<File> readTree(const fs::path& root) {
  std::vector<File> files;
  for (const std::string& top : {std::string("include/zephel"), std::string("engine")}) {
    const fs::path dir = root / top;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      files.push_back(readFile(entry.path(), root, dir.string()));
    }
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
  return files;
}

fs::path sourceRoot() {
  const char* dir = std::getenv("ZP_SOURCE_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path();
}

TEST(Layers, EveryFolderIncludesOnlyItselfAndTheFoldersBelowIt) {
  const fs::path root = sourceRoot();
  ASSERT_FALSE(root.empty()) << "ZP_SOURCE_DIR is not set";
  const std::vector<File> files = readTree(root);
  ASSERT_GT(files.size(), 50u);
  std::vector<std::string> forwards;
  for (const File& file : files)
    if (file.forwarding) forwards.push_back(file.key);

  std::vector<std::string> upward;
  for (const File& file : files) {
    // The umbrella header is above every layer, and a forwarding header only
    // an old name of one below or above.
    if (file.folder.empty() || file.forwarding) continue;
    const int layer = layerOf(file.folder);
    EXPECT_GE(layer, 0) << file.path << ": the folder '" << file.folder << "' is in no layer";
    for (const Include& include : file.includes) {
      const std::string folder = include.target.substr(0, include.target.find('/'));
      const int target_layer = layerOf(folder);
      if (target_layer > layer)
        upward.push_back(file.path + ":" + std::to_string(include.line) + ": " + file.folder + " includes " +
                         include.target + ", which is above it");
      if (std::find(forwards.begin(), forwards.end(), include.target) != forwards.end())
        upward.push_back(file.path + ":" + std::to_string(include.line) + ": includes the forwarding header " +
                         include.target + " instead of the header it forwards to");
    }
  }
  std::ostringstream report;
  for (const std::string& line : upward) report << line << "\n";
  EXPECT_TRUE(upward.empty()) << upward.size() << " includes point up the layers:\n" << report.str();
}

TEST(Layers, NoHeaderIncludesItselfBackThroughOthers) {
  const fs::path root = sourceRoot();
  ASSERT_FALSE(root.empty()) << "ZP_SOURCE_DIR is not set";
  std::map<std::string, const File*> headers;
  const std::vector<File> files = readTree(root);
  for (const File& file : files)
    if (!file.key.empty()) headers[file.key] = &file;

  // Depth-first search; a header met again while it is on the stack closes a cycle.
  std::map<std::string, int> state;  // 0 unseen, 1 on the stack, 2 done
  std::vector<std::string> stack;
  std::vector<std::string> cycles;
  std::function<void(const std::string&)> visit = [&](const std::string& key) {
    state[key] = 1;
    stack.push_back(key);
    for (const Include& include : headers[key]->includes) {
      if (headers.count(include.target) == 0) continue;
      if (state[include.target] == 1) {
        std::string cycle;
        for (auto it = std::find(stack.begin(), stack.end(), include.target); it != stack.end(); ++it)
          cycle += *it + " -> ";
        cycles.push_back(cycle + include.target);
      } else if (state[include.target] == 0) {
        visit(include.target);
      }
    }
    stack.pop_back();
    state[key] = 2;
  };
  for (const auto& entry : headers)
    if (state[entry.first] == 0) visit(entry.first);
  std::ostringstream report;
  for (const std::string& cycle : cycles) report << cycle << "\n";
  EXPECT_TRUE(cycles.empty()) << report.str();
}

}  // namespace
