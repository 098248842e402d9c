/*
 * Checks how the scene graph files objects by their state and how it answers collision queries.
 * The filing helper turns every list that holds an object into one line of names, once per entry,
 * so a setter's effect can be compared with an expected string. The setter steps run in order on
 * one object, each starting from the state the previous steps left. Other tests cover the error
 * logged when an inactive object changes type, visible lists asked for outside the altitudes, and
 * which objects a box meets and in what order.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/WorldManager.h>
#include "WorldFixture.h"

using zp_test::Probe;
using zp_test::WorldFixture;

namespace {

class SceneGraphTest : public WorldFixture {};

zp::SceneGraph& sceneGraph() { return zp::WorldManager::getInstance().getSceneGraph(); }

// Counts every entry equal to the object, so an object filed twice in one list gives 2, not 1.
int occurrences(const zp::ObjectList& list, const zp::Object* p_o) {
  int n = 0;
  zp::ObjectListIterator li(&list);
  for (li.first(); !li.isDone(); li.next())
    if (li.currentObject() == p_o) n++;
  return n;
}

// Every list of the scene graph that holds the object, once per entry, e.g.
// "active solid visible2 type:T".
std::string filing(const zp::Object* p_o) {
  std::string s;
  auto add = [&](const std::string& name, const zp::ObjectList& list) {
    // The name is added once per occurrence, and a space goes between names but not before the
    // first, e.g. "active solid".
    for (int i = occurrences(list, p_o); i > 0; i--) s += (s.empty() ? "" : " ") + name;
  };
  add("active", sceneGraph().activeObjects());
  add("inactive", sceneGraph().inactiveObjects());
  add("solid", sceneGraph().solidObjects());
  // Only the types T and U are looked at, so filing under any other type would not show here.
  for (int altitude = 0; altitude <= zp::MAX_ALTITUDE; altitude++)
    add("visible" + std::to_string(altitude), sceneGraph().visibleObjects(altitude));
  for (const char* type : {"T", "U"}) add(std::string("type:") + type, sceneGraph().objectsOfType(type));
  return s;
}

}  // namespace

TEST_F(SceneGraphTest, EverySetterKeepsTheObjectFiledWhereItBelongs) {
  struct Step {
    const char* name;
    std::function<int(zp::Object*)> act;
    std::string expected;
  };
  auto nothing = [](zp::Object*) { return 0; };
  // Each expected line is the filing after this step and all earlier ones. While the object is
  // inactive, changes to altitude, solidness and visibility leave only "inactive", yet they still
  // change the object: reactivated as spectral and invisible, it shows as only "active type:U".
  const Step steps[] = {
      {"new", nothing, "active solid visible2 type:T"},
      {"deactivate", [](zp::Object* p) { return p->setActive(false); }, "inactive"},
      {"reactivate", [](zp::Object* p) { return p->setActive(true); }, "active solid visible2 type:T"},
      {"soft", [](zp::Object* p) { return p->setSolidness(zp::SOFT); }, "active solid visible2 type:T"},
      {"spectral", [](zp::Object* p) { return p->setSolidness(zp::SPECTRAL); }, "active visible2 type:T"},
      {"hard again", [](zp::Object* p) { return p->setSolidness(zp::HARD); }, "active solid visible2 type:T"},
      {"invisible", [](zp::Object* p) { return p->setVisible(false); }, "active solid type:T"},
      {"altitude 4 while invisible", [](zp::Object* p) { return p->setAltitude(4); }, "active solid type:T"},
      {"visible again", [](zp::Object* p) { return p->setVisible(true); }, "active solid visible4 type:T"},
      {"altitude 0", [](zp::Object* p) { return p->setAltitude(0); }, "active solid visible0 type:T"},
      {"type U",
       [](zp::Object* p) {
         p->setType("U");
         return 0;
       },
       "active solid visible0 type:U"},
      {"new box",
       [](zp::Object* p) {
         p->setBox(zp::Box(zp::Vector(-1, -1), 2, 2));
         return 0;
       },
       "active solid visible0 type:U"},
      {"deactivate again", [](zp::Object* p) { return p->setActive(false); }, "inactive"},
      {"altitude 3 while inactive", [](zp::Object* p) { return p->setAltitude(3); }, "inactive"},
      {"spectral while inactive", [](zp::Object* p) { return p->setSolidness(zp::SPECTRAL); }, "inactive"},
      {"invisible while inactive", [](zp::Object* p) { return p->setVisible(false); }, "inactive"},
      {"reactivated as changed", [](zp::Object* p) { return p->setActive(true); }, "active type:U"},
      {"visible at its new altitude", [](zp::Object* p) { return p->setVisible(true); }, "active visible3 type:U"},
  };
  auto* p_o = new Probe("T");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(step.act(p_o), 0);
    EXPECT_EQ(filing(p_o), step.expected);
  }
  // The setters called while the object was inactive still took effect.
  EXPECT_EQ(p_o->getAltitude(), 3);
  EXPECT_EQ(p_o->getSolidness(), zp::SPECTRAL);
}

TEST_F(SceneGraphTest, ChangingTheTypeOfAnInactiveObjectLogsTheRemovalError) {
  auto* p_o = new Probe("T");
  ASSERT_EQ(p_o->setActive(false), 0);
  const std::string message =
      "SceneGraph::updateType(): Error! Unable to remove Object (" + std::to_string(p_o->getId()) + ") type T";
  // The inactive object is not in the type list, so removing it from type T fails and updateType
  // returns -1 after logging.
  EXPECT_EQ(sceneGraph().updateType(p_o, "U"), -1);
  EXPECT_EQ(countLogged(message), 1);

  // The object takes the new type all the same, and is filed by it once active.
  p_o->setType("U");
  // setType goes through the same update, so the error is logged a second time.
  EXPECT_EQ(countLogged(message), 2);
  EXPECT_EQ(p_o->getType(), "U");
  // Once active again, the object is filed under the type it took while inactive.
  ASSERT_EQ(p_o->setActive(true), 0);
  EXPECT_EQ(filing(p_o), "active solid visible2 type:U");
}

TEST_F(SceneGraphTest, VisibleObjectsOutsideTheAltitudesIsEmptyWithAWarning) {
  new Probe();
  // 5 is above the top altitude and -1 below 0; both give an empty list with a warning, while the
  // probe still shows at altitude 2.
  for (int altitude : {5, -1}) {
    SCOPED_TRACE(altitude);
    EXPECT_TRUE(sceneGraph().visibleObjects(altitude).isEmpty());
    EXPECT_TRUE(
        logged("SceneGraph::visibleObjects(): Warning! altitude " + std::to_string(altitude) + " not in [0,4]."));
  }
  EXPECT_EQ(sceneGraph().visibleObjects(2).getCount(), 1);
}

TEST_F(SceneGraphTest, CollisionsAreTheOtherActiveSolidObjectsThatTheBoxMeetsInFilingOrder) {
  // Unit boxes on cell corners, so that shared edges are exact.
  auto place = [](zp::Solidness solidness, float x, float y) {
    auto* p = new Probe();
    p->setBox(zp::Box(zp::Vector(0, 0), 1, 1));
    p->setPosition(zp::Vector(x, y));
    p->setSolidness(solidness);
    return p;
  };
  // The mover stands at the origin, but the query places it at (10, 10), where its unit box covers
  // 10 to 11 on both axes.
  Probe* p_mover = place(zp::HARD, 0, 0);
  Probe* p_soft = place(zp::SOFT, 10.5f, 10);
  Probe* p_spectral = place(zp::SPECTRAL, 10, 10);
  Probe* p_inactive = place(zp::HARD, 10, 10);
  p_inactive->setActive(false);
  Probe* p_edge = place(zp::HARD, 11, 10);  // shares the right edge
  Probe* p_corner = place(zp::HARD, 9, 9);  // shares the top-left corner
  // A gap of 0.01 past the right edge, so this box only nearly touches.
  Probe* p_clear = place(zp::HARD, 11.01f, 10);
  Probe* p_hard = place(zp::HARD, 10, 10.5f);

  // The four answers come in the order their objects were created: SOFT counts as solid, while the
  // spectral, the inactive and the clear object are left out.
  zp::ObjectList found = sceneGraph().getCollisions(p_mover, zp::Vector(10, 10));
  ASSERT_EQ(found.getCount(), 4);
  zp::ObjectListIterator li(&found);
  for (zp::Object* expected : {static_cast<zp::Object*>(p_soft), static_cast<zp::Object*>(p_edge),
                               static_cast<zp::Object*>(p_corner), static_cast<zp::Object*>(p_hard)}) {
    EXPECT_EQ(li.currentObject(), expected);
    li.next();
  }
  EXPECT_EQ(occurrences(found, p_spectral) + occurrences(found, p_inactive) + occurrences(found, p_clear), 0);

  // The object itself never collides with itself, even where it stands, and a
  // spectral object can still ask what it would meet.
  EXPECT_EQ(occurrences(sceneGraph().getCollisions(p_hard, p_hard->getPosition()), p_hard), 0);
  // The spectral object is not among the solid objects, so its own query meets the same four
  // others.
  EXPECT_EQ(sceneGraph().getCollisions(p_spectral, zp::Vector(10, 10)).getCount(), 4);
}
