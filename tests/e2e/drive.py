#!/usr/bin/env python3
"""Drives the real program from outside on a virtual display: Xvfb, xdotool, the clipboard, screenshots.

Used by scripts/run.sh on machines without a display (`drive.py demo`) and by the end-to-end tests.
Standard library only; needs Xvfb, xdotool, xclip and ImageMagick (scripts/install-deps.sh).

The page is found by its layout in the fixed 800 x 600 window, measured once from screenshots. What the
page shows is read back by selecting all and copying: the plain-text flavour holds every text that can
be selected (headings, log lines, the raw JSON), though not the button labels.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SCREEN = (1280, 800)

# Points in window coordinates at 800 x 600, German or French texts.
RUN_BUTTON = (170, 401)
REPORT_BUTTON = (477, 401)
LANGUAGE_PICKER = (715, 29)
LANGUAGE_OPTION = {"de": (650, 76), "fr": (650, 108), "it": (650, 140), "en": (650, 172)}
SCHEME_TOGGLE = (776, 29)
# Inside the card, right of the heading: nothing there reacts to a click, in any state.
QUIET_POINT = (700, 150)
# The main area's left margin: only the page background, in every state.
BACKGROUND_POINT = (8, 300)

HEADING = "Quorvel Check"
JSON_START = '{\n  "total_memory"'

# Generous for a loaded machine; every wait polls for its outcome.
START_TIMEOUT = 90.0
CHECK_TIMEOUT = 180.0
STEP_TIMEOUT = 30.0


class DriveError(RuntimeError):
    pass


def wait_for(what, probe, timeout, interval=0.2):
    """Polls probe() until it gives a value that is not None or False; raises with `what` otherwise."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value is not None and value is not False:
            return value
        if time.monotonic() > deadline:
            raise DriveError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def need_tools():
    missing = [t for t in ("Xvfb", "xdotool", "xclip", "import", "convert") if shutil.which(t) is None]
    if missing:
        raise DriveError("missing tools: " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")


class Home:
    """A temporary HOME with its XDG folders and a Desktop; the real user's files are never touched."""

    def __init__(self, root=None):
        self.root = Path(root) if root else Path(tempfile.mkdtemp(prefix="qc-e2e-"))
        self.desktop = self.root / "Desktop"
        self.data = self.root / ".local" / "share"
        self.temp = self.root / "tmp"
        for folder in (self.desktop, self.data, self.temp, self.root / ".config", self.root / ".cache",
                       self.root / "run"):
            folder.mkdir(parents=True, exist_ok=True)
        (self.root / "run").chmod(0o700)

    @property
    def report(self):
        return self.desktop / "report.json"

    def environment(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        env.update(HOME=str(self.root), XDG_DATA_HOME=str(self.data), XDG_CONFIG_HOME=str(self.root / ".config"),
                   XDG_CACHE_HOME=str(self.root / ".cache"), XDG_RUNTIME_DIR=str(self.root / "run"),
                   TMPDIR=str(self.temp))
        return env

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Display:
    """An Xvfb server on a display number it picks itself (-displayfd).

    -noreset: it serves xdotool, xclip and the program in turn, and a server that resets when its last
    client leaves drops a client whose connection it has taken in but not yet set up.
    """

    def __init__(self, size=SCREEN):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise DriveError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Program:
    """One run of the program's executable on a display, with its own stderr file."""

    def __init__(self, executable, home, display, log_path, extra_env=None):
        self.home, self.display = home, display
        self.env = home.environment()
        self.env["DISPLAY"] = display.name
        self.env.update(extra_env or {})
        self.log_path = Path(log_path)
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([str(executable)], env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        try:
            self.window = wait_for("the program's window", self._find_window, START_TIMEOUT)
            self.origin = self._window_origin()
            wait_for("the page to show its heading", lambda: HEADING in self.page_text(), START_TIMEOUT, 0.5)
        except BaseException:
            self.stop()
            raise

    def _tool(self, *argv, capture=True, check=False, timeout=STEP_TIMEOUT):
        self._alive()
        result = subprocess.run(list(argv), env=self.env, capture_output=capture, timeout=timeout)
        if check and result.returncode != 0:
            raise DriveError(f"{argv[0]} failed: {result.stderr.decode(errors='replace').strip()}")
        return result

    def _alive(self):
        if self.process.poll() is not None:
            raise DriveError(f"the program ended with status {self.process.returncode}; its output: "
                             + self.log_path.read_text(errors="replace")[-2000:])

    def _find_window(self):
        out = self._tool("xdotool", "search", "--onlyvisible", "--name", "^Quorvel Checker$").stdout.split()
        return out[0].decode() if out else None

    def _window_origin(self):
        out = self._tool("xdotool", "getwindowgeometry", "--shell", self.window, check=True).stdout.decode()
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def click(self, point):
        x, y = self.origin[0] + point[0], self.origin[1] + point[1]
        # The pointer arrives first, so the page sees the hover a real click would bring. (No --sync:
        # it waits for ever when the pointer is already there.)
        self._tool("xdotool", "mousemove", str(x), str(y), "sleep", "0.1", "click", "1", check=True)

    def page_text(self):
        """Everything selectable on the page, as the clipboard's plain text; leaves nothing selected."""
        text = b""
        # On a loaded machine the copy can land after xclip has asked for the clipboard: ask again.
        for _ in range(5):
            self.click(QUIET_POINT)
            self._tool("xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+c", check=True)
            text = self._tool("xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING").stdout
            if text:
                break
            time.sleep(0.5)
        # Clears the selection, so screenshots never show it; elsewhere, or the two clicks would make a
        # double click, which keeps it.
        self.click(BACKGROUND_POINT)
        return text.decode("utf-8", errors="replace")

    def wait_for_text(self, needle, timeout=STEP_TIMEOUT, interval=0.1):
        """The page's text once it holds `needle`."""
        def probe():
            text = self.page_text()
            return text if needle in text else None
        return wait_for(repr(needle) + " on the page", probe, timeout, interval)

    def raw_json(self):
        """The code block's text, or "" while it is empty."""
        text = self.page_text()
        start = text.find(JSON_START)
        if start < 0:
            return ""
        _, end = json.JSONDecoder().raw_decode(text, start)
        return text[start:end]

    def log_lines(self, title):
        """The log panel's lines, in order: between its title and the code block."""
        text = self.page_text()
        begin = text.index(title + "\n") + len(title) + 1
        end = text.find(JSON_START, begin)
        return text[begin:end if end >= 0 else len(text)].rstrip("\n").split("\n")

    def run_check(self):
        """Presses the run button and waits for the answer to fill the code block; gives its text."""
        before = self.raw_json()
        self.click(RUN_BUTTON)

        def answered():
            now = self.raw_json()
            return now if now and now != before else None
        return wait_for("the check's answer in the code block", answered, CHECK_TIMEOUT, 1.0)

    def save_report(self):
        """Presses the report button and waits until report.json has new, settled bytes; gives them."""
        report = self.home.report
        before = report.read_bytes() if report.exists() else None
        self.click(REPORT_BUTTON)
        last = [None]

        def settled():
            now = report.read_bytes() if report.exists() else None
            done = now is not None and now != before and now == last[0]
            last[0] = now
            return now if done else None

        return wait_for("report.json to be written", settled, STEP_TIMEOUT, 0.3)

    def choose_language(self, code):
        self.click(LANGUAGE_PICKER)
        time.sleep(0.3)  # the drop-down's opening motion; the outcome is checked by the caller
        self.click(LANGUAGE_OPTION[code])

    def toggle_scheme(self):
        self.click(SCHEME_TOGGLE)

    def screenshot(self, path, settle_timeout=STEP_TIMEOUT):
        """The window's pixels once two captures in a row agree (first frame, fonts, motion done)."""
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        previous = [None]

        def capture():
            # The web view draws through GL: only the root window holds its pixels.
            shot = self._tool("import", "-window", "root", "-crop", f"800x600+{self.origin[0]}+{self.origin[1]}",
                              "+repage", "rgb:-", check=True).stdout
            # One colour all over: the web view has not drawn its first frame yet.
            drawn = shot != shot[:3] * (len(shot) // 3)
            same = shot == previous[0]
            previous[0] = shot
            return drawn and same

        wait_for("the window's picture to settle", capture, settle_timeout, 0.3)
        self._tool("import", "-window", "root", "-crop", f"800x600+{self.origin[0]}+{self.origin[1]}", "+repage",
                   str(path), check=True)
        return path

    def pixel(self, screenshot_path, point):
        out = subprocess.run(["convert", str(screenshot_path), "-crop", f"1x1+{point[0]}+{point[1]}", "+repage",
                              "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        return tuple(out[:3])

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()


def stored_value(home, value):
    """Whether the web view's local storage on disk holds `value` (it stores UTF-16 text)."""
    encoded = value.encode("utf-16-le")
    for path in home.data.rglob("*"):
        if path.is_file() and "localstorage" in str(path):
            try:
                if encoded in path.read_bytes():
                    return True
            except OSError:
                pass
    return False


def demo(executable, keep_root):
    """A check and a saved report on a virtual display, for a machine without one."""
    need_tools()
    home = Home(keep_root)
    display = Display()
    program = None
    try:
        program = Program(executable, home, display, home.root / "program.log")
        print(f"Window open on the virtual display {display.name}; running the check ...", flush=True)
        program.run_check()
        report = program.save_report()
        shot = program.screenshot(home.root / "screenshot.png")
        summary = json.loads(report)
        print(f"Check done: {len(summary['cpus'])} processors, {len(summary['disks'])} volumes, "
              f"screen {summary['screen_width']} x {summary['screen_height']}.")
        print(f"Report:     {home.report}")
        print(f"Screenshot: {shot}")
    finally:
        if program:
            program.stop()
        display.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    run = sub.add_parser("demo", help="run a check, save the report and a screenshot")
    run.add_argument("executable")
    run.add_argument("--home", help="folder to use as HOME (default: a new temporary one)")
    args = parser.parse_args()
    try:
        demo(args.executable, args.home)
    except DriveError as error:
        print(f"drive: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
