/*
 * Keeps each frame's cells in a headless grid and sends browser pages only what they have not yet
 * seen. present compares the grid's shown cells with the previous frame and ORs the changed flags
 * into each connected page's own flags. A page that the server does not report idle keeps
 * gathering flags, then gets one frame built from the latest cells. onRole greets new pages, and
 * the audio listener installed by open forwards sounds and music to every page. open must come
 * before present does anything; close removes the listener and role hook before stopping the
 * server.
 */
#include "graphics/WebDisplay.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include "audio/AudioTap.h"
#include "graphics/WebPage.h"

namespace zp {

namespace {

// Cells match only when code point, ink, paper and wide-tail flag all match; present uses this to
// decide which cells changed.
bool sameCell(const HeadlessDisplay::Cell& a, const HeadlessDisplay::Cell& b) {
  return a.ch == b.ch && a.color == b.color && a.background == b.background && a.wide_tail == b.wide_tail;
}

// Low byte first: put16(out, 0x1234) appends 0x34 then 0x12; bits above 16 are dropped.
void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

// Little-endian 32 bits, written as the low half and then the high half.
void put32(std::string& out, unsigned value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

// Text as a JSON string, quotes included.
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Whether the file starts as a TrueType or OpenType font does.
bool isOutlineFont(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {0, 0, 0, 0};
  // A file that cannot be opened or has fewer than four bytes is not a font, so an empty font_file
  // gets the default font.
  if (!in.read(magic, 4)) return false;
  const std::string start(magic, 4);
  return start == std::string("\0\1\0\0", 4) || start == "OTTO" || start == "true";
}

// A token nobody can guess: 128 bits from the system's random source.
std::string newToken() {
  std::random_device source;
  std::string token;
  // Four 32-bit draws, each printed as eight hex digits, give a 32-character token.
  for (int i = 0; i < 4; i++) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
    token += part;
  }
  return token;
}

// Only these three spellings count as loopback; any other bind address gets a token.
bool isLoopback(const std::string& address) { return address == "127.0.0.1" || address == "::1" || address == "localhost"; }

}  // namespace

WebDisplay::WebDisplay() : background(sf::Color::Black), opened(false) {}

WebDisplay::~WebDisplay() { close(); }

int WebDisplay::open(const Config& config, const Layout& new_layout, sf::Color new_background,
                     const std::string& font_file) {
  // Reopening first drops the earlier server, listener, pages and grid.
  close();
  LogManager& log_manager = LogManager::getInstance();
  layout = new_layout;
  background = new_background;
  if (!grid.open(layout.columns, layout.rows)) {
    log_manager.writeLog("DisplayManager::startUp(): Error! No memory to keep the cells of %d x %d characters.",
                         layout.columns, layout.rows);
    return -1;
  }
  // Every remembered cell starts as grid.getCell(-1, -1), so the first present flags each shown
  // cell that differs from it.
  previous.assign(static_cast<size_t>(layout.columns) * static_cast<size_t>(layout.rows),
                  grid.getCell(-1, -1));
  changed.assign(previous.size(), 0);

  WebServer::Options options;
  options.bind = config.getWebBind() == "localhost" ? "127.0.0.1" : config.getWebBind();
  options.port = config.getWebPort();
  token = isLoopback(options.bind) ? "" : newToken();
  options.token = token;
  if (server.start(options) != 0) {
    grid.close();
    return -1;
  }
  for (size_t i = 0; i < WEB_PAGE_FILE_COUNT; i++)
    server.addPage(WEB_PAGE_FILES[i].path, WEB_PAGE_FILES[i].type,
                   std::string(WEB_PAGE_FILES[i].data, WEB_PAGE_FILES[i].size));
  std::string served_font = font_file;
  // An empty font_file fails this check without a warning and serves the default font.
  if (!isOutlineFont(font_file)) {
    if (!font_file.empty())
      log_manager.writeLog("DisplayManager::startUp(): Warning! Font '%s' is not TrueType or OpenType. Pages draw with '%s'.",
                           font_file.c_str(), ZP_DEFAULT_FONT);
    served_font = ZP_DEFAULT_FONT;
  }
  server.addFileAt("/font", served_font);
  // hello is true only while the page has no entry in pages; later role reports just send the new
  // role.
  server.on_role = [this](unsigned page, bool player) { onRole(page, player, pages.count(page) == 0); };
  AudioTap::setListener([this](AudioTap::Action action, const std::string& file, bool loop) {
    // Every action, stops included, gets the sound's URL from the server so pages can tell which
    // one is meant.
    const std::string url = server.addSound(file);
    std::string message;
    switch (action) {
      case AudioTap::SOUND_PLAY:
        message = "{\"type\":\"sound\",\"url\":" + jsonString(url) + ",\"loop\":" + (loop ? "true" : "false") + "}";
        break;
      case AudioTap::SOUND_STOP:
        message = "{\"type\":\"sound\",\"url\":" + jsonString(url) + ",\"action\":\"stop\"}";
        break;
      case AudioTap::MUSIC_PLAY:
      case AudioTap::MUSIC_PAUSE:
      case AudioTap::MUSIC_STOP: {
        const char* verb = action == AudioTap::MUSIC_PLAY ? "play" : action == AudioTap::MUSIC_PAUSE ? "pause" : "stop";
        message = "{\"type\":\"music\",\"url\":" + jsonString(url) + ",\"action\":\"" + verb + "\",\"loop\":" +
                  (loop ? "true" : "false") + "}";
        // A page that comes later hears the music that plays then.
        music = action == AudioTap::MUSIC_PLAY ? message : "";
        break;
      }
    }
    for (unsigned page : server.getPages()) server.send(page, message, false);
  });

  const std::string host = options.bind.find(':') != std::string::npos ? "[" + options.bind + "]" : options.bind;
  address = "http://" + host + ":" + std::to_string(server.getPort()) + "/";
  if (token.empty()) {
    log_manager.writeLog("DisplayManager::startUp(): Serving the game at %s", address.c_str());
    // Whoever started the game from a shell sees where to point the browser.
    std::printf("Open %s\n", address.c_str());
    std::fflush(stdout);
  } else {
    // The token is a secret: it goes to the one who started the game, not to
    // the log file.
    log_manager.writeLog(
        "DisplayManager::startUp(): Serving the game at %s to pages that bring the token printed on standard output",
        address.c_str());
    std::printf("Open %s?token=%s\n", address.c_str(), token.c_str());
    std::fflush(stdout);
  }
  opened = true;
  return 0;
}

int WebDisplay::drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color paper) {
  grid.drawCharacter(view_position, ch, ink, paper);
  int x = 0;
  int y = 0;
  // The grid is drawn into in every case; -1 only tells the caller the position has no cell.
  return grid.cellOf(view_position, x, y) ? 0 : -1;
}

void WebDisplay::drawShape(const sf::Shape&) {}

int WebDisplay::present() {
  if (!opened) return -1;
  grid.present();
  const std::vector<HeadlessDisplay::Cell>& shown = grid.getShown();
  bool any_change = false;
  for (size_t i = 0; i < shown.size(); i++) {
    // changed is rebuilt each frame; only the pages' flags gather changes over several frames.
    const bool differs = !sameCell(shown[i], previous[i]);
    changed[i] = differs ? 1 : 0;
    any_change = any_change || differs;
  }
  // Copying only when something changed spares a full copy on still frames.
  if (any_change) previous = shown;

  // Without the web input (a replay), what pages send is read and dropped
  // here, so that they are still heard leaving.
  if (!server.wasTaken()) server.takeMessages();
  server.poll();
  // Pages gone are forgotten; the others are owed what changed.
  const std::vector<unsigned> open_pages = server.getPages();
  for (auto it = pages.begin(); it != pages.end();) {
    if (std::find(open_pages.begin(), open_pages.end(), it->first) == open_pages.end())
      it = pages.erase(it);
    else
      ++it;
  }
  for (auto& entry : pages) {
    Page& page = entry.second;
    // A page owed the whole screen is sent every cell anyway, so its flags need not be gathered.
    if (any_change && !page.whole) {
      for (size_t i = 0; i < changed.size(); i++) page.changed[i] |= changed[i];
      page.any = true;
    }
    // A busy page keeps its flags and is skipped; when idle it gets one frame of the current
    // cells, not the frames it missed.
    if (!page.any || !server.isIdle(entry.first)) continue;
    std::string frame = encodeFrame(shown, layout.columns, layout.rows, background, page.changed, page.whole);
    // Flags are cleared even when the frame comes out empty, since nothing was owed.
    std::fill(page.changed.begin(), page.changed.end(), 0);
    page.whole = false;
    page.any = false;
    if (!frame.empty()) server.send(entry.first, std::move(frame), true);
  }
  // The writes just queued start now, not at the next pass.
  server.poll();
  return 0;
}

std::string WebDisplay::encodeFrame(const std::vector<HeadlessDisplay::Cell>& cells, int columns, int rows,
                                    sf::Color background, const std::vector<uint8_t>& changed, bool whole) {
  std::string out;
  const size_t count = cells.size();
  size_t i = 0;
  while (i < count) {
    if (!whole && !changed[i]) {
      i++;
      continue;
    }
    size_t end = i;
    while (end < count && end - i < 0xffff && (whole || changed[end])) end++;
    // The header goes in only before the first run, so a frame with no runs stays empty.
    if (out.empty()) {
      out += static_cast<char>(1);
      put16(out, static_cast<unsigned>(columns));
      put16(out, static_cast<unsigned>(rows));
      out += static_cast<char>(background.r);
      out += static_cast<char>(background.g);
      out += static_cast<char>(background.b);
    }
    put32(out, static_cast<unsigned>(i));
    put16(out, static_cast<unsigned>(end - i));
    for (size_t c = i; c < end; c++) {
      const HeadlessDisplay::Cell& cell = cells[c];
      // Only the low 24 bits of the code point are sent.
      const unsigned code = static_cast<unsigned>(cell.ch);
      out += static_cast<char>(code & 0xff);
      out += static_cast<char>((code >> 8) & 0xff);
      out += static_cast<char>((code >> 16) & 0xff);
      // Paper of alpha 0 means the screen's background: its bytes go as zero and flag 2 is left
      // clear.
      const bool own_paper = cell.background.a != 0;
      out += static_cast<char>((cell.wide_tail ? 1 : 0) | (own_paper ? 2 : 0));
      out += static_cast<char>(cell.color.r);
      out += static_cast<char>(cell.color.g);
      out += static_cast<char>(cell.color.b);
      out += static_cast<char>(own_paper ? cell.background.r : 0);
      out += static_cast<char>(own_paper ? cell.background.g : 0);
      out += static_cast<char>(own_paper ? cell.background.b : 0);
    }
    i = end;
  }
  return out;
}

void WebDisplay::onRole(unsigned page, bool player, bool hello) {
  const std::string role = player ? "player" : "spectator";
  if (!hello) {
    server.send(page, "{\"type\":\"role\",\"role\":\"" + role + "\"}", false);
    return;
  }
  // operator[] creates the page's state; whole makes its first frame every cell.
  Page& state = pages[page];
  state.changed.assign(previous.size(), 0);
  state.whole = true;
  state.any = true;
  char sizes[64];
  // %.4g keeps the sizes short, e.g. 12.8 prints as "12.8" and 32 as "32".
  std::snprintf(sizes, sizeof sizes, "\"cell_width\":%.4g,\"cell_height\":%.4g", layout.cell_width, layout.cell_height);
  server.send(page,
              "{\"type\":\"hello\",\"role\":\"" + role + "\",\"columns\":" + std::to_string(layout.columns) +
                  ",\"rows\":" + std::to_string(layout.rows) + "," + sizes + ",\"font\":\"/font\",\"title\":" +
                  jsonString(layout.title) + "}",
              false);
  // A page joining during music is sent the last play message so it starts the music too.
  if (!music.empty()) server.send(page, music, false);
}

void WebDisplay::markAll() {
  // Used when the background changes, since every frame header and every cell without its own
  // paper depend on it.
  for (auto& entry : pages) {
    entry.second.whole = true;
    entry.second.any = true;
  }
}

void WebDisplay::setBackground(sf::Color color) {
  background = color;
  markAll();
}

void WebDisplay::close() {
  if (!opened) return;
  // Listener and role hook go before the server stops, so no callback reaches a closed display.
  AudioTap::setListener(nullptr);
  server.on_role = nullptr;
  server.stop();
  pages.clear();
  music.clear();
  grid.close();
  previous.clear();
  changed.clear();
  opened = false;
}

HeadlessDisplay::Cell WebDisplay::getCell(int x, int y) const { return grid.getCell(x, y); }

int WebDisplay::getColumns() const { return grid.getColumns(); }

int WebDisplay::getRows() const { return grid.getRows(); }

WebServer& WebDisplay::getServer() { return server; }

// With a token the address carries it as the query a page must bring.
std::string WebDisplay::getAddress() const { return token.empty() ? address : address + "?token=" + token; }

}  // namespace zp
