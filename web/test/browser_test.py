#!/usr/bin/python3
"""The page in headless Chromium, as a designer uses it: maps picked in the
file input (the example, the golden maps, UTF-16, Windows-1252 and failing
fixtures, and files that are no map), then the cards, the campaign total, the
plans and the downloads checked against what the command line says and
writes for the same maps, byte for byte.

    browser_test.py SITE_DIR T3DCONV_BINARY OUT_DIR

SITE_DIR is the built page (scripts/web build), served on 127.0.0.1 by
python3 -m http.server; OUT_DIR receives screenshot.png. Runs with Debian's
python3-selenium, chromium and chromium-driver.
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request
import zipfile
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

ROOT = Path(__file__).resolve().parents[2]
FIXTURES = ROOT / "web" / "test" / "fixtures"
MAPS = [
    ROOT / "examples" / "sample.t3d",
    ROOT / "tests" / "golden" / "decorations.t3d",
    ROOT / "tests" / "golden" / "lightning.t3d",
    ROOT / "tests" / "golden" / "spawn_pools.t3d",
    ROOT / "tests" / "golden" / "encoded" / "zitadelle.t3d",  # UTF-16 LE with a byte-order mark
    FIXTURES / "burg-1252.t3d",  # Windows-1252
]
FAILING = FIXTURES / "broken-flags.t3d"
TIMEOUT = 60


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def serve(site):
    port = free_port()
    server = subprocess.Popen(
        [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", str(site), str(port)],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = f"http://127.0.0.1:{port}/"
    for _ in range(100):
        try:
            urllib.request.urlopen(url, timeout=1).close()
            return server, url
        except OSError:
            time.sleep(0.1)
    server.kill()
    server.wait()
    raise RuntimeError("the page's server did not start")


def browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1280,1400", f"--user-data-dir={tempfile.mkdtemp()}"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root with its sandbox
    options.add_experimental_option("prefs", {"download.default_directory": str(downloads),
                                              "download.prompt_for_download": False})
    service = webdriver.ChromeService(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver") \
        if hasattr(webdriver, "ChromeService") else None
    driver = webdriver.Chrome(options=options, service=service) if service else webdriver.Chrome(options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
    return driver


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site, cls.binary, cls.out = (Path(a).resolve() for a in sys.argv[1:4])
        cls.work = Path(tempfile.mkdtemp(prefix="t3dconv-web-"))
        cls.downloads = cls.work / "downloads"
        cls.downloads.mkdir()
        cls.bad = cls.make_bad_inputs(cls.work / "bad")
        cls.expected = cls.command_line(MAPS + [FAILING])
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)
        cls.server, cls.url = serve(cls.site)
        cls.addClassCleanup(cls.server.wait)
        cls.addClassCleanup(cls.server.kill)
        cls.driver = browser(cls.downloads)
        cls.addClassCleanup(cls.driver.quit)
        cls.driver.get(cls.url)
        cls.pick(MAPS + [FAILING] + list(cls.bad.values()))
        cls.wait_idle()
        # The Windows-1252 map again, read as UTF-8, which it is not.
        Select(cls.driver.find_element(By.ID, "encoding")).select_by_value("utf-8")
        cls.pick([FIXTURES / "burg-1252.t3d"])
        cls.wait_idle()
        Select(cls.driver.find_element(By.ID, "encoding")).select_by_value("auto")

    @staticmethod
    def make_bad_inputs(folder):
        folder.mkdir()
        bad = {"binary": folder / "textures.utx", "empty": folder / "empty.t3d",
               "huge": folder / "huge.t3d", "converted": folder / "sample-Unreal.t3d"}
        bad["binary"].write_bytes(b"\xc1\x83\x2a\x9e" + bytes(range(256)) * 4)
        bad["empty"].write_bytes(b"")
        # Sparse: 1.5 GiB on the clock of a stat, nothing on the disk.
        with open(bad["huge"], "wb") as f:
            f.truncate(1536 * 1024 * 1024)
        shutil.copy(ROOT / "examples" / "sample.t3d", bad["converted"])
        return bad

    @classmethod
    def command_line(cls, maps):
        """The command line's summaries and outputs of `maps`, by file name."""
        outputs = cls.work / "cli"
        outputs.mkdir()
        run = subprocess.run([str(cls.binary), "-q", "-k", "--encoding=auto", "--summary=json", "-o", str(outputs)]
                             + [str(m) for m in maps], capture_output=True, text=True)
        lines = [json.loads(line) for line in run.stdout.splitlines()]
        expected = {Path(s["map"]).name: s for s in lines if "map" in s}
        for summary in expected.values():
            if summary["outcome"] == "converted":
                summary["bytes"] = (outputs / Path(summary["output"]).name).read_bytes()
        expected["total"] = next(s["total"] for s in lines if "total" in s)
        return expected

    @classmethod
    def pick(cls, paths):
        cls.driver.find_element(By.ID, "pick-maps").send_keys("\n".join(str(p) for p in paths))

    @classmethod
    def wait_idle(cls):
        deadline = time.time() + TIMEOUT
        while not cls.driver.execute_script(
                "return t3dconvPage.idle() && !document.querySelector("
                "'.card[data-outcome=waiting], .card[data-outcome=converting]')"):
            if time.time() > deadline:
                raise AssertionError("the page did not finish converting")
            time.sleep(0.1)

    def card(self, name):
        """The first card of the map `name`."""
        return self.driver.find_element(By.CSS_SELECTOR, f'.card[data-path="{name}"]')

    def wait_download(self, name):
        path = self.downloads / name
        deadline = time.time() + TIMEOUT
        while not path.exists() or any(self.downloads.glob("*.crdownload")):
            if time.time() > deadline:
                raise AssertionError(f"{name} was not downloaded")
            time.sleep(0.1)
        return path.read_bytes()

    def test_cards_tell_what_the_summary_says(self):
        for name, summary in self.expected.items():
            if name == "total":
                continue
            with self.subTest(map=name):
                card = self.card(name)
                self.assertEqual(card.get_attribute("data-outcome"), summary["outcome"])
                if summary["outcome"] == "failed":
                    reason = card.find_element(By.CLASS_NAME, "reason").text
                    self.assertEqual(reason, f"Line {summary['line']}: {summary['reason']}")
                    continue
                converted = [li.text for li in card.find_elements(By.CSS_SELECTOR, ".converted-list li")]
                self.assertEqual(converted, [f"{c['actors']} {c['from']} → {c['to']}" for c in summary["converted"]])
                unchanged = [li.text for li in card.find_elements(By.CSS_SELECTOR, ".unchanged-list li")]
                self.assertEqual(unchanged, [f"{c['actors']} {c['class']}" for c in summary["unchanged"]])
                self.assertEqual(self.needs_of(card), self.needs_to_port(summary["needs"]))
                lines = summary["lines"]
                self.assertIn(f"{lines['read']} lines read, {lines['rewritten']} rewritten, {lines['added']} added",
                              card.find_element(By.CLASS_NAME, "facts").text)

    @staticmethod
    def needs_to_port(needs):
        return {p["package"]: " · ".join(f"{k} {n}" for k, n in p["kinds"].items())
                for p in needs["packages"] if not p["unreal"]}

    @staticmethod
    def needs_of(element):
        rows = element.find_elements(By.CSS_SELECTOR, ".needs-port tbody tr")
        return {row.get_attribute("data-package"): row.find_elements(By.TAG_NAME, "td")[1].text for row in rows}

    def test_the_total_needs_what_the_command_lines_total_needs(self):
        total = self.driver.find_element(By.ID, "total")
        self.assertEqual(self.needs_of(total), self.needs_to_port(self.expected["total"]["needs"]))
        converted = self.expected["total"]["converted"]
        actors = self.expected["total"]["actors"]
        # Failed: the failing map, the three files that are no map (the
        # command line converts some of those: a binary file read as
        # Windows-1252) and the Windows-1252 map read as UTF-8.
        self.assertEqual(total.find_element(By.CLASS_NAME, "total-line").text,
                         f"{converted} maps converted, 1 skipped, 5 failed; {actors} actors converted")

    def test_bad_inputs_say_why(self):
        reasons = {
            "textures.utx": "not a T3D text map but a binary file",
            "empty.t3d": "The file is empty",
            "huge.t3d": "too large for the browser's memory",
            "sample-Unreal.t3d": "already a converted map",
        }
        for name, words in reasons.items():
            with self.subTest(file=name):
                card = self.card(name)
                self.assertIn(card.get_attribute("data-outcome"), ("failed", "skipped"))
                self.assertIn(words, card.find_element(By.CLASS_NAME, "reason").text)

    def test_invalid_utf8_read_as_utf8_fails_with_its_line(self):
        cards = self.driver.find_elements(By.CSS_SELECTOR, '.card[data-path="burg-1252.t3d"]')
        self.assertEqual(cards[-1].get_attribute("data-outcome"), "failed")
        self.assertRegex(cards[-1].find_element(By.CLASS_NAME, "reason").text, r"^Line 3: not valid UTF-8: ")
        # The first conversion of the same map, read as Windows-1252, stands.
        self.assertEqual(cards[0].get_attribute("data-outcome"), "converted")

    def test_the_plan_colours_each_actor_by_what_happened_to_it(self):
        card = self.card("burg-1252.t3d")
        canvas = card.find_element(By.CLASS_NAME, "plan-canvas")
        summary = self.expected["burg-1252.t3d"]
        markers = json.loads(canvas.get_attribute("data-markers"))
        # Placed: 3 converted; Light0 linked (as the summary's one linked
        # light); Lightning0 (an Ambient sound) and Kiste0 (a BurgTex skin)
        # need packages; PlayerStart0 and Brush0 unchanged.
        self.assertEqual(summary["links"], {"lights": 1, "sounds": 0})
        self.assertEqual(markers, {"unchanged": 2, "converted": 3, "linked": 1, "needs": 2})
        for actor, words in (("Light0", "DistanceLightning Light0 · was Light · linked to lightning"),
                             ("Kiste0", "Decoration Kiste0 · needs a package (BurgTex)")):
            with self.subTest(actor=actor):
                x, y = self.driver.execute_script(
                    "return t3dconvPage.planOf('burg-1252.t3d').pointOf(arguments[0])", actor)
                size = canvas.size
                ActionChains(self.driver).move_to_element_with_offset(
                    canvas, int(x - size["width"] / 2), int(y - size["height"] / 2)).perform()
                self.assertEqual(card.find_element(By.CLASS_NAME, "plan-tip").text, words)

    def test_downloads_are_the_command_lines_bytes(self):
        for name, summary in self.expected.items():
            if name == "total" or summary["outcome"] != "converted":
                continue
            with self.subTest(map=name):
                self.card(name).find_element(By.CLASS_NAME, "download").click()
                self.assertEqual(self.wait_download(Path(summary["output"]).name), summary["bytes"])

    def test_the_starter_renames_file_is_the_command_lines(self):
        # The command line names the maps as given: here by their file
        # names, from a folder of their copies, in the page's order (a
        # pick's files sorted by name).
        folder = self.work / "template"
        folder.mkdir()
        for map in MAPS + [FAILING]:
            shutil.copy(map, folder)
        expected = subprocess.run([str(self.binary), "-k", "--encoding=auto", "--renames-template"]
                                  + sorted(m.name for m in MAPS + [FAILING]), cwd=folder, capture_output=True).stdout
        link = self.driver.find_element(By.CSS_SELECTOR, "#total .starter-renames a")
        self.assertEqual(link.text, "Download starter renames file")
        self.assertEqual(link.get_attribute("download"), "renames.txt")
        link.click()
        self.assertEqual(self.wait_download("renames.txt"), expected)

    def test_the_zip_holds_the_command_lines_bytes(self):
        self.driver.find_element(By.ID, "download-all").click()
        self.wait_download("t3dconv-Unreal-maps.zip")
        with zipfile.ZipFile(self.downloads / "t3dconv-Unreal-maps.zip") as z:
            self.assertIsNone(z.testzip())
            got = {info.filename: z.read(info) for info in z.infolist()}
        expected = {Path(s["output"]).name: s["bytes"] for n, s in self.expected.items()
                    if n != "total" and s["outcome"] == "converted"}
        self.assertEqual(got, expected)

    def test_zz_screenshot(self):
        """Last (by name): the page as a designer sees it after all the above."""
        height = self.driver.execute_script("return document.documentElement.scrollHeight")
        self.driver.set_window_size(1280, min(height + 100, 6000))
        self.driver.execute_script("window.scrollTo(0, 0)")
        time.sleep(0.5)
        self.out.mkdir(parents=True, exist_ok=True)
        self.assertTrue(self.driver.save_screenshot(str(self.out / "screenshot.png")))


class Alone(unittest.TestCase):
    """Each in a browser of its own."""

    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="t3dconv-web-alone-"))
        self.driver = browser(self.work)

    def tearDown(self):
        self.driver.quit()
        shutil.rmtree(self.work, ignore_errors=True)

    def outcomes(self, count):
        """{path: outcome} of the cards once `count` of them are done."""
        deadline = time.time() + TIMEOUT
        while True:
            cards = self.driver.execute_script(
                "return [...document.querySelectorAll('#cards .card')].map(c => [c.dataset.path, c.dataset.outcome])")
            if len(cards) == count and all(outcome not in ("waiting", "converting") for _, outcome in cards):
                return dict(cards)
            if time.time() > deadline:
                raise AssertionError(f"the page did not finish: {cards}")
            time.sleep(0.1)

    def test_a_map_converts_from_a_file_url(self):
        """The page opened from a folder, as after unpacking the .zip."""
        self.driver.get((Path(sys.argv[1]).resolve() / "index.html").as_uri())
        self.driver.find_element(By.ID, "pick-maps").send_keys(str(MAPS[0]))
        self.assertEqual(self.outcomes(1), {"sample.t3d": "converted"})

    def test_without_keep_going_the_maps_after_a_failure_are_not_tried(self):
        self.driver.get((Path(sys.argv[1]).resolve() / "index.html").as_uri())
        self.driver.find_element(By.ID, "keep-going").click()
        self.driver.find_element(By.ID, "pick-maps").send_keys(f"{FAILING}\n{MAPS[0]}")
        self.assertEqual(self.outcomes(2), {"broken-flags.t3d": "failed", "sample.t3d": "not tried"})
        run = subprocess.run([sys.argv[2], "-q", "-n", "-s", str(FAILING), str(MAPS[0])], capture_output=True, text=True)
        said = next(line for line in run.stdout.splitlines() if line.startswith("Total: "))
        # The total comes a moment after the last card.
        deadline = time.time() + TIMEOUT
        while self.driver.execute_script("return document.querySelector('.total-line')?.textContent") != said[7:]:
            if time.time() > deadline:
                self.assertEqual(self.driver.find_element(By.CLASS_NAME, "total-line").text, said[7:])
            time.sleep(0.1)
        # No map converted: the total offers no starter renames file.
        self.assertEqual(self.driver.find_elements(By.CLASS_NAME, "starter-renames"), [])

    def test_a_folder_gives_its_maps_and_nothing_else(self):
        server, url = serve(Path(sys.argv[1]).resolve())
        try:
            self.driver.get(url)
            self.driver.find_element(By.ID, "pick-folder").send_keys(str(ROOT / "tests" / "golden"))
            expected = sorted(str(p.relative_to(ROOT / "tests")) for p in (ROOT / "tests" / "golden").rglob("*.t3d"))
            self.assertEqual(self.outcomes(len(expected)), {path: "converted" for path in expected})
        finally:
            server.kill()
            server.wait()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
