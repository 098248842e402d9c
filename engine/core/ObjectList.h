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

  // Doubles the storage; false when that fails (or there is none to double).
  bool grow();

  int count;
  int capacity;
  Object** items;
};

}  // namespace zp
