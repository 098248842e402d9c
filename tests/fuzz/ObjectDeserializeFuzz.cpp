// Feeds arbitrary bytes as an attribute record to an object and a view object.
// Whatever the record, reading must end and leave the objects sound: no more
// interests than an object holds, finite positions and speeds, text that is
// UTF-8, and a text that reads back into another object.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <zephel/core/LogManager.h>
#include <zephel/core/utf8.h>
#include <zephel/graphics/ViewObject.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Object.h>
#include <zephel/world/WorldManager.h>

namespace {

struct Setup {
  zp::Object* p_object = nullptr;
  zp::ViewObject* p_view_object = nullptr;
  zp::Object* p_copy = nullptr;
  Setup() {
    // Refusals are explained in the log; nobody reads it here.
    setenv("ZEPHEL_LOG", "/dev/null", 1);
    zp::LogManager::getInstance().startUp();
    zp::ResourceManager::getInstance().startUp();
    zp::WorldManager& world_manager = zp::WorldManager::getInstance();
    world_manager.startUp();
    world_manager.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
    world_manager.setView(zp::Box(zp::Vector(0, 0), 80, 24));
    p_object = new zp::Object();
    p_view_object = new zp::ViewObject();
    p_copy = new zp::Object();
  }
};

void checkSound(const zp::Object* p_o) {
  if (p_o->getEventCount() < 0 || p_o->getEventCount() > zp::MAX_OBJ_EVENTS) std::abort();
  const zp::Vector position = p_o->getPosition();
  if (!std::isfinite(position.getX()) || !std::isfinite(position.getY())) std::abort();
  if (!std::isfinite(p_o->getSpeed()) || !std::isfinite(p_o->getShape().getSize())) std::abort();
  const zp::Path path = p_o->getPath();
  for (int i = 0; i < path.getNodeCount(); i++)
    if (!std::isfinite(path.getNode(i).getX()) || !std::isfinite(path.getNode(i).getY())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  const std::string record(reinterpret_cast<const char*>(data), size);
  if (setup.p_object->deserialize(record) != 0) std::abort();
  checkSound(setup.p_object);
  if (setup.p_view_object->deserialize(record) != 0) std::abort();
  checkSound(setup.p_view_object);
  const int location = setup.p_view_object->getLocation();
  if (location < -1 || location > zp::BOTTOM_RIGHT) std::abort();

  // Text is read only when it is UTF-8.
  size_t bad_offset = 0;
  if (!zp::isUtf8(setup.p_object->getType(), bad_offset) ||
      !zp::isUtf8(setup.p_view_object->getViewString(), bad_offset))
    std::abort();
  // What was read is written and read again by another object, text and all.
  setup.p_copy->deserialize(setup.p_object->serialize("ALL"));
  checkSound(setup.p_copy);
  if (!setup.p_object->getType().empty() && setup.p_copy->getType() != setup.p_object->getType()) std::abort();
  // An empty path is written as an absent one, which leaves the copy's alone.
  const int nodes = setup.p_object->getPath().getNodeCount();
  if (nodes > 0 && setup.p_copy->getPath().getNodeCount() != nodes) std::abort();
  return 0;
}
