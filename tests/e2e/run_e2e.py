#!/usr/bin/env python3
"""End-to-end tests of the Kovalin program in a real window.

The program under test is the real one, built with its service address pointing at the loopback
test service (service.py). It runs in a throw-away desktop (desktop.py): Xvfb, openbox, a
session bus, and a temporary home whose default browser is the recorder (recorder.py). The page
in the window reports itself to the test service, so the driver knows which document the window
shows; the recorder tells which addresses the program handed to the desktop.

Usage: run_e2e.py --program PATH [--port N] [--identifier ID] [--screenshots DIR] [--logs DIR]
                  [--keep] [--deadline SECONDS]
Exit status 0 when every check passed.
"""

import argparse
import json
import os
import secrets
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import time
import unittest
import urllib.parse

# The harness's modules are imported from the source tree, which must stay clean.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop, poll  # noqa: E402
from service import (BRIDGE_CALLS, COOKIE_NAME, LOOKALIKE_HOST, OTHER_HOST,  # noqa: E402
                     SERVICE_HOST, SUBDOMAIN_HOST, TestService)

# How long to watch for something that must not happen (a launch of the browser, a new window,
# the window leaving its page) after the action that could have caused it.
SETTLE = 1.5
# Deadline for things that must happen (a page loading, a window appearing, an exit).
PATIENCE = 10
WINDOW_SIZE = (1100, 780)
MINIMUM_SIZE = (380, 560)
TITLE = "Kovalin"

OPTIONS = None
SERVICE = None
DESKTOP = None
PROGRAM = None
RESULT = None


def free_port():
    """A port nobody listens on, on either loopback address (as far as one can know)."""
    with socket.socket(socket.AF_INET6) as six, socket.socket(socket.AF_INET) as four:
        six.bind(("::1", 0))
        port = six.getsockname()[1]
        four.bind(("127.0.0.1", port))
        return port


def new_token(prefix):
    return f"{prefix}-{secrets.token_hex(4)}"


class Program:
    """One run of the program under test in the desktop, with its window."""

    def __init__(self, path):
        self.path = path
        self.process = None
        self.window = None
        self.started_at = None

    def start(self):
        self.started_at = time.monotonic()
        SERVICE.clear_commands()
        self.process = DESKTOP.launch([self.path], "kovalin.log")
        self.window = poll(self._own_window, PATIENCE, "the program's window to appear")

    def _own_window(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended with status {self.process.returncode} "
                                 f"before showing a window; see {DESKTOP.logs}/kovalin.log")
        mine = [w for w in DESKTOP.client_windows() if DESKTOP.window_pid(w) == self.process.pid]
        return mine[0] if mine else None

    def windows(self):
        return [w for w in DESKTOP.client_windows() if DESKTOP.window_pid(w) == self.process.pid]

    def running(self):
        return self.process is not None and self.process.poll() is None

    def close(self):
        """Closes the window as a person does; returns the exit status, or None if it stayed."""
        DESKTOP.close_with_keyboard(self.window)
        try:
            return self.process.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.running():
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(PATIENCE)


class KovalinTestCase(unittest.TestCase):
    """Shared steps: moving the window to a probe page, clicking, and watching what follows."""

    shots = 0

    def setUp(self):
        self.began = time.monotonic()
        if not PROGRAM.running():
            PROGRAM.start()
        self.recorded_before = len(DESKTOP.recorded())

    def tearDown(self):
        print(f"[{time.monotonic() - self.began:.1f} s]", end=" ", flush=True)
        if OPTIONS.screenshots:
            KovalinTestCase.shots += 1
            name = f"{self.shots:02d}-{self.__class__.__name__}.{self._testMethodName}.png"
            DESKTOP.screenshot(os.path.join(OPTIONS.screenshots, name))

    # -- the recorder ----------------------------------------------------------------------

    def new_launches(self):
        return DESKTOP.recorded()[self.recorded_before:]

    def assertNothingHandedOn(self, what):
        self.assertEqual(self.new_launches(), [],
                         f"{what}: the program handed something to the desktop's browser")

    # -- the window's page -----------------------------------------------------------------

    def show(self, url, token):
        """Moves the window to a page with a token (from the page in the window); returns the
        page's own report once it has loaded."""
        since = time.monotonic()
        # The page in the window must be polling for the command; if none is (an earlier check
        # left the window elsewhere), the program is started again.
        try:
            SERVICE.wait_for(lambda: [r for r in SERVICE.reports if r.time >= since
                                      and r.query.get("kind") == "tick"], 3,
                             "the page in the window to poll the service")
        except AssertionError:
            PROGRAM.kill()
            PROGRAM.start()
            since = time.monotonic()
        SERVICE.command(go=url)
        return SERVICE.wait_loaded(token, PATIENCE, since=since)

    def show_link(self, target, window_target=None):
        token = new_token("link")
        query = {"t": token, "to": target}
        if window_target:
            query["target"] = window_target
        url = SERVICE.url(SERVICE_HOST, "/probe/link?" + urllib.parse.urlencode(query))
        self.show(url, token)
        resolved = SERVICE.wait_for(lambda: SERVICE.reports_for(token, "link"), PATIENCE,
                                    "the link page to report its link")[0].query["resolved"]
        self.assertEqual(resolved, target, "the engine resolved the probe link differently")
        return token, url

    def click_window(self, button=1):
        """Clicks the middle of the window, where the probe page's link or button lies."""
        since = time.monotonic()
        DESKTOP.click(PROGRAM.window, WINDOW_SIZE[0] // 2, WINDOW_SIZE[1] // 2, button)
        return since

    def wait_clicked(self, token, since):
        SERVICE.wait_for(lambda: SERVICE.reports_for(token, "clicked", since), PATIENCE,
                         "the link to be clicked")

    def assertStaysOn(self, token, url, since):
        """The window still shows the page (token, url): no top-level document loaded since the
        action, and the page keeps polling from its place after the settling time."""
        SERVICE.wait_for(
            lambda: [r for r in SERVICE.reports_for(token, "tick", since + SETTLE)
                     if r.query.get("href") == url],
            PATIENCE, f"the page {url} to show it is still in the window")
        loaded = SERVICE.top_level_since(since)
        self.assertEqual(loaded, [], "another document loaded in the window")

    def assertNeverShown(self, token):
        self.assertEqual(SERVICE.reports_for(token), [],
                         f"the page with token {token} ran somewhere")


class WindowTest(KovalinTestCase):
    def test_title_and_client_size(self):
        # The start page has a title of its own; the window keeps the program's.
        SERVICE.wait_loaded("start", PATIENCE, since=PROGRAM.started_at)
        window = PROGRAM.window
        self.assertEqual(DESKTOP.window_names(window), {"_NET_WM_NAME": TITLE, "WM_NAME": TITLE})
        self.assertIn(window, DESKTOP.search_name(f"^{TITLE}$"))
        self.assertEqual(len(PROGRAM.windows()), 1, "the program shows more than one window")
        self.assertEqual(DESKTOP.geometry(window), WINDOW_SIZE)

    def test_minimum_size_holds_under_resizing(self):
        window = PROGRAM.window
        try:
            for asked in ((200, 200), (900, 300), (300, 700)):
                before = DESKTOP.geometry(window)
                DESKTOP.resize(window, *asked)
                # The attempt must take effect in some way, or it proves nothing.
                poll(lambda: DESKTOP.geometry(window) != before, 5,
                     f"the window to react to a resize to {asked}")
                time.sleep(0.3)  # let the window manager finish its configure round
                width, height = DESKTOP.geometry(window)
                expected = (max(asked[0], MINIMUM_SIZE[0]), max(asked[1], MINIMUM_SIZE[1]))
                self.assertEqual((width, height), expected,
                                 f"asked for {asked}; hints: {DESKTOP.normal_hints(window)}")
        finally:
            DESKTOP.resize(window, *WINDOW_SIZE)
            poll(lambda: DESKTOP.geometry(window) == WINDOW_SIZE, 5,
                 "the window to return to its size")


class NavigationTest(KovalinTestCase):
    def test_service_and_subdomain_links_stay_in_the_window(self):
        for host in (SERVICE_HOST, SUBDOMAIN_HOST):
            with self.subTest(host=host):
                token = new_token("inside")
                target = SERVICE.url(host, f"/probe/page?t={token}&from=link")
                self.show_link(target)
                since = self.click_window()
                report = SERVICE.wait_loaded(token, PATIENCE, since=since)
                self.assertEqual(report.host, host)
                self.assertEqual(report.query["href"], target)
                self.assertEqual(report.query["top"], "true")
                self.assertEqual(DESKTOP.window_names(PROGRAM.window)["_NET_WM_NAME"], TITLE)
        time.sleep(SETTLE)
        self.assertNothingHandedOn("links to the service and its subdomain")

    def external_navigation(self, link_target, expected_launch, token):
        """Clicks a link that leaves the service; the browser must get expected_launch exactly
        once and the window must stay where it was."""
        link_token, link_url = self.show_link(link_target)
        since = self.click_window()
        self.wait_clicked(link_token, since)
        poll(self.new_launches, PATIENCE, "the program to hand the address to the browser")
        time.sleep(SETTLE)  # a second launch would show up here
        self.assertEqual(self.new_launches(), [[expected_launch]])
        self.assertStaysOn(link_token, link_url, since)
        self.assertNeverShown(token)

    def test_external_links_go_to_the_browser(self):
        # Each address is one the network layer sends as written, so "exactly" is well defined.
        closed_port = free_port()
        cases = {
            "another host": SERVICE.url(OTHER_HOST, "/probe/page?t={t}&q=kovalin%20e2e&lang=tr"),
            "a fragment": SERVICE.url(OTHER_HOST, "/probe/page?t={t}#section-2"),
            "a host that only ends like the service's":
                SERVICE.url(LOOKALIKE_HOST, "/probe/page?t={t}"),
            # These fail before any response: no TLS here, nobody listening there.
            "https": f"https://{OTHER_HOST}:{SERVICE.port}/probe/page?t={{t}}",
            "a host that does not answer": f"http://{OTHER_HOST}:{closed_port}/probe/page?t={{t}}",
            # The address goes on as the page wrote it, escapes and all, not as the network
            # layer rewrote it for sending.
            "escapes": SERVICE.url(OTHER_HOST,
                                   "/probe/a%2Fb/%7Euser/caf%C3%A9?t={t}&x=%41&y=a+b"),
        }
        for name, pattern in cases.items():
            with self.subTest(name):
                self.recorded_before = len(DESKTOP.recorded())
                token = new_token("outside")
                target = pattern.format(t=token)
                self.external_navigation(target, target, token)

    def test_external_redirect_goes_to_the_browser(self):
        token = new_token("redirected")
        target = SERVICE.url(OTHER_HOST, f"/probe/page?t={token}&via=redirect")
        start = SERVICE.url(SERVICE_HOST, "/redirect?" + urllib.parse.urlencode({"to": target}))
        self.external_navigation(start, target, token)

    def test_middle_clicks_open_nothing(self):
        # A middle click asks for a new window, and new-window requests open nothing, whatever
        # the host.
        for host in (SERVICE_HOST, OTHER_HOST):
            with self.subTest(host=host):
                self.recorded_before = len(DESKTOP.recorded())
                token = new_token("middle")
                link_token, link_url = self.show_link(SERVICE.url(host, f"/probe/page?t={token}"))
                since = self.click_window(button=2)
                self.wait_clicked(link_token, since)
                self.assertStaysOn(link_token, link_url, since)
                self.assertNeverShown(token)
                self.assertNothingHandedOn(f"a middle click on a link to {host}")

    def test_mail_and_phone_links_open_nothing(self):
        for target in ("mailto:someone@example.com?subject=Kovalin", "tel:+905551234567"):
            with self.subTest(target=target):
                self.recorded_before = len(DESKTOP.recorded())
                link_token, link_url = self.show_link(target)
                since = self.click_window()
                self.wait_clicked(link_token, since)
                self.assertStaysOn(link_token, link_url, since)
                self.assertNothingHandedOn(target)

    def test_frame_of_another_host_loads_in_its_frame(self):
        # A page of the service frames a link page of another host; the link (filling the frame)
        # leads to a third page of that host, which must load in the frame too.
        framed_token = new_token("framed")
        next_token = new_token("framed-next")
        next_url = SERVICE.url(OTHER_HOST, f"/probe/page?t={next_token}")
        framed_url = SERVICE.url(OTHER_HOST, "/probe/link?" + urllib.parse.urlencode(
            {"t": framed_token, "to": next_url}))
        page_token = new_token("frame")
        page_url = SERVICE.url(SERVICE_HOST, "/probe/frame?" + urllib.parse.urlencode(
            {"t": page_token, "src": framed_url}))
        since = time.monotonic()
        self.show(page_url, page_token)

        framed = SERVICE.wait_loaded(framed_token, PATIENCE, since=since)
        self.assertEqual(framed.host, OTHER_HOST)
        self.assertEqual(framed.query["href"], framed_url)
        self.assertEqual(framed.query["top"], "false")

        clicked_at = self.click_window()
        self.wait_clicked(framed_token, clicked_at)
        moved = SERVICE.wait_loaded(next_token, PATIENCE, since=clicked_at)
        self.assertEqual(moved.host, OTHER_HOST)
        self.assertEqual(moved.query["href"], next_url)
        self.assertEqual(moved.query["top"], "false")

        self.assertStaysOn(page_token, page_url, clicked_at)
        self.assertNothingHandedOn("a frame of another host")

    def test_new_window_requests_open_nothing(self):
        # window.open with the user's activation; a link with target=_blank; a form submitted
        # into target=_blank (which the engine asks about as a new-window action even where
        # page scripts look after links).
        for how in ("window.open", "target=_blank link", "target=_blank form"):
            for host in (SERVICE_HOST, OTHER_HOST):
                with self.subTest(how=how, host=host):
                    self.check_new_window_request(how, host)

    def check_new_window_request(self, how, host):
        self.recorded_before = len(DESKTOP.recorded())
        windows_before = sorted(DESKTOP.client_windows())
        token = new_token("popup")
        page_token = new_token("opener")
        if how == "window.open":
            target = SERVICE.url(host, f"/probe/page?t={token}")
            page_url = SERVICE.url(SERVICE_HOST, "/probe/popup?" + urllib.parse.urlencode(
                {"t": page_token, "to": target}))
            self.show(page_url, page_token)
            since = self.click_window()
            opened = SERVICE.wait_for(
                lambda: SERVICE.reports_for(page_token, "opened", since), PATIENCE,
                "the page to report what window.open returned")[0].query
            # Without the user's activation the engine itself would refuse the window.
            self.assertIn(opened["active"], ("true", "unknown"))
            self.assertEqual(opened["result"], "null")
        elif how == "target=_blank link":
            target = SERVICE.url(host, f"/probe/page?t={token}")
            page_token, page_url = self.show_link(target, window_target="_blank")
            since = self.click_window()
            self.wait_clicked(page_token, since)
        else:
            target = SERVICE.url(host, "/probe/page")
            page_url = SERVICE.url(SERVICE_HOST, "/probe/form?" + urllib.parse.urlencode(
                {"t": page_token, "to": target, "target_t": token}))
            self.show(page_url, page_token)
            since = self.click_window()
            self.wait_clicked(page_token, since)
        self.assertStaysOn(page_token, page_url, since)
        self.assertEqual(sorted(DESKTOP.client_windows()), windows_before,
                         "a window appeared or went")
        self.assertNeverShown(token)
        self.assertNothingHandedOn(f"{how} to {host}")


class BridgeTest(KovalinTestCase):
    """The page bridge as a page meets it: every command it can name is refused (the channel's
    fetch fails with its own texts), over the "ipc" protocol and over the message channel."""

    EXPECTED = [f"Command {call[0]} not allowed by ACL" for call in BRIDGE_CALLS]
    EXPECTED[9] = "missing channel id header"
    EXPECTED[10] = "data not found"
    LABELS = {"currentWindow": {"label": "main"}, "currentWebview": {"label": "main"}}

    def program_log(self):
        with open(os.path.join(DESKTOP.logs, "kovalin.log"), errors="replace") as f:
            return f.read()

    def wrong_key_lines(self, origin):
        line = ("Kovalin: dropped a bridge request whose invoke key does not match this run's key"
                f" (sent from {origin})")
        return self.program_log().count(line)

    def probe(self, host, blocked, calls=len(BRIDGE_CALLS), framed=False):
        token = new_token("bridge")
        probe_url = SERVICE.url(host, "/probe/bridge?" + urllib.parse.urlencode(
            {"t": token, "blocked": "1" if blocked else "0", "calls": calls}))
        if framed:
            page_token = new_token("bridge-frame")
            self.show(SERVICE.url(SERVICE_HOST, "/probe/frame?" + urllib.parse.urlencode(
                {"t": page_token, "src": probe_url})), page_token)
        else:
            self.show(probe_url, token)
        done = SERVICE.wait_for(lambda: SERVICE.reports_for(token, "done"), 30,
                                "the bridge probe to finish")[0].query
        answers = {int(r.query["i"]): r.query for r in SERVICE.reports_for(token, "answer")}
        metadata = json.loads(SERVICE.reports_for(token, "metadata")[0].query["labels"])
        return done, answers, metadata

    def check_answers(self, answers, count):
        self.assertEqual(sorted(answers), list(range(count)))
        for i in range(count):
            with self.subTest(command=BRIDGE_CALLS[i][0], i=i):
                self.assertEqual(answers[i]["outcome"], "error")
                self.assertEqual(json.loads(answers[i]["value"]), self.EXPECTED[i])

    def test_every_command_is_refused_over_the_custom_protocol(self):
        before = self.wrong_key_lines(f"http://{SERVICE_HOST}:{SERVICE.port}")
        done, answers, metadata = self.probe(SERVICE_HOST, blocked=False)
        self.assertEqual(metadata, self.LABELS)
        self.check_answers(answers, len(BRIDGE_CALLS))
        self.assertEqual(json.loads(done["violations"]), [])
        # A wrong invoke key gets no answer at all, and one line in the error output.
        self.assertEqual(done["protocol"], "pending")
        self.assertEqual(done["channel"], "unanswered")
        poll(lambda: self.wrong_key_lines(f"http://{SERVICE_HOST}:{SERVICE.port}") == before + 2,
             PATIENCE, "one diagnostic line for each request with a wrong key")
        self.assertNothingHandedOn("refused bridge commands")

    def test_every_command_is_refused_over_the_message_channel(self):
        done, answers, metadata = self.probe(SERVICE_HOST, blocked=True)
        # The page's policy blocked the custom protocol: the calls went over the channel.
        self.assertTrue(json.loads(done["violations"]), "the custom protocol was not blocked")
        self.assertTrue(all(v.startswith("ipc") for v in json.loads(done["violations"])))
        self.assertEqual(metadata, self.LABELS)
        self.check_answers(answers, len(BRIDGE_CALLS))
        self.assertEqual(done["channel"], "unanswered")
        self.assertNothingHandedOn("refused bridge commands")

    def test_a_frames_messages_carry_the_frames_own_address(self):
        # A frame of another host inside a service page: its calls are answered in the frame,
        # its metadata names the main window, and its channel message is taken as coming from
        # the frame's own address (the wrong-key line names the frame's origin).
        origin = f"http://{OTHER_HOST}:{SERVICE.port}"
        before = self.wrong_key_lines(origin)
        done, answers, metadata = self.probe(OTHER_HOST, blocked=False, calls=1, framed=True)
        self.assertEqual(metadata, self.LABELS)
        self.check_answers(answers, 1)
        self.assertEqual(done["channel"], "unanswered")
        poll(lambda: self.wrong_key_lines(origin) == before + 2, PATIENCE,
             "the wrong-key lines to name the frame's origin")


class ProfileTest(KovalinTestCase):
    def profile(self):
        return os.path.join(DESKTOP.data, OPTIONS.identifier)

    def test_profile_folder_keeps_cookies_and_storage_across_a_restart(self):
        self.assertTrue(os.path.isdir(self.profile()), f"no profile folder {self.profile()}")

        value = secrets.token_hex(8)
        token = new_token("cookie")
        self.show(SERVICE.url(SERVICE_HOST, f"/probe/cookie?t={token}&value={value}"), token)
        self.assertEqual(PROGRAM.close(), 0, "closing the window did not end the program with 0")

        cookie_file = os.path.join(self.profile(), "cookies.sqlite")
        self.assertTrue(os.path.isfile(cookie_file), f"no {cookie_file}")
        with sqlite3.connect(f"file:{cookie_file}?mode=ro", uri=True) as db:
            stored = db.execute("SELECT name, value, host FROM moz_cookies").fetchall()
        self.assertIn((COOKIE_NAME, value, SERVICE_HOST), stored,
                      "the cookie is not in the profile's cookies.sqlite")

        restarted_at = time.monotonic()
        PROGRAM.start()
        start = SERVICE.wait_loaded("start", PATIENCE, since=restarted_at)
        first = SERVICE.requests_since(restarted_at)[0]
        self.assertEqual((first.host, first.path), (SERVICE_HOST, "/"))
        cookies = [c.strip() for c in first.headers.get("Cookie", "").split(";")]
        self.assertIn(f"{COOKIE_NAME}={value}", cookies,
                      "the first request after the restart lacks the cookie")
        self.assertEqual(start.query["storage"], value, "local storage did not survive")

        # The profile is all in the profile folder, not in the engine's default places.
        for folder in (DESKTOP.data, DESKTOP.cache, os.path.join(DESKTOP.home, ".local"),
                       os.path.join(DESKTOP.home, ".cache")):
            for name in ("kovalin", "kovalin-e2e"):
                self.assertFalse(os.path.exists(os.path.join(folder, name)),
                                 f"profile data in {os.path.join(folder, name)}")


class ClosingTest(KovalinTestCase):
    def test_closing_the_window_ends_the_program_with_status_0(self):
        window = PROGRAM.window
        SERVICE.wait_for(lambda: SERVICE.reports_for("start", "loaded", PROGRAM.started_at),
                         PATIENCE, "the start page")
        status = PROGRAM.close()
        self.assertIsNotNone(status, "the program did not end after its window was closed")
        self.assertEqual(status, 0)
        self.assertNotIn(window, DESKTOP.client_windows())


class Runner(unittest.TextTestRunner):
    """Keeps its result where the deadline's handler can print what failed so far."""

    def _makeResult(self):  # noqa: N802 - the base class's name
        global RESULT
        RESULT = super()._makeResult()
        return RESULT


def suite():
    """The checks in the order they are written: the window's first size is looked at before
    anything resizes it, and closing comes last."""
    ordered = unittest.TestSuite()
    for case in (WindowTest, NavigationTest, BridgeTest, ProfileTest, ClosingTest):
        ordered.addTests(case(name) for name in vars(case) if name.startswith("test_"))
    return ordered


def preflight():
    """The recorder must be what GIO opens http addresses with, or the checks prove nothing."""
    url = SERVICE.url(OTHER_HOST, "/preflight?check=default-browser")
    DESKTOP.run(["gio", "open", url])
    poll(lambda: DESKTOP.recorded(), 10, "the recorder to receive gio's launch")
    if DESKTOP.recorded() != [[url]]:
        raise RuntimeError(f"the recorder got {DESKTOP.recorded()} for gio open {url}")


def main():
    global OPTIONS, SERVICE, DESKTOP, PROGRAM
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--port", type=int, default=47811)
    parser.add_argument("--identifier", default="localhost.kovalin.e2e")
    parser.add_argument("--screenshots", help="folder for screenshots (emptied of old ones)")
    parser.add_argument("--logs", help="folder to copy the run's logs to (program, X, service)")
    parser.add_argument("--keep", action="store_true", help="keep the temporary desktop")
    parser.add_argument("--deadline", type=float, default=300,
                        help="seconds after which the run gives up and cleans up")
    OPTIONS = parser.parse_args()

    SERVICE = TestService(OPTIONS.port)
    DESKTOP = Desktop(keep=OPTIONS.keep)
    PROGRAM = Program(OPTIONS.program)

    def give_up(signum, _frame):
        print(f"\ne2e: stopping on signal {signum} (the run's deadline is {OPTIONS.deadline:.0f} s);"
              " ending every child", flush=True)
        if RESULT is not None:
            RESULT.printErrors()
            print(f"e2e: not finished; {len(RESULT.failures)} failed and {len(RESULT.errors)} "
                  "errors so far", flush=True)
        DESKTOP.stop()
        SERVICE.stop()
        os._exit(2)

    signal.signal(signal.SIGTERM, give_up)
    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(int(OPTIONS.deadline))

    if OPTIONS.screenshots:
        os.makedirs(OPTIONS.screenshots, exist_ok=True)
        for old in os.listdir(OPTIONS.screenshots):
            if old.endswith(".png"):
                os.remove(os.path.join(OPTIONS.screenshots, old))

    started = time.monotonic()
    try:
        SERVICE.start()
        DESKTOP.start()
        print(f"e2e: desktop {DESKTOP.display} in {DESKTOP.root}", flush=True)
        preflight()
        os.remove(DESKTOP.record_file)
        PROGRAM.start()
        result = Runner(verbosity=2, stream=sys.stdout).run(suite())
    finally:
        SERVICE.write_log(os.path.join(DESKTOP.logs, "service.log"), started)
        if OPTIONS.logs:
            shutil.rmtree(OPTIONS.logs, ignore_errors=True)
            shutil.copytree(DESKTOP.logs, OPTIONS.logs)
        if OPTIONS.screenshots and DESKTOP.display:
            DESKTOP.screenshot(os.path.join(OPTIONS.screenshots, "last.png"))
        DESKTOP.stop()
        SERVICE.stop()
        signal.alarm(0)
    print(f"e2e: {time.monotonic() - started:.1f} s; logs in "
          f"{OPTIONS.logs or DESKTOP.logs}", flush=True)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
