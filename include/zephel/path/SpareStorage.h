/// \class zp::SpareStorage
/// The per-cell storage that ended path searches leave behind, kept for the
/// next search of the same graph size so that it neither allocates nor clears
/// its own. A PathMap owns one, which the searches on that map borrow from.
#pragma once

#include <memory>
#include <vector>

#include <zephel/path/PathFind.h>

namespace zp {

class SpareStorage {
 public:
  /// Keeps nothing yet.
  SpareStorage();
  /// Lets every kept storage go.
  ~SpareStorage();
  SpareStorage(const SpareStorage&) = delete;
  SpareStorage& operator=(const SpareStorage&) = delete;

  /// How many storages are kept: at most a few, and together no more cells
  /// than the largest graph a search may have.
  int getCount() const;
  /// Lets every kept storage go.
  void clear();

 private:
  friend class PathFind;

  // A kept storage of the size, or a new one; throws std::bad_alloc when a
  // new one cannot be had.
  std::unique_ptr<PathFind::Storage> take(int width, int height);
  // Keeps an ended search's storage for the next search of its size, or
  // lets it go.
  void keep(std::unique_ptr<PathFind::Storage> storage);

  // The newest first.
  std::vector<std::unique_ptr<PathFind::Storage>> spares;
};

}  // namespace zp
