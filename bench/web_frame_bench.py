#!/usr/bin/env python3
"""The 10-area scene's frame time in headless Chromium (WebGL2 on SwiftShader) against the
desktop build on Mesa's llvmpipe under Xvfb, in one run and at the same phone-sized portrait
canvas, and the time to the first frame of each.

usage: bench/web_frame_bench.py DESKTOP_BUILD_DIR [WEB_BUILD_DIR]
  e.g. bench/web_frame_bench.py build/release build/web

Both play the same set-up (10 areas, play started, the spawners full, a stack carried onto the
first court). The desktop then draws scenario frames back to back, each timed from one swap to
the next; the browser plays on in its animation frames, with the frame-rate limit and vsync off,
each timed from one frame to the next (its own work, and the GPU process's drawing that holds the
next frame back). Start-up: the browser's first frame after the page began to load (a fresh
profile, the files from a local server); the desktop's whole run of one frame, from exec to exit.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ beside the test it borrows from
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_smoke import PHONE, DevTools, Page, serve  # noqa: E402

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "frame_setup.txt")) as _setup:
    TEN_AREAS = "store Level 9\n" + _setup.read()
STATS = re.compile(r"(frame [^:]*): (\d+) frames, p50 ([\d.]+) ms, p99 ([\d.]+) ms")
FIRST = re.compile(r"first frame (\d+) ms after")


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def desktop(build, scratch):
    """Frame stats of the desktop build and the seconds of a one-frame run."""
    binary = os.path.join(build, "app", "sportpark")
    ten = os.path.join(scratch, "ten.txt")
    with open(ten, "w") as f:
        f.write(TEN_AREAS + "frames 600\n")
    one = os.path.join(scratch, "one.txt")
    with open(one, "w") as f:
        f.write("frames 1\n")
    screen = f"--screen={PHONE[0]}x{PHONE[1]}"
    # One X server for both runs, so that its start-up counts in neither.
    script = (f"'{binary}' --script='{ten}' --frame-stats {screen} --seed=1 --data-dir='{scratch}/ten' "
              f"&& start=$(date +%s%N) && '{binary}' --script='{one}' {screen} --data-dir='{scratch}/one' "
              f"&& echo \"one frame run: $(( ($(date +%s%N) - start) / 1000000 )) ms\"")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER="llvmpipe")
    out = subprocess.run(["xvfb-run", "-a", "-s", f"-screen 0 {PHONE[0]}x{PHONE[1]}x24", "sh", "-c", script],
                         env=env, capture_output=True, text=True, check=True).stdout
    return ([m.groups() for m in STATS.finditer(out)],
            int(re.search(r"one frame run: (\d+) ms", out).group(1)))


def browser(web, scratch):
    """Frame stats of the page in its animation frames and its first frame after loading."""
    server, base = serve(web, scratch, {"/b/ten.txt": TEN_AREAS})
    # Unthrottled frames, so that a frame faster than the display's shows as such.
    flags = ["--disable-frame-rate-limit", "--disable-gpu-vsync"]
    try:
        with tempfile.TemporaryDirectory() as profile:
            devtools = DevTools(profile, flags)
            try:
                page = Page(devtools)
                page.open(f"{base}?frame-stats&data=memory", lambda t: FIRST.search(t) is not None)
                first = int(next(FIRST.search(t).group(1) for t in page.lines if FIRST.search(t)))
                page = Page(devtools)
                page.open(f"{base}?frame-stats&data=memory&seed=1&script=/b/ten.txt",
                          lambda t: t.startswith("frame to frame") or t.startswith("sportpark: cannot"),
                          timeout=600)
                stats = [m.groups() for t in page.lines for m in [STATS.search(t)] if m]
            finally:
                devtools.close()
    finally:
        server.shutdown()
    return stats, first


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    build = sys.argv[1]
    web = sys.argv[2] if len(sys.argv) == 3 else "build/web"
    for need in (os.path.join(build, "app", "sportpark"), os.path.join(web, "sportpark.wasm")):
        if not os.path.exists(need):
            print(f"web_frame_bench: no {need} (build the desktop preset and scripts/web first)", file=sys.stderr)
            return 2
    before = load_average()
    started = time.time()
    with tempfile.TemporaryDirectory() as scratch:
        desktop_stats, desktop_start = desktop(build, scratch)
        browser_stats, browser_first = browser(web, scratch)
    print(f"10 areas at {PHONE[0]}x{PHONE[1]}; load average {before} before, {load_average()} after "
          f"({time.time() - started:.0f} s)")
    rows = [("desktop, llvmpipe", s) for s in desktop_stats] + [("browser, SwiftShader", s) for s in browser_stats]
    for where, (what, frames, p50, p99) in rows:
        print(f"  {where:22} {what:32} {frames:>5} frames  p50 {float(p50):7.2f} ms  p99 {float(p99):7.2f} ms")
    d = next((float(s[2]) for s in desktop_stats if s[0] == "frame time"), 0)
    b = next((float(s[2]) for s in browser_stats if s[0].startswith("frame time")), 0)
    if d and b:
        print(f"  frame time p50, browser / desktop = {b / d:.2f}")
    print(f"  start-up: browser first frame {browser_first} ms after the page began to load; "
          f"desktop one-frame run {desktop_start} ms from exec to exit")
    return 0


if __name__ == "__main__":
    sys.exit(main())
