#!/usr/bin/env python3
"""A small HTTP/1.1 server for the HTTP client's tests, sharing no code with Qt.

Binds 127.0.0.1 on port 0 and prints {"port": N} as its first line. Every request it gets is printed as one JSON
line: {"method", "path", "query", "headers", "body"}. It takes JSON commands on standard input, one per line:

  {"op": "queue", "path": P, "status": 200, "headers": {...}, "body": "...", "repeat": 1, "times": 1,
   "mode": "normal" | "chunked" | "close" | "hold" | "drop" | "stream", "chunks": [...]}
      queues an answer for path P ("times" copies). "repeat" repeats the body text. Modes:
        normal   Content-Length of the body unless the headers give one;
        chunked  Transfer-Encoding: chunked, the body in one chunk;
        close    no Content-Length: the body, then the connection is closed;
        hold     a normal answer kept back until a "release" command;
        drop     the connection is closed without an answer;
        stream   Content-Length of all chunks, then one chunk per "next" command; "chunks_b64" in place of
                 "chunks" gives the chunks as base64, for binary content; with "announced": false no
                 Content-Length, and the connection closes after the last chunk.
  {"op": "release"}   sends every held answer
  {"op": "next"}      sends the next chunk of the streamed answers
  {"op": "reset"}     forgets every queued answer and sends the held ones

Each command is acknowledged with {"done": op} once it took effect. A request with no queued answer for its path gets 404 with an empty body.
"""
import base64
import json
import sys
import threading
from collections import defaultdict, deque
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

out_lock = threading.Lock()
state = threading.Condition()
answers = defaultdict(deque)
release_generation = 0
next_count = 0


def emit(obj):
    with out_lock:
        sys.stdout.write(json.dumps(obj, ensure_ascii=False) + "\n")
        sys.stdout.flush()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        parts = urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        # Taken before the request is reported: a "release" or "next" that the test sends once it has seen the
        # request must count for this answer.
        with state:
            queue = answers.get(parts.path)
            answer = queue.popleft() if queue else None
            generation = release_generation
            seen_next = next_count
        emit({"method": self.command, "path": parts.path, "query": parts.query,
              "headers": {k: v for k, v in self.headers.items()},
              "body": body.decode("utf-8", errors="replace")})
        if answer is None:
            answer = {"status": 404, "body": ""}
        self.answer(answer, generation, seen_next)

    do_GET = handle_any
    do_POST = handle_any

    def answer(self, a, generation, seen_next):
        mode = a.get("mode", "normal")
        body = (a.get("body", "") * int(a.get("repeat", 1))).encode("utf-8")
        headers = dict(a.get("headers", {}))
        try:
            if mode == "drop":
                self.close_connection = True
                return
            if mode == "hold":
                with state:
                    state.wait_for(lambda: release_generation != generation)
            self.send_response(int(a.get("status", 200)))
            if mode == "chunked":
                headers["Transfer-Encoding"] = "chunked"
            elif mode == "close":
                self.close_connection = True
                headers["Connection"] = "close"
            elif mode == "stream":
                if "chunks_b64" in a:
                    chunks = [base64.b64decode(c) for c in a["chunks_b64"]]
                else:
                    chunks = [c.encode("utf-8") for c in a.get("chunks", [])]
                if a.get("announced", True):
                    headers.setdefault("Content-Length", str(sum(len(c) for c in chunks)))
                else:
                    self.close_connection = True
                    headers["Connection"] = "close"
            else:
                headers.setdefault("Content-Length", str(len(body)))
            for k, v in headers.items():
                self.send_header(k, v)
            self.end_headers()
            if mode == "chunked":
                if body:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(body), body))
                self.wfile.write(b"0\r\n\r\n")
            elif mode == "stream":
                for i, chunk in enumerate(chunks):
                    with state:
                        state.wait_for(lambda: next_count > seen_next + i)
                    self.wfile.write(chunk)
                    self.wfile.flush()
            else:
                self.wfile.write(body)
            self.wfile.flush()
        except OSError:
            # The client went away first (a released answer that nobody waits for any more).
            self.close_connection = True


def read_commands():
    global release_generation, next_count
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        cmd = json.loads(line)
        with state:
            op = cmd.get("op")
            if op == "queue":
                for _ in range(int(cmd.get("times", 1))):
                    answers[cmd["path"]].append(cmd)
            elif op == "release":
                release_generation += 1
            elif op == "next":
                next_count += 1
            elif op == "reset":
                answers.clear()
                release_generation += 1
            state.notify_all()
        emit({"done": op})
    # Standard input closed: the test is over.
    server.shutdown()


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
emit({"port": server.server_address[1]})
threading.Thread(target=read_commands, daemon=True).start()
server.serve_forever()
