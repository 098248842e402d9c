/*
 * Starts a headless engine for the game's tests, in order: the log capture, the configuration,
 * then the display, resource and world managers, with the world and view both 80 x 24. Each sprite
 * label is then loaded from a file written at its test size, and one sound file serves every sound
 * label and the music. step() drives the loop by hand while objectsOfType, soundPlaying and
 * musicPlaying let a test inspect the result. TearDown shuts the managers down in reverse order
 * and resets the configuration, so the next test starts from defaults.
 */
#include "GameFixture.h"

#include <zephel/audio/Music.h>
#include <zephel/audio/Sound.h>
#include <zephel/core/Config.h>
#include <zephel/core/GameManager.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/Object.h>
#include <zephel/world/Vector.h>
#include <zephel/world/WorldManager.h>
#include "TestFiles.h"

namespace zp_test {

namespace {

// Shared by SetUp, which loads these labels, and stopSounds, which stops them, so a label added
// here is both loaded and stopped.
const char* const SOUND_LABELS[] = {"drop-bag", "drop-empty", "order-fail", "order-success", "pickup"};

}  // namespace

void GameFixture::SetUp() {
  LogCapture::SetUp();
  // The headless setting goes in before any manager below starts.
  zp::Config::getInstance().loadConfig("headless:true,");
  // A failing ASSERT_EQ returns from SetUp at once, so later managers may stay unstarted; TearDown
  // allows for that.
  ASSERT_EQ(zp::DisplayManager::getInstance().startUp(), 0);
  zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
  ASSERT_EQ(resource_manager.startUp(), 0);
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  ASSERT_EQ(world_manager.startUp(), 0);
  // Boundary and view are the same box, so the whole world is always in view.
  world_manager.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
  world_manager.setView(zp::Box(zp::Vector(0, 0), 80, 24));

  struct SpriteSize {
    const char* label;
    int width, height;
  };
  const SpriteSize sprites[] = {
      {"game-start", 20, 5}, {"game-over", 20, 5}, {"cursor-default", 1, 1}, {"cursor-hover", 1, 1},
      {"bin", 11, 5},        {"item-apple", 3, 2}, {"item-bread", 3, 2},     {"item-carrot", 3, 2},
      {"item-cheese", 3, 2}, {"item-egg", 3, 2},   {"item-fish", 3, 2},      {"item-milk", 3, 2},
  };
  for (const SpriteSize& s : sprites) {
    // The file's name is the label plus ".txt", and its picture is exactly width by height, so
    // tests know each object's size.
    const std::string path = writeSprite(std::string(s.label) + ".txt", s.width, s.height);
    ASSERT_EQ(resource_manager.loadSprite(path, s.label), 0) << s.label;
  }
  // Two seconds is long enough that a sound is still playing when a test checks it a few steps
  // later.
  const std::string wav = writeWav("tone.wav", 2.0f);
  for (const char* label : SOUND_LABELS) ASSERT_EQ(resource_manager.loadSound(wav, label), 0) << label;
  ASSERT_EQ(resource_manager.loadMusic(wav, "main-music"), 0);
}

void GameFixture::TearDown() {
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  // Guarded because SetUp may have returned before the world manager started.
  if (world_manager.isStarted()) world_manager.shutDown();
  zp::ResourceManager::getInstance().shutDown();
  zp::DisplayManager::getInstance().shutDown();
  // Without the reset, the headless setting would carry into the next test.
  zp::Config::getInstance().reset();
  LogCapture::TearDown();
}

// Each pass sends a step event carrying the current count, then updates and draws the world. From
// a fresh fixture, step(3) sends counts 1, 2 and 3 and leaves step_count at 4.
void GameFixture::step(int passes) {
  for (int i = 0; i < passes; i++) {
    zp::EventStep step_event(step_count);
    zp::GameManager::getInstance().onEvent(&step_event);
    zp::WorldManager::getInstance().update();
    zp::WorldManager::getInstance().draw();
    step_count++;
  }
}

void GameFixture::pressKey(int key) {
  zp::EventKeyboard keyboard;
  keyboard.setKey(key);
  // A press only; no release event follows it.
  keyboard.setKeyboardAction(zp::Keyboard::KEY_PRESSED);
  zp::InputManager::getInstance().onEvent(&keyboard);
}

zp::ObjectList GameFixture::objectsOfType(const std::string& type) const {
  // true brings in inactive objects as well as active ones.
  zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects(true);
  zp::ObjectList result;
  zp::ObjectListIterator li(&all);
  // Types must match exactly; the result holds the world's own objects.
  for (li.first(); !li.isDone(); li.next())
    if (li.currentObject()->getType() == type) result.insert(li.currentObject());
  return result;
}

int GameFixture::countOfType(const std::string& type) const { return objectsOfType(type).getCount(); }

zp::Object* GameFixture::firstOfType(const std::string& type) const {
  zp::ObjectList found = objectsOfType(type);
  zp::ObjectListIterator li(&found);
  return li.currentObject();
}

bool GameFixture::soundPlaying(const std::string& label) const {
  zp::Sound* p_sound = zp::ResourceManager::getInstance().getSound(label);
  // An unloaded label gives null, which counts as not playing.
  return p_sound != nullptr && p_sound->getStatus() == sf::SoundSource::Playing;
}

bool GameFixture::musicPlaying(const std::string& label) const {
  zp::Music* p_music = zp::ResourceManager::getInstance().getMusic(label);
  return p_music != nullptr && p_music->getStatus() == sf::SoundSource::Playing;
}

// Music is left playing; only the labels in SOUND_LABELS are stopped.
void GameFixture::stopSounds() const {
  for (const char* label : SOUND_LABELS) {
    zp::Sound* p_sound = zp::ResourceManager::getInstance().getSound(label);
    if (p_sound != nullptr) p_sound->stop();
  }
}

}  // namespace zp_test
