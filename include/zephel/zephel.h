/// \file
/// Zephel, the whole public engine in one include: the managers, the world and
/// its objects, events, drawing, sprites, sound, input, the network, grids
/// (field of view, Dijkstra maps) and path finding.
///
/// \code
/// #include <zephel/zephel.h>
///
/// int main() {
///   zp::GameManager& game_manager = zp::GameManager::getInstance();
///   if (game_manager.startUp() != 0) return 1;
///   // ... create objects ...
///   game_manager.run();
///   game_manager.shutDown();
/// }
/// \endcode

/// \namespace zp
/// Everything of the engine: the managers (each a singleton reached through
/// its getInstance), the objects and their events, and the free functions
/// that go with them.
#pragma once

#include <zephel/audio/AudioDevice.h>
#include <zephel/audio/Music.h>
#include <zephel/audio/Sound.h>
#include <zephel/core/Clock.h>
#include <zephel/core/Config.h>
#include <zephel/loop/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/Manager.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/core/Random.h>
#include <zephel/core/utf8.h>
#include <zephel/core/utility.h>
#include <zephel/core/Event.h>
#include <zephel/events/EventCollision.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventNetwork.h>
#include <zephel/events/EventOut.h>
#include <zephel/events/EventPath.h>
#include <zephel/events/EventStep.h>
#include <zephel/events/EventText.h>
#include <zephel/events/EventTimer.h>
#include <zephel/events/EventView.h>
#include <zephel/graphics/Animation.h>
#include <zephel/core/Color.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Shape.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/world/ViewObject.h>
#include <zephel/grid/BitGrid.h>
#include <zephel/grid/DijkstraMap.h>
#include <zephel/grid/FieldOfView.h>
#include <zephel/grid/MapGenerator.h>
#include <zephel/grid/TerrainMap.h>
#include <zephel/grid/TextMap.h>
#include <zephel/grid/WorldGrid.h>
#include <zephel/input/InputManager.h>
#include <zephel/input/Recorder.h>
#include <zephel/input/ReplayFile.h>
#include <zephel/input/Replayer.h>
#include <zephel/net/NetworkManager.h>
#include <zephel/path/DijkstraRequest.h>
#include <zephel/path/PathFind.h>
#include <zephel/path/PathManager.h>
#include <zephel/path/PathMap.h>
#include <zephel/path/SpareStorage.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/splash/Splash.h>
#include <zephel/splash/SplashZephel.h>
#include <zephel/geometry/Box.h>
#include <zephel/world/Object.h>
#include <zephel/geometry/Path.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/SpatialGrid.h>
#include <zephel/geometry/Vector.h>
#include <zephel/world/WorldManager.h>
