# What a tab shows against what the game holds, and a game played in a tab
# against its replay: the colour probe's screen (24-bit inks on papers of
# their own, box drawing, Greek, Cyrillic, wide characters) read back from
# the canvas, cell by cell, against the cells the game itself wrote; and the
# grocery game played with drags in a tab while recorded, then replayed
# headless to the same lines at the same steps.
#   CellsAndReplayTest.py --game PATH --probe PATH --run-dir DIR
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webgame  # noqa: E402
from webgame import wait_for  # noqa: E402

ARGS = None

def read_cells(path):
    """The cells the probe wrote: {ch, ink, paper (None for the screen's), tail} by row."""
    cells = []
    with open(path) as f:
        for line in f:
            v = [int(n) for n in line.split()]
            cells.append({"ch": chr(v[2]) if v[2] else "", "ink": v[3:6], "paper": v[6:9] if v[9] else None,
                          "tail": bool(v[10])})
    return cells


def game_lines(path, prefixes):
    """(step, message) of the log's lines that start with one of the prefixes."""
    lines = []
    with open(path, errors="replace") as f:
        for line in f:
            m = re.match(r"^\d\d:\d\d:\d\d +(\d+) (.*)$", line.rstrip("\n"))
            if m and any(m.group(2).startswith(p) for p in prefixes):
                lines.append((int(m.group(1)), m.group(2)))
    return lines


class CellsAndReplay(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="zp-web-cells-")
        self.driver = webgame.chromium(1100, 800)
        self.addCleanup(self.driver.quit)

    def test_the_canvas_shows_the_cells_the_game_holds(self):
        cells_path = os.path.join(self.workdir, "cells.txt")
        probe = webgame.Game(ARGS.probe, ARGS.run_dir, self.workdir, "probe", "probe.log",
                             settings=["window_background_color:#203040"], env={"ZP_PROBE_CELLS": cells_path})
        self.addCleanup(probe.kill)
        probe.wait_serving()
        # Started from a shell, the game says where to point the browser.
        with open(probe.stdout_path) as f:
            self.assertEqual(f.read(), "Open http://127.0.0.1:%d/\n" % probe.port)
        page = webgame.Page(self.driver).open(probe.url)
        self.assertTrue(page.wait_text("ready", 30), "\n".join(page.text()))
        self.assertTrue(wait_for(lambda: os.path.exists(cells_path), 30), probe.tail())
        cells = read_cells(cells_path)
        self.assertEqual(len(cells), 80 * 24)
        # The screen holds; the page has had its last frame once it shows the line.
        self.assertTrue(wait_for(lambda: page.js("return zephel.cell(0, 1).ch") == "r", 10))
        self.assertEqual(page.js("return zephel.background"), [0x20, 0x30, 0x40])
        # A blank cell is its paper only; a drawn one has pixels off its
        # paper, each a mix of its paper and its ink; the right half of a wide
        # character is drawn with its left.
        self.assertEqual(page.undrawn_cells(cells, [0x20, 0x30, 0x40]), [])
        # The probe's rows of 24-bit pairs: each cell's own paper, exactly.
        for x, y in ((0, 2), (40, 12), (79, 23)):
            cell = cells[y * 80 + x]
            self.assertIsNotNone(cell["paper"])
            corner = page.js("const z = zephel, c = document.getElementById('screen');"
                             "return Array.from(c.getContext('2d').getImageData(arguments[0] * z.cellWidth,"
                             " arguments[1] * z.cellHeight, 1, 1).data.slice(0, 3));", x, y)
            self.assertEqual(corner, cell["paper"], (x, y))
        # Faults are found: the same check against cells shifted by one row fails.
        shifted = cells[80:] + cells[:80]
        self.assertNotEqual(page.undrawn_cells(shifted, [0x20, 0x30, 0x40]), [])
        probe.stop()

    def test_a_game_played_in_a_tab_replays_headless_to_the_same_lines(self):
        relevant = ("Order filled", "Didn't fill order", "You lost!", "Sound::play()", "Music::", "RM::getSound(",
                    "RM::getMusic(", "RM::getSprite(")
        game = webgame.Game(ARGS.game, ARGS.run_dir, self.workdir, "played", "zephel.log",
                            settings=["frame_time:33", "log_level:5"], env={"ZEPHEL_RECORD": "game.zpr"})
        self.addCleanup(game.kill)
        game.wait_serving()
        page = webgame.Page(self.driver).open(game.url)

        def start_screen():
            if page.shows("P : play"):
                return True
            page.keys(" ")
            return page.wait_text("P : play", 1)
        self.assertTrue(wait_for(start_screen, 90, 0), "\n".join(page.text()))

        def started():
            page.keys("p")
            return wait_for(lambda: page.shows("FAILS:"), 2)
        self.assertTrue(wait_for(started, 20, 0), "\n".join(page.text()))
        # Two drags from bins into the bag, and the pointer wandering.
        drops = game.count("RM::getSound(): Looking for sound 'drop-bag'.")
        for item in (0, 3):
            bin_cell = [(21, 15), (40, 15), (58, 15), (12, 20), (31, 20), (49, 20), (67, 20)][item]
            page.drag((bin_cell[0] + 0.5, bin_cell[1] + 0.5), (40.5, 7.5))
            page.move((70.5, 11.5))
        self.assertTrue(wait_for(lambda: game.count("RM::getSound(): Looking for sound 'drop-bag'.") >= drops + 2, 10),
                        game.tail())
        game.stop()
        recorded = game_lines(game.log_path, relevant)
        self.assertTrue(any("drop-bag" in m for _, m in recorded))

        # The game's files, without a configuration: the recording brings its own.
        replay_dir = os.path.join(self.workdir, "replayed")
        shutil.copytree(ARGS.run_dir, replay_dir)
        os.remove(os.path.join(replay_dir, "zp-config.txt"))
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "ZEPHEL_DISPLAY", "ZEPHEL_CONFIG", "ZEPHEL_LOG")}
        env.update({"ZEPHEL_REPLAY": os.path.join(game.dir, "game.zpr"), "ALSOFT_DRIVERS": "null"})
        if os.environ.get("ZP_GAME_PRELOAD"):
            env["LD_PRELOAD"] = os.environ["ZP_GAME_PRELOAD"]
        replay = subprocess.run([ARGS.game], cwd=replay_dir, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=240)
        self.assertEqual(replay.returncode, 0, replay.stderr[-2000:])
        replay_log = os.path.join(replay_dir, "zephel.log")
        with open(replay_log, errors="replace") as f:
            text = f.read()
        self.assertIn("GameManager::startUp(): No display: replaying headless.", text)
        self.assertEqual(game_lines(replay_log, relevant), recorded)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--run-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
