#include <zephel/core/ObjectList.h>

#include <cstdlib>
#include <cstring>

namespace zp {

ObjectList::ObjectList() : count(0), capacity(0), items(nullptr) {
  items = static_cast<Object**>(std::malloc(sizeof(Object*)));
  if (items != nullptr) capacity = 1;
}

ObjectList::ObjectList(const ObjectList& other) : count(0), capacity(0), items(nullptr) {
  if (other.capacity > 0) items = static_cast<Object**>(std::malloc(sizeof(Object*) * other.capacity));
  if (items == nullptr) return;
  count = other.count;
  capacity = other.capacity;
  if (count > 0) std::memcpy(items, other.items, sizeof(Object*) * count);
}

ObjectList& ObjectList::operator=(const ObjectList& other) {
  if (this == &other) return *this;
  std::free(items);
  items = nullptr;
  count = 0;
  capacity = 0;
  if (other.capacity > 0) items = static_cast<Object**>(std::malloc(sizeof(Object*) * other.capacity));
  if (items == nullptr) return *this;
  count = other.count;
  capacity = other.capacity;
  if (count > 0) std::memcpy(items, other.items, sizeof(Object*) * count);
  return *this;
}

ObjectList::~ObjectList() { std::free(items); }

bool ObjectList::grow() {
  // A list whose first allocation failed has nothing to double: refuse.
  if (capacity <= 0) return false;
  Object** bigger = static_cast<Object**>(std::realloc(items, sizeof(Object*) * capacity * 2));
  if (bigger == nullptr) return false;
  items = bigger;
  capacity *= 2;
  return true;
}

int ObjectList::insert(Object* p_o) {
  if (p_o == nullptr) return -1;
  if (count == capacity && !grow()) return -1;
  items[count] = p_o;
  count++;
  return 0;
}

int ObjectList::remove(Object* p_o) {
  for (int i = 0; i < count; i++) {
    if (items[i] == p_o) {
      std::memmove(items + i, items + i + 1, sizeof(Object*) * (count - i - 1));
      count--;
      return 0;
    }
  }
  return -1;
}

void ObjectList::clear() { count = 0; }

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
