"""An update server for the updater tests, on 127.0.0.1.

Serves the files of the folder given as its argument, as http.server does,
and on request misbehaves the way real servers and networks do:
  /drop/NAME   announces the whole size of NAME, sends half of it and closes
  /stall/NAME  announces the whole size, sends half and then sends nothing
Prints "listening PORT" once it accepts connections. Every request path is
appended to requests.log in the served folder.
"""
import functools
import http.server
import os
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def do_GET(self):
        with open(os.path.join(self.directory, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        for fault in ("drop", "stall"):
            prefix = "/" + fault + "/"
            if self.path.startswith(prefix):
                return self.misbehave(fault, self.path[len(prefix):])
        return super().do_GET()

    def misbehave(self, fault, name):
        with open(os.path.join(self.directory, name), "rb") as served:
            body = served.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body[: len(body) // 2])
        self.wfile.flush()
        if fault == "stall":
            time.sleep(60)
        self.close_connection = True


def main():
    handler = functools.partial(Handler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print("listening", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
