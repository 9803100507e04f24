#!/usr/bin/env python3
"""Browser smoke test of the web build: loads build/web's page in headless Chromium,
takes a screenshot of the start screen and of a moment of play driven by a scenario,
and checks the console dumps and that neither picture is blank.

usage: browser_smoke.py WEB_DIR SCENARIO_DIR OUT_DIR
The page talks to this script over Chromium's DevTools pipe (no extra packages)."""
import functools
import http.server
import json
import os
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
    def __init__(self, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        self.proc = subprocess.Popen(
            ["chromium", *CHROMIUM_FLAGS, f"--user-data-dir={profile}", "about:blank"],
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
        self.proc.kill()
        self.proc.wait()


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


def shoot(devtools, url, until, timeout):
    target = devtools.call("Target.createTarget", url="about:blank")["targetId"]
    session = devtools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
    devtools.call("Emulation.setDeviceMetricsOverride", session, width=PHONE[0], height=PHONE[1],
                  deviceScaleFactor=1, mobile=True)
    devtools.call("Emulation.setTouchEmulationEnabled", session, enabled=True)
    devtools.call("Runtime.enable", session)
    devtools.events.clear()
    started = time.time()
    devtools.call("Page.navigate", session, url=url)
    lines = []

    def seen(event):
        text = console_text(event)
        if text is not None:
            lines.append(text)
            print("  console:", text[:200])
        if event.get("method") == "Runtime.exceptionThrown":
            raise RuntimeError("page error: " + json.dumps(event["params"])[:500])
        return text is not None and until(text)

    devtools.wait_for(seen, timeout)
    ready = time.time() - started
    time.sleep(1.0)  # a few more frames on the canvas
    shot = devtools.call("Page.captureScreenshot", session, format="png")
    import base64
    return base64.b64decode(shot["data"]), lines, ready


def main():
    web_dir, scenario_dir, out_dir = sys.argv[1:4]
    os.makedirs(out_dir, exist_ok=True)
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=web_dir)
    http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # The scenarios are served from the page's own folder.
    link = os.path.join(web_dir, "scenarios")
    if not os.path.exists(link):
        os.symlink(os.path.abspath(scenario_dir), link)
    base = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    failures = []
    with tempfile.TemporaryDirectory() as profile:
        devtools = DevTools(profile)
        try:
            cases = [
                ("start", f"{base}?data=memory", lambda t: "sportpark: ready" in t),
                ("play", f"{base}?data=memory&seed=1&script=scenarios/screenshot_midgame.txt",
                 lambda t: t == "scenario finished" or t.startswith("sportpark:")),
            ]
            for name, url, until in cases:
                print(f"{name}: {url}")
                png, lines, ready = shoot(devtools, url, until, timeout=240)
                path = os.path.join(out_dir, f"web_{name}.png")
                with open(path, "wb") as f:
                    f.write(png)
                size, colours = distinct_colours(png)
                print(f"  {path}: {size[0]}x{size[1]}, {colours} colours, ready after {ready:.1f} s")
                if size != PHONE:
                    failures.append(f"{name}: screenshot is {size}, not {PHONE}")
                if colours < 16:
                    failures.append(f"{name}: the screenshot is blank ({colours} colours)")
                if name == "play":
                    dumps = [l for l in lines if l.startswith("{")]
                    if "scenario finished" not in lines:
                        failures.append("play: the scenario did not finish: " + (lines[-1] if lines else ""))
                    elif not dumps or '"hud"' not in dumps[-1]:
                        failures.append("play: no state dump on the console")
        finally:
            devtools.close()
            server.shutdown()
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
