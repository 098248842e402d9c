// A cursor over one ObjectList. It reads the list's count afresh at every step,
// so entries appended during a walk are visited; the list must outlive it.
#pragma once

namespace zp {

class Object;
class ObjectList;

class ObjectListIterator {
 public:
  explicit ObjectListIterator(const ObjectList* p_l);

  void first();
  // Never moves past the end.
  void next();
  bool isDone() const;
  // Null when done.
  Object* currentObject() const;

 private:
  int index;
  const ObjectList* p_list;
};

}  // namespace zp
