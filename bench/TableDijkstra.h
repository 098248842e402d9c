// The baseline the grid benchmarks are measured against: a plain Dijkstra
// search over a table of blocked cells with a general-purpose heap, and the
// seeded maps of 30 % blocked cells it runs on. The path benchmark's searches
// and the Dijkstra maps' are judged against the same one.
#pragma once

#include <cmath>
#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace zp_bench {

inline bool blockedAt(const std::vector<bool>& map, int size, int x, int y) {
  return map[static_cast<size_t>(y) * size + x];
}

// Cheapest route cost from corner to corner under the engine's moves (8
// neighbours, straight step 1, diagonal the square root of 2, no diagonal
// between two blocked cells); infinite when there is none.
inline double optimalCost(const std::vector<bool>& map, int size) {
  std::vector<double> cost(map.size(), INFINITY);
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  cost[0] = 0;
  queue.push({0, 0});
  while (!queue.empty()) {
    auto [c, i] = queue.top();
    queue.pop();
    if (c > cost[i]) continue;
    int x = i % size;
    int y = i / size;
    for (int dy = -1; dy <= 1; dy++) {
      for (int dx = -1; dx <= 1; dx++) {
        int nx = x + dx;
        int ny = y + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
        if (blockedAt(map, size, nx, ny)) continue;
        if (dx && dy && blockedAt(map, size, nx, y) && blockedAt(map, size, x, ny)) continue;
        double next = c + ((dx && dy) ? std::sqrt(2.0) : 1.0);
        if (next < cost[ny * size + nx]) {
          cost[ny * size + nx] = next;
          queue.push({next, ny * size + nx});
        }
      }
    }
  }
  return cost.back();
}

// The same blocked cells for every run: 30 % of the map, the two corners kept
// free, from the first seed (counting up from a fixed one) whose map has a
// route between the corners.
inline std::vector<bool> makeMap(int size) {
  for (unsigned seed = 20261216u;; seed++) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution blocked(0.3);
    std::vector<bool> map(static_cast<size_t>(size) * size);
    for (size_t i = 0; i < map.size(); i++) map[i] = blocked(rng);
    map.front() = false;
    map.back() = false;
    if (std::isfinite(optimalCost(map, size))) return map;
  }
}

}  // namespace zp_bench
