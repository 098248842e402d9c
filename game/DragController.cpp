#include "DragController.h"

#include <zephel/audio/Sound.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventStep.h>
#include <zephel/input/InputManager.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/Vector.h>
#include <zephel/world/WorldManager.h>
#include "DragTarget.h"
#include "Item.h"
#include "OrderManager.h"

namespace {

// A missing sound (no audio device, a file that did not load) stays silent.
void playSound(const char* label) {
  zp::Sound* p_sound = zp::ResourceManager::getInstance().getSound(label);
  if (p_sound != nullptr) p_sound->play(false);
}

// Left and top edges only: the upper and the lower bins share an edge, and the
// pointer on it is on the first row of the lower one, as the pixel it stands for is.
bool holdsPointer(zp::Box box, zp::Vector pointer) {
  const zp::Vector corner = box.getCorner();
  return corner.getX() <= pointer.getX() && pointer.getX() < corner.getX() + box.getHorizontal() &&
         corner.getY() <= pointer.getY() && pointer.getY() < corner.getY() + box.getVertical();
}

}  // namespace

DragController::DragController() : p_hovered(nullptr), carried(NO_ITEM), button_down(false) {
  setType("DragController");
  setSolidness(zp::SOFT);
  setAltitude(4);
  updateSprite();
  registerInterest(zp::MSE_EVENT);
  registerInterest(zp::STEP_EVENT);
  registerInterest(GAME_OVER_EVENT);
  zp::Box boundary = zp::WorldManager::getInstance().getBoundary();
  setPosition(zp::Vector(boundary.getHorizontal() * 0.5f, boundary.getVertical() * 0.5f));
}

DragController::~DragController() = default;

int DragController::eventHandler(const zp::Event* p_event) {
  const std::string type = p_event->getType();
  if (type == zp::MSE_EVENT) {
    const auto* p_mouse = dynamic_cast<const zp::EventMouse*>(p_event);
    if (p_mouse == nullptr || p_mouse->getMouseAction() != zp::Mouse::MOVED) return 0;
    setPosition(p_mouse->getMousePosition());
    DragTarget* p_target = targetUnderPointer();
    if (p_target != p_hovered) {
      p_hovered = p_target;
      updateSprite();
    }
    return 1;
  }
  if (type == zp::STEP_EVENT) {
    step();
    return 1;
  }
  if (type == GAME_OVER_EVENT) {
    zp::WorldManager::getInstance().markForDelete(this);
    return 0;
  }
  return 0;
}

DragTarget* DragController::targetUnderPointer() {
  const zp::Vector pointer = getPosition();
  zp::ObjectList under = zp::WorldManager::getInstance().getCollisions(this, pointer);
  zp::ObjectListIterator li(&under);
  for (li.first(); !li.isDone(); li.next()) {
    auto* p_target = dynamic_cast<DragTarget*>(li.currentObject());
    if (p_target != nullptr && holdsPointer(zp::getWorldBox(p_target), pointer)) return p_target;
  }
  return nullptr;
}

void DragController::updateSprite() {
  if (carried != NO_ITEM) {
    const ItemInfo* p_info = getItemInfo(static_cast<Item>(carried));
    if (p_info != nullptr) setSprite(p_info->second);
  } else if (p_hovered != nullptr) {
    setSprite("cursor-hover");
  } else {
    setSprite("cursor-default");
  }
}

bool DragController::leftButtonDown() const {
  // Through the input manager, which knows the mouse of a window and of a
  // terminal alike, and which a recording notes and a replay answers.
  return zp::InputManager::getInstance().isButtonDown(zp::Mouse::LEFT);
}

void DragController::step() {
  const bool down = leftButtonDown();
  if (down == button_down) return;
  button_down = down;

  if (down) {
    if (p_hovered == nullptr || carried != NO_ITEM) return;
    int item = p_hovered->pickUp();
    if (item == NO_ITEM) return;
    carried = item;
    updateSprite();
    playSound("pickup");
    return;
  }

  int result = -1;
  if (carried != NO_ITEM) {
    if (p_hovered != nullptr) result = p_hovered->drop(carried);
    carried = NO_ITEM;
    updateSprite();
  }
  playSound(result == 0 ? "drop-bag" : "drop-empty");
}

DragTarget* DragController::getHovered() const { return p_hovered; }
int DragController::getCarried() const { return carried; }
