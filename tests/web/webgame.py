# What the browser tests share: a game started with its web display from a
# copy of its run directory, a headless chromium driven by selenium with real
# input events, the canvas read back, and a WebSocket client by hand.
import base64
import hashlib
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder

SERVING = "DisplayManager::startUp(): Serving the game at http://127.0.0.1:{port}/"
SERVING_WITH_TOKEN = ("DisplayManager::startUp(): Serving the game at http://{host}:{port}/ to pages that bring the "
                      "token printed on standard output")
LOOP_LINE = re.compile(
    r"GameManager::shutDown\(\): loop: (\d+) passes, mean period ([\d.]+) ms, (\d+) over frame time, "
    r"longest ([\d.]+) ms")


def wait_for(condition, seconds, step=0.1):
    """Calls condition until it gives something true or the time is up; its last value."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() >= end:
            return value
        time.sleep(step)


def free_port():
    """A port on 127.0.0.1 that was free a moment ago."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def strip_stamp(line):
    # "HH:MM:SS  STEP message", as the log manager writes it.
    m = re.match(r"\d\d:\d\d:\d\d +\d+ (.*)$", line)
    return m.group(1) if m else line


class Game:
    """One game process with the web display, in a copy of its run directory.

    settings: "key:value" pairs that take the place of the same keys in the
    copy's zp-config.txt. bind: an address other than 127.0.0.1 to serve on,
    where the game asks for a token."""

    def __init__(self, program, run_dir, workdir, name, log_name, settings=(), args=(), env=None, bind=None):
        self.dir = os.path.join(workdir, name)
        shutil.copytree(run_dir, self.dir)
        # A game played in the build's run directory may have left a save there.
        for leftover in ("delve.sav",):
            if os.path.exists(os.path.join(self.dir, leftover)):
                os.remove(os.path.join(self.dir, leftover))
        self.port = free_port()
        self.bind = bind
        settings = list(settings) + ["web_port:%d" % self.port, "logfile:" + log_name]
        if bind:
            settings.append("web_bind:" + bind)
        keys = {s.split(":", 1)[0] for s in settings}
        config = os.path.join(self.dir, "zp-config.txt")
        with open(config) as f:
            kept = [line for line in f.read().splitlines() if line.split(":", 1)[0] not in keys]
        with open(config, "w") as f:
            f.write("\n".join(kept + [s + "," for s in settings]) + "\n")
        self.log_path = os.path.join(self.dir, log_name)
        full_env = dict(os.environ)
        for name_ in ("ZEPHEL_CONFIG", "ZEPHEL_LOG", "DISPLAY"):
            full_env.pop(name_, None)
        full_env.update({"ZEPHEL_DISPLAY": "web", "ALSOFT_DRIVERS": "null"})
        full_env.update(env or {})
        self.stderr_path = os.path.join(self.dir, "stderr.txt")
        self.stdout_path = os.path.join(self.dir, "stdout.txt")
        with open(self.stderr_path, "wb") as err, open(self.stdout_path, "wb") as out:
            self.process = subprocess.Popen([program] + list(args), cwd=self.dir, env=full_env,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        self.url = "http://127.0.0.1:%d/" % self.port

    def wait_serving(self, seconds=90):
        """Waits for the start-up line; with a token, the address to open comes from standard output."""
        if self.bind:
            line = SERVING_WITH_TOKEN.format(host=self.bind, port=self.port)
        else:
            line = SERVING.format(port=self.port)
        ok = wait_for(lambda: line in self.log() or self.process.poll() is not None, seconds)
        assert ok and self.process.poll() is None, "the game did not serve:\n" + self.tail()
        if self.bind:
            with open(self.stdout_path) as f:
                printed = re.search(r"Open (http://\S+\?token=[0-9a-f]+)\n", f.read())
            assert printed, "no address with a token on standard output"
            self.url = printed.group(1)
        return self

    def log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return [strip_stamp(line.rstrip("\n")) for line in f]
        except FileNotFoundError:
            return []

    def count(self, message):
        return sum(1 for line in self.log() if line == message)

    def tail(self, n=15):
        with open(self.stderr_path, errors="replace") as f:
            err = f.read()[-2000:]
        return "\n".join(self.log()[-n:]) + "\n-- standard error --\n" + err

    def rss_kb(self):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return -1

    def stop(self, sig=signal.SIGTERM, seconds=60):
        """Ends the game with the signal; its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def wait_exit(self, seconds=60):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


# ---- The browser ----

def chromium(width=1100, height=800, scale=None):
    """A headless chromium with a window of this size; scale: device pixels per CSS pixel."""
    options = webdriver.ChromeOptions()
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=%d,%d" % (width, height),
                "--autoplay-policy=user-gesture-required", "--disable-background-timer-throttling",
                "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows"):
        options.add_argument(arg)
    if scale:
        options.add_argument("--force-device-scale-factor=%g" % scale)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


# Run in the page: the canvas against the page's own model (or the cells
# given, arguments[0], on the background arguments[1]), cell by cell. A
# blank cell must be its paper exactly; a cell with a character must have ink
# on it, and every pixel a mix of its paper and its ink (antialiased edges).
# Returns the cells that fail, at most 20, as "x,y: why".
CHECK_DRAWN = """
const z = window.zephel, c = document.getElementById('screen');
const given = arguments[0] || null, background = arguments[1] || z.background;
const cellAt = (x, y) => given ? given[y * z.columns + x] : z.cell(x, y);
const rightHalf = (x, y) => x < z.columns && (given ? given[y * z.columns + x].tail : z.isRightHalf(x, y));
const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
const cw = z.cellWidth, ch = z.cellHeight, bad = [];
for (let y = 0; y < z.rows && bad.length < 20; y++) {
  for (let x = 0; x < z.columns && bad.length < 20; x++) {
    const cell = cellAt(x, y);
    if (rightHalf(x, y)) continue;
    const paper = cell.paper || background;
    const span = rightHalf(x + 1, y) ? 2 : 1;
    let inked = 0, off = 0;
    for (let py = y * ch; py < (y + 1) * ch; py++) {
      for (let px = x * cw; px < (x + span) * cw; px++) {
        const k = (py * c.width + px) * 4, p = [d[k], d[k + 1], d[k + 2]];
        if (p[0] === paper[0] && p[1] === paper[1] && p[2] === paper[2]) continue;
        inked++;
        // The nearest mix of paper and ink, and how far the pixel is from it.
        let num = 0, den = 0;
        for (let i = 0; i < 3; i++) {
          num += (p[i] - paper[i]) * (cell.ink[i] - paper[i]);
          den += (cell.ink[i] - paper[i]) ** 2;
        }
        const a = den > 0 ? Math.min(1, Math.max(0, num / den)) : 0;
        let dist = 0;
        for (let i = 0; i < 3; i++) dist = Math.max(dist, Math.abs(p[i] - (paper[i] + a * (cell.ink[i] - paper[i]))));
        if (dist > 12) off++;
      }
    }
    const blank = cell.ch === '' || cell.ch === ' ';
    if (blank && inked > 0) bad.push(x + ',' + y + ': ' + inked + ' pixels not its paper');
    else if (!blank && inked === 0 && !/\\s/.test(cell.ch)) bad.push(x + ',' + y + ": '" + cell.ch + "' not drawn");
    else if (off > 0) bad.push(x + ',' + y + ": '" + cell.ch + "' has " + off + ' pixels neither ink nor paper');
  }
}
return bad;
"""

# Run in the page: pixels of exactly this colour in a block of cells [x0, x1] x [y0, y1].
COUNT_COLOUR = """
const [x0, y0, x1, y1, rgb] = arguments;
const z = window.zephel, c = document.getElementById('screen');
const cw = z.cellWidth, ch = z.cellHeight;
const d = c.getContext('2d').getImageData(x0 * cw, y0 * ch, (x1 - x0 + 1) * cw, (y1 - y0 + 1) * ch).data;
let n = 0;
for (let k = 0; k < d.length; k += 4) if (d[k] === rgb[0] && d[k + 1] === rgb[1] && d[k + 2] === rgb[2]) n++;
return n;
"""

# Run in the page: a digest of the canvas's pixels, row by row of cells.
CANVAS_ROWS = """
const z = window.zephel, c = document.getElementById('screen');
const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
const rows = [], per = c.width * z.cellHeight * 4;
for (let r = 0; r < z.rows; r++) {
  let h = 2166136261;
  for (let k = r * per; k < (r + 1) * per; k++) { h ^= d[k]; h = Math.imul(h, 16777619); }
  rows.push(h >>> 0);
}
return [c.width, c.height, rows];
"""


class Page:
    """One tab of a chromium showing a game's page."""

    def __init__(self, driver):
        self.driver = driver

    def open(self, url, seconds=60):
        self.driver.get(url)
        ok = wait_for(lambda: self.js("return !!(window.zephel && zephel.connected && zephel.frames > 0 && "
                                      "zephel.fontReady && zephel.cellWidth > 0)"), seconds)
        assert ok, "the page did not show the game: " + repr(self.js("return document.body.innerText"))
        return self

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def text(self):
        return self.js("return zephel.cellsText()")

    def shows(self, text):
        return any(text in row for row in self.text())

    def wait_text(self, text, seconds=30):
        return wait_for(lambda: self.shows(text), seconds)

    def find(self, text):
        """(column, row) of the first place the text is shown, or None."""
        for y, row in enumerate(self.text()):
            x = row.find(text)
            if x >= 0:
                return x, y
        return None

    def status(self):
        return self.js("return document.getElementById('status').textContent")

    def role(self):
        return self.js("return zephel.role")

    # Real input: the browser's own pointer and keyboard events.
    def _point(self, cell):
        rect = self.js("const r = document.getElementById('screen').getBoundingClientRect(), k = devicePixelRatio;"
                       "return [r.left, r.top, zephel.cellWidth / k, zephel.cellHeight / k];")
        return int(rect[0] + cell[0] * rect[2]), int(rect[1] + cell[1] * rect[3])

    def move(self, cell):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(*self._point(cell))
        actions.perform()

    def press(self, button=0):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.pointer_down(button)
        actions.perform()

    def release(self, button=0):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.pointer_up(button)
        actions.perform()

    def drag(self, start, end, pause=0.25, half_way=None):
        """Onto start, press, half-way (where half_way is called), onto end, release: a player's drag."""
        self.move(start)
        time.sleep(pause)
        self.press()
        time.sleep(pause)
        self.move(((start[0] + end[0]) / 2, (start[1] + end[1]) / 2))
        time.sleep(pause)
        if half_way:
            half_way()
        self.move(end)
        time.sleep(pause)
        self.release()
        time.sleep(pause)

    def keys(self, *keys, pause=0.15):
        for key in keys:
            ActionChains(self.driver).send_keys(key).perform()
            time.sleep(pause)

    # What the canvas shows.
    def undrawn_cells(self, cells=None, background=None):
        """The cells the canvas does not show as they are: the page's own, or
        those given ({ch, ink, paper or None, tail} by row) on that background."""
        return self.js(CHECK_DRAWN, cells, background)

    def count_colour(self, x0, y0, x1, y1, rgb):
        return self.js(COUNT_COLOUR, x0, y0, x1, y1, list(rgb))

    def canvas_rows(self):
        return self.js(CANVAS_ROWS)

    def screenshot(self, path):
        return self.driver.save_screenshot(path)


def screenshot_dir(binary_dir):
    """docs/screenshots when ZP_SCREENSHOT_DIR points there, else the build's screenshots."""
    wanted = os.environ.get("ZP_SCREENSHOT_DIR") or os.path.join(binary_dir or tempfile.gettempdir(), "screenshots")
    os.makedirs(wanted, exist_ok=True)
    return wanted


# ---- A WebSocket client by hand, for what a browser will not send ----

class RawSocket:
    """A client of the game's WebSocket; frames it sends are masked, as a client's must be."""

    GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"

    def __init__(self, port, origin=None, path="/socket", timeout=10, host="127.0.0.1", receive_buffer=None):
        self.sock = socket.socket()
        if receive_buffer:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.sock.settimeout(timeout)
        self.sock.connect((host, port))
        self.buffer = b""
        key = base64.b64encode(os.urandom(16))
        origin = origin if origin is not None else "http://%s:%d" % (host, port)
        request = ("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\nOrigin: %s\r\n\r\n"
                   % (path, host, port, key.decode(), origin))
        self.sock.sendall(request.encode())
        head = self._read_until(b"\r\n\r\n")
        self.status = int(head.split(b" ", 2)[1]) if head.startswith(b"HTTP/1.1 ") else 0
        self.accepted = False
        if self.status == 101:
            want = base64.b64encode(hashlib.sha1(key + self.GUID).digest())
            self.accepted = want in head

    def _read_until(self, end):
        while end not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                break
            self.buffer += chunk
        head, _, self.buffer = self.buffer.partition(end)
        return head

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(max(65536, n - len(self.buffer)))
            if not chunk:
                raise EOFError("closed")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    @staticmethod
    def header(opcode, length, fin=True):
        first = (0x80 if fin else 0) | opcode
        if length < 126:
            return bytes([first, 0x80 | length])
        if length < 65536:
            return bytes([first, 0x80 | 126]) + struct.pack(">H", length)
        return bytes([first, 0x80 | 127]) + struct.pack(">Q", length)

    def send(self, payload, opcode=1):
        if isinstance(payload, str):
            payload = payload.encode()
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(self.header(opcode, len(payload)) + mask + masked)

    def receive(self):
        """(opcode, payload) of the next frame; EOFError when the server closed."""
        first, second = self._read(2)
        length = second & 0x7F
        if length == 126:
            length = struct.unpack(">H", self._read(2))[0]
        elif length == 127:
            length = struct.unpack(">Q", self._read(8))[0]
        return first & 0x0F, self._read(length)

    def closed_within(self, seconds):
        """Whether the server closes the connection in time: its close frame answered, as a
        client answers it, then the end of the stream."""
        self.sock.settimeout(seconds)
        end = time.monotonic() + seconds
        try:
            while time.monotonic() < end:
                opcode, payload = self.receive()
                if opcode == 8:
                    self.send(payload[:2], opcode=8)
        except (EOFError, ConnectionError):
            return True
        except socket.timeout:
            return False
        return False

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Screen:
    """A page's screen kept from the game's binary frames, as the page keeps it."""

    def __init__(self):
        self.columns = self.rows = 0
        self.background = None
        self.cells = []

    def apply(self, frame):
        kind, columns, rows = struct.unpack_from("<BHH", frame)
        assert kind == 1, kind
        if (columns, rows) != (self.columns, self.rows):
            self.columns, self.rows = columns, rows
            self.cells = [None] * (columns * rows)
        self.background = frame[5:8]
        at = 8
        while at < len(frame):
            first, count = struct.unpack_from("<IH", frame, at)
            at += 6
            for i in range(count):
                self.cells[first + i] = frame[at:at + 10]
                at += 10
        assert at == len(frame), "a frame with %d bytes left over" % (len(frame) - at)

    def text(self):
        rows = []
        for y in range(self.rows):
            row = ""
            for cell in self.cells[y * self.columns:(y + 1) * self.columns]:
                code = int.from_bytes(cell[0:3], "little") if cell else 0
                row += chr(code) if code else " "
            rows.append(row)
        return rows


def http_status(port, request, host="127.0.0.1"):
    """The status code the game answers a raw request with (0 when it closes without one)."""
    with socket.create_connection((host, port), timeout=10) as s:
        s.sendall(request)
        data = b""
        try:
            while b"\r\n" not in data:
                chunk = s.recv(4096)
                if not chunk:
                    break
                data += chunk
        except (socket.timeout, ConnectionError):
            pass
    m = re.match(rb"HTTP/1\.[01] (\d{3})", data)
    return int(m.group(1)) if m else 0
