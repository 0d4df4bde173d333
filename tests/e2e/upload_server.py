#!/usr/bin/env python3
"""A stand-in for the snapshot server, for the end-to-end test only.

Listens on 127.0.0.1 on a free port (written to PORT_FILE), records each POST
(path, Content-type and body) in OUT_DIR and answers with ANSWER. It serves at
most MAX_REQUESTS requests and stops by itself after LIFETIME seconds.

Usage: upload_server.py PORT_FILE OUT_DIR ANSWER [MAX_REQUESTS] [LIFETIME]
"""
import http.server
import os
import sys
import time


def main():
    port_file, out_dir, answer = sys.argv[1], sys.argv[2], sys.argv[3]
    max_requests = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    lifetime = float(sys.argv[5]) if len(sys.argv) > 5 else 240
    served = [0]

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(min(length, 16 << 20))
            served[0] += 1
            n = served[0]
            with open(os.path.join(out_dir, "body%d.jpg" % n), "wb") as f:
                f.write(body)
            with open(os.path.join(out_dir, "request%d.txt" % n), "w") as f:
                f.write("%s\n%s\n" % (self.path, self.headers.get("Content-type", "")))
            data = answer.encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    server.timeout = 0.5
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    deadline = time.monotonic() + lifetime
    while served[0] < max_requests and time.monotonic() < deadline:
        server.handle_request()
    server.server_close()


if __name__ == "__main__":
    main()
