#!/usr/bin/env python3
"""A local stand-in of the service's HTTPS API for development runs and end-to-end tests.

Records come from the fixture files (edit them to change what the application sees); state
is kept in memory; every request is logged on one line. One-time codes are printed on the
terminal. Connect answers the WireGuard record of the server stand-in, and a registered
device's public key is handed to that server's WireGuard device so the tunnel comes up.
The update check offers nothing, or the optional or the required update of the fixtures,
as the first word of the --update-offer file says at the time of the check.
"""

import argparse
import copy
import datetime
import hashlib
import hmac
import http.server
import json
import secrets
import socket
import ssl
import sys
import threading
import urllib.parse

CLIENT_ADDRESS = "10.66.0.7/32"
# A one-time code asked for without a purpose, or for this one, signs in.
SIGN_IN = "signin"
UPDATE_OFFERS = ("none", "available", "required")


def now_utc():
    return datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)


def iso(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


class ServiceError(Exception):
    """An answer in the service's error form: {"error":{"code":...}}."""

    def __init__(self, status, code):
        super().__init__(code)
        self.status = status
        self.code = code


class Service:
    """The service's state and answers, free of any transport so that tests call it directly."""

    def __init__(self, fixtures, connect_record=None, add_peer=None, say=print, clock=now_utc,
                 update_offer=lambda: "none"):
        self.fixtures = fixtures
        self.update_offer = update_offer  # a function naming the update offered now
        self.connect_record = connect_record  # a function giving the server's connect record
        self.add_peer = add_peer or (lambda public_key: None)
        self.say = say
        self.clock = clock
        self.lock = threading.Lock()
        self.codes = {}  # (e-mail, purpose) -> pending one-time code
        self.passwords = {}  # e-mail -> (salt, scrypt digest)
        self.tokens = {}  # access token -> e-mail
        self.refresh_tokens = {}  # refresh token -> e-mail
        self.users = {}  # e-mail -> user record
        self.devices = copy.deepcopy(fixtures["devices"])
        self.shield = copy.deepcopy(fixtures["shield"])
        self.next_device = 1

    # ---- helpers ----

    def _user_of(self, headers):
        value = headers.get("Authorization", "")
        if not value.startswith("Bearer "):
            raise ServiceError(401, "UNAUTHENTICATED")
        email = self.tokens.get(value[len("Bearer "):])
        if email is None:
            raise ServiceError(401, "UNAUTHENTICATED")
        return email

    def _issue(self, email):
        access = "at." + secrets.token_urlsafe(24)
        refresh = "rt." + secrets.token_urlsafe(24)
        self.tokens[access] = email
        self.refresh_tokens[refresh] = email
        return {"accessToken": access, "expiresIn": 3600, "refreshToken": refresh,
                "user": self.users[email]}

    def _entitlement(self):
        # The fixture's meters and plan, its dates moved around now so that it is current.
        record = copy.deepcopy(self.fixtures["entitlement"])
        now = self.clock()
        day = datetime.timedelta(days=1)
        record.update({"periodStart": iso(now - 10 * day), "periodEnd": iso(now + 20 * day),
                       "cycleStart": iso(now - 10 * day), "cycleEnd": iso(now + 20 * day),
                       "serverTime": iso(now), "fetchedAt": iso(now)})
        changes = record.get("deviceChanges")
        if isinstance(changes, dict):
            changes.pop("nextAvailableAt", None)
        record["devicesUsed"] = sum(1 for d in self.devices["results"]
                                    if d.get("status", "active") == "active")
        return record

    def _take_code(self, email, purpose, body):
        """Spends the pending code of `purpose` for `email` that `body` carries."""
        code = self._text(body, "code")
        pending = self.codes.get((email, purpose))
        if pending is None:
            raise ServiceError(400, "OTP_EXPIRED")
        if not hmac.compare_digest(pending, code):
            raise ServiceError(400, "OTP_INVALID")
        del self.codes[(email, purpose)]

    @staticmethod
    def _digest(password, salt):
        return hashlib.scrypt(password.encode(), salt=salt, n=2 ** 14, r=8, p=1)

    def _password_matches(self, email, password):
        stored = self.passwords.get(email)
        return stored is not None and hmac.compare_digest(stored[1],
                                                          self._digest(password, stored[0]))

    def _update(self, query):
        build = query.get("build", ["0"])[0]
        build = int(build) if build.isdigit() else 0
        answer = {"channel": query.get("channel", [""])[0], "build": build, "status": "none"}
        offer = self.update_offer()
        if offer in ("available", "required"):
            # The offered release is always the next build after the asking one.
            record = copy.deepcopy(self.fixtures["app-update"][offer])
            record["latest"]["build"] = build + 1
            answer.update(record, status=offer)
        return 200, answer, {}

    @staticmethod
    def _text(body, key):
        value = body.get(key) if isinstance(body, dict) else None
        if not isinstance(value, str) or not value:
            raise ServiceError(400, "VALIDATION_ERROR")
        return value

    # ---- the endpoints ----

    def handle(self, method, target, headers, body):
        """Answers one request: (status, JSON value or None, extra header fields)."""
        url = urllib.parse.urlsplit(target)
        path = url.path
        query = urllib.parse.parse_qs(url.query)
        with self.lock:
            try:
                return self._route(method, path, query, headers, body)
            except ServiceError as error:
                return error.status, {"error": {"code": error.code}}, {}

    def _route(self, method, path, query, headers, body):
        f = self.fixtures
        if (method, path) == ("POST", "/v1/auth/otp/request"):
            email = self._text(body, "email").strip().lower()
            purpose = body.get("purpose") or SIGN_IN
            code = "%06d" % secrets.randbelow(1000000)
            self.codes[(email, purpose)] = code
            what = "sign-in" if purpose == SIGN_IN else purpose.replace("_", "-")
            self.say(f"{what} code for {email}: {code}")
            return 200, {}, {}
        if (method, path) == ("POST", "/v1/auth/otp/verify"):
            email = self._text(body, "email").strip().lower()
            self._take_code(email, SIGN_IN, body)
            user = self.users.setdefault(email, dict(f["user"], email=email))
            user["privacyAcceptedVersion"] = body.get("privacyAcceptedVersion", "")
            return 200, self._issue(email), {}
        if (method, path) == ("POST", "/v1/auth/password"):
            email = self._text(body, "email").strip().lower()
            if not self._password_matches(email, self._text(body, "password")):
                raise ServiceError(401, "PASSWORD_INVALID")
            if body.get("privacyAcceptedVersion"):
                self.users[email]["privacyAcceptedVersion"] = body["privacyAcceptedVersion"]
            return 200, self._issue(email), {}
        if (method, path) == ("POST", "/v1/auth/refresh"):
            email = self.refresh_tokens.pop(self._text(body, "refreshToken"), None)
            if email is None:
                raise ServiceError(401, "SESSION_REVOKED")
            return 200, self._issue(email), {}
        if (method, path) == ("GET", "/v1/direct-routes"):
            return self._tagged(headers, f["direct-routes"])
        if (method, path) == ("GET", "/v1/broadcasts"):
            return 200, f["broadcasts"], {}
        if (method, path) == ("GET", "/v1/app-update"):
            return self._update(query)
        if (method, path) == ("GET", "/v1/api-hosts"):
            # No signed host list here: the application keeps its built-in hosts.
            raise ServiceError(404, "NOT_FOUND")
        if (method, path) == ("GET", "/v1/plans"):
            return 200, f["plans"], {}

        # Everything below belongs to a signed-in user.
        email = self._user_of(headers)
        if (method, path) == ("POST", "/v1/auth/logout"):
            for table in (self.tokens, self.refresh_tokens):
                for token in [t for t, e in table.items() if e == email]:
                    del table[token]
            return 200, {}, {}
        if path == "/v1/me":
            if method == "GET":
                return 200, self.users[email], {}
            if method == "PATCH" and isinstance(body, dict):
                self.users[email].update({k: v for k, v in body.items()
                                          if k in ("locale", "privacyAcceptedVersion")
                                          and isinstance(v, str)})
                return 200, self.users[email], {}
            if method == "DELETE":
                self._take_code(email, "delete_account", body)
                del self.users[email]
                self.passwords.pop(email, None)
                for table in (self.tokens, self.refresh_tokens):
                    for token in [t for t, e in table.items() if e == email]:
                        del table[token]
                return 200, {"status": "deleted"}, {}
        if (method, path) == ("PUT", "/v1/me/password"):
            password = self._text(body, "password")
            # The service's rule, as the application checks it before sending.
            if not 10 <= len(password) <= 128 or password.isdigit():
                raise ServiceError(400, "VALIDATION_ERROR")
            self._take_code(email, "set_password", body)
            salt = secrets.token_bytes(16)
            self.passwords[email] = (salt, self._digest(password, salt))
            self.users[email]["hasPassword"] = True
            return 200, self.users[email], {}
        if (method, path) == ("GET", "/v1/me/entitlement"):
            return 200, self._entitlement(), {}
        if (method, path) == ("GET", "/v1/me/usage"):
            return 200, f["usage"], {}
        if (method, path) == ("GET", "/v1/locations"):
            return self._tagged(headers, f["locations"])
        if path == "/v1/me/devices":
            if method == "GET":
                return 200, self.devices, {}
            if method == "POST":
                return 200, self._register(body, None), {}
        if path.startswith("/v1/me/devices/"):
            return self._device(method, path[len("/v1/me/devices/"):], body)
        if (method, path) == ("POST", "/v1/connect"):
            return 200, self._connect(body), {}
        if path == "/v1/me/shield":
            if method == "PATCH" and isinstance(body, dict):
                for name, on in (body.get("categories") or {}).items():
                    for category in self.shield["categories"]:
                        if category["id"] == name and not category.get("lock"):
                            category["on"] = bool(on)
                if isinstance(body.get("defaultsAck"), int):
                    self.shield["defaultsAck"] = body["defaultsAck"]
            return 200, self.shield, {}
        if (method, path) in (("POST", "/v1/me/shield/reports"),
                              ("POST", "/v1/me/connection-reports"),
                              ("POST", "/v1/me/sign-in-code")):
            if path.endswith("sign-in-code"):
                later = self.clock() + datetime.timedelta(minutes=5)
                return 200, {"code": "%03d-%03d" % (secrets.randbelow(1000), secrets.randbelow(1000)),
                             "expiresAt": iso(later)}, {}
            return 200, {}, {}
        raise ServiceError(404, "NOT_FOUND")

    def _tagged(self, headers, record):
        tag = '"%08x"' % (hash(json.dumps(record, sort_keys=True)) & 0xffffffff)
        if headers.get("If-None-Match") == tag:
            return 304, None, {"ETag": tag}
        return 200, record, {"ETag": tag}

    def _register(self, body, replacing):
        if not isinstance(body, dict):
            raise ServiceError(400, "VALIDATION_ERROR")
        key = self._text(body, "wgPublicKey")
        active = [d for d in self.devices["results"] if d.get("status", "active") == "active"
                  and d["id"] != replacing]
        if replacing is None and len(active) >= self.devices["deviceLimit"]:
            raise ServiceError(403, "DEVICE_LIMIT")
        if replacing is not None:
            self.devices["results"] = [d for d in self.devices["results"] if d["id"] != replacing]
        device_id = "d-standin-%d" % self.next_device
        self.next_device += 1
        self.devices["results"].append({
            "id": device_id, "installationId": body.get("installationId"),
            "name": body.get("name") or "Mac", "platform": "macos", "model": body.get("model"),
            "status": "active", "lastSeenAt": iso(self.clock())})
        self.add_peer(key)
        return {"id": device_id, "connectToken": "ct." + secrets.token_urlsafe(16)}

    def _device(self, method, rest, body):
        device_id, _, action = rest.partition("/")
        device_id = urllib.parse.unquote(device_id)
        if not any(d["id"] == device_id for d in self.devices["results"]):
            raise ServiceError(404, "NOT_FOUND")
        if method == "DELETE" and not action:
            self.devices["results"] = [d for d in self.devices["results"] if d["id"] != device_id]
            return 200, {}, {}
        if method == "POST" and action == "swap":
            return 200, self._register(body, device_id), {}
        if method == "POST" and action == "connect-token":
            return 200, {"connectToken": "ct." + secrets.token_urlsafe(16)}, {}
        raise ServiceError(404, "NOT_FOUND")

    def _connect(self, body):
        if not isinstance(body, dict):
            raise ServiceError(400, "VALIDATION_ERROR")
        location_id = self._text(body, "locationId")
        if not any(d["id"] == body.get("deviceId") for d in self.devices["results"]):
            raise ServiceError(403, "DEVICE_REVOKED")
        for country in self.fixtures["locations"]["countries"]:
            for city in country["cities"]:
                if city["id"] == location_id and city["kind"] == body.get("kind", "normal"):
                    if not city.get("available", True) or self.connect_record is None:
                        raise ServiceError(409, "LOCATION_UNAVAILABLE")
                    record = copy.deepcopy(self.connect_record())
                    # Every location leads to the one server stand-in, under its own name.
                    record.update({"locationId": location_id, "kind": city["kind"],
                                   "countryCode": city["countryCode"], "city": city["city"],
                                   "issuedAt": iso(self.clock())})
                    return record
        raise ServiceError(404, "LOCATION_UNAVAILABLE")


def load_fixtures(folder):
    names = ["user", "entitlement", "plans", "locations", "devices", "direct-routes",
             "broadcasts", "shield", "usage", "app-update"]
    out = {}
    for name in names:
        with open(f"{folder}/{name}.json", encoding="utf-8") as file:
            out[name] = json.load(file)
    return out


def read_offer(path):
    """The update named by the file's first word; none for an absent file or another word."""
    try:
        with open(path, encoding="utf-8") as file:
            words = file.read().split()
    except OSError:
        return "none"
    return words[0] if words and words[0] in UPDATE_OFFERS else "none"


def wireguard_adder(socket_path):
    """Tells the server stand-in's WireGuard device (over its UAPI socket) that `public_key`
    is now the one client at the tunnel's client address."""

    def add(public_key):
        import base64
        raw = base64.b64decode(public_key, validate=True)
        if len(raw) != 32:
            raise ServiceError(400, "VALIDATION_ERROR")
        text = (f"set=1\nreplace_peers=true\npublic_key={raw.hex()}\n"
                f"replace_allowed_ips=true\nallowed_ip={CLIENT_ADDRESS}\n\n")
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(5)
            s.connect(socket_path)
            s.sendall(text.encode())
            answer = b""
            while not answer.endswith(b"\n\n"):
                chunk = s.recv(4096)
                if not chunk:
                    break
                answer += chunk
        if b"errno=0" not in answer:
            raise ServiceError(500, "INTERNAL")

    return add


def make_handler(service, log):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def _serve(self):
            length = int(self.headers.get("Content-Length") or 0)
            raw = self.rfile.read(length) if length > 0 else b""
            try:
                body = json.loads(raw) if raw else None
            except ValueError:
                body = None
            status, value, fields = service.handle(self.command, self.path, self.headers, body)
            data = b"" if value is None else json.dumps(value, ensure_ascii=False).encode()
            # Logged before the answer leaves, so that the log is complete once it is read.
            log(f"{self.command} {urllib.parse.urlsplit(self.path).path} {status}")
            self.send_response(status)
            for name, text in fields.items():
                self.send_header(name, text)
            if value is not None:
                self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        do_GET = do_POST = do_PATCH = do_PUT = do_DELETE = _serve

        def log_message(self, *args):  # one line per request is written by _serve
            pass

    return Handler


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--listen", default="127.0.0.1:8443", help="address:port")
    parser.add_argument("--fixtures", required=True, help="folder of the records served")
    parser.add_argument("--cert", help="PEM certificate chain; without it, plain HTTP")
    parser.add_argument("--key", help="PEM private key of --cert")
    parser.add_argument("--connect", help="the server stand-in's connect record (JSON file)")
    parser.add_argument("--wg-socket", help="the server stand-in's WireGuard UAPI socket")
    parser.add_argument("--update-offer",
                        help="file whose first word, read at each update check, names the "
                             "update offered: none (also when absent), available or required")
    parser.add_argument("--ready", help="file written once serving")
    args = parser.parse_args(argv)

    def log(line):
        print(f"{iso(now_utc())} {line}", file=sys.stderr, flush=True)

    def say(line):
        print(line, flush=True)

    def connect_record():
        with open(args.connect, encoding="utf-8") as file:
            return json.load(file)

    def update_offer():
        return read_offer(args.update_offer) if args.update_offer else "none"

    service = Service(load_fixtures(args.fixtures), connect_record if args.connect else None,
                      wireguard_adder(args.wg_socket) if args.wg_socket else None, say,
                      update_offer=update_offer)
    host, _, port = args.listen.rpartition(":")
    server = http.server.ThreadingHTTPServer((host, int(port)), make_handler(service, log))
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    if args.ready:
        with open(args.ready, "w", encoding="utf-8"):
            pass
    log(f"serving on {args.listen}")
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
