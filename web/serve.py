#!/usr/bin/env python3
"""Serves the web page's directory on 127.0.0.1 until it is stopped.

    serve.py DIR PORT     PORT 0 takes a free one; the first line printed names the address

A file that has a compressed copy beside it (NAME.gz, which the build makes) is sent as that
copy, with Content-Encoding: gzip, to a browser that accepts it; the copy itself is never
served under its own name. Every answer must be asked for again (no-cache), so that a new
build is seen at once; a copy that has not changed comes back as 304 Not Modified.
"""
import email.utils
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".json": "application/json",
    }

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if path.endswith(".gz") or not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        packed = path + ".gz"
        gzip = (os.path.isfile(packed) and os.path.getmtime(packed) >= os.path.getmtime(path)
                and "gzip" in self.headers.get("Accept-Encoding", ""))
        body = packed if gzip else path
        try:
            f = open(body, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        stat = os.fstat(f.fileno())
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        since = self.headers.get("If-Modified-Since")
        if since == modified:
            f.close()
            self.send_response(304)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if gzip:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", modified)
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return f

    def log_message(self, format, *args):
        pass


def main():
    if len(sys.argv) != 3 or not sys.argv[2].isdigit() or int(sys.argv[2]) > 65535:
        sys.exit("usage: serve.py DIR PORT")
    directory, port = sys.argv[1], int(sys.argv[2])

    def handler(*args, **kwargs):
        return Handler(*args, directory=directory, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print(f"serving {directory} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
