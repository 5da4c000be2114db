#!/usr/bin/env python3
"""Loopback HTTP server for the WinHTTP tests: binds 127.0.0.1 on a free port, writes the port to the
file named by its argument, and serves until it is killed."""
import http.server
import sys

BODY = bytes(i * 7 % 251 for i in range(300000))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path
        if path == "/file.bin":
            self.reply(200, BODY)
        elif path.startswith("/hop/"):
            # /hop/N redirects N times before it reaches the file.
            left = int(path[len("/hop/"):])
            self.reply(302, headers=[("Location", "/file.bin" if left <= 1 else f"/hop/{left - 1}")])
        elif path == "/dir/relative":
            self.reply(302, headers=[("Location", "target")])
        elif path == "/dir/target":
            self.reply(200, b"relative")
        elif path == "/no-location":
            self.reply(302)
        elif path == "/headers":
            self.reply(200, "".join(f"{k.lower()}: {v}\n" for k, v in self.headers.items()).encode())
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for part in (b"first-", b"second"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/cut-short":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 10)
            self.wfile.flush()
            self.close_connection = True
        else:
            self.reply(404, b"not here")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as port_file:
    port_file.write(str(server.server_address[1]))
server.serve_forever()
