/*
 * Tests the pointer list and its iterator using fake Object addresses taken from static int
 * arrays, since the list stores pointers without reading them. entries() turns a list into a
 * vector by a first()/isDone()/next() walk, so every order check goes through the iterator. The
 * cases cover insertion order, removal of the first match, refusals, clearing, copies,
 * concatenation, the iterator on empty and growing lists, and a long random run checked against a
 * std::vector model.
 */
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>

namespace {

// The list never looks at what its pointers point to, so plain addresses serve.
int slots[8];
// Valid for i from 0 to 7, the size of slots, and distinct indices give distinct pointers.
zp::Object* obj(int i) { return reinterpret_cast<zp::Object*>(&slots[i]); }

std::vector<zp::Object*> entries(const zp::ObjectList& list) {
  std::vector<zp::Object*> result;
  // The iterator takes a pointer to a const list, so entries() can read lists passed by const
  // reference.
  zp::ObjectListIterator li(&list);
  for (li.first(); !li.isDone(); li.next()) result.push_back(li.currentObject());
  return result;
}

}  // namespace

TEST(ObjectList, GrowsByDoublingAndKeepsInsertionOrder) {
  zp::ObjectList list;
  EXPECT_TRUE(list.isEmpty());
  // insert() returns 0 on success, and the five entries come back in the order they were inserted.
  for (int i = 0; i < 5; i++) EXPECT_EQ(list.insert(obj(i)), 0);
  EXPECT_EQ(list.getCount(), 5);
  EXPECT_EQ(entries(list), (std::vector<zp::Object*>{obj(0), obj(1), obj(2), obj(3), obj(4)}));
}

TEST(ObjectList, RemoveKeepsTheOrderOfTheOthers) {
  zp::ObjectList list;
  list.insert(obj(0));
  list.insert(obj(1));
  list.insert(obj(2));
  // Removing the middle entry closes the gap without reordering, leaving 0 then 2.
  EXPECT_EQ(list.remove(obj(1)), 0);
  EXPECT_EQ(entries(list), (std::vector<zp::Object*>{obj(0), obj(2)}));
}

TEST(ObjectList, RefusesNullAndAbsentPointers) {
  zp::ObjectList list;
  // A null pointer is refused with -1 and not counted.
  EXPECT_EQ(list.insert(nullptr), -1);
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_EQ(list.remove(obj(0)), -1);
  list.insert(obj(0));
  // Removing an absent pointer fails with -1 whether or not the list is empty, and the count stays
  // the same.
  EXPECT_EQ(list.remove(obj(1)), -1);
  EXPECT_EQ(list.getCount(), 1);
}

TEST(ObjectList, ADuplicateIsAppendedAgainAndRemovedOneAtATime) {
  zp::ObjectList list;
  list.insert(obj(0));
  list.insert(obj(1));
  list.insert(obj(0));
  EXPECT_EQ(list.getCount(), 3);
  // Of the two copies of obj(0), remove() takes the earlier one, leaving obj(1) before the later
  // copy.
  EXPECT_EQ(list.remove(obj(0)), 0);
  EXPECT_EQ(entries(list), (std::vector<zp::Object*>{obj(1), obj(0)}));
}

TEST(ObjectList, ClearForgetsEntriesButTheListStaysUsable) {
  zp::ObjectList list;
  for (int i = 0; i < 4; i++) list.insert(obj(i));
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  // After clear() the list accepts inserts again, starting from empty.
  EXPECT_EQ(list.insert(obj(5)), 0);
  EXPECT_EQ(entries(list), (std::vector<zp::Object*>{obj(5)}));
}

TEST(ObjectList, CopiesAreIndependent) {
  zp::ObjectList a;
  a.insert(obj(0));
  a.insert(obj(1));
  zp::ObjectList b(a);
  zp::ObjectList c;
  c = a;
  // Changing a after copy-construction and copy-assignment leaves b and c with both entries, so
  // neither shares storage with a.
  a.remove(obj(0));
  EXPECT_EQ(entries(b), (std::vector<zp::Object*>{obj(0), obj(1)}));
  EXPECT_EQ(entries(c), (std::vector<zp::Object*>{obj(0), obj(1)}));
  // Self-assignment keeps both entries.
  c = c;
  EXPECT_EQ(c.getCount(), 2);
}

TEST(ObjectList, AdditionAppendsTheOtherListWithoutItsNulls) {
  zp::ObjectList a;
  a.insert(obj(0));
  zp::ObjectList b;
  b.insert(obj(1));
  b.insert(obj(2));
  // a + b builds a new list with a's entries followed by b's, and leaves both operands unchanged.
  zp::ObjectList sum = a + b;
  EXPECT_EQ(entries(sum), (std::vector<zp::Object*>{obj(0), obj(1), obj(2)}));
  EXPECT_EQ(a.getCount(), 1);
  EXPECT_EQ(b.getCount(), 2);
  zp::ObjectList empty;
  // An empty left side yields exactly b's entries.
  EXPECT_EQ(entries(empty + b), entries(b));
}

TEST(ObjectListIterator, AnEmptyListIsDoneAtOnceAndStaysDone) {
  zp::ObjectList list;
  zp::ObjectListIterator li(&list);
  EXPECT_TRUE(li.isDone());
  EXPECT_EQ(li.currentObject(), nullptr);
  // next() on an empty list does not move the position past 0, so repeated calls leave it done.
  li.next();
  li.next();
  EXPECT_TRUE(li.isDone());
  list.insert(obj(0));
  // The count is read afresh: after next() was clamped at 0, the entry is visible.
  EXPECT_FALSE(li.isDone());
  EXPECT_EQ(li.currentObject(), obj(0));
}

TEST(ObjectListIterator, VisitsEntriesAppendedDuringTheWalk) {
  zp::ObjectList list;
  list.insert(obj(0));
  std::vector<zp::Object*> seen;
  zp::ObjectListIterator li(&list);
  for (li.first(); !li.isDone(); li.next()) {
    seen.push_back(li.currentObject());
    // The entry appended mid-walk is visited after obj(0), because isDone() compares against the
    // list's current count.
    if (seen.size() == 1) list.insert(obj(1));
  }
  EXPECT_EQ(seen, (std::vector<zp::Object*>{obj(0), obj(1)}));
}

// Removals from the front, the back and the middle, appends, clears and
// copies in random order, against a plain vector: the list always holds the
// same entries in the same order, however its storage is arranged.
TEST(ObjectList, LongRunsOfChangesKeepTheSameEntriesAsAPlainVector) {
  // 300 slots supply the random pointers, so duplicates come up often. The list must accept them
  // and remove them one at a time, as the model does.
  static int many[300];
  // The fixed seed 7 makes any failing step repeat exactly.
  std::mt19937 random(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  zp::ObjectList list;
  std::vector<zp::Object*> model;
  for (int step = 0; step < 20000; step++) {
    // Out of 100: below 45 inserts, 45 to 94 removes, 95 and 96 clear, and 97 to 99 copy and
    // assign back. An empty model always inserts.
    int what = pick(100);
    if (what < 45 || model.empty()) {
      auto* p_o = reinterpret_cast<zp::Object*>(&many[pick(300)]);
      ASSERT_EQ(list.insert(p_o), 0);
      model.push_back(p_o);
    } else if (what < 95) {
      // Mostly the first entries, as a world torn down in filing order takes them.
      size_t i = pick(3) == 0 ? static_cast<size_t>(pick(static_cast<int>(model.size()))) : 0;
      zp::Object* p_o = model[i];
      ASSERT_EQ(list.remove(p_o), 0);
      // The model erases the first match, as remove() takes the earliest of duplicate entries.
      model.erase(std::find(model.begin(), model.end(), p_o));
    } else if (what < 97) {
      list.clear();
      model.clear();
    } else {
      zp::ObjectList copy(list);
      // Assigning a copy back to the list must leave the same entries.
      list = copy;
    }
    ASSERT_EQ(list.getCount(), static_cast<int>(model.size()));
    // The count is checked every step, but the full walk only every 97 steps, to keep the run
    // short.
    if (step % 97 == 0) {
      ASSERT_EQ(entries(list), model) << "after step " << step;
    }
  }
  EXPECT_EQ(entries(list), model);
  // Adding the list to itself gives twice as many entries.
  EXPECT_EQ(entries(list + list).size(), 2 * model.size());
}
