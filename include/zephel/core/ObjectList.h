/// \class zp::ObjectList
/// An insertion-ordered, growable list of object pointers that managers and
/// world queries hand around. It never owns the objects it lists.
///
/// \code
/// zp::ObjectList solid = zp::WorldManager::getInstance().getSceneGraph().solidObjects();
/// zp::ObjectListIterator li(&solid);
/// for (li.first(); !li.isDone(); li.next()) li.currentObject()->setVisible(false);
/// \endcode
#pragma once

namespace zp {

class Object;
class ObjectListIterator;

class ObjectList {
 public:
  /// An empty list.
  ObjectList();
  /// The same entries in the same order; the objects are not copied.
  ObjectList(const ObjectList& other);
  /// Takes the other's entries in place of its own; the objects are not copied.
  ObjectList& operator=(const ObjectList& other);
  /// Releases the list's storage; the objects stay.
  ~ObjectList();

  /// Appends; 0, or -1 for a null pointer or when the storage cannot grow.
  int insert(Object* p_o);
  /// Removes the first occurrence, keeping the others in order; 0, or -1 if absent.
  int remove(Object* p_o);
  /// Forgets the entries and keeps the storage.
  void clear();
  /// Whether the list has no entry.
  bool isEmpty() const;
  /// The number of entries.
  int getCount() const;

  /// A new list: this list followed by the non-null entries of the other.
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
