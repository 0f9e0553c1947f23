#!/usr/bin/env python3
"""Serves the benchmark pages on the loopback and prints what they report.

  service.py PORT CALLS

/ipc      calls invoke CALLS times over the custom protocol (the default transport)
/channel  the same behind a policy that blocks the custom protocol, so every call after the
          first goes over the message channel
/floor    CALLS bare fetch calls to the floor program's no-op scheme
Each page posts {"case": ..., "calls": n, "ms": total} to /report; the service prints it as a
line of JSON and exits after `--expect` reports."""

import http.server
import json
import socket
import sys
import threading

PORT = int(sys.argv[1])
CALLS = int(sys.argv[2])
EXPECT = int(sys.argv[3]) if len(sys.argv) > 3 else 3
WARMUP = 200

INVOKE = """
const bridge = window.__KOVALIN_BRIDGE__;
const call = () => bridge.invoke('plugin:opener|open_url', {url: 'https://example.org/'})
  .then(() => { throw new Error('a refused command succeeded'); }, () => {});
"""
FETCH = """
const call = () => fetch('noop://localhost/plugin%3Aopener%7Copen_url', {
  method: 'POST', body: JSON.stringify({url: 'https://example.org/'}),
  headers: {'Content-Type': 'application/json', 'Kovalin-Callback': '1', 'Kovalin-Error': '2',
            'Kovalin-Invoke-Key': '00000000000000000000'}}).then((r) => r.json().catch(() => null));
"""
RUN = """
(async () => {
  for (let i = 0; i < %(warmup)d; ++i) await call();
  const start = performance.now();
  for (let i = 0; i < %(calls)d; ++i) await call();
  const ms = performance.now() - start;
  await fetch('/report', {method: 'POST', body: JSON.stringify({case: '%(case)s', calls: %(calls)d, ms})});
  if ('%(next)s') location.href = '%(next)s';
})();
"""


def page(case, body, nxt=""):
    script = body + RUN % {"warmup": WARMUP, "calls": CALLS, "case": case, "next": nxt}
    return "<!doctype html><meta charset=utf-8><title>bench</title><script>%s</script>" % script


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        headers = {"Content-Type": "text/html; charset=utf-8"}
        if self.path in ("/", "/ipc"):
            body = page("ipc", INVOKE, "/channel")
        elif self.path == "/channel":
            body = page("channel", INVOKE)
            headers["Content-Security-Policy"] = "connect-src 'self'"
        elif self.path == "/floor":
            body = page("floor", FETCH)
        else:
            self.send_error(404)
            return
        data = body.encode()
        self.send_response(200)
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        data = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.send_response(204)
        self.end_headers()
        print(data.decode(), flush=True)
        self.server.reports.append(data)
        if len(self.server.reports) >= EXPECT:
            threading.Thread(target=shutdown_all, daemon=True).start()

    def log_message(self, *args):
        pass


class V6(http.server.ThreadingHTTPServer):
    address_family = socket.AF_INET6


reports = []
servers = [V6(("::1", PORT), Handler), http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)]
for s in servers:
    s.reports = reports


def shutdown_all():
    for s in servers:
        s.shutdown()


threading.Thread(target=servers[1].serve_forever, daemon=True).start()
servers[0].serve_forever()
