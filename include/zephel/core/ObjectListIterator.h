/// \class zp::ObjectListIterator
/// A cursor over one ObjectList. It reads the list's count afresh at every step,
/// so entries appended during a walk are visited; the list must outlive it.
#pragma once

namespace zp {

class Object;
class ObjectList;

class ObjectListIterator {
 public:
  /// A cursor on the first entry of the list, which it does not own.
  explicit ObjectListIterator(const ObjectList* p_l);

  /// Back to the first entry.
  void first();
  /// On to the next entry; never moves past the end.
  void next();
  /// Whether the cursor is past the last entry.
  bool isDone() const;
  /// The entry under the cursor; null when done.
  Object* currentObject() const;

 private:
  int index;
  const ObjectList* p_list;
};

}  // namespace zp
