#!/usr/bin/env python3
"""A loopback stand-in for the Kovalin web app, so that the program shows a real page offline.

Serves on [::1] and 127.0.0.1 (names under .localhost resolve to either)."""

import http.server
import socket
import sys
import threading

PAGE = """<!doctype html>
<html lang="ku">
<head>
<meta charset="utf-8">
<title>Kovalin</title>
<style>
  body { margin: 0; font: 16px/1.5 system-ui, sans-serif; color: #1d2333;
         background: linear-gradient(135deg, #7c5cff 0%, #12b5cb 100%); min-height: 100vh;
         padding: 80px 0; box-sizing: border-box; }
  main { max-width: 640px; margin: 0 auto; background: #fff; border-radius: 16px;
         padding: 32px 40px; box-shadow: 0 20px 60px rgba(0,0,0,.2); }
  h1 { margin-top: 0; }
  a { color: #5b3fe0; }
  li { margin: .4em 0; }
</style>
</head>
<body>
<main>
  <h1>Kovalin</h1>
  <p>This page is served by the loopback demo service that stands in for the Kovalin web app.</p>
  <ul>
    <li><a href="/about">A page of the service</a> opens in this window.</li>
    <li><a href="http://app.kovalin.localhost:{port}/">A subdomain of the service</a> opens in this window too.</li>
    <li><a href="https://www.debian.org/">Another site</a> opens in the default browser.</li>
  </ul>
</main>
</body>
</html>
"""


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = PAGE.replace("{port}", str(self.server.server_address[1])).encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class V6Server(http.server.ThreadingHTTPServer):
    address_family = socket.AF_INET6


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 47810
    servers = [V6Server(("::1", port), Handler),
               http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)]
    for server in servers[1:]:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    servers[0].serve_forever()


if __name__ == "__main__":
    main()
