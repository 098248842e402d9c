# The grocery game played in a real browser tab: started with the web display,
# driven with the browser's own pointer and keys, its canvas read back, its log
# read for what proves that the drags reached the bag; and a second tab that
# watches, then plays once the first one leaves.
#   GameInBrowserTest.py --game PATH --run-dir DIR --binary-dir DIR
import argparse
import os
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webgame  # noqa: E402
from webgame import wait_for  # noqa: E402

ARGS = None

# The bins by item, the bag and a place where nothing is, in cells, as the game
# lays them out on 24 rows; the names the game gives the items.
BINS = [(21, 15), (40, 15), (58, 15), (12, 20), (31, 20), (49, 20), (67, 20)]
BAG = (40, 7)
AWAY = (70, 11)
NAMES = ["Apples", "Bread", "Carrots", "Cheese", "Eggs", "Fish", "Milk"]
START_SCREEN = "P : play        Q : quit"
MOTTO = "a grocery game for quick hands"

# Run in the page before anything is played: keeps what each audio element
# was asked to play, and whether it loops.
SPY_ON_AUDIO = """
window.played = [];
const play = HTMLMediaElement.prototype.play;
HTMLMediaElement.prototype.play = function () {
  window.played.push([new URL(this.src).pathname + new URL(this.src).search, this.loop]);
  return play.call(this);
};
"""


def centre(cell):
    return cell[0] + 0.5, cell[1] + 0.5


def playing(page):
    return page.shows("FAILS:")


def to_start_screen(page):
    """Skips the splash with a key (the first may come before it listens); whether the start screen shows."""
    def shown():
        if page.shows(START_SCREEN):
            return True
        page.keys(" ")
        return page.wait_text(START_SCREEN, 1)
    return wait_for(shown, 90, 0)


def start_game(page):
    """P on the start screen; whether a game is in play."""
    def started():
        page.keys("p")
        return wait_for(lambda: playing(page), 2)
    return wait_for(started, 20, 0)


class GameTab(unittest.TestCase):
    """The game served, and a chromium to play it in."""

    SCALE = None  # device pixels per CSS pixel, when not the browser's own

    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="zp-web-")
        self.game = webgame.Game(ARGS.game, ARGS.run_dir, self.workdir, "run", "zephel.log",
                                 settings=["frame_time:33", "random_seed:4242"])
        self.addCleanup(self.game.kill)
        self.game.wait_serving()
        self.driver = webgame.chromium(1100, 800, self.SCALE)
        self.addCleanup(self.driver.quit)

    def to_start_screen(self, page):
        self.assertTrue(to_start_screen(page), "\n".join(page.text()))

    def start_game(self, page):
        self.assertTrue(start_game(page), "\n".join(page.text()))

    def check_layout(self, page):
        """The canvas is whole cells of whole device pixels, the largest that fit the tab, centred in it."""
        size = page.js("const c = document.getElementById('screen'), r = c.getBoundingClientRect(),"
                       "s = document.getElementById('stage'), k = devicePixelRatio;"
                       "return [c.width, c.height, zephel.cellWidth, zephel.cellHeight, zephel.columns, zephel.rows,"
                       "r.left * k, r.top * k, r.width * k, r.height * k,"
                       "Math.floor(s.clientWidth * k), Math.floor(s.clientHeight * k), k];")
        width, height, cw, ch, columns, rows, left, top, shown_w, shown_h, stage_w, stage_h, ratio = size
        self.assertEqual(ratio, self.SCALE or 1)
        self.assertEqual((columns, rows), (80, 24))
        self.assertEqual((width, height), (columns * cw, rows * ch))
        # Shown at its size: one canvas pixel on one device pixel.
        self.assertEqual((shown_w, shown_h), (width, height))
        self.assertLessEqual(width, stage_w)
        self.assertLessEqual(height, stage_h)
        # The window's cell is 12.8 x 32 pixels.
        self.assertEqual(cw, round(ch * 12.8 / 32))
        self.assertTrue((ch + 1) * rows > stage_h or round((ch + 1) * 12.8 / 32) * columns > stage_w,
                        "a larger cell would have fitted: %r" % size)
        self.assertEqual((left, top), ((stage_w - width) // 2, (stage_h - height) // 2))
        return cw, ch

    def start_game_from_the_splash(self, page):
        self.to_start_screen(page)
        self.start_game(page)

    def order(self, page):
        """The three items of the order sheet, read off the page's screen."""
        rows = page.text()[6:9]
        return [item for row in rows for item, name in enumerate(NAMES) if "|- " + name in row[:22]]

    def bag(self, page):
        return "\n".join(row[30:44] for row in page.text()[6:9])

    def carry(self, page, item, shot=None):
        """Drags the item from its bin into the bag; with shot, a screenshot of the tab half-way."""
        page.drag(centre(BINS[item]), centre(BAG), half_way=(lambda: page.screenshot(shot)) if shot else None)
        page.move(centre(AWAY))



class GroceryInABrowser(GameTab):
    def test_plays_with_drags_from_the_start_screen_to_game_over(self):
        page = webgame.Page(self.driver).open(self.game.url)
        self.assertEqual(page.role(), "player")
        self.assertEqual(page.status(), "Playing")
        self.assertEqual(self.driver.title, "Zephel")
        big = self.check_layout(page)
        page.js(SPY_ON_AUDIO)
        # The start screen starts the music, which the page keeps quiet until
        # it is used (a page that comes after it started is told with its hello).
        self.assertTrue(page.wait_text(MOTTO, 90), "\n".join(page.text()))
        time.sleep(1)
        self.assertEqual(page.js("return window.played"), [])
        self.assertTrue(page.js("return !document.getElementById('sound-hint').classList.contains('hidden')"))
        self.assertEqual(page.undrawn_cells(), [])
        # A smaller tab: smaller cells, laid out again and drawn whole.
        self.driver.set_window_size(700, 500)
        self.assertTrue(wait_for(lambda: page.js("return zephel.cellWidth") < big[0], 10))
        self.check_layout(page)
        self.assertEqual(page.undrawn_cells(), [])
        self.driver.set_window_size(1100, 800)
        self.assertTrue(wait_for(lambda: page.js("return zephel.cellWidth") == big[0], 10))

        self.start_game(page)
        # The key started the music, looping, from the game's server.
        self.assertTrue(page.js("return document.getElementById('sound-hint').classList.contains('hidden')"))
        played = page.js("return window.played")
        self.assertTrue(played and played[0][1] is True, played)
        self.assertRegex(played[0][0], r"^/sound/\d+$")
        self.assertTrue(page.wait_text("FAILS: 0/3", 5))
        self.assertTrue(page.wait_text("SCORE: 0", 5))
        # The fails panel's "0/3" is drawn in green on the canvas.
        x, y = page.find("0/3")
        self.assertGreater(page.count_colour(x, y, x + 2, y, (0, 255, 0)), 20)

        # The first order, carried in item by item by real drags.
        items = wait_for(lambda: (lambda order: order if len(order) == 3 else None)(self.order(page)), 5)
        self.assertTrue(items, "\n".join(page.text()))
        shot = os.path.join(webgame.screenshot_dir(ARGS.binary_dir), "browser.png")
        for i, item in enumerate(items):
            before = self.bag(page)
            self.carry(page, item, shot if i == 1 else None)
            if i < 2:
                self.assertTrue(wait_for(lambda: NAMES[item] in self.bag(page), 5),
                                "item %d not in the bag:\n%s" % (i + 1, "\n".join(page.text())))
                self.assertNotEqual(self.bag(page), before)
        self.assertTrue(wait_for(lambda: self.game.count("Order filled correctly... +1 point! New score: 1") == 1,
                                 10), self.game.tail())
        # Each pick-up and drop played a sound of its own, once.
        sounds = [entry for entry in page.js("return window.played") if entry[1] is False]
        self.assertGreaterEqual(len({url for url, _ in sounds}), 2, sounds)
        for url, _ in sounds:
            self.assertRegex(url, r"^/sound/\d+$")
        self.assertEqual(page.js("return fetch(arguments[0]).then(r => r.arrayBuffer())"
                                 ".then(b => String.fromCharCode(...new Uint8Array(b.slice(0, 4))))", sounds[0][0]),
                         "RIFF")
        self.assertTrue(page.wait_text("SCORE: 1", 5), "\n".join(page.text()))
        # What the canvas shows is what the game sent, cell by cell.
        self.assertEqual(page.undrawn_cells(), [])

        # Three bags of the same item three times are three fails: the shop closes.
        for fail in range(1, 4):
            for _ in range(3):
                self.carry(page, 0)
            shown = "FAILS: %d/3" % fail if fail < 3 else "The shop is closed"
            self.assertTrue(page.wait_text(shown, 10), "\n".join(page.text()))
        self.assertTrue(wait_for(lambda: self.game.count("You lost!") == 1, 10), self.game.tail())
        self.assertTrue(page.wait_text("The shop is closed for today.", 5))

        # The start screen comes back; Q from the tab ends the game, and the page says so.
        self.assertTrue(page.wait_text(START_SCREEN, 30), "\n".join(page.text()))
        def quit_game():
            page.keys("q")
            return self.game.wait_exit(1) is not None
        self.assertTrue(wait_for(quit_game, 60, 0), self.game.tail())
        self.assertEqual(self.game.process.returncode, 0, self.game.tail())
        self.assertEqual(self.game.count("** Game engine stopped **"), 1)
        self.assertTrue(wait_for(lambda: page.status() == "Disconnected", 10), page.status())
        self.assertFalse(page.js("return zephel.connected"))
        self.assertTrue(os.path.getsize(shot) > 0)

    def test_a_second_tab_watches_then_plays_when_the_first_leaves(self):
        player = webgame.Page(self.driver).open(self.game.url)
        player_tab = self.driver.current_window_handle
        self.to_start_screen(player)
        self.driver.switch_to.new_window("tab")
        watcher_tab = self.driver.current_window_handle
        watcher = webgame.Page(self.driver).open(self.game.url)
        self.assertEqual(watcher.role(), "spectator")
        self.assertEqual(watcher.status(), "Watching: another page is playing. You will play when it leaves.")

        # The same screen on both canvases, pixel for pixel (digests by rows of cells).
        def canvas(tab):
            self.driver.switch_to.window(tab)
            return webgame.Page(self.driver).canvas_rows()
        self.assertTrue(wait_for(lambda: canvas(player_tab) == canvas(watcher_tab), 10),
                        "the two canvases differ")
        self.driver.switch_to.window(watcher_tab)
        self.assertEqual(watcher.undrawn_cells(), [])

        # The watcher's keys do not start a game, nor do a spectator's messages
        # sent by hand: the server ignores them.
        watcher.keys("p", " ")
        raw = webgame.RawSocket(self.game.port)
        self.assertTrue(raw.accepted)
        for message in ("kd KeyP", "t p", "ku KeyP", "md 0 40.5 7.5", "mu 0 40.5 7.5"):
            raw.send(message)
        time.sleep(2)
        # Still the start screen (its line of keys blinks; its motto does not).
        self.assertTrue(watcher.shows("a grocery game for quick hands"), "\n".join(watcher.text()))
        self.assertFalse(playing(watcher))
        raw.close()

        # The player's tab closes: the watcher plays, with keys and a drag.
        self.driver.switch_to.window(player_tab)
        self.driver.close()
        self.driver.switch_to.window(watcher_tab)
        self.assertTrue(wait_for(lambda: watcher.role() == "player", 10), watcher.role())
        self.assertEqual(watcher.status(), "Playing")
        self.start_game(watcher)
        self.carry(watcher, 2)
        self.assertTrue(wait_for(lambda: "Carrots" in self.bag(watcher), 5), "\n".join(watcher.text()))
        self.assertEqual(self.game.stop(signal.SIGTERM), 0, self.game.tail())


class GroceryOnAHighDensityScreen(GameTab):
    SCALE = 2

    def test_two_device_pixels_a_pixel_draw_whole_cells_and_drags_land(self):
        page = webgame.Page(self.driver).open(self.game.url)
        cw, ch = self.check_layout(page)
        self.assertGreater(ch, 32)
        self.start_game_from_the_splash(page)
        self.assertEqual(page.undrawn_cells(), [])
        for item in (3, 5):
            self.carry(page, item)
            self.assertTrue(wait_for(lambda: NAMES[item] in self.bag(page), 5), "\n".join(page.text()))
        self.assertEqual(self.game.stop(signal.SIGTERM), 0, self.game.tail())


class TokenInABrowser(unittest.TestCase):
    """A game served on another address than 127.0.0.1 asks every request for its token."""

    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="zp-web-token-")
        # Another loopback address: nothing leaves the machine, but it is not 127.0.0.1.
        self.game = webgame.Game(ARGS.game, ARGS.run_dir, self.workdir, "run", "zephel.log",
                                 settings=["frame_time:33"], bind="127.0.0.2")
        self.addCleanup(self.game.kill)
        self.game.wait_serving()
        self.driver = webgame.chromium(1100, 800)
        self.addCleanup(self.driver.quit)

    def test_every_request_without_the_token_is_refused_and_the_page_brings_it(self):
        port, host = self.game.port, "127.0.0.2"
        token = self.game.url.split("token=")[1]
        for path in ("/", "/zephel.js", "/zephel.css", "/font", "/?token=" + "0" * len(token)):
            with self.subTest(path):
                request = b"GET %s HTTP/1.1\r\nHost: %s:%d\r\n\r\n" % (path.encode(), host.encode(), port)
                self.assertEqual(webgame.http_status(port, request, host), 403)
        with webgame.RawSocket(port, host=host) as refused:
            self.assertEqual(refused.status, 403)
        first = webgame.RawSocket(port, host=host, path="/socket?token=" + token)
        self.assertTrue(first.accepted)

        # The page carries the token to its script, its style, the font and the
        # socket; it watches while the socket opened by hand plays.
        page = webgame.Page(self.driver).open(self.game.url)
        self.assertEqual(page.js("return zephel.font"), "ZephelGame")
        self.assertEqual(page.js("return getComputedStyle(document.body).backgroundColor"), "rgb(0, 0, 0)")
        self.assertEqual(page.role(), "spectator")
        first.close()
        self.assertTrue(wait_for(lambda: page.role() == "player", 10))
        self.assertTrue(to_start_screen(page), "\n".join(page.text()))
        self.assertTrue(start_game(page), "\n".join(page.text()))
        self.assertEqual(page.undrawn_cells(), [])
        self.assertEqual(self.game.stop(signal.SIGTERM), 0, self.game.tail())


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--run-dir", required=True)
    parser.add_argument("--binary-dir", default="")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
