// An insertion-ordered, growable list of object pointers that managers and
// world queries hand around. It never owns the objects it lists.
#pragma once

namespace zp {

class Object;
class ObjectListIterator;

class ObjectList {
 public:
  ObjectList();
  ObjectList(const ObjectList& other);
  ObjectList& operator=(const ObjectList& other);
  ~ObjectList();

  // Appends; -1 for a null pointer or when the storage cannot grow.
  int insert(Object* p_o);
  // Removes the first occurrence, keeping the others in order; -1 if absent.
  int remove(Object* p_o);
  // Forgets the entries and keeps the storage.
  void clear();
  bool isEmpty() const;
  int getCount() const;

  // This list followed by the non-null entries of the other.
  ObjectList operator+(ObjectList other) const;

 private:
  friend class ObjectListIterator;

  // Short lists, such as most collision answers, live inside the list itself
  // and cost no allocation.
  static constexpr int INLINE_CAPACITY = 4;

  // Makes room for one more entry at the end, reclaiming the room left at the
  // front by removals or doubling the storage; false when that fails.
  bool grow();
  // Takes a copy of the other list's entries; empty when memory runs out.
  void copyFrom(const ObjectList& other);
  bool onHeap() const { return storage != inline_items; }

  int count;
  // Slots in storage.
  int capacity;
  // The first entry. Removing near the front moves the front entries up
  // instead of the rest down, so that emptying a list from its front (as
  // tearing a world down does) costs time linear in its length.
  Object** items;
  Object** storage;
  Object* inline_items[INLINE_CAPACITY];
};

}  // namespace zp
