#!/usr/bin/python3
"""The time the page takes to convert one large map in headless Chromium,
from the file picked to its card converted (reading, conversion, plan and
the copy back), against the program's on the same map.

    bench_page.py SITE_DIR T3DCONV_BINARY MAP [RUNS]

e.g. with bench/make_map realistic 100 1 build/web/maps/realistic-100.t3d.
Prints the median of RUNS (3) runs of each.
"""

import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from selenium.webdriver.common.by import By

sys.path.insert(0, str(Path(__file__).resolve().parent))
from browser_test import browser, serve  # noqa: E402


def page_seconds(driver, url, map_path):
    driver.get(url)
    driver.execute_script("window.benchStart = performance.now()")
    driver.find_element(By.ID, "pick-maps").send_keys(str(map_path))
    while True:
        state = driver.execute_script(
            "const card = document.querySelector('#cards .card');"
            "return card && card.dataset.outcome === 'converted' ? performance.now() - benchStart : null")
        if state is not None:
            return state / 1000
        time.sleep(0.02)


def program_seconds(binary, map_path, out):
    start = time.perf_counter()
    subprocess.run([binary, "-q", "-o", out, str(map_path)], check=True)
    return time.perf_counter() - start


def main():
    site, binary, map_path = (Path(a).resolve() for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    server, url = serve(site)
    driver = browser(Path(tempfile.mkdtemp()))
    try:
        page = [page_seconds(driver, url, map_path) for _ in range(runs)]
    finally:
        driver.quit()
        server.kill()
        server.wait()
        server.wait()
    with tempfile.TemporaryDirectory() as out:
        program = [program_seconds(str(binary), map_path, out) for _ in range(runs)]
    size = map_path.stat().st_size / 1e6
    print(f"{map_path.name}: {size:.0f} MB; page {statistics.median(page):.2f} s "
          f"({', '.join(f'{s:.2f}' for s in page)}); program {statistics.median(program):.2f} s")


if __name__ == "__main__":
    main()
