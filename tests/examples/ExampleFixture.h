// What the examples' headless tests share: the log in a temporary file, the
// working directory in the example's staged run directory (so that the real
// sprites, maps and sounds are read), a headless display and the resource,
// world and path managers started; and a loop pass that the test drives.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <zephel/zephel.h>

#include "LogCapture.h"

namespace zp_test {

class ExampleFixture : public LogCapture {
 protected:
  explicit ExampleFixture(std::string new_example) : example(std::move(new_example)) {}

  void SetUp() override {
    LogCapture::SetUp();
    const char* examples_dir = std::getenv("ZP_EXAMPLES_DIR");
    ASSERT_NE(examples_dir, nullptr);
    ASSERT_EQ(chdir((std::string(examples_dir) + "/" + example + "/run").c_str()), 0);
    zp::Config::getInstance().loadConfig("headless:true,");
    ASSERT_EQ(zp::DisplayManager::getInstance().startUp(), 0);
    ASSERT_EQ(zp::ResourceManager::getInstance().startUp(), 0);
    zp::WorldManager& world_manager = zp::WorldManager::getInstance();
    ASSERT_EQ(world_manager.startUp(), 0);
    world_manager.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
    world_manager.setView(zp::Box(zp::Vector(0, 0), 80, 24));
    ASSERT_EQ(zp::PathManager::getInstance().startUp(), 0);
  }

  void TearDown() override {
    zp::PathManager::getInstance().shutDown();
    zp::WorldManager& world_manager = zp::WorldManager::getInstance();
    if (world_manager.isStarted()) world_manager.shutDown();
    zp::ResourceManager::getInstance().shutDown();
    zp::DisplayManager::getInstance().shutDown();
    zp::GameManager::getInstance().setGameOver(false);
    zp::Config::getInstance().reset();
    LogCapture::TearDown();
  }

  // One pass of the loop without pacing: the step event, the world's update,
  // its drawing and the path finder's time.
  void step(int passes = 1) {
    for (int i = 0; i < passes; i++) {
      zp::EventStep step_event(step_count++);
      zp::GameManager::getInstance().onEvent(&step_event);
      zp::WorldManager::getInstance().update();
      zp::WorldManager::getInstance().draw();
      zp::PathManager::getInstance().cycle(30);
    }
  }

  // A key as the input manager delivers it, then a pass of the loop.
  void key(int key, int action = zp::Keyboard::KEY_PRESSED) {
    zp::EventKeyboard keyboard;
    keyboard.setKey(key);
    keyboard.setKeyboardAction(action);
    zp::InputManager::getInstance().onEvent(&keyboard);
    step();
  }

  // The first object of a type, active or not, or null.
  static zp::Object* firstOfType(const std::string& type) {
    zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects(true);
    zp::ObjectListIterator li(&all);
    for (li.first(); !li.isDone(); li.next())
      if (li.currentObject()->getType() == type) return li.currentObject();
    return nullptr;
  }

  static int countOfType(const std::string& type) {
    int n = 0;
    zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects(true);
    zp::ObjectListIterator li(&all);
    for (li.first(); !li.isDone(); li.next())
      if (li.currentObject()->getType() == type) n++;
    return n;
  }

  // The view object showing this label, or null.
  static zp::ViewObject* view(const std::string& label) {
    zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects(true);
    zp::ObjectListIterator li(&all);
    for (li.first(); !li.isDone(); li.next()) {
      auto* p_view = dynamic_cast<zp::ViewObject*>(li.currentObject());
      if (p_view != nullptr && p_view->getViewString() == label) return p_view;
    }
    return nullptr;
  }

  static bool soundPlaying(const std::string& label) {
    zp::Sound* p_sound = zp::ResourceManager::getInstance().getSound(label);
    return p_sound != nullptr && p_sound->getStatus() == sf::SoundSource::Playing;
  }

  std::string example;
  int step_count = 1;
};

}  // namespace zp_test
