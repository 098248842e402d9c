/*
 * Walks a list by index over its live entries, reading items and count through friendship. next
 * stops at count, so isDone stays true and currentObject returns null.
 */
#include <zephel/core/ObjectListIterator.h>

#include <zephel/core/ObjectList.h>

namespace zp {

ObjectListIterator::ObjectListIterator(const ObjectList* p_l) : index(0), p_list(p_l) {}

void ObjectListIterator::first() { index = 0; }

void ObjectListIterator::next() {
  index++;
  if (index > p_list->count) index = p_list->count;
}

bool ObjectListIterator::isDone() const { return index >= p_list->count; }

Object* ObjectListIterator::currentObject() const {
  if (index >= p_list->count) return nullptr;
  return p_list->items[index];
}

}  // namespace zp
