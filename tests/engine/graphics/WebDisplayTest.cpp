// The game served to browser pages, seen from a page's side of the socket
// (real sockets on 127.0.0.1): the page, its files and the refusals of what
// is not a page's; frames as the cells that changed, the whole screen first,
// nothing when nothing changed, the latest screen to a page that fell
// behind; the first page plays and the others watch until it leaves; the
// player's keys and mouse as the game's events; sounds played in the pages;
// and what a hostile page sends or holds costs a connection, not the game.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/audio/Music.h>
#include <zephel/audio/Sound.h>
#include <zephel/core/Config.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include "graphics/WebDisplay.h"
#include "net/WebServer.h"
#include "InputRecorder.h"
#include "WebClient.h"
#include "WorldFixture.h"

namespace {

using zp_test::InputRecord;
using zp_test::WebClient;

// A page's picture of the screen, built from the frames it was sent.
struct Model {
  // One cell as a frame carries it: its code point, a flags byte whose bit 0 is matched against
  // the screen's wide_tail and bit 1 against whether the cell has a background of its own, and the
  // ink and paper colours.
  struct Cell {
    char32_t ch = 0;
    int flags = 0;
    sf::Color ink;
    sf::Color paper;
  };
  int columns = 0;
  int rows = 0;
  // Row-major: cell (x, y) sits at y * columns + x, the same index matchesScreen() reads.
  std::vector<Cell> cells;
  // Counts only the frames that apply() accepted to their end.
  int frames = 0;
  size_t last_cells = 0;  // cells in the last frame

  // Applies one binary frame; false when it is not one.
  bool apply(const std::string& frame) {
    // Bytes pass through unsigned char first, so a byte above 127 is not sign-extended before the
    // shifts below.
    const auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(frame[i])); };
    // The header is 8 bytes and starts with type 1; anything shorter or of another type is refused
    // before any field changes.
    if (frame.size() < 8 || byte(0) != 1) return false;
    // Sizes are 16-bit little-endian: the bytes 0x50 0x00 give 80 columns.
    columns = static_cast<int>(byte(1) | byte(2) << 8);
    rows = static_cast<int>(byte(3) | byte(4) << 8);
    // resize() keeps the cells already held, so a frame that carries only changed runs updates the
    // picture the frames before it left.
    cells.resize(static_cast<size_t>(columns * rows));
    // Reset here and summed over the runs below, so a whole first frame of 80 x 24 leaves 1920.
    last_cells = 0;
    // Bytes 5 to 7 are not read into the model; the first test checks them against the configured
    // background colour.
    size_t at = 8;
    // The body is a list of runs: a 6-byte head holding a 32-bit first cell index and a 16-bit
    // count, then count cells of 10 bytes each. One changed cell makes 8 + 6 + 10 = 24 bytes.
    while (at < frame.size()) {
      // A run head cut short refuses the frame; cells written by earlier runs keep their new
      // values, and frames is not counted.
      if (at + 6 > frame.size()) return false;
      const size_t first = byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
      const size_t count = byte(at + 4) | byte(at + 5) << 8;
      at += 6;
      // Both the payload and the grid must hold the whole run before any of its cells is written.
      if (at + count * 10 > frame.size() || first + count > cells.size()) return false;
      for (size_t c = 0; c < count; c++, at += 10) {
        Cell& cell = cells[first + c];
        // Three bytes hold any code point, since none exceeds 0x10FFFF.
        cell.ch = static_cast<char32_t>(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16);
        cell.flags = static_cast<int>(byte(at + 3));
        cell.ink = sf::Color(static_cast<sf::Uint8>(byte(at + 4)), static_cast<sf::Uint8>(byte(at + 5)),
                             static_cast<sf::Uint8>(byte(at + 6)));
        cell.paper = sf::Color(static_cast<sf::Uint8>(byte(at + 7)), static_cast<sf::Uint8>(byte(at + 8)),
                               static_cast<sf::Uint8>(byte(at + 9)));
      }
      last_cells += count;
    }
    frames++;
    return true;
  }

  // Whether every cell is what the display shows.
  ::testing::AssertionResult matchesScreen() const {
    // Compares the size first, so a frame of the wrong size fails before any cell is indexed, then
    // every cell in row order, naming the first that differs; ink alpha is never compared.
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    if (columns != display.getColumns() || rows != display.getRows())
      return ::testing::AssertionFailure() << "size " << columns << " x " << rows;
    for (int y = 0; y < rows; y++) {
      for (int x = 0; x < columns; x++) {
        zp::ScreenCell shown;
        display.getScreenCell(x, y, shown);
        const Cell& cell = cells[static_cast<size_t>(y * columns + x)];
        // Paper alpha 0 means the cell has no background of its own, and then the frame's paper
        // bytes are ignored; otherwise flag bit 1 must be set and the paper's red, green and blue
        // must match.
        const bool own_paper = shown.paper.a != 0;
        const bool same = cell.ch == shown.ch && ((cell.flags & 1) != 0) == shown.wide_tail &&
                          ((cell.flags & 2) != 0) == own_paper && cell.ink.r == shown.ink.r &&
                          cell.ink.g == shown.ink.g && cell.ink.b == shown.ink.b &&
                          (!own_paper || (cell.paper.r == shown.paper.r && cell.paper.g == shown.paper.g &&
                                          cell.paper.b == shown.paper.b));
        if (!same) return ::testing::AssertionFailure() << "cell (" << x << ", " << y << ") differs";
      }
    }
    return ::testing::AssertionSuccess();
  }
};

// Each test starts the display and input managers with the web backend on top of the world
// fixture, keeps that backend and its port, and drives the game one pass at a time while WebClient
// pages read and write the socket.
class WebDisplayTest : public zp_test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // Port 0 lets the system choose a free port, read back in start(); the background 10 20 30
    // shows up in every frame's header.
    start("display:web,web_port:0,window_background_color:#102030,");
  }
  void TearDown() override {
    // Teardown reverses start(): the recorder goes first, then input, display and the config,
    // before the world fixture's own teardown.
    recorder.reset();
    zp::InputManager::getInstance().shutDown();
    zp::DisplayManager::getInstance().shutDown();
    zp::Config::getInstance().reset();
    WorldFixture::TearDown();
  }

  void start(const std::string& config) {
    // Shutting both managers down first lets a test restart them with another config, as the token
    // test does.
    zp::InputManager::getInstance().shutDown();
    zp::DisplayManager::getInstance().shutDown();
    zp::Config::getInstance().loadConfig(config);
    ASSERT_EQ(zp::DisplayManager::getInstance().startUp(), 0);
    ASSERT_EQ(zp::InputManager::getInstance().startUp(), 0);
    // The cast gives null unless the config chose the web backend, and the assertion below catches
    // that.
    web = dynamic_cast<zp::WebDisplay*>(zp::DisplayManager::getInstance().getBackend());
    ASSERT_NE(web, nullptr);
    // With port 0 asked for, this is the port the server actually bound.
    port = web->getServer().getPort();
  }

  // One pass of the game: input, the scene drawn, the frame shown.
  void pass() {
    // Input is read before drawing, so what a page sent reaches the game in the same pass, and
    // presentFrame() last sends what the pass drew.
    zp::InputManager::getInstance().getInput();
    if (scene) scene();
    zp::DisplayManager::getInstance().presentFrame();
  }

  // Passes until done() holds for the clients, at most 1000 (some seconds).
  bool passUntil(const std::function<bool()>& done, std::vector<WebClient*> clients) {
    // 1000 passes with 2 ms of sleep each give the sockets at least two seconds.
    for (int i = 0; i < 1000; i++) {
      pass();
      // Clients are pumped after the pass, so done() sees what this pass sent.
      for (WebClient* p_client : clients) p_client->pump();
      if (done()) return true;
      usleep(2000);
    }
    return false;
  }

  // Opens a page and waits for its hello and first frame.
  void openPage(WebClient& client, Model& model) {
    ASSERT_TRUE(client.openSocket(port));
    // The search runs again on each call because messages grows as the client is pumped.
    const auto frame = [&] {
      return std::find_if(client.messages.begin(), client.messages.end(),
                          [](const WebClient::Message& m) { return m.opcode == 2; });
    };
    ASSERT_TRUE(passUntil([&] { return frame() != client.messages.end(); }, {&client}));
    // 101 means the socket upgrade was accepted; the first message is then the text hello (opcode
    // 1), and the first binary one (opcode 2) is the whole screen.
    ASSERT_EQ(client.status(), 101);
    ASSERT_EQ(client.messages[0].opcode, 1);
    ASSERT_TRUE(model.apply(frame()->payload));
  }

  // The screen every pass draws: ASCII, 24-bit ink, a background of its own,
  // a wide character and a code point past the basic plane.
  void drawScene(char32_t first) {
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    // Ink 250 128 7 on paper 1 2 3 gives the corner cell a background of its own.
    display.drawCharacter(zp::Vector(0, 0), first, zp::Rgba(250, 128, 7), zp::Rgba(1, 2, 3));
    // Two CJK characters, each taking two cells, and an emoji past the basic plane share one
    // string with plain ASCII.
    display.drawText(zp::Vector(2, 1), "Zephel \u4e16\u754c \U0001F600", zp::ALIGN_LEFT, zp::Rgba(10, 200, 30),
                     zp::Rgba());
    // The bottom-right corner of the 80 x 24 screen.
    display.drawCharacter(zp::Vector(79, 23), U'@', zp::Rgba(255, 255, 255), zp::Rgba(90, 0, 90));
  }

  // A screen whose every cell differs from the frame's before.
  static void drawEveryCell(int frame) {
    // The character at (x, y) is '!' plus (frame + x + y) mod 90, so one more frame shifts every
    // cell by one character: cell (0, 0) is '!' in frame 0 and '"' in frame 1. Paper red is frame
    // mod 256, so the paper changes too.
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 80; x++)
        display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                              static_cast<char32_t>(U'!' + (frame + x + y) % 90), zp::Rgba(200, 200, 200),
                              zp::Rgba(static_cast<unsigned char>(frame % 256), 0, 0));
  }

  // Not owned: the display manager's backend, set again by each start().
  zp::WebDisplay* web = nullptr;
  int port = 0;
  // Run by pass() between input and present; left empty, a pass draws nothing.
  std::function<void()> scene;
  // Made only by the tests that check the game's input events.
  std::unique_ptr<zp_test::InputRecorder> recorder;
};

TEST_F(WebDisplayTest, APageGetsTheWholeScreenThenOnlyWhatChangedAndNothingWhenNothingDid) {
  // Captured by reference, so changing first changes what the next pass draws.
  char32_t first = U'A';
  scene = [&] { drawScene(first); };
  // Drawn before the page opens, so its first frame already holds the scene.
  pass();
  WebClient client;
  Model model;
  openPage(client, model);
  EXPECT_EQ(client.messages[0].payload,
            "{\"type\":\"hello\",\"role\":\"player\",\"columns\":80,\"rows\":24,\"cell_width\":12.8,\"cell_height\":32,"
            "\"font\":\"/font\",\"title\":\"Zephel\"}");
  // The first frame carries all 80 x 24 = 1920 cells.
  EXPECT_EQ(model.last_cells, 80u * 24u);
  EXPECT_TRUE(model.matchesScreen());
  // messages[0] is the hello, so messages[1] is the first frame.
  const std::string& first_frame = client.messages[1].payload;
  EXPECT_EQ(first_frame.substr(5, 3), std::string("\x10\x20\x30", 3));  // the screen's background

  // Ten passes of the same screen send nothing at all.
  const uint64_t before = client.bytes_received;
  // The screen does not change between these passes, so the byte count must not move.
  for (int i = 0; i < 10; i++) pass();
  client.pump();
  EXPECT_EQ(client.bytes_received, before);

  // One cell changes: one cell is sent.
  first = U'B';
  // Changing the one character makes the third message the frame of changes.
  ASSERT_TRUE(passUntil([&] { return client.messages.size() >= 3; }, {&client}));
  ASSERT_TRUE(model.apply(client.messages[2].payload));
  EXPECT_EQ(model.last_cells, 1u);
  // An 8-byte header, one 6-byte run head and one 10-byte cell.
  EXPECT_EQ(client.messages[2].payload.size(), 8u + 6u + 10u);
  EXPECT_TRUE(model.matchesScreen());
}

TEST_F(WebDisplayTest, APageThatFallsBehindGetsTheLatestScreenNotAQueueOfOldOnes) {
  // The loop below sets frame, and the scene reads it by reference.
  int frame = 0;
  // Every cell changes every pass.
  scene = [&] { drawEveryCell(frame); };
  // This pass draws frame 0; a whole screen sent as one run is 8 + 6 + 1920 * 10 = 19214 bytes,
  // the 19 kB below.
  pass();
  WebClient client;
  Model model;
  openPage(client, model);
  // The page stops reading while 1000 screens of 19 kB each are shown: far
  // more than the sockets' buffers hold.
  for (frame = 1; frame <= 1000; frame++) pass();
  // The loop leaves frame at 1001, so passes is 1000.
  const int passes = frame - 1;
  // Reading again, it is sent what it has not seen, and catches up.
  scene = [&] { drawEveryCell(passes); };
  // The hello and the first frame, applied by openPage(), are skipped.
  size_t seen = 2;
  ASSERT_TRUE(passUntil(
      [&] {
        while (seen < client.messages.size()) model.apply(client.messages[seen++].payload);
        return model.matchesScreen();
      },
      {&client}));
  // frames counts the first frame too; under 500 means most of the 1000 screens were never sent.
  EXPECT_LT(model.frames, 500) << "the page was sent a queue of old screens";
}

TEST_F(WebDisplayTest, TheFirstPagePlaysOthersWatchAndTheNextPlaysWhenThePlayerLeaves) {
  recorder = std::make_unique<zp_test::InputRecorder>();
  scene = [&] { drawScene(U'A'); };
  WebClient player, spectator;
  Model player_model, spectator_model;
  // The order of opening decides the roles: the first page plays, the second watches.
  openPage(player, player_model);
  openPage(spectator, spectator_model);
  // The spectator's hello carries its role.
  EXPECT_NE(spectator.messages[0].payload.find("\"role\":\"spectator\""), std::string::npos);
  EXPECT_TRUE(spectator_model.matchesScreen());
  EXPECT_TRUE(logged("WebServer::poll(): Page 1 connected from 127.0.0.1 and plays. Players: 1, spectators: 0."));
  EXPECT_TRUE(logged("WebServer::poll(): Page 2 connected from 127.0.0.1 and watches. Players: 1, spectators: 1."));

  // The spectator's keys are not the game's; the player's are.
  ASSERT_TRUE(spectator.send("kd KeyA"));
  ASSERT_TRUE(player.send("kd KeyB"));
  // No clients are pumped here: the pages only send.
  ASSERT_TRUE(passUntil([&] { return !recorder->received.empty(); }, {}));
  // One more pass lets any record of the spectator's key appear before the check.
  pass();
  std::vector<InputRecord> got = recorder->take();
  ASSERT_FALSE(got.empty());
  // The player's key is the first record, and no record at all names A.
  EXPECT_EQ(got[0], zp_test::keyRecord(zp::Keyboard::KEY_PRESSED, zp::Keyboard::B));
  for (const InputRecord& record : got) EXPECT_NE(record.code, zp::Keyboard::A) << record;

  // The player's page closes: the game goes on, the spectator plays, and
  // what it held before is not held.
  player.close();
  // Its hello and first frame are messages 0 and 1, so the third is the change of role.
  ASSERT_TRUE(passUntil([&] { return spectator.messages.size() >= 3; }, {&spectator}));
  EXPECT_EQ(spectator.messages[2].payload, "{\"type\":\"role\",\"role\":\"player\"}");
  EXPECT_TRUE(logged("WebServer::poll(): Page 1 closed: the page left. Page 2 plays now. Players: 1, spectators: 0."));
  // Records from before the handover are dropped, so the next take holds only what came after.
  recorder->take();
  ASSERT_TRUE(spectator.send("kd KeyC"));
  ASSERT_TRUE(passUntil([&] { return !recorder->received.empty(); }, {}));
  EXPECT_EQ(recorder->take()[0], zp_test::keyRecord(zp::Keyboard::KEY_PRESSED, zp::Keyboard::C));

  // A page that comes now watches.
  WebClient late;
  Model late_model;
  // This is the third page to open, with a player already present.
  openPage(late, late_model);
  EXPECT_NE(late.messages[0].payload.find("\"role\":\"spectator\""), std::string::npos);
}

TEST_F(WebDisplayTest, ThePlayersKeysAndMouseArriveAsTheWindowsEventsInCells) {
  recorder = std::make_unique<zp_test::InputRecorder>(true);
  WebClient client;
  Model model;
  openPage(client, model);
  using zp_test::keyRecord;
  using zp_test::mouseRecord;
  // Each case: the messages sent together, the records of the pass that reads them, and those of
  // the pass after, when nothing is sent.
  const struct {
    std::vector<std::string> sent;
    std::vector<InputRecord> first_pass;   // the pass that reads them
    std::vector<InputRecord> second_pass;  // the pass after, nothing sent
  } cases[] = {
      {{"kd KeyA", "t a"},
       {keyRecord(zp::Keyboard::KEY_PRESSED, zp::Keyboard::A), zp_test::textRecord(U'a', "a"),
        keyRecord(zp::Keyboard::KEY_DOWN, zp::Keyboard::A)},
       {keyRecord(zp::Keyboard::KEY_DOWN, zp::Keyboard::A)}},
      {{"ku KeyA", "kd ArrowLeft", "ku ArrowLeft"},
       {keyRecord(zp::Keyboard::KEY_RELEASED, zp::Keyboard::A),
        keyRecord(zp::Keyboard::KEY_PRESSED, zp::Keyboard::LEFTARROW),
        keyRecord(zp::Keyboard::KEY_RELEASED, zp::Keyboard::LEFTARROW)},
       {}},
      {{"mm 10.5 3.25"}, {mouseRecord(zp::Mouse::MOVED, zp::Mouse::UNDEFINED_MOUSE_BUTTON, zp::Vector(10.5f, 3.25f))}, {}},
      {{"md 0 12.125 4"},
       {mouseRecord(zp::Mouse::MOVED, zp::Mouse::UNDEFINED_MOUSE_BUTTON, zp::Vector(12.125f, 4.0f)),
        mouseRecord(zp::Mouse::CLICKED, zp::Mouse::LEFT, zp::Vector(12.125f, 4.0f)),
        mouseRecord(zp::Mouse::PRESSED, zp::Mouse::LEFT, zp::Vector(12.125f, 4.0f))},
       {mouseRecord(zp::Mouse::PRESSED, zp::Mouse::LEFT, zp::Vector(12.125f, 4.0f))}},
      {{"mm 20 5"},
       {mouseRecord(zp::Mouse::MOVED, zp::Mouse::UNDEFINED_MOUSE_BUTTON, zp::Vector(20.0f, 5.0f)),
        mouseRecord(zp::Mouse::PRESSED, zp::Mouse::LEFT, zp::Vector(20.0f, 5.0f))},
       {mouseRecord(zp::Mouse::PRESSED, zp::Mouse::LEFT, zp::Vector(20.0f, 5.0f))}},
      {{"mu 0 20 5", "kd KeyZ"},
       {keyRecord(zp::Keyboard::KEY_PRESSED, zp::Keyboard::Z), keyRecord(zp::Keyboard::KEY_DOWN, zp::Keyboard::Z)},
       {keyRecord(zp::Keyboard::KEY_DOWN, zp::Keyboard::Z)}},
  };
  // A held key gives KEY_DOWN in every pass after its press: "kd KeyA" with "t a" gives pressed,
  // the text and down, then down alone. "md 0" at 12.125 4 moves there, clicks and presses the
  // left button, which stays pressed through the next move; "mu 0" adds no record here. State
  // carries from case to case: A, held since the first case, is released in the second.
  for (const auto& c : cases) {
    // Leftover records of the case before are dropped.
    recorder->take();
    // Sent at once and given time to arrive, they are read in one pass.
    ASSERT_TRUE(client.sendAll(c.sent));
    // 100 ms lets every message of the case reach the server before the one pass that reads them.
    usleep(100 * 1000);
    pass();
    // The first message names the failing case.
    EXPECT_EQ(recorder->take(), c.first_pass) << c.sent[0];
    pass();
    EXPECT_EQ(recorder->take(), c.second_pass) << c.sent[0];
  }
  // After all cases, Z, pressed in the last case, is still down; the left button, released by "mu
  // 0", is not.
  EXPECT_TRUE(zp::InputManager::getInstance().isKeyDown(zp::Keyboard::Z));
  EXPECT_FALSE(zp::InputManager::getInstance().isButtonDown(zp::Mouse::LEFT));
}

TEST_F(WebDisplayTest, WhatIsNotAPagesMessageClosesThatPageOnlyWithALogLine) {
  // Each case: what a page sends, as text (opcode 1) or binary (opcode 2), and the reason its
  // close logs.
  const struct {
    std::string payload;
    int opcode;
    std::string line;
  } cases[] = {
      {std::string(300, 'x'), 1, "message over 256 bytes"},
      {std::string(100 * 1024 * 1024, 'y'), 1, "message over 256 bytes"},
      {"kd KeyA", 2, "binary message"},
      {"hello", 1, "unknown message 'hello'"},
      {"mm 1e5 2", 1, "unknown message 'mm 1e5 2'"},
      {"md 7 1 2", 1, "unknown message 'md 7 1 2'"},
      {"kd", 1, "unknown message 'kd'"},
      {"t \xff", 1, "text that is not UTF-8"},
      {"kd Key\x1b[2J", 1, "unknown message 'kd Key?[2J'"},
  };
  WebClient watcher;
  Model model;
  // The watcher opens first, so it plays and each case's page watches; pages are numbered in order
  // of opening, so the cases' pages start at 2.
  openPage(watcher, model);
  int page = 1;
  // Words the server does not know, a mouse value written 1e5, button 7 and a key with no name are
  // all unknown messages; the escape byte is logged as '?', and the byte 0xff is not UTF-8.
  for (const auto& c : cases) {
    page++;
    WebClient client;
    Model client_model;
    openPage(client, client_model);
    // A message too big is refused from its header, before the rest is read.
    client.send(c.payload, c.opcode);
    // After a watching page closes, the player is still there: players 1, spectators 0.
    const std::string line = "WebServer::poll(): Page " + std::to_string(page) + " closed: " + c.line +
                             ". Players: 1, spectators: 0.";
    // The watcher is pumped too, so it keeps reading while the other page is refused.
    EXPECT_TRUE(passUntil([&] { return logged(line) && client.isClosed(); }, {&client, &watcher})) << line;
  }
  // The first page never noticed.
  ASSERT_TRUE(watcher.send("kd KeyA"));
  // After every case, the first page still sends and stays open.
  for (int i = 0; i < 5; i++) pass();
  watcher.pump();
  EXPECT_FALSE(watcher.isClosed());
}

TEST_F(WebDisplayTest, AFloodIsReadAFewMessagesAPassAndHundredsOfConnectionsAreRefusedPastTheLimit) {
  recorder = std::make_unique<zp_test::InputRecorder>();
  WebClient client;
  Model model;
  openPage(client, model);
  // 2000 moves in one go: a pass hears at most 64 of them.
  std::string burst;
  // Each move is its own message, x running 0 to 79.
  for (int i = 0; i < 2000; i++) ASSERT_TRUE(client.send("mm " + std::to_string(i % 80) + " 1"));
  size_t heard = 0;
  int passes = 0;
  // 500 passes bound the loop if moves are never heard.
  while (heard < 2000 && passes < 500) {
    pass();
    passes++;
    const size_t now = recorder->take().size();
    // No pass reads more than 64.
    EXPECT_LE(now, 64u);
    heard += now;
  }
  // 2000 / 64 is 31 in integer division; the loop must have taken at least that many passes.
  EXPECT_GE(passes, 2000 / 64);

  // 200 connections that say nothing: past 64 open they are refused.
  std::vector<std::unique_ptr<WebClient>> crowd;
  for (int i = 0; i < 200; i++) {
    crowd.push_back(std::make_unique<WebClient>());
    // An empty request: the connection opens and says nothing.
    ASSERT_TRUE(crowd.back()->connectRaw(port, ""));
    // A pass every 20 connections lets the server accept them as they come.
    if (i % 20 == 0) pass();
  }
  for (int i = 0; i < 50; i++) pass();
  int refused = 0;
  for (const std::string& message : messages())
    if (message.find("WebServer::poll(): Connection from 127.0.0.1 refused: 64 connections open.") == 0) refused++;
  // The page opened above holds one of the 64, so 63 of the crowd fit and 200 - 63 = 137 are
  // refused.
  EXPECT_EQ(refused, 200 - 63);
  // They go; a page comes and is served.
  crowd.clear();
  // The clients were destroyed, closing their sockets; these passes let the server notice.
  for (int i = 0; i < 20; i++) pass();
  WebClient late;
  // A plain page request; the server answers and closes, which passUntil waits for.
  ASSERT_TRUE(late.connectRaw(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"));
  ASSERT_TRUE(passUntil([&] { return late.isClosed(); }, {&late}));
  EXPECT_EQ(late.status(), 200);
}

TEST_F(WebDisplayTest, ThePageAndItsFilesAreServedAndStrangersAreRefused) {
  // Every request names the server's own address and port as its host.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  // Each case: the raw request, the status expected (0 when no status line came back), how the
  // body starts (empty matches any body) and a log line to find, if any.
  const struct {
    std::string request;
    int status;
    std::string body_start;
    std::string line;
  } cases[] = {
      {"GET / HTTP/1.1\r\n" + host + "\r\n", 200, "<!DOCTYPE html>", ""},
      {"GET /zephel.js HTTP/1.1\r\n" + host + "\r\n", 200, "", ""},
      {"GET /font HTTP/1.1\r\n" + host + "\r\n", 200, std::string("\0\1\0\0", 4), ""},
      {"GET /../../etc/passwd HTTP/1.1\r\n" + host + "\r\n", 404, "", ""},
      {"POST / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", 405, "", ""},
      {"GET / HTTP/1.1\r\nHost: attacker.example:" + std::to_string(port) + "\r\n\r\n", 403, "",
       "WebServer::poll(): Refused a request for host 'attacker.example:" + std::to_string(port) +
           "' from 127.0.0.1 (403)."},
      {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 not HTTP at all\r\n\r\n", 0, "", "WebServer::poll(): Bad request from 127.0.0.1: bad method. Closed."},
      {"GET / HTTP/1.1\r\n" + host + "Content-Length: 104857600\r\n\r\n", 0, "", "WebServer::poll(): Bad request from 127.0.0.1: body limit exceeded. Closed."},
  };
  // A path climbing out of the served files gets 404, another method 405, another host 403 with a
  // line; bytes that are not HTTP and a Content-Length of 100 MiB get no answer at all, only a
  // line.
  for (const auto& c : cases) {
    WebClient client;
    ASSERT_TRUE(client.connectRaw(port, c.request));
    ASSERT_TRUE(passUntil([&] { return client.isClosed(); }, {&client})) << c.request;
    EXPECT_EQ(client.status(), c.status) << c.request;
    // The body is compared only as far as the expected start.
    EXPECT_EQ(client.body().compare(0, c.body_start.size(), c.body_start), 0) << c.request;
    if (!c.line.empty()) {
      EXPECT_TRUE(logged(c.line)) << c.line;
    }
  }
  // A socket opened from another site's page is refused.
  WebClient stranger;
  // This socket request names the right host but another site as its Origin.
  ASSERT_TRUE(stranger.openSocket(port, "/socket", "http://attacker.example"));
  ASSERT_TRUE(passUntil([&] { return stranger.isClosed(); }, {&stranger}));
  EXPECT_EQ(stranger.status(), 403);
  EXPECT_TRUE(logged("WebServer::poll(): Refused a socket from 127.0.0.1: origin 'http://attacker.example' is not the page's (403)."));
}

TEST_F(WebDisplayTest, ListeningBeyondTheLoopbackAsksEveryRequestForTheTokenAndKeepsItOutOfTheLog) {
  start("display:web,web_port:0,web_bind:127.0.0.2,");
  const std::string address = web->getAddress();
  // The token follows the 7 characters of "?token=" in the address the display gives.
  const std::string token = address.substr(address.find("?token=") + 7);
  ASSERT_EQ(token.size(), 32u);
  EXPECT_TRUE(logged("DisplayManager::startUp(): Serving the game at http://127.0.0.2:" + std::to_string(port) +
                     "/ to pages that bring the token printed on standard output"));
  // No log line may hold the token.
  for (const std::string& message : messages()) EXPECT_EQ(message.find(token), std::string::npos) << message;
  std::string wrong = token;
  // A token that differs only in its first character.
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  const struct {
    std::string target;
    int status;
  } cases[] = {{"/", 403}, {"/?token=" + wrong, 403}, {"/?token=" + token, 200}, {"/font?token=" + token, 200},
               {"/font", 403}};
  // The page and the font both need the token: with it they are served, and without it or with the
  // wrong one they are refused with 403.
  for (const auto& c : cases) {
    WebClient client;
    ASSERT_TRUE(client.connectRaw(port, "GET " + c.target + " HTTP/1.1\r\nHost: 127.0.0.2:" + std::to_string(port) + "\r\n\r\n",
                                  "127.0.0.2"));
    ASSERT_TRUE(passUntil([&] { return client.isClosed(); }, {&client})) << c.target;
    EXPECT_EQ(client.status(), c.status) << c.target;
  }
  // A socket without the token is refused too; with it, it opens.
  WebClient without, with;
  // Two socket requests with a matching Origin, the same but for the token: this one has none, the
  // next has it in the query.
  ASSERT_TRUE(without.connectRaw(port,
                                 "GET /socket HTTP/1.1\r\nHost: 127.0.0.2:" + std::to_string(port) +
                                     "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                                     "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.2:" +
                                     std::to_string(port) + "\r\n\r\n",
                                 "127.0.0.2"));
  ASSERT_TRUE(with.connectRaw(port,
                              "GET /socket?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.2:" + std::to_string(port) +
                                  "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                                  "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.2:" +
                                  std::to_string(port) + "\r\n\r\n",
                              "127.0.0.2"));
  // The socket with the token gets its hello and its first frame.
  ASSERT_TRUE(passUntil([&] { return without.isClosed() && with.messages.size() >= 2; }, {&without, &with}));
  EXPECT_EQ(without.status(), 403);
  EXPECT_EQ(with.status(), 101);
  EXPECT_TRUE(logged("WebServer::poll(): Refused a request without the token from 127.0.0.1 (403)."));
}

TEST_F(WebDisplayTest, APortTakenOrAnAddressThatIsNoneRefusesTheStartWithALine) {
  // The port the running display holds.
  const std::string taken = std::to_string(port);
  const struct {
    std::string config;
    std::string line;
  } cases[] = {
      {"display:web,web_port:" + taken + ",",
       "WebServer::start(): Error! Cannot listen on 127.0.0.1 port " + taken + ": Address already in use."},
      {"display:web,web_port:0,web_bind:999.1.1.1,",
       "WebServer::start(): Error! Cannot listen on '999.1.1.1' port 0: Invalid argument."},
  };
  // The running display holds its port while another tries it.
  zp::WebDisplay other;
  // The first case asks for the running display's port and meets "Address already in use"; in the
  // second the address's first part is over 255, so the address itself is refused.
  for (const auto& c : cases) {
    zp::Config::getInstance().loadConfig(c.config);
    // Both opens fail with -1, and their line is the last one logged.
    EXPECT_EQ(other.open(zp::Config::getInstance(), zp::WebDisplay::Layout(), sf::Color::Black, ""), -1);
    EXPECT_EQ(messages().back(), c.line);
  }
}

TEST_F(WebDisplayTest, ASoundTheGamePlaysIsPlayedInThePagesFromTheFileServed) {
  // ZP_RUN_DIR must name the directory that holds the sounds.
  const char* run_dir = std::getenv("ZP_RUN_DIR");
  ASSERT_NE(run_dir, nullptr);
  const std::string file = std::string(run_dir) + "/sounds/drop-bag.wav";
  zp::Sound sound;
  ASSERT_EQ(sound.load(file), 0);
  WebClient client;
  Model model;
  openPage(client, model);
  // false plays it once, as the "loop":false in the message shows.
  sound.play(false);
  ASSERT_TRUE(passUntil([&] { return client.messages.size() >= 3; }, {&client}));
  // The first sound served is numbered 1 in its URL.
  EXPECT_EQ(client.messages[2].payload, "{\"type\":\"sound\",\"url\":\"/sound/1\",\"loop\":false}");
  // The sound's file is fetched over plain HTTP at that URL.
  WebClient fetch;
  ASSERT_TRUE(fetch.connectRaw(port, "GET /sound/1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"));
  ASSERT_TRUE(passUntil([&] { return fetch.isClosed(); }, {&fetch}));
  EXPECT_EQ(fetch.status(), 200);
  // The body is the file's bytes, unchanged.
  EXPECT_EQ(fetch.body(), zp_test::readFile(file));

  // Music that plays when a page comes is heard there; stopped, it is not.
  zp::Music music;
  ASSERT_EQ(music.load(std::string(run_dir) + "/sounds/main-music.wav"), 0);
  // Looping music, playing before the next page opens.
  music.play(true);
  WebClient late;
  Model late_model;
  openPage(late, late_model);
  // For a page that opens while music plays, the music message comes right after the hello, before
  // the first frame.
  EXPECT_EQ(late.messages[1].payload, "{\"type\":\"music\",\"url\":\"/sound/2\",\"action\":\"play\",\"loop\":true}");
  music.stop();
  WebClient later;
  Model later_model;
  openPage(later, later_model);
  // With the music stopped, the frame follows the hello at once.
  EXPECT_EQ(later.messages[1].opcode, 2);
}

}  // namespace
