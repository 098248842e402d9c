/*
 * Keeps Object pointers in four slots inside the list itself, and moves them to a malloc'd block
 * that doubles each time it fills. items can point past storage's start after removals from the
 * front. grow either slides the entries back down or doubles the block. Copying always starts
 * again from the inline slots.
 */
#include <zephel/core/ObjectList.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace zp {

// items and storage both start at the inline array, so onHeap() is false until the first growth.
ObjectList::ObjectList() : count(0), capacity(INLINE_CAPACITY), items(inline_items), storage(inline_items) {}

ObjectList::ObjectList(const ObjectList& other)
    : count(0), capacity(INLINE_CAPACITY), items(inline_items), storage(inline_items) {
  copyFrom(other);
}

ObjectList& ObjectList::operator=(const ObjectList& other) {
  // Without this check, freeing this list's block would also free the source's entries before they
  // are copied.
  if (this == &other) return *this;
  if (onHeap()) std::free(storage);
  storage = inline_items;
  items = inline_items;
  capacity = INLINE_CAPACITY;
  count = 0;
  copyFrom(other);
  return *this;
}

ObjectList::~ObjectList() {
  if (onHeap()) std::free(storage);
}

void ObjectList::copyFrom(const ObjectList& other) {
  // Copying 9 entries doubles 4 to 8 to 16 and allocates 16 slots. If malloc fails, count stays 0
  // in the inline slots, so the copy is empty.
  if (other.count > INLINE_CAPACITY) {
    // Room for the entries and as many again as doubling would leave.
    int new_capacity = INLINE_CAPACITY;
    while (new_capacity < other.count) new_capacity *= 2;
    Object** block = static_cast<Object**>(std::malloc(sizeof(Object*) * static_cast<size_t>(new_capacity)));
    if (block == nullptr) return;
    storage = block;
    items = block;
    capacity = new_capacity;
  }
  count = other.count;
  if (count > 0) std::memcpy(items, other.items, sizeof(Object*) * static_cast<size_t>(count));
}

bool ObjectList::grow() {
  // head counts the unused slots in front of the first entry.
  int head = static_cast<int>(items - storage);
  // At least half of the storage free at the front: slide the entries down
  // rather than grow, so that the slide is paid for by the removals.
  if (head > 0 && head >= count) {
    // For example, with capacity 8, items at storage+5 and count 3: the list is full, head 5 >= 3,
    // and moving the 3 entries to the front frees 5 slots.
    std::memmove(storage, items, sizeof(Object*) * static_cast<size_t>(count));
    items = storage;
    return true;
  }
  // Doubling past INT_MAX would overflow the int capacity.
  if (capacity > INT_MAX / 2) return false;
  int new_capacity = capacity * 2;
  Object** block = static_cast<Object**>(std::malloc(sizeof(Object*) * static_cast<size_t>(new_capacity)));
  if (block == nullptr) return false;
  if (count > 0) std::memcpy(block, items, sizeof(Object*) * static_cast<size_t>(count));
  if (onHeap()) std::free(storage);
  storage = block;
  items = block;
  capacity = new_capacity;
  return true;
}

int ObjectList::insert(Object* p_o) {
  if (p_o == nullptr) return -1;
  // The list is full when the slot after the last entry would lie past the end of storage, even if
  // there is room at the front.
  if (items - storage + count == capacity && !grow()) return -1;
  items[count] = p_o;
  count++;
  return 0;
}

int ObjectList::remove(Object* p_o) {
  for (int i = 0; i < count; i++) {
    if (items[i] != p_o) continue;
    // Whichever side of the entry is shorter moves.
    if (i < count / 2) {
      // With count 6, removing index 1: since 1 < 3, the single entry items[0] moves up to
      // items[1] and items advances, while the later four stay where they are.
      std::memmove(items + 1, items, sizeof(Object*) * static_cast<size_t>(i));
      items++;
    } else {
      std::memmove(items + i, items + i + 1, sizeof(Object*) * static_cast<size_t>(count - i - 1));
    }
    count--;
    // An emptied list goes back to the front so that its whole storage can be used again.
    if (count == 0) items = storage;
    return 0;
  }
  return -1;
}

void ObjectList::clear() {
  count = 0;
  items = storage;
}

bool ObjectList::isEmpty() const { return count == 0; }

int ObjectList::getCount() const { return count; }

ObjectList ObjectList::operator+(ObjectList other) const {
  ObjectList sum(*this);
  for (int i = 0; i < other.count; i++) {
    if (other.items[i] == nullptr) continue;
    sum.insert(other.items[i]);
  }
  return sum;
}

}  // namespace zp
