#!/usr/bin/env python3
"""An unreliable network between the till and a backend, for trying money paths by hand.

A small HTTP/1.1 proxy on 127.0.0.1. The till is pointed at it as its server address; every
request is forwarded to the backend, and the backend's answer then reaches the till, or not, by
rule:

  pass                  the answer as it came
  drop-after-answer     the backend has answered; the connection to the till is closed without
                        a byte of the answer (a Wi-Fi that drops at the wrong moment)
  gateway-502           the backend has answered; the till gets "502 Bad Gateway" with an HTML
                        page instead (a gateway or load balancer)
  cut-body              the backend has answered; the till gets the head with the whole length
                        and half of the body, then the connection closes
  hold                  the backend has answered; the answer is held back for --hold-seconds
                        (longer than the till's time-out), then sent if the till still listens
  hold-before-backend   the request is held for --hold-seconds before the backend gets it, then
                        forwarded whether or not the till still waits: the backend books after
                        the till gave up (a queue or a stalled database at peak time)
  drip                  the backend has answered; the answer reaches the till one byte every
                        --drip-seconds, never silent long enough for a silence limit
  refuse-500            the backend never gets the request; the till gets "500" with a JSON
                        error in German (a backend that refused the request and booked nothing)

A rule names a method and a path ("*" for any method; a path ending in "*" matches by prefix) and
optionally how many matching requests it spoils (the rest pass):

  --rule "POST /api/pos/orders/restore drop-after-answer 1"

Every request that reaches the backend is logged with its body, and every rule applied, so that
a request sent twice shows. The first line printed is the proxy's port, alone. Only addresses on
127.0.0.0/8 are used. Standard library only.
"""

import argparse
import datetime
import ipaddress
import re
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

ACTIONS = ("pass", "drop-after-answer", "gateway-502", "cut-body", "hold", "hold-before-backend", "drip",
           "refuse-500")
REFUSAL_BODY = '{"error":"Die Anfrage wurde nicht verarbeitet: interner Fehler."}'.encode("utf-8")
GATEWAY_PAGE = (
    b"<html><head><title>502 Bad Gateway</title></head>"
    b"<body><h1>502 Bad Gateway</h1><p>The upstream server did not answer properly.</p></body></html>"
)
MAX_HEAD = 64 * 1024
SECRET_VALUE = re.compile(r'("(?:password|pin|posPin|token|accessToken)"\s*:\s*)"(?:[^"\\]|\\.)*"', re.IGNORECASE)


class Rule:
    def __init__(self, text):
        parts = text.split()
        if len(parts) not in (3, 4) or parts[2] not in ACTIONS:
            raise argparse.ArgumentTypeError(
                f"a rule is 'METHOD PATH ACTION [COUNT]' with ACTION one of {', '.join(ACTIONS)}: {text!r}")
        self.method = parts[0].upper()
        self.path = parts[1]
        self.action = parts[2]
        self.remaining = int(parts[3]) if len(parts) == 4 else None
        self.text = text

    def matches(self, method, path):
        if self.method != "*" and self.method != method:
            return False
        if self.path.endswith("*"):
            return path.startswith(self.path[:-1])
        return path == self.path


class Log:
    def __init__(self, file_name, max_body):
        self._lock = threading.Lock()
        self._file = open(file_name, "a", encoding="utf-8") if file_name else None
        self._max_body = max_body

    def line(self, text):
        stamp = datetime.datetime.now().strftime("%H:%M:%S.%f")[:-3]
        with self._lock:
            for out in (sys.stdout, self._file):
                if out:
                    out.write(f"{stamp} {text}\n")
                    out.flush()

    def body(self, body):
        if not body:
            return "(no body)"
        # Passwords and PINs are never written down, not even the demo's.
        text = SECRET_VALUE.sub(r'\1"***"', body.decode("utf-8", "replace"))
        if self._max_body and len(text) > self._max_body:
            text = text[: self._max_body] + f"... ({len(body)} bytes)"
        return text


class ClientGone(Exception):
    pass


def read_head(stream):
    """The head of a request or reply up to the blank line, or None at a clean end of stream."""
    data = bytearray()
    while b"\r\n\r\n" not in data:
        chunk = stream.recv(4096) if not data else stream.recv(1)
        if not chunk:
            if data:
                raise ClientGone("the connection closed inside a head")
            return None
        data += chunk
        if len(data) > MAX_HEAD:
            raise ClientGone("head too long")
    head, _, rest = bytes(data).partition(b"\r\n\r\n")
    return head, rest


def header_value(lines, name):
    for line in lines[1:]:
        key, _, value = line.partition(b":")
        if key.strip().lower() == name:
            return value.strip()
    return None


def read_exactly(stream, count, already):
    data = bytearray(already)
    while len(data) < count:
        chunk = stream.recv(min(65536, count - len(data)))
        if not chunk:
            raise ClientGone("the connection closed inside a body")
        data += chunk
    return bytes(data[:count])


def read_request(client):
    got = read_head(client)
    if got is None:
        return None
    head, rest = got
    lines = head.split(b"\r\n")
    if header_value(lines, b"transfer-encoding"):
        raise ClientGone("chunked request bodies are not supported")
    length = int(header_value(lines, b"content-length") or b"0")
    body = read_exactly(client, length, rest)
    return lines, body


def read_chunked(stream, already):
    """A chunked body as it came (chunk heads included), up to and with its last chunk."""
    data = bytearray(already)
    position = 0
    while True:
        while b"\r\n" not in data[position:]:
            chunk = stream.recv(65536)
            if not chunk:
                raise ClientGone("the backend closed inside a chunked body")
            data += chunk
        end = data.index(b"\r\n", position)
        size = int(bytes(data[position:end]).split(b";")[0], 16)
        position = end + 2 + size + 2
        while len(data) < position:
            chunk = stream.recv(65536)
            if not chunk:
                raise ClientGone("the backend closed inside a chunked body")
            data += chunk
        if size == 0:
            return bytes(data[:position])


def forward(backend, lines, body, timeout):
    """Sends the request to the backend on a fresh connection and returns its whole answer."""
    out = [lines[0]]
    for line in lines[1:]:
        key = line.partition(b":")[0].strip().lower()
        if key not in (b"connection", b"keep-alive", b"proxy-connection"):
            out.append(line)
    out.append(b"Connection: close")
    with socket.create_connection(backend, timeout=timeout) as upstream:
        upstream.sendall(b"\r\n".join(out) + b"\r\n\r\n" + body)
        got = read_head(upstream)
        if got is None:
            raise ClientGone("the backend closed without an answer")
        head, rest = got
        head_lines = head.split(b"\r\n")
        length = header_value(head_lines, b"content-length")
        if length is not None:
            answer_body = read_exactly(upstream, int(length), rest)
        elif (header_value(head_lines, b"transfer-encoding") or b"").lower() == b"chunked":
            answer_body = read_chunked(upstream, rest)
        else:
            answer = bytearray(rest)
            while True:
                chunk = upstream.recv(65536)
                if not chunk:
                    break
                answer += chunk
            answer_body = bytes(answer)
            head_lines.append(b"Content-Length: " + str(len(answer_body)).encode())
    # The answer goes on over the till's connection, which stays open between requests.
    kept = [line for line in head_lines
            if line.partition(b":")[0].strip().lower() not in (b"connection", b"keep-alive")]
    return kept, answer_body


def status_of(head_lines):
    parts = head_lines[0].split(b" ", 2) if head_lines else []
    return parts[1].decode("ascii", "replace") if len(parts) > 1 else "?"


class Proxy(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, backend, rules, log, hold_seconds, backend_timeout, drip_seconds):
        super().__init__(("127.0.0.1", port), Handler)
        self.backend = backend
        self.rules = rules
        self.log = log
        self.hold_seconds = hold_seconds
        self.drip_seconds = drip_seconds
        self.backend_timeout = backend_timeout
        self.lock = threading.Lock()
        self.count = 0

    def action_for(self, method, path):
        with self.lock:
            self.count += 1
            number = self.count
            for rule in self.rules:
                if rule.matches(method, path) and rule.remaining != 0:
                    if rule.remaining is not None:
                        rule.remaining -= 1
                    return number, rule.action
        return number, "pass"


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        proxy = self.server
        client = self.request
        peer = f"{self.client_address[0]}:{self.client_address[1]}"
        try:
            while True:
                request = read_request(client)
                if request is None:
                    return
                lines, body = request
                method, _, rest = lines[0].decode("latin-1").partition(" ")
                target = rest.rsplit(" ", 1)[0]
                path = urllib.parse.urlsplit(target).path
                number, action = proxy.action_for(method, path)
                proxy.log.line(f"#{number} {method} {target} from {peer} rule {action} body {proxy.log.body(body)}")
                if action == "refuse-500":
                    page = b"\r\n".join([b"HTTP/1.1 500 Internal Server Error",
                                          b"Content-Type: application/json; charset=utf-8",
                                          b"Content-Length: " + str(len(REFUSAL_BODY)).encode()])
                    client.sendall(page + b"\r\n\r\n" + REFUSAL_BODY)
                    proxy.log.line(f"#{number} refused with 500 and a JSON error; the backend never got it")
                    continue
                if action == "hold-before-backend":
                    proxy.log.line(f"#{number} held for {proxy.hold_seconds} s before the backend gets it")
                    time.sleep(proxy.hold_seconds)
                    proxy.log.line(f"#{number} forwarded to the backend now")
                try:
                    head_lines, answer = forward(proxy.backend, lines, body, proxy.backend_timeout)
                except OSError as error:
                    proxy.log.line(f"#{number} backend unreachable: {error}; closing")
                    return
                proxy.log.line(f"#{number} backend answered {status_of(head_lines)} "
                               f"with {len(answer)} bytes: {proxy.log.body(answer)}")
                if not self.answer(number, action, head_lines, answer):
                    return
        except (ClientGone, OSError) as error:
            proxy.log.line(f"connection from {peer} ended: {error}")

    def answer(self, number, action, head_lines, body):
        """Sends what the rule lets through; False when the connection is to close."""
        proxy = self.server
        client = self.request
        if action == "drop-after-answer":
            proxy.log.line(f"#{number} dropped: the connection closes without the answer")
            return False
        if action == "gateway-502":
            page = b"\r\n".join([b"HTTP/1.1 502 Bad Gateway", b"Content-Type: text/html",
                                 b"Content-Length: " + str(len(GATEWAY_PAGE)).encode()])
            client.sendall(page + b"\r\n\r\n" + GATEWAY_PAGE)
            proxy.log.line(f"#{number} answered 502 with an HTML page in place of the backend's answer")
            return True
        head = b"\r\n".join(head_lines) + b"\r\n\r\n"
        if action == "cut-body":
            client.sendall(head + body[: len(body) // 2])
            proxy.log.line(f"#{number} cut: {len(body) // 2} of {len(body)} bytes of the body sent, then closed")
            return False
        if action == "hold":
            proxy.log.line(f"#{number} held for {proxy.hold_seconds} s")
            time.sleep(proxy.hold_seconds)
            try:
                client.sendall(head + body)
                proxy.log.line(f"#{number} sent after the hold")
            except OSError as error:
                proxy.log.line(f"#{number} the till had gone after the hold: {error}")
                return False
            return True
        if action == "drip":
            whole = head + body
            proxy.log.line(f"#{number} dripping {len(whole)} bytes, one every {proxy.drip_seconds} s")
            try:
                for index in range(len(whole)):
                    client.sendall(whole[index:index + 1])
                    time.sleep(proxy.drip_seconds)
            except OSError as error:
                proxy.log.line(f"#{number} the till stopped listening after {index} bytes: {error}")
                return False
            proxy.log.line(f"#{number} dripped whole")
            return True
        client.sendall(head + body)
        return True


def loopback_address(text):
    url = urllib.parse.urlsplit(text if "//" in text else "http://" + text)
    if url.scheme != "http" or not url.hostname or not url.port:
        raise argparse.ArgumentTypeError(f"the backend is http://127.x.y.z:port, not {text!r}")
    if not ipaddress.ip_address(url.hostname).is_loopback:
        raise argparse.ArgumentTypeError(f"only addresses on 127.0.0.0/8 are used, not {url.hostname}")
    return url.hostname, url.port


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--backend", type=loopback_address, required=True,
                        help="the backend's address, e.g. http://127.0.0.1:8787")
    parser.add_argument("--port", type=int, default=0, help="the proxy's port on 127.0.0.1 (0: any free one)")
    parser.add_argument("--rule", type=Rule, action="append", default=[],
                        help="'METHOD PATH ACTION [COUNT]'; the first matching rule with requests left applies")
    parser.add_argument("--hold-seconds", type=float, default=40.0,
                        help="how long 'hold' keeps an answer back (the till gives up after 30 s)")
    parser.add_argument("--drip-seconds", type=float, default=10.0,
                        help="how long 'drip' waits between two bytes of an answer")
    parser.add_argument("--backend-timeout", type=float, default=60.0, help="the wait for the backend's answer")
    parser.add_argument("--log", help="also append the log to this file")
    parser.add_argument("--max-body", type=int, default=2000,
                        help="characters of a body logged (0: all; receipt photos are long)")
    args = parser.parse_args()

    log = Log(args.log, args.max_body)
    proxy = Proxy(args.port, args.backend, args.rule, log, args.hold_seconds, args.backend_timeout,
                  args.drip_seconds)
    print(proxy.server_address[1], flush=True)
    backend = f"http://{args.backend[0]}:{args.backend[1]}"
    log.line(f"forwarding to {backend}; rules: {'; '.join(r.text for r in args.rule) or 'none (all pass)'}")
    try:
        proxy.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        proxy.server_close()


if __name__ == "__main__":
    main()
