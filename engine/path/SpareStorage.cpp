#include <zephel/path/SpareStorage.h>

#include <cstddef>
#include <new>
#include <utility>

namespace zp {

SpareStorage::SpareStorage() : spares() {}

SpareStorage::~SpareStorage() = default;

int SpareStorage::getCount() const { return static_cast<int>(spares.size()); }

void SpareStorage::clear() { spares.clear(); }

std::unique_ptr<PathFind::Storage> SpareStorage::take(int width, int height) {
  for (auto it = spares.begin(); it != spares.end(); ++it) {
    if ((*it)->width != width || (*it)->height != height) continue;
    std::unique_ptr<PathFind::Storage> storage = std::move(*it);
    spares.erase(it);
    return storage;
  }
  return PathFind::makeStorage(width, height);
}

void SpareStorage::keep(std::unique_ptr<PathFind::Storage> storage) {
  // A few, the newest first to go on being kept: searches tend to come in
  // runs over one map. Together no more than the largest graph, so that
  // memory kept idle stays bounded.
  constexpr size_t MAX_SPARES = 4;
  constexpr size_t MAX_SPARE_CELLS = size_t(1) << 24;
  try {
    spares.insert(spares.begin(), std::move(storage));
  } catch (const std::bad_alloc&) {
    return;
  }
  size_t kept = 0;
  size_t count = 0;
  for (auto it = spares.begin(); it != spares.end();) {
    size_t these = static_cast<size_t>((*it)->width) * static_cast<size_t>((*it)->height);
    if (count < MAX_SPARES && kept + these <= MAX_SPARE_CELLS) {
      kept += these;
      count++;
      ++it;
    } else {
      it = spares.erase(it);
    }
  }
}

}  // namespace zp
