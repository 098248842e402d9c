# hello, chase and duel played in browser tabs: each example started with the
# web display from a copy of its run directory, driven with the browser's own
# keys, its screen read from the page and its canvas checked against it; then
# Escape from the tab, and the program must end by itself with status 0.
#   ExamplesInBrowserTest.py --examples-dir DIR   (DIR/<example>/run/<example>)
import argparse
import os
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webgame  # noqa: E402
from webgame import wait_for  # noqa: E402

ARGS = None


class ExamplesInABrowser(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="zp-web-examples-")
        self.driver = webgame.chromium(1100, 800)
        self.addCleanup(self.driver.quit)

    def launch(self, example, name=None, args=()):
        run_dir = os.path.join(ARGS.examples_dir, example, "run")
        game = webgame.Game(os.path.join(run_dir, example), run_dir, self.workdir, name or example,
                            example + ".log", args=args)
        self.addCleanup(game.kill)
        return game

    def at(self, page, x, y):
        cell = page.js("return zephel.cell(arguments[0], arguments[1])", x, y)
        return cell["ch"] if cell else None

    def key_until(self, page, key, shown):
        """Presses the key until the page shows what it should, a few times at most."""
        for _ in range(5):
            if shown():
                return True
            page.keys(key)
            if wait_for(shown, 3):
                return True
        return False

    def expect_ends_by_escape(self, page, game):
        def ended():
            page.keys(Keys.ESCAPE)
            return game.wait_exit(2) is not None
        self.assertTrue(wait_for(ended, 30, 0), game.tail())
        self.assertEqual(game.process.returncode, 0, game.tail())

    def test_hello_walks_the_hero_and_takes_the_name_typed(self):
        game = self.launch("hello").wait_serving()
        page = webgame.Page(self.driver).open(game.url)
        self.assertEqual(self.driver.title, "Hello")
        self.assertTrue(page.wait_text("Arrows walk - Escape quits", 60), "\n".join(page.text()))
        # The hero starts at (20, 8); the room's corner is (10, 3).
        self.assertTrue(wait_for(lambda: self.at(page, 20, 8) == "@", 30), "\n".join(page.text()))
        self.assertEqual(self.at(page, 10, 3), "#")
        self.assertTrue(self.key_until(page, Keys.ARROW_RIGHT, lambda: self.at(page, 21, 8) == "@"))
        page.keys(Keys.ARROW_RIGHT, Keys.ARROW_DOWN, pause=0.3)
        self.assertTrue(wait_for(lambda: self.at(page, 22, 9) == "@", 10), "\n".join(page.text()))
        self.assertEqual(self.at(page, 20, 8), "")
        # A key held down repeats in the browser; the game hears one press,
        # and the tab does not scroll.
        page.js("window.kept = [];"
                "window.addEventListener('keydown', e => kept.push([e.code, e.repeat, e.defaultPrevented]));")
        key = {"key": "ArrowRight", "code": "ArrowRight", "windowsVirtualKeyCode": 39}
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(key, type="rawKeyDown"))
        for _ in range(5):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(key, type="rawKeyDown", autoRepeat=True))
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(key, type="keyUp"))
        self.assertEqual(page.js("return kept"), [["ArrowRight", False, True]] + [["ArrowRight", True, True]] * 5)
        self.assertTrue(wait_for(lambda: self.at(page, 23, 9) == "@", 10), "\n".join(page.text()))
        time.sleep(1)
        self.assertEqual(page.find("@"), (23, 9))
        # Typed characters reach the game as text: capitals, a space.
        page.keys("Ana Li")
        self.assertTrue(page.wait_text("Name: Ana Li_", 10), "\n".join(page.text()))
        page.keys(Keys.BACKSPACE, Keys.BACKSPACE, pause=0.3)
        self.assertTrue(page.wait_text("Name: Ana _", 10), "\n".join(page.text()))
        self.assertEqual(page.undrawn_cells(), [])
        self.expect_ends_by_escape(page, game)

    def test_chase_shows_its_maze_in_line_drawing_and_walks_the_player(self):
        game = self.launch("chase").wait_serving()
        page = webgame.Page(self.driver).open(game.url)
        self.assertTrue(page.wait_text("Coins 21", 60), "\n".join(page.text()))
        # The maze of 41 columns from column 19, row 2; the player at (42, 11).
        self.assertTrue(wait_for(lambda: self.at(page, 19, 2) == "\u250c", 5), "\n".join(page.text()))
        self.assertEqual(self.at(page, 59, 2), "\u2510")
        self.assertEqual(self.at(page, 19, 20), "\u2514")
        self.assertTrue(wait_for(lambda: self.at(page, 42, 11) == "@", 30), "\n".join(page.text()))
        self.assertTrue(page.find("G"), "no guard")
        self.assertTrue(self.key_until(page, Keys.ARROW_LEFT, lambda: self.at(page, 41, 11) == "@"))
        # Line drawing and colours on the canvas as the page was sent them.
        self.assertEqual(page.undrawn_cells(), [])
        self.expect_ends_by_escape(page, game)

    def test_duel_plays_two_processes_each_in_its_own_tab(self):
        port = str(webgame.free_port())
        server = self.launch("duel", "server", ["--serve", port]).wait_serving()
        self.assertTrue(wait_for(lambda: any("Waiting for a rival on port " + port in line for line in server.log()),
                                 60), server.tail())
        client = self.launch("duel", "client", ["--connect", "127.0.0.1", port]).wait_serving()
        server_tab = self.driver.current_window_handle
        server_page = webgame.Page(self.driver).open(server.url)
        self.driver.switch_to.new_window("tab")
        client_tab = self.driver.current_window_handle
        client_page = webgame.Page(self.driver).open(client.url)
        tabs = [(server_tab, server_page), (client_tab, client_page)]

        def on(tab):
            self.driver.switch_to.window(tab)

        # Both fighters on both screens: S at (20, 12), C at (60, 12).
        for tab, page in tabs:
            on(tab)
            self.assertTrue(page.wait_text("Duel on!", 60), "\n".join(page.text()))
            self.assertTrue(wait_for(lambda: self.at(page, 20, 12) == "S" and self.at(page, 60, 12) == "C", 30),
                            "\n".join(page.text()))
        # Each walks its own figure from its own tab; both tabs show both moves.
        on(server_tab)
        self.assertTrue(self.key_until(server_page, Keys.ARROW_RIGHT, lambda: self.at(server_page, 21, 12) == "S"))
        on(client_tab)
        self.assertTrue(self.key_until(client_page, Keys.ARROW_UP, lambda: self.at(client_page, 60, 11) == "C"))
        for tab, page in tabs:
            on(tab)
            self.assertTrue(wait_for(lambda: page.find("S") == (21, 12) and page.find("C") == (60, 11), 15),
                            "\n".join(page.text()))
            self.assertEqual(page.undrawn_cells(), [])
        on(client_tab)
        self.expect_ends_by_escape(client_page, client)
        # The server sees its rival leave and waits for a new one until Escape.
        on(server_tab)
        self.assertTrue(server_page.wait_text("The rival left. Waiting for a new one", 30),
                        "\n".join(server_page.text()))
        self.expect_ends_by_escape(server_page, server)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--examples-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
