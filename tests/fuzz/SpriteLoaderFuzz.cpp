// Feeds arbitrary bytes to the sprite loader as a sprite file. Whatever the
// bytes, the load must end, and a sprite it accepts must be whole.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <zephel/core/LogManager.h>
#include <zephel/core/utf8.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/resources/ResourceManager.h>

namespace {

struct Setup {
  std::string path;
  Setup() {
    path = (std::filesystem::temp_directory_path() / ("zp-sprite-fuzz-" + std::to_string(getpid()) + ".txt")).string();
    // The loader explains every failure in the log; nobody reads it here.
    setenv("ZEPHEL_LOG", "/dev/null", 1);
    zp::LogManager::getInstance().startUp();
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  {
    std::ofstream out(setup.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  zp::ResourceManager& rm = zp::ResourceManager::getInstance();
  rm.startUp();
  if (rm.loadSprite(setup.path, "fuzz") == 0) {
    const zp::Sprite* p_sprite = rm.getSprite("fuzz");
    if (p_sprite == nullptr || p_sprite->getFrameCount() < 1) std::abort();
    for (int i = 0; i < p_sprite->getFrameCount(); i++) {
      const zp::Frame frame = p_sprite->getFrame(i);
      // Whole: UTF-8 whose code points fill every cell, wide ones two.
      std::u32string code_points;
      size_t bad_offset = 0;
      if (frame.getWidth() != p_sprite->getWidth() || frame.getHeight() != p_sprite->getHeight() ||
          !zp::decodeUtf8(frame.getData(), code_points, bad_offset) ||
          zp::columnsOf(code_points) != frame.getWidth() * frame.getHeight())
        std::abort();
    }
  }
  // Deletes the sprite, so the manager never fills up however long the run.
  rm.shutDown();
  return 0;
}
