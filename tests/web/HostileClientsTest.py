# Clients that a browser would never be, against the real game's web server:
# a wrong origin, garbage on the HTTP port, messages the protocol does not
# have, a message of 100 MB, a reader that never reads, and 200 connections at
# once. Meanwhile a good client plays: the game must keep serving it, keep its
# pace (the loop's own account at shut-down) and its memory.
#   HostileClientsTest.py --game PATH --run-dir DIR
import argparse
import json
import os
import re
import signal
import socket
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webgame  # noqa: E402
from webgame import RawSocket, wait_for  # noqa: E402

ARGS = None
START_SCREEN = b"P : play"


class GoodClient(threading.Thread):
    """The player: reads every frame the game sends, and moves the mouse about."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.socket = RawSocket(port)
        self.screen = webgame.Screen()
        self.last_frame = time.monotonic()
        self.frames = 0
        self.texts = []
        self.error = None
        self.stopping = False

    def run(self):
        try:
            while not self.stopping:
                opcode, payload = self.socket.receive()
                if opcode == 2:
                    self.screen.apply(payload)
                    self.frames += 1
                    self.last_frame = time.monotonic()
                elif opcode == 1:
                    self.texts.append(json.loads(payload))
                elif opcode == 8:
                    break
        except Exception as error:  # the end of the test, or the fault to report
            if not self.stopping:
                self.error = error

    def wiggle(self, seconds):
        """Moves the pointer over the play field, so that every frame has something new."""
        end = time.monotonic() + seconds
        k = 0
        while time.monotonic() < end:
            self.socket.send("mm %.2f %.2f" % (10 + k % 60, 3 + (k * 7) % 18))
            k += 1
            time.sleep(0.02)


class HostileClients(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="zp-web-hostile-")
        # AddressSanitizer keeps up to 256 MB of freed blocks aside; without
        # that quarantine the resident size shows what the game holds (it stays
        # within half a megabyte while a page plays, measured).
        asan = os.environ.get("ASAN_OPTIONS", "")
        self.game = webgame.Game(ARGS.game, ARGS.run_dir, self.workdir, "run", "zephel.log",
                                 settings=["frame_time:33"],
                                 env={"ASAN_OPTIONS": (asan + ":" if asan else "") + "quarantine_size_mb=0"})
        self.addCleanup(self.game.kill)
        self.game.wait_serving()
        self.sockets = []
        self.addCleanup(self.close_all)

    def close_all(self):
        for s in self.sockets:
            try:
                s.close()
            except OSError:
                pass

    def test_the_game_keeps_its_pace_and_memory_through_hostile_clients(self):
        port = self.game.port
        good = GoodClient(port)
        self.assertTrue(good.socket.accepted, "status %d" % good.socket.status)
        good.start()
        self.assertTrue(wait_for(lambda: good.frames > 0, 30), "no frame came")
        self.assertEqual(good.texts[0]["type"], "hello")
        self.assertEqual(good.texts[0]["role"], "player")
        # Into a game, where the clock and the cursor change the screen.
        for message in ("kd Space", "ku Space"):
            good.socket.send(message)
        time.sleep(3)
        for message in ("kd KeyP", "t p", "ku KeyP"):
            good.socket.send(message)
        good.wiggle(3)
        rss_before = self.game.rss_kb()

        # A page of another site, and a request that is no HTTP at all.
        for origin in ("http://127.0.0.1.example:%d" % port, "http://127.0.0.1:%d" % (port + 1), ""):
            with RawSocket(port, origin=origin) as refused:
                self.assertEqual(refused.status, 403, origin)
        self.assertEqual(webgame.http_status(port, b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port), 200)
        for garbage in (os.urandom(8192), b"\x16\x03\x01\x02\x00" + os.urandom(512), b"GET " + b"A" * 100000):
            with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                try:
                    s.sendall(garbage + b"\r\n\r\n")
                    answer = s.recv(4096)
                except ConnectionError:
                    answer = b""
                self.assertTrue(answer == b"" or answer.startswith(b"HTTP/1.1 4"), answer[:80])

        # Messages the page never sends close the connection, each with its
        # reason in the log.
        cases = [
            ("binary", lambda ws: ws.send(b"kd KeyA", opcode=2), "binary message"),
            ("unknown", lambda ws: ws.send("jump 3"), "unknown message 'jump 3'"),
            ("over 256 bytes", lambda ws: ws.send("t " + "a" * 300), "message over 256 bytes"),
            ("a key with no code", lambda ws: ws.send("kd"), "unknown message 'kd'"),
            ("a position not a number", lambda ws: ws.send("mm ten 3"), "unknown message 'mm ten 3'"),
        ]
        for name, act, reason in cases:
            with self.subTest(name):
                ws = RawSocket(port)
                self.sockets.append(ws)
                self.assertTrue(ws.accepted)
                act(ws)
                self.assertTrue(ws.closed_within(10), name + " was kept")
                closed = re.compile(r"WebServer::poll\(\): Page \d+ closed: %s\. Players: 1, spectators: 0\."
                                    % re.escape(reason))
                self.assertTrue(wait_for(lambda: any(closed.fullmatch(line) for line in self.game.log()), 5),
                                self.game.tail())

        # 100 MB in one message: the server must close before taking it all.
        big = RawSocket(port)
        self.sockets.append(big)
        self.assertTrue(big.accepted)
        sent = 0
        try:
            big.sock.sendall(RawSocket.header(1, 100 * 1024 * 1024) + os.urandom(4))
            chunk = bytes(1024 * 1024)
            while sent < 100 * 1024 * 1024:
                big.sock.sendall(chunk)
                sent += len(chunk)
        except (ConnectionError, socket.timeout):
            pass
        self.assertTrue(big.closed_within(10), "the 100 MB message was kept")
        self.assertLess(sent, 100 * 1024 * 1024, "the whole 100 MB was taken")

        # A reader that does not read, while the game has plenty to send: the
        # game goes on, and what the reader gets once it reads is the screen.
        slow = RawSocket(port, receive_buffer=4096)
        self.sockets.append(slow)
        self.assertTrue(slow.accepted)
        frames_before = good.frames
        rss_slow = []
        # An item carried about changes many cells a frame.
        good.socket.send("mm 21.50 15.50")
        time.sleep(0.2)
        good.socket.send("md 0 21.50 15.50")
        for _ in range(4):
            good.wiggle(2)
            rss_slow.append(self.game.rss_kb())
        good.socket.send("mu 0 70.50 5.50")
        self.assertGreater(good.frames, frames_before + 20,
                           "the good client stopped getting frames: %r" % good.error)
        # Read now, the frames it gets catch up with the good client's screen.
        slow_screen = webgame.Screen()
        slow.sock.settimeout(1)

        def caught_up():
            opcode, payload = slow.receive()
            if opcode == 2:
                slow_screen.apply(payload)
            return slow_screen.cells == good.screen.cells
        self.assertTrue(wait_for(caught_up, 10, 0), "\n".join(slow_screen.text()))

        # 200 connections at once: half WebSockets, half requests left unfinished.
        crowd = []
        for i in range(200):
            try:
                if i % 2 == 0:
                    ws = RawSocket(port, timeout=30)
                    crowd.append(ws.sock)
                else:
                    s = socket.create_connection(("127.0.0.1", port), timeout=30)
                    s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0")
                    crowd.append(s)
            except (ConnectionError, socket.timeout):
                pass
        self.sockets.extend(crowd)
        refused = re.compile(r"WebServer::poll\(\): Connection from 127\.0\.0\.1 refused: \d+ connections open\.")
        self.assertTrue(any(refused.fullmatch(line) for line in self.game.log()), "no connection was refused")
        frames_before = good.frames
        good.wiggle(3)
        self.assertGreater(good.frames, frames_before + 20,
                           "the good client stopped getting frames: %r" % good.error)
        for s in crowd:
            s.close()

        # Still serving: the page, and a new spectator gets its hello and a whole screen.
        request = b"GET /zephel.js HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port
        self.assertEqual(webgame.http_status(port, request), 200)
        late = RawSocket(port)
        self.sockets.append(late)
        self.assertTrue(late.accepted)
        opcode, payload = late.receive()
        self.assertEqual((opcode, json.loads(payload)["role"]), (1, "spectator"))
        opcode, payload = late.receive()
        self.assertEqual(opcode, 2)
        self.assertEqual(len(payload), 8 + 6 + 80 * 24 * 10)
        self.assertIsNone(good.error)
        self.assertIsNone(self.game.process.poll(), "the game is gone:\n" + self.game.tail())

        # Memory: the slow reader's backlog and the crowd are bounded.
        rss_after = self.game.rss_kb()
        print("VmRSS kB: before %d, with the slow reader %r, after %d" % (rss_before, rss_slow, rss_after))
        self.assertLess(rss_slow[-1] - rss_slow[0], 2 * 1024, "memory grows with the slow reader")
        self.assertLess(rss_after - rss_before, 32 * 1024)

        # The pace, in the loop's own words.
        good.stopping = True
        self.close_all()
        self.assertEqual(self.game.stop(signal.SIGTERM), 0, self.game.tail())
        lines = [webgame.LOOP_LINE.search(line) for line in self.game.log()]
        loop = [m for m in lines if m]
        self.assertEqual(len(loop), 1, self.game.tail())
        passes, over = int(loop[0].group(1)), int(loop[0].group(3))
        print(loop[0].group(0))
        self.assertGreater(passes, 300)
        self.assertLess(over, passes * 0.05)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--run-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
