/*
 * A route as a list of nodes plus the index of the current one. next() walks forward and stops at
 * one past the last node, where isDone() turns true. getNode and getCurrentNode give a default
 * Vector for any index outside the list.
 */
#include <zephel/geometry/Path.h>

#include <cstddef>

namespace zp {

Path::Path() : nodes(), index(0) {}

void Path::clear() {
  nodes.clear();
  index = 0;
}

void Path::addNode(Vector node) { nodes.push_back(node); }

int Path::getNodeCount() const { return static_cast<int>(nodes.size()); }

Vector Path::getNode(int i) const {
  if (i < 0 || i >= getNodeCount()) return Vector();
  return nodes[static_cast<std::size_t>(i)];
}

int Path::getIndex() const { return index; }

// Only an existing node can be chosen: with 3 nodes, 0 to 2 succeed and return 0, while 3 returns
// -1 and keeps the old index.
int Path::setIndex(int i) {
  if (i < 0 || i > getNodeCount() - 1) return -1;
  index = i;
  return 0;
}

bool Path::isDone() const { return index >= getNodeCount(); }

Vector Path::getCurrentNode() const { return getNode(index); }

// The index may reach getNodeCount() but never pass it, so repeated calls after the end keep
// isDone() true.
void Path::next() {
  index = index + 1;
  if (index > getNodeCount()) index = getNodeCount();
}

// Equal only when both the nodes and the progress along them match.
bool Path::operator==(const Path& other) const { return index == other.index && nodes == other.nodes; }

}  // namespace zp
