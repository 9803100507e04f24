#!/usr/bin/env python3
"""Browser smoke test of the web build: loads build/web's page in headless Chromium,
takes a screenshot of the start screen and of a moment of play driven by a scenario
with a finger held on the screen, and checks the console dumps and that no picture is
blank. Then it plays a moment on the page's persistent save, kills the browser hard,
starts it again on the same profile and checks that the progress came back.

usage: browser_smoke.py WEB_DIR SCENARIO_DIR OUT_DIR
The page talks to this script over Chromium's DevTools pipe (no extra packages)."""
import base64
import functools
import http.server
import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

CHROMIUM_FLAGS = [
    # WebGL2 renders here only through ANGLE on SwiftShader; --use-gl=swiftshader fails.
    "--headless=new", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--no-sandbox", "--no-first-run", "--mute-audio", "--remote-debugging-pipe",
]
PHONE = (390, 844)  # a portrait phone's CSS pixels


class DevTools:
    def __init__(self, profile, flags=()):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        self.proc = subprocess.Popen(
            ["chromium", *CHROMIUM_FLAGS, *flags, f"--user-data-dir={profile}", "about:blank"],
            # A group of its own, so that a hard kill takes the renderer and the storage with it.
            start_new_session=True,
            # The pipe's ends become the browser's fds 3 and 4, which it reads and writes.
            pass_fds=(3, 4), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=lambda: (os.dup2(to_browser_r, 3), os.dup2(from_browser_w, 4)))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _read(self, deadline):
        while b"\0" not in self.buffer:
            if time.time() > deadline:
                raise TimeoutError("no answer from chromium")
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError("chromium closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=None, timeout=60, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.time() + timeout
        while True:
            answer = self._read(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer["result"]
            self.events.append(answer)

    def wait_for(self, predicate, timeout):
        deadline = time.time() + timeout
        while True:
            for event in self.events:
                if predicate(event):
                    return event
            self.events.clear()
            self.events.append(self._read(deadline))

    def close(self):
        """Kills every process of the browser at once, as a crash or a killed tab would: nothing
        gets the chance to flush or to say goodbye."""
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


def console_text(event):
    if event.get("method") != "Runtime.consoleAPICalled":
        return None
    return " ".join(str(a.get("value", "")) for a in event["params"]["args"])


def png_pixels(data):
    """RGB(A) rows of an 8-bit, non-interlaced PNG (what Chromium writes)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    assert depth == 8 and colour in (2, 6), f"unexpected PNG format {depth}/{colour}"
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, bpp, rows


def distinct_colours(png):
    width, height, bpp, rows = png_pixels(png)
    seen = set()
    for row in rows[::8]:
        for x in range(0, width * bpp, bpp * 8):
            seen.add(row[x:x + 3])
    return (width, height), len(seen)


class Page:
    """One tab of the browser, phone-sized, with touch."""

    def __init__(self, devtools):
        self.devtools = devtools
        target = devtools.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = devtools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.call("Emulation.setDeviceMetricsOverride", width=PHONE[0], height=PHONE[1],
                  deviceScaleFactor=1, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True)
        self.call("Runtime.enable")
        self.lines = []

    def call(self, method, **params):
        return self.devtools.call(method, self.session, **params)

    def open(self, url, until, timeout=240):
        """Navigates and waits for a console line `until` accepts; the seconds that took."""
        print(f"  open {url}")
        self.devtools.events.clear()
        self.lines = []
        started = time.time()
        self.call("Page.navigate", url=url)
        self.wait_console(until, timeout)
        return time.time() - started

    def wait_console(self, until, timeout):
        def seen(event):
            if event.get("sessionId") not in (None, self.session):
                return False
            text = console_text(event)
            if text is not None:
                self.lines.append(text)
                print("    console:", text[:160])
            if event.get("method") == "Runtime.exceptionThrown":
                raise RuntimeError("page error: " + json.dumps(event["params"])[:500])
            return text is not None and until(text)

        self.devtools.wait_for(seen, timeout)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def touch(self, kind, x=None, y=None):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def screenshot(self, path):
        png = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        with open(path, "wb") as f:
            f.write(png)
        return png

    def dumps(self):
        return [json.loads(line) for line in self.lines if line.startswith("{")]


def scenario_done(text):
    return text == "scenario finished" or text.startswith("sportpark:")


def check_picture(name, png, failures):
    size, colours = distinct_colours(png)
    print(f"  {name}: {size[0]}x{size[1]}, {colours} colours")
    if size != PHONE:
        failures.append(f"{name}: screenshot is {size}, not {PHONE}")
    if colours < 16:
        failures.append(f"{name}: the screenshot is blank ({colours} colours)")


def last_dump(name, page, failures):
    if "scenario finished" not in page.lines:
        failures.append(f"{name}: the scenario did not finish: " + (page.lines[-1] if page.lines else ""))
        return None
    dumps = page.dumps()
    if not dumps or "hud" not in dumps[-1]:
        failures.append(f"{name}: no state dump on the console")
        return None
    return dumps[-1]


def box_change(before, after, centre, half):
    """Share of the pixels in a square around `centre` that differ clearly between two pictures."""
    w, h, bpp, rows_a = png_pixels(before)
    _, _, bpp_b, rows_b = png_pixels(after)
    changed = total = 0
    for y in range(max(0, centre[1] - half), min(h, centre[1] + half)):
        for x in range(max(0, centre[0] - half), min(w, centre[0] + half)):
            a = rows_a[y][x * bpp:x * bpp + 3]
            b = rows_b[y][x * bpp_b:x * bpp_b + 3]
            total += 1
            changed += sum(abs(p - q) for p, q in zip(a, b)) > 60
    return changed / max(total, 1)


# A moment of play on the page's persistent save: the first balls taken, shot, traded at the
# shop and their money picked up; then the player walks away, so nothing changes afterwards.
PLAY_AND_EARN = """\
tap play
wait 14
goto spawner 0
frames 3
goto zone 0
wait 4
goto shop 0
frames 3
""" + "goto money 0\nframes 3\ngoto away 0\nframes 3\n" * 4 + "dump\n"
# What a fresh start on the same save shows.
LOOK = "frames 2\ndump\n"


def smoke(devtools, base, out_dir, failures):
    page = Page(devtools)
    print("start screen")
    ready = page.open(f"{base}?data=memory", lambda t: "sportpark: ready" in t)
    print(f"  ready after {ready:.1f} s")
    time.sleep(1.0)  # a few more frames on the canvas
    check_picture("start", page.screenshot(os.path.join(out_dir, "web_start.png")), failures)

    print("a moment of play")
    page.open(f"{base}?data=memory&seed=1&script=scenarios/screenshot_midgame.txt", scenario_done)
    dump = last_dump("play", page, failures)
    time.sleep(0.5)
    before = page.screenshot(os.path.join(out_dir, "web_play_before_touch.png"))
    # A finger pressed low on the screen and dragged up and to the side, held while the picture
    # is taken: the joystick shows where it went down and the player runs.
    press = (PHONE[0] // 2, PHONE[1] * 3 // 4)
    page.touch("touchStart", *press)
    for step in range(1, 11):
        time.sleep(0.03)
        page.touch("touchMove", press[0] + 4 * step, press[1] - 6 * step)
    time.sleep(0.5)
    held = page.screenshot(os.path.join(out_dir, "web_play.png"))
    page.touch("touchEnd")
    check_picture("play", held, failures)
    moved = box_change(before, held, press, 40)
    print(f"  around the finger {moved:.0%} of the pixels changed")
    if moved < 0.1:
        failures.append("play: nothing shows where the finger is held (no joystick)")
    if dump is not None and not dump["hud"]["screens"].get("inGame"):
        failures.append("play: the scenario's dump is not in the game")


def progress_survives_a_kill(base, profile, failures):
    print("progress survives a killed browser")
    devtools = DevTools(profile)
    try:
        page = Page(devtools)
        page.open(f"{base}?seed=1&script=/t/play.txt", scenario_done)
        played = last_dump("earn", page, failures)
        if played is None:
            return
        if played["player"]["money"] <= 0:
            failures.append(f"earn: the moment of play earned nothing: {played['store']}")
        # The store's last write is committed; its copy in IndexedDB follows in the background.
        deadline = time.time() + 30
        while not page.evaluate("Module.saveSettled()"):
            if time.time() > deadline:
                failures.append("earn: the save never reached IndexedDB")
                return
            time.sleep(0.05)
    finally:
        devtools.close()
    devtools = DevTools(profile)
    try:
        page = Page(devtools)
        page.open(f"{base}?seed=1&script=/t/look.txt", scenario_done)
        back = last_dump("after the kill", page, failures)
        if back is None:
            return
        print(f"  saved {played['store']}, back {back['store']}")
        if back["store"] != played["store"]:
            failures.append(f"after the kill: the save is {back['store']}, not {played['store']}")
        if back["player"]["money"] != played["player"]["money"]:
            failures.append(f"after the kill: money {back['player']['money']}, not {played['player']['money']}")
    finally:
        devtools.close()


def serve(web_dir, scenario_dir, own):
    """Serves the web build, the scenario tests under /scenarios/ and the texts of `own` by their
    paths, on a free port of this machine; the server and the page's address."""
    web_dir, scenario_dir = os.path.abspath(web_dir), os.path.abspath(scenario_dir)

    class Handler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def translate_path(self, path):
            path = path.split("?", 1)[0]
            if path.startswith("/scenarios/"):
                return os.path.join(scenario_dir, os.path.basename(path))
            return super().translate_path(path)

        def do_GET(self):
            text = own.get(self.path.split("?", 1)[0])
            if text is None:
                return super().do_GET()
            body = text.encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=web_dir))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/index.html"


def main():
    web_dir, scenario_dir, out_dir = sys.argv[1:4]
    os.makedirs(out_dir, exist_ok=True)
    # One origin for every launch: the saved progress belongs to it.
    server, base = serve(web_dir, scenario_dir, {"/t/play.txt": PLAY_AND_EARN, "/t/look.txt": LOOK})
    failures = []
    try:
        with tempfile.TemporaryDirectory() as profile:
            devtools = DevTools(profile)
            try:
                smoke(devtools, base, out_dir, failures)
            finally:
                devtools.close()
        with tempfile.TemporaryDirectory() as profile:
            progress_survives_a_kill(base, profile, failures)
    finally:
        server.shutdown()
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
