#!/usr/bin/env python3
"""The real program with its real page on Xvfb, driven with xdotool; outcomes are read from outside:
the saved report.json, the page's copied text, files the program leaves, and screenshots.

CTest passes the executables and folders in QC_E2E_* variables (tests/e2e/CMakeLists.txt).
"""

import http.server
import json
import os
import shutil
import socket
import struct
import sys
import threading
import unittest
from pathlib import Path
from urllib.parse import urlsplit

# No __pycache__ in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import drive  # noqa: E402

FIXTURES = Path(__file__).resolve().parent / "fixtures"
SCREENSHOTS = Path(os.environ.get("QC_E2E_SCREENSHOTS", "e2e-screenshots"))

GERMAN = {
    "description": "Mit unserem praktischen Tool können Sie Ihr Gerät auf Prüfungs- und Unterrichtstauglichkeit "
                   "prüfen. Einfach den Check starten und herausfinden, ob dein Gerät den Vorgaben entspricht.",
    "disclaimer": "Bei Fragen oder Problemen, wende dich an unseren IT-Support.",
    "logs_title": "System-Protokolle",
    "no_logs": "Noch keine Protokolle. Führen Sie die Systemprüfung aus, um Protokolle zu sehen.",
    "headers": "Parameter\tAktueller Status\tErwarteter Status\tKompatibel",
}
FRENCH = {
    "description": "Avec notre outil pratique, vous pouvez vérifier si votre appareil est adapté aux examens et à "
                   "l\u2019enseignement. Lancez simplement le test pour savoir si votre appareil répond aux exigences.",
    "disclaimer": "En cas de questions ou de problèmes, veuillez contacter notre support informatique.",
    "logs_title": "Journaux système",
    "headers": "Paramètre\tÉtat actuel\tÉtat attendu\tCompatible",
}

SCAN_LINES = [
    "System scan started. Let's learn more about your computer! \U0001F5A5\uFE0F",
    "Checking your computer's brain (CPU)... \U0001F9E0",
    "Looking at your computer's storage... \U0001F4BD",
]
MISSING_LINE = "We couldn't find Safe Exam Browser. Let's install it together! \U0001F6E0\uFE0F"
DOWNLOAD_LINES = [
    "Let's start downloading your file! This may take a moment. \u23EC",
    "Getting things ready. Saving your file... \U0001F4BE",
    # A setup program of a few hundred bytes.
    "The file is about 0.0 MB. Please wait while we download it!",
    "All done! Your file has been downloaded and is ready to use. \U0001F389",
]
SEB_PATH = "C:\\Program Files\\SafeExamBrowser\\Application\\SafeExamBrowser.exe"


def without_progress(lines):
    """The lines without the download's percentages, whose count follows how the body is cut up."""
    progress = [line for line in lines if line.startswith("Download progress: ")]
    if progress:
        assert progress[-1] == "Download progress: 100% done! \U0001F680", progress
    return [line for line in lines if not line.startswith("Download progress: ")]


def x_connection(display):
    """A connection to the display's server whose setup is not sent yet."""
    connection = socket.socket(socket.AF_UNIX)
    connection.settimeout(drive.STEP_TIMEOUT)
    connection.connect(f"/tmp/.X11-unix/X{display.name[1:]}")
    return connection


def x_reply(connection, request, size):
    """Sends `request` and reads `size` bytes of the reply; b"" once the server has dropped the connection."""
    reply = b""
    try:
        connection.sendall(request)
        while len(reply) < size:
            part = connection.recv(size - len(reply))
            if not part:
                return b""
            reply += part
    except ConnectionError:
        return b""
    return reply


def x_setup(connection):
    """The connection setup; the reply's first byte is 1 when the server accepts the client."""
    # Little-endian, protocol 11.0, no authorisation.
    head = x_reply(connection, struct.pack("<BxHHHH2x", ord("l"), 11, 0, 0, 0), 8)
    return head and head + x_reply(connection, b"", 4 * struct.unpack_from("<H", head, 6)[0])


def server_connections(display):
    """The sockets the display's server holds: its listeners and the connections it has taken in."""
    folder = Path(f"/proc/{display.process.pid}/fd")
    count = 0
    for entry in folder.iterdir():
        try:
            count += os.readlink(entry).startswith("socket:")
        except FileNotFoundError:  # closed meanwhile
            pass
    return count


class ProgramCase(unittest.TestCase):
    """Each test gets a virtual display and a temporary HOME; programs started in it are stopped after."""

    def setUp(self):
        drive.need_tools()
        self.home = drive.Home()
        self.addCleanup(self.home.remove)
        self.display = drive.Display()
        self.addCleanup(self.display.close)
        self.runs = 0

    def start(self, executable, extra_env=None):
        self.runs += 1
        log = self.home.root / f"program-{self.runs}.log"
        try:
            program = drive.Program(executable, self.home, self.display, log, extra_env)
        except drive.DriveError as error:
            self.fail(f"{error}; program output: {log.read_text(errors='replace')[-2000:] if log.exists() else ''}")
        self.addCleanup(program.stop)
        return program

    def shoot(self, program, name):
        path = program.screenshot(SCREENSHOTS / name)
        print(f"screenshot: {path}", file=sys.stderr)
        return path

    def program_beside(self, *helpers):
        """A copy of the built program, with the script holder it starts, in a folder of its own, with
        the given fixtures next to it."""
        folder = self.home.root / "program"
        folder.mkdir()
        copy = folder / "quorvel-checker"
        built = Path(os.environ["QC_E2E_PROGRAM"])
        shutil.copy2(built, copy)
        shutil.copy2(built.parent / "qc-script-holder", folder / "qc-script-holder")
        for helper in helpers:
            shutil.copy2(FIXTURES / helper, folder / helper)
            (folder / helper).chmod(0o755)
        return copy


class StartTest(ProgramCase):
    def test_starts_in_german_and_saves_an_empty_report_before_any_check(self):
        program = self.start(os.environ["QC_E2E_PROGRAM"])
        text = program.page_text()
        for key in ("description", "disclaimer", "logs_title", "no_logs"):
            self.assertIn(GERMAN[key] + "\n", text, key)
        self.assertIn("Quorvel Check\n", text)
        self.assertNotIn(drive.JSON_START, text)
        self.assertNotIn(GERMAN["headers"], text, "a results table before any check")
        # The button labels are not selectable text: they show in this picture only.
        self.shoot(program, "light-de.png")

        self.home.report.write_text("left from an earlier run")
        self.assertEqual(program.save_report(), b"")
        # Shown after the write and closed 4 s later; one read of the page takes well under a second.
        text = program.wait_for_text("Download Successful\n")
        self.assertTrue(text.endswith(f"\nReport has been saved to: {self.home.desktop}/report.json"), text)

    def test_the_display_keeps_a_client_that_connects_as_the_last_other_one_leaves(self):
        # The program, slow on a loaded machine to send its setup, as one of xdotool's runs ends.
        helper = x_connection(self.display)
        self.addCleanup(helper.close)
        self.assertEqual(x_setup(helper)[:1], b"\x01")
        with_helper = server_connections(self.display)
        late = x_connection(self.display)
        self.addCleanup(late.close)
        drive.wait_for("the server to take the late connection in",
                       lambda: server_connections(self.display) > with_helper, drive.STEP_TIMEOUT, 0.01)
        helper.close()
        drive.wait_for("the server to close the helper's connection",
                       lambda: server_connections(self.display) <= with_helper, drive.STEP_TIMEOUT, 0.01)
        self.assertEqual(x_setup(late)[:1], b"\x01", "the server dropped a client that connected before the "
                                                      "last other one left")


class CheckTest(ProgramCase):
    def test_report_of_a_check_matches_this_machine_and_finds_the_installed_browser(self):
        program = self.start(self.program_beside("powershell"))
        # Longer than any report, so a save that does not truncate leaves its tail behind.
        self.home.report.write_text("{" + " " * 200_000 + "}\nTAIL OF AN OLDER REPORT\n")

        shown = program.run_check()
        saved = program.save_report()
        self.assertEqual(saved, shown.encode("utf-8"), "report.json is not exactly the page's raw JSON")
        self.assertTrue(shown.startswith("{\n  ") and shown.endswith("\n}"))
        report = json.loads(saved)

        self.assertEqual(list(report), ["total_memory", "used_memory", "os_name", "cpus", "disks", "seb_version",
                                        "seb_path", "os_version", "screen_width", "screen_height",
                                        "script_output", "scaling_factor"])
        self.assertEqual(len(report["cpus"]), os.sysconf("SC_NPROCESSORS_ONLN"))
        with open("/proc/meminfo") as meminfo:
            total_kib = next(int(line.split()[1]) for line in meminfo if line.startswith("MemTotal:"))
        self.assertEqual(report["total_memory"], total_kib * 1024)
        self.assertLessEqual(report["used_memory"], report["total_memory"])
        roots = [disk for disk in report["disks"] if disk["mount_point"] == "/"]
        self.assertEqual(len(roots), 1, report["disks"])
        figures = os.statvfs("/")
        self.assertEqual(roots[0]["total_space"], figures.f_blocks * figures.f_frsize)
        # Other work on this machine writes while the test runs.
        self.assertAlmostEqual(roots[0]["available_space"], figures.f_bfree * figures.f_frsize,
                               delta=1024 ** 3)
        self.assertEqual((report["screen_width"], report["screen_height"]), drive.SCREEN)
        self.assertEqual(report["os_name"], "linux")
        self.assertEqual(report["scaling_factor"], 1)
        self.assertEqual(report["seb_version"], "3.9.0.787")
        self.assertEqual(report["seb_path"], SEB_PATH)
        self.assertIsNone(report["script_output"])

        self.assertEqual(program.log_lines(GERMAN["logs_title"]),
                         SCAN_LINES + ["Safe Exam Browser is already installed! \U0001F44D"])
        self.assertIn(GERMAN["headers"], program.page_text())
        self.shoot(program, "after-check-de.png")


class LanguageTest(ProgramCase):
    def test_french_relabels_the_page_and_the_shown_table(self):
        program = self.start(os.environ["QC_E2E_PROGRAM"])
        program.run_check()
        program.choose_language("fr")
        text = program.wait_for_text(FRENCH["logs_title"])
        for key in ("description", "disclaimer", "logs_title", "headers"):
            self.assertIn(FRENCH[key], text, key)
        # Without the exam browser its row fails; its verdict cell follows the language.
        self.assertRegex(text, r"\nSEB Version\t[^\n]*\tNon\n")
        # Row texts and log lines stay English.
        self.assertIn("Looking at your computer's storage... \U0001F4BD\n", text)
        self.assertNotIn(GERMAN["description"], text)
        self.shoot(program, "after-check-fr.png")


class ColourSchemeTest(ProgramCase):
    def test_dark_scheme_survives_a_restart(self):
        program = self.start(os.environ["QC_E2E_PROGRAM"])
        light = program.pixel(self.shoot(program, "light.png"), drive.BACKGROUND_POINT)
        self.assertGreater(min(light), 240, f"background {light} is not light")

        program.toggle_scheme()
        dark = program.pixel(self.shoot(program, "dark.png"), drive.BACKGROUND_POINT)
        self.assertLess(max(dark), 60, f"background {dark} is not dark")
        # The web view writes its local storage in the background: wait until it is on disk.
        drive.wait_for("the scheme to be stored", lambda: drive.stored_value(self.home, "dark"), drive.STEP_TIMEOUT)
        program.stop()

        again = self.start(os.environ["QC_E2E_PROGRAM"])
        restarted = again.pixel(self.shoot(again, "dark-after-restart.png"), drive.BACKGROUND_POINT)
        self.assertEqual(restarted, dark)


class LoopbackSetupServer(http.server.ThreadingHTTPServer):
    """Serves `body` at the one address the installation build downloads from."""

    def __init__(self, url):
        parts = urlsplit(url)
        self.path, self.body, self.requests = parts.path, b"", 0
        try:
            super().__init__((parts.hostname, parts.port), SetupHandler)
        except OSError as error:
            raise RuntimeError(f"the setup server cannot bind {parts.hostname}:{parts.port} ({error}); the port "
                               "is fixed in the build (QC_E2E_SETUP_PORT): free it or configure another") from None


class SetupHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):  # noqa: N802 (the base class's name)
        self.server.requests += 1
        if self.path != self.server.path:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(self.server.body)))
        self.end_headers()
        self.wfile.write(self.server.body)

    def log_message(self, *args):
        pass


class InstallationTest(ProgramCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which("powershell"):
            raise RuntimeError("a powershell on PATH would find or hide the exam browser; these tests need none")
        cls.server = LoopbackSetupServer(os.environ["QC_E2E_SETUP_URL"])
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def check_with_setup_file(self, body):
        self.server.body, self.server.requests = body, 0
        program = self.start(os.environ["QC_E2E_INSTALL_PROGRAM"])
        report = json.loads(program.run_check())
        lines = program.log_lines(GERMAN["logs_title"])
        self.assertEqual(self.server.requests, 1)
        self.assertIsNone(report["seb_version"])
        self.assertIsNone(report["seb_path"])
        self.assertFalse((self.home.temp / "seb-setup.sh").exists(), "the downloaded setup program was left behind")
        return program, without_progress(lines)

    def test_verified_setup_program_runs_silently(self):
        program, lines = self.check_with_setup_file(Path(os.environ["QC_E2E_SETUP"]).read_bytes())
        self.assertEqual(lines, SCAN_LINES + [MISSING_LINE] + DOWNLOAD_LINES + [
            "Starting EXE installation process... \U0001F680",
            "Installed successfully \U0001F389",
            "Cleaned up temporary files. \U0001F9F9",
            "Great news! Safe Exam Browser was installed successfully. \U0001F389 Installed successfully",
            "Re-checking Safe Exam Browser details after successful installation",
        ])
        self.assertEqual((self.home.root / "setup-ran").read_text(), "/S\n")
        self.shoot(program, "installation-de.png")

    def test_setup_program_with_another_digest_is_never_started(self):
        tampered = Path(os.environ["QC_E2E_SETUP"]).read_bytes() + b"# not the file the build trusts\n"
        _, lines = self.check_with_setup_file(tampered)
        self.assertEqual(lines, SCAN_LINES + [MISSING_LINE] + DOWNLOAD_LINES + [
            "The downloaded installer is not the genuine one, so we won't run it. \U0001F512",
            "Cleaned up temporary files. \U0001F9F9",
            "Oops! We couldn't install Safe Exam Browser. Please ask your teacher for help. \U0001F622 "
            "The installer failed the safety check",
        ])
        self.assertFalse((self.home.root / "setup-ran").exists(), "the tampered setup program ran")


if __name__ == "__main__":
    unittest.main()
