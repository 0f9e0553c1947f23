"""The loopback test service that the end-to-end build of Kovalin loads.

It answers on [::1] and 127.0.0.1 at one port for three names that libnss-myhostname resolves
to the loopback: the service host, a subdomain of it, and another host. The Host header tells
them apart. It serves probe pages, records every request it receives, records what the pages
report about themselves, and hands the page in the window commands from the driver (the page
in the window polls for them).

Every probe page carries a token (the `t` query parameter) chosen by the driver, so that a
report can be tied to the navigation that should (or should not) have produced it.
"""

import html
import http.server
import json
import socket
import threading
import time
import urllib.parse
from collections import deque

SERVICE_HOST = "kovalin.localhost"
SUBDOMAIN_HOST = "app.kovalin.localhost"
OTHER_HOST = "elsewhere.localhost"
# Ends with the service host's name without being a subdomain of it: another host.
LOOKALIKE_HOST = "not" + SERVICE_HOST
KNOWN_HOSTS = (SERVICE_HOST, SUBDOMAIN_HOST, OTHER_HOST, LOOKALIKE_HOST)

COOKIE_NAME = "kovalin_e2e"

# Every command a page can name, as the bridge probe calls them: [command, payload, options],
# with no payload at all where the entry has only the command.
BRIDGE_CALLS = [
    ["plugin:opener|open_url", {"url": "https://example.com/"}],
    ["plugin:opener|open_path", {"path": "/etc/hostname"}],
    ["plugin:opener|reveal_item_in_dir", {"paths": ["/tmp"]}],
    ["plugin:event|listen", {"event": "kovalin://probe", "target": {"kind": "Any"}, "handler": 7}],
    ["plugin:event|unlisten", {"event": "kovalin://probe", "eventId": 7}],
    ["plugin:event|emit", {"event": "kovalin://probe", "payload": {"n": 1}}],
    ["plugin:event|emit_to", {"target": {"kind": "Window", "label": "main"}, "event": "x y"}],
    ["plugin:window|start_dragging"],
    ["plugin:window|internal_toggle_maximize"],
    ["plugin:__KOVALIN_CHANNEL__|fetch", None],
    ["plugin:__KOVALIN_CHANNEL__|fetch", None, {"headers": {"Kovalin-Channel-Id": "7"}}],
    ["plugin:kovalin-made-up|anything", {}],
    ["plugin:"],
]

# Calls every command above through the bridge, one after the other, and reports each answer;
# then sends a request with a wrong invoke key over each transport it may use and reports
# whether anything answered it.
BRIDGE_SCRIPT = r"""
<script>
(function () {
  const calls = %(calls)s;
  const violations = [];
  document.addEventListener('securitypolicyviolation', function (e) {
    violations.push(e.blockedURI);
  });
  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const wrongKey = 'wrong-key-0123456789';
  async function wrongKeyOverProtocol() {
    const sent = fetch('ipc://localhost/plugin%%3Aopener%%7Copen_url', {
      method: 'POST', body: '{}',
      headers: {'Content-Type': 'application/json', 'Kovalin-Callback': '1',
                'Kovalin-Error': '2', 'Kovalin-Invoke-Key': wrongKey}});
    return Promise.race([sent.then(() => 'answered', () => 'failed'),
                         wait(1500).then(() => 'pending')]);
  }
  async function wrongKeyOverChannel() {
    const bridge = window.__KOVALIN_BRIDGE__;
    let answered = false;
    const id = bridge.transformCallback(function () { answered = true; }, true);
    window.ipc.postMessage(JSON.stringify({cmd: 'plugin:opener|open_url', callback: id,
                                           error: id, payload: {}, options: {},
                                           __KOVALIN_INVOKE_KEY__: wrongKey}));
    await wait(1500);
    return answered ? 'answered' : 'unanswered';
  }
  window.addEventListener('load', async function () {
    const bridge = window.__KOVALIN_BRIDGE__;
    await kovalinProbe.send('metadata', {labels: JSON.stringify(bridge && bridge.metadata)});
    for (let i = 0; i < %(count)d; ++i) {
      const call = calls[i];
      let outcome, value;
      try {
        value = await (call.length === 1 ? bridge.invoke(call[0])
                                         : bridge.invoke(call[0], call[1], call[2]));
        outcome = 'ok';
      } catch (e) {
        value = e;
        outcome = 'error';
      }
      await kovalinProbe.send('answer', {i: String(i), cmd: call[0], outcome: outcome,
                                         value: JSON.stringify(value === undefined ? null : value)});
    }
    const protocol = %(protocol)s ? await wrongKeyOverProtocol() : 'not tried';
    const channel = await wrongKeyOverChannel();
    await kovalinProbe.send('done', {protocol: protocol, channel: channel,
                                     violations: JSON.stringify(violations)});
  });
})();
</script>
"""

# The script every probe page runs. It reports the page once it has loaded (with its own
# location and whether it is the top-level document), and a top-level page keeps polling the
# service: each poll is a sign of life that says which page the window shows, and may carry a
# command from the driver. Requests are relative, so each page talks to its own host.
PAGE_SCRIPT = r"""
(function () {
  const token = %(token)s;
  const top = window.top === window;
  function send(kind, extra) {
    const fields = Object.assign({kind: kind, t: token, href: location.href, top: String(top)},
                                 extra || {});
    return fetch('/report?' + new URLSearchParams(fields), {cache: 'no-store'})
      .catch(function () {});
  }
  // A beacon still goes out when the page is being left.
  function beacon(kind, extra) {
    const fields = Object.assign({kind: kind, t: token, href: location.href, top: String(top)},
                                 extra || {});
    navigator.sendBeacon('/report?' + new URLSearchParams(fields));
  }
  window.kovalinProbe = {send: send, beacon: beacon};
  window.addEventListener('load', function () {
    send('loaded', {title: document.title, storage: String(localStorage.getItem('kovalin_e2e'))});
  });
  if (!top) return;
  async function poll() {
    try {
      const fields = {t: token, href: location.href};
      const response = await fetch('/tick?' + new URLSearchParams(fields), {cache: 'no-store'});
      const command = await response.json();
      if (command.go) location.href = command.go;
      if (command.js) (0, eval)(command.js);
    } catch (e) {
      // The service may be between runs; keep polling.
    }
    setTimeout(poll, 200);
  }
  poll();
})();
"""

PAGE_STYLE = """
html, body { margin: 0; height: 100%; font: 28px sans-serif; background: #f4f1ea; }
.whole { position: fixed; inset: 0; display: flex; align-items: center; justify-content: center;
         text-align: center; box-sizing: border-box; border: 12px solid #3b6ea5;
         color: #102a43; background: #dce8f5; text-decoration: none; word-break: break-all; }
button.whole { font: inherit; cursor: pointer; }
.caption { font-size: 16px; word-break: break-all; margin: 8px; }
iframe { position: fixed; left: 5%; top: 20%; width: 90%; height: 70%; border: 6px solid #a53b3b; }
"""


def page(token, title, body, extra_script=""):
    script = PAGE_SCRIPT % {"token": json.dumps(token)}
    return (
        "<!doctype html><html><head><meta charset=utf-8>"
        f"<title>{html.escape(title)}</title><style>{PAGE_STYLE}</style>"
        f"<script>{script}</script>{extra_script}</head><body>{body}</body></html>"
    )


class Record:
    """Something the service saw, with the time it saw it (time.monotonic())."""

    def __init__(self, host, path, query, headers):
        self.time = time.monotonic()
        self.host = host
        self.path = path
        self.query = query
        self.headers = headers

    def __repr__(self):
        return f"<{self.host}{self.path} {self.query}>"


class TestService:
    def __init__(self, port):
        self.port = port
        self._lock = threading.Condition()
        self.requests = []  # every request: Record
        self.reports = []  # /report and /tick: Record whose query holds what the page said
        self._commands = deque()
        self._servers = []
        self._threads = []

    # -- addresses -------------------------------------------------------------------------

    def url(self, host, path):
        return f"http://{host}:{self.port}{path}"

    # -- running ---------------------------------------------------------------------------

    def start(self):
        service = self

        class Handler(_Handler):
            pass

        Handler.service = service

        class Server6(http.server.ThreadingHTTPServer):
            address_family = socket.AF_INET6
            daemon_threads = True

        class Server4(http.server.ThreadingHTTPServer):
            daemon_threads = True

        try:
            self._servers.append(Server6(("::1", self.port), Handler))
            self._servers.append(Server4(("127.0.0.1", self.port), Handler))
        except OSError as error:
            self.stop()
            raise RuntimeError(
                f"the test service cannot listen on port {self.port} "
                f"(compiled into kovalin-e2e): {error}"
            ) from error
        for server in self._servers:
            thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1},
                                      daemon=True)
            thread.start()
            self._threads.append(thread)

    def stop(self):
        for server in self._servers:
            server.shutdown()
            server.server_close()
        self._servers.clear()

    # -- what the driver asks --------------------------------------------------------------

    def command(self, **command):
        """Queues a command for the next poll of the top-level page in the window."""
        with self._lock:
            self._commands.append(command)

    def clear_commands(self):
        with self._lock:
            self._commands.clear()

    def wait_for(self, condition, timeout, what):
        """Waits until condition() (called under the lock) returns something true; returns it."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                result = condition()
                if result:
                    return result
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
                self._lock.wait(min(remaining, 0.25))

    def reports_for(self, token, kind=None, since=0.0):
        with self._lock:
            return [r for r in self.reports
                    if r.query.get("t") == token and r.time >= since
                    and (kind is None or r.query.get("kind") == kind)]

    def wait_loaded(self, token, timeout=15, since=0.0):
        """Waits for the page with this token to report that it has loaded (since a moment);
        returns the report."""
        return self.wait_for(
            lambda: next((r for r in self.reports
                          if r.query.get("t") == token and r.query.get("kind") == "loaded"
                          and r.time >= since), None),
            timeout, f"the page with token {token} to report that it loaded")

    def requests_since(self, since):
        with self._lock:
            return [r for r in self.requests if r.time >= since]

    def top_level_since(self, since):
        """Tokens of top-level pages that reported loading since a moment."""
        with self._lock:
            return [r.query.get("t") for r in self.reports
                    if r.time >= since and r.query.get("kind") == "loaded"
                    and r.query.get("top") == "true"]

    def write_log(self, path, origin):
        """Writes every request, with its time in seconds from origin (time.monotonic())."""
        with self._lock, open(path, "w") as log:
            for r in self.requests:
                query = urllib.parse.urlencode(r.query)
                log.write(f"{r.time - origin:8.2f} {r.host} {r.path}?{query}"
                          f" cookie={r.headers.get('Cookie', '')!r}\n")

    # -- what the handler does -------------------------------------------------------------

    def _record_request(self, record):
        with self._lock:
            self.requests.append(record)
            self._lock.notify_all()

    def _record_report(self, record):
        with self._lock:
            self.reports.append(record)
            self._lock.notify_all()

    def _next_command(self):
        with self._lock:
            return self._commands.popleft() if self._commands else {}


class _Handler(http.server.BaseHTTPRequestHandler):
    service = None  # set on the subclass made for each service
    server_version = "KovalinTestService/1"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass  # every request is recorded instead

    def do_POST(self):  # noqa: N802 - the base class's name
        # Beacons: the body is not needed, what matters is in the query.
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        self.do_GET()

    def do_GET(self):  # noqa: N802 - the base class's name
        try:
            self._answer()
        except (BrokenPipeError, ConnectionResetError):
            pass  # the page went away (navigated) while its request was being answered

    def _answer(self):
        host_header = self.headers.get("Host", "")
        host = host_header.rsplit(":", 1)[0].lower() if ":" in host_header else host_header.lower()
        parts = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True))
        record = Record(host, parts.path, query, dict(self.headers.items()))
        self.service._record_request(record)

        if host not in KNOWN_HOSTS:
            self._send(421, "text/plain", f"unknown host {host_header}\n")
            return
        route = {
            "/": self._start_page,
            "/report": self._report,
            "/tick": self._tick,
            "/probe/page": self._probe_page,
            "/probe/link": self._link_page,
            "/probe/popup": self._popup_page,
            "/probe/form": self._form_page,
            "/probe/frame": self._frame_page,
            "/probe/cookie": self._cookie_page,
            "/probe/bridge": self._bridge_page,
            "/redirect": self._redirect,
        }.get(parts.path)
        if route is None:
            self._send(404, "text/plain", "not found\n")
            return
        route(record)

    def _send(self, status, content_type, body, headers=()):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type + "; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def _html(self, body, headers=()):
        self._send(200, "text/html", body, headers)

    # -- routes ----------------------------------------------------------------------------

    def _start_page(self, record):
        self._html(page("start", "Kovalin test service",
                        f"<div class=whole>start page on {html.escape(record.host)}</div>"))

    def _report(self, record):
        self.service._record_report(record)
        self.send_response(204)
        self.send_header("Cache-Control", "no-store")
        self.end_headers()

    def _tick(self, record):
        record.query.setdefault("kind", "tick")
        self.service._record_report(record)
        self._send(200, "application/json", json.dumps(self.service._next_command()))

    def _probe_page(self, record):
        token = record.query.get("t", "")
        self._html(page(token, f"Probe {token}",
                        f"<div class=whole>probe page {html.escape(token)} on "
                        f"{html.escape(record.host)}</div>"))

    def _link_page(self, record):
        # One link covering the whole window, so that a click anywhere in it follows the link.
        token = record.query.get("t", "")
        target = record.query.get("to", "")
        window_target = record.query.get("target")
        target_attribute = f' target="{html.escape(window_target)}"' if window_target else ""
        script = ("<script>addEventListener('load', function () {"
                  " const link = document.getElementById('go');"
                  " link.addEventListener('click', function () { kovalinProbe.beacon('clicked'); });"
                  " link.addEventListener('auxclick', function () { kovalinProbe.beacon('clicked'); });"
                  " kovalinProbe.send('link', {resolved: link.href});"
                  "});</script>")
        self._html(page(token, f"Link {token}",
                        f'<a id=go class=whole href="{html.escape(target)}"{target_attribute}>'
                        f"{html.escape(target)}</a>", script))

    def _popup_page(self, record):
        # One button covering the whole window; a click calls window.open with the user's
        # activation and reports what it returned.
        token = record.query.get("t", "")
        target = record.query.get("to", "")
        script = ("<script>function openIt() {"
                  " const active = navigator.userActivation ?"
                  "   String(navigator.userActivation.isActive) : 'unknown';"
                  f" const opened = window.open({json.dumps(target)});"
                  " kovalinProbe.send('opened', {result: opened === null ? 'null' : typeof opened,"
                  "                              active: active});"
                  "}</script>")
        self._html(page(token, f"Popup {token}",
                        f'<div id=go class=whole onclick="openIt()">open '
                        f"{html.escape(target)}</div>", script))

    def _form_page(self, record):
        # A form that submits into a new window, with one button covering the whole window. The
        # page loaded by the submission would carry the token `target_t`.
        token = record.query.get("t", "")
        action = record.query.get("to", "")
        target_token = record.query.get("target_t", "")
        script = ("<script>addEventListener('load', function () {"
                  " document.getElementById('form').addEventListener('submit', function () {"
                  "   kovalinProbe.beacon('clicked'); });"
                  " kovalinProbe.send('link', {resolved: document.getElementById('form').action});"
                  "});</script>")
        self._html(page(token, f"Form {token}",
                        f'<form id=form action="{html.escape(action)}" method=get target=_blank>'
                        f'<input type=hidden name=t value="{html.escape(target_token)}">'
                        f'<button id=go class=whole type=submit>submit to {html.escape(action)}'
                        "</button></form>", script))

    def _frame_page(self, record):
        token = record.query.get("t", "")
        source = record.query.get("src", "")
        self._html(page(token, f"Frame {token}",
                        f'<div class=caption>page with a frame of {html.escape(source)}</div>'
                        f'<iframe src="{html.escape(source)}"></iframe>'))

    def _bridge_page(self, record):
        # With blocked=1 the page's policy keeps it from reaching the "ipc" protocol, so its
        # calls fall back to the message channel. With calls=N only the first N calls are made.
        token = record.query.get("t", "")
        blocked = record.query.get("blocked") == "1"
        count = min(int(record.query.get("calls", len(BRIDGE_CALLS))), len(BRIDGE_CALLS))
        script = BRIDGE_SCRIPT % {"calls": json.dumps(BRIDGE_CALLS), "count": count,
                                  "protocol": "false" if blocked else "true"}
        headers = [("Content-Security-Policy", "connect-src 'self'")] if blocked else []
        self._html(page(token, f"Bridge {token}", f"<div class=caption>bridge probe</div>",
                        script), headers=headers)

    def _cookie_page(self, record):
        # Sets a lasting cookie with the response, and a local-storage item from the page.
        token = record.query.get("t", "")
        value = record.query.get("value", "")
        script = ("<script>localStorage.setItem('kovalin_e2e', "
                  f"{json.dumps(value)});</script>")
        self._html(page(token, f"Cookie {token}",
                        f"<div class=whole>cookie {html.escape(value)}</div>", script),
                   headers=[("Set-Cookie",
                             f"{COOKIE_NAME}={value}; Max-Age=86400; Path=/; SameSite=Lax")])

    def _redirect(self, record):
        target = record.query.get("to", "")
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
