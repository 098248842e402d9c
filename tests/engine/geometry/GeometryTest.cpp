/*
 * Checks the geometry values: Vector arithmetic with exact equality, the Path cursor and its
 * limits, closed boxes for containment and intersection, distance and inclusive ranges, and the
 * text forms that toString writes for numbers, booleans and paths.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <zephel/core/utility.h>
#include <zephel/world/Box.h>
#include <zephel/world/Path.h>
#include <zephel/world/Vector.h>

TEST(Vector, MagnitudeNormalizeAndScale) {
  zp::Vector v(3, 4);
  EXPECT_FLOAT_EQ(v.getMagnitude(), 5);
  v.normalize();
  EXPECT_FLOAT_EQ(v.getX(), 0.6f);
  EXPECT_FLOAT_EQ(v.getY(), 0.8f);
  zp::Vector zero;
  // A zero vector has no direction; normalizing must leave it at (0, 0) instead of dividing by its
  // zero magnitude.
  zero.normalize();
  EXPECT_EQ(zero, zp::Vector(0, 0));
  zp::Vector s(1.5f, -2);
  s.scale(2);
  EXPECT_EQ(s, zp::Vector(3, -4));
}

TEST(Vector, ArithmeticAndExactEquality) {
  zp::Vector a(1, 2);
  zp::Vector b(0.5f, -1);
  EXPECT_EQ(a + b, zp::Vector(1.5f, 1));
  EXPECT_EQ(a - b, zp::Vector(0.5f, 3));
  a += b;
  EXPECT_EQ(a, zp::Vector(1.5f, 1));
  // Equality has no tolerance, so values that differ only in the last float bits are unequal.
  EXPECT_NE(zp::Vector(0.1f, 0), zp::Vector(0.1000001f, 0));
}

TEST(Path, CursorIsClampedAndSetIndexRefusesOutsideTheRoute) {
  zp::Path empty;
  EXPECT_TRUE(empty.isDone());
  // An empty path is already done, and its current node falls back to (0, 0).
  EXPECT_EQ(empty.getCurrentNode(), zp::Vector(0, 0));

  zp::Path path;
  path.addNode(zp::Vector(1, 2));
  path.addNode(zp::Vector(3, 4));
  EXPECT_EQ(path.getCurrentNode(), zp::Vector(1, 2));
  path.next();
  path.next();
  // Three steps on two nodes stop at index 2, one past the last node, which is what isDone
  // reports; the cursor does not wrap.
  path.next();
  EXPECT_EQ(path.getIndex(), 2);
  EXPECT_TRUE(path.isDone());
  // Index 2 is outside the two-node route, so it is refused with -1 and the cursor stays where it
  // was.
  EXPECT_EQ(path.setIndex(2), -1);
  EXPECT_EQ(path.getIndex(), 2);
  EXPECT_EQ(path.setIndex(1), 0);
  EXPECT_EQ(path.getCurrentNode(), zp::Vector(3, 4));
  path.clear();
  EXPECT_EQ(path.getNodeCount(), 0);
  EXPECT_EQ(path.getIndex(), 0);
}

TEST(Geometry, BoxesAreClosedIntervals) {
  zp::Box two(zp::Vector(0, 0), 2, 2);
  // The far corner (2, 2) of a box at (0, 0) of size 2 counts as inside, so both ends are closed.
  EXPECT_TRUE(zp::boxContainsPosition(two, zp::Vector(2, 2)));
  EXPECT_TRUE(zp::boxContainsPosition(two, zp::Vector(0, 1)));
  EXPECT_FALSE(zp::boxContainsPosition(two, zp::Vector(2.01f, 2)));

  struct Case {
    zp::Box a;
    zp::Box b;
    bool intersect;
  };
  const Case cases[] = {
      {zp::Box(zp::Vector(0, 0), 1, 1), zp::Box(zp::Vector(1, 0), 1, 1), true},  // shared edge
      {zp::Box(zp::Vector(0, 0), 1, 1), zp::Box(zp::Vector(1, 1), 1, 1), true},  // shared corner
      {zp::Box(zp::Vector(0, 0), 1, 1), zp::Box(zp::Vector(1.5f, 0), 1, 1), false},
      {zp::Box(zp::Vector(0, 0), 10, 10), zp::Box(zp::Vector(2, 2), 1, 1), true},  // one inside the other
      {zp::Box(zp::Vector(5, 5), 0, 0), zp::Box(zp::Vector(4, 4), 1, 1), true},    // a point on a corner
      {zp::Box(zp::Vector(5, 5), 0, 0), zp::Box(zp::Vector(5.5f, 4), 1, 2), false},
      {zp::Box(zp::Vector(0, 0), 1, 5), zp::Box(zp::Vector(0, 6), 1, 1), false},  // apart vertically
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zp::boxIntersectsBox(c.a, c.b), c.intersect);
    // Both orders are checked so that the test cannot pass with a one-sided comparison.
    EXPECT_EQ(zp::boxIntersectsBox(c.b, c.a), c.intersect);
  }
}

TEST(Geometry, DistanceAndRange) {
  // A 3-4-5 triangle: the points differ by 3 in x and 4 in y.
  EXPECT_FLOAT_EQ(zp::distance(zp::Vector(1, 1), zp::Vector(4, 5)), 5);
  EXPECT_FLOAT_EQ(zp::distance(zp::Vector(-1, 0), zp::Vector(1, 0)), 2);
  EXPECT_TRUE(zp::valueInRange(0, 0, 4));
  // Both bounds belong to the range.
  EXPECT_TRUE(zp::valueInRange(4, 0, 4));
  EXPECT_FALSE(zp::valueInRange(5, 0, 4));
  EXPECT_FALSE(zp::valueInRange(-1, 0, 4));
}

TEST(ValueWriters, WriteTheAttributeTextForms) {
  EXPECT_EQ(zp::toString(-42), "-42");
  EXPECT_EQ(zp::toString(0.1f), "0.1");
  EXPECT_EQ(zp::toString(100.0f), "100");
  EXPECT_EQ(zp::toString(0.99f), "0.99");
  EXPECT_EQ(zp::toString(-0.5f), "-0.5");
  // Floats are written with six significant digits and switch to exponent form when that is
  // shorter, as in the %g style; 1234567 becomes 1.23457e+06.
  EXPECT_EQ(zp::toString(1234567.0f), "1.23457e+06");
  EXPECT_EQ(zp::toString(true), "true");
  EXPECT_EQ(zp::toString(false), "false");
  zp::Path path;
  EXPECT_EQ(zp::toString(path), "");
  path.addNode(zp::Vector(1, 2));
  path.addNode(zp::Vector(3, 4));
  path.next();
  // Each node is written as "x y|", and the cursor moved by next() is not part of the text.
  EXPECT_EQ(zp::toString(path), "1 2|3 4|");
}
