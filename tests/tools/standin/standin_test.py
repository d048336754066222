"""The service stand-in: sign-in with the printed code, a password set with one, a device's
key reaching the server, connect records per location, tags, update offers, the shield and
the error form, over real HTTP."""

import datetime
import http.client
import json
import os
import sys
import tempfile
import threading
import unittest

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "standin"))

import standin  # noqa: E402

FIXTURES = os.path.join(ROOT, "tools", "standin", "fixtures")
SERVER_RECORD = {
    "machineId": "m-standin", "locationId": "nl-ams", "kind": "normal", "countryCode": "NL",
    "city": {"en": "Amsterdam"}, "issuedAt": "2026-01-01T00:00:00Z",
    "protocolOrder": [{"protocol": "wireguard"}],
    "wireguard": {"address": "10.66.0.7/32", "dns": ["10.66.0.1"], "mtu": 1420,
                  "peerPublicKey": "AAAA", "endpoint": "10.202.0.2:51820",
                  "allowedIPs": ["0.0.0.0/0"], "persistentKeepalive": 25},
}
KEY = "q83vEjRWeJq83vEjRWeJq83vEjRWeJq83vEjRWeJq80="


class StandInTest(unittest.TestCase):
    def setUp(self):
        self.said = []
        self.peers = []
        now = datetime.datetime(2026, 12, 17, 12, 0, tzinfo=datetime.timezone.utc)
        self.offer = "none"
        self.service = standin.Service(standin.load_fixtures(FIXTURES), lambda: SERVER_RECORD,
                                       self.peers.append, self.said.append, lambda: now,
                                       update_offer=lambda: self.offer)
        self.lines = []
        handler = standin.make_handler(self.service, self.lines.append)
        self.server = standin.http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.token = None

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()

    def call(self, method, path, body=None, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.server.server_address[1], timeout=5)
        fields = dict(headers or {})
        if self.token:
            fields["Authorization"] = "Bearer " + self.token
        conn.request(method, path, None if body is None else json.dumps(body), fields)
        reply = conn.getresponse()
        data = reply.read()
        conn.close()
        return reply.status, (json.loads(data) if data else None), reply

    def sign_in(self, email="Ana@Example.com"):
        # As the application asks, naming the purpose.
        status, _, _ = self.call("POST", "/v1/auth/otp/request",
                                 {"email": email, "purpose": "signin"})
        self.assertEqual(status, 200)
        code = self.said[-1].rsplit(": ", 1)[1]
        status, tokens, _ = self.call("POST", "/v1/auth/otp/verify",
                                      {"email": email, "code": code,
                                       "privacyAcceptedVersion": "2026-01"})
        self.assertEqual(status, 200, tokens)
        self.token = tokens["accessToken"]
        return tokens

    def test_sign_in_with_the_printed_code_only(self):
        self.call("POST", "/v1/auth/otp/request", {"email": "ana@example.com"})
        self.assertRegex(self.said[-1], r"^sign-in code for ana@example.com: \d{6}$")
        code = self.said[-1][-6:]
        wrong = "%06d" % ((int(code) + 1) % 1000000)
        cases = [({"email": "ana@example.com", "code": wrong}, 400, "OTP_INVALID"),
                 ({"email": "bob@example.com", "code": code}, 400, "OTP_EXPIRED"),
                 ({"email": "ana@example.com"}, 400, "VALIDATION_ERROR")]
        for body, status, error in cases:
            with self.subTest(body=body):
                got, answer, _ = self.call("POST", "/v1/auth/otp/verify", body)
                self.assertEqual((got, answer), (status, {"error": {"code": error}}))
        got, tokens, _ = self.call("POST", "/v1/auth/otp/verify",
                                   {"email": "ana@example.com", "code": code})
        self.assertEqual(got, 200)
        self.assertEqual(tokens["user"]["email"], "ana@example.com")
        # A code serves once.
        got, _, _ = self.call("POST", "/v1/auth/otp/verify",
                              {"email": "ana@example.com", "code": code})
        self.assertEqual(got, 400)

    def code_for(self, purpose, email="ana@example.com"):
        status, _, _ = self.call("POST", "/v1/auth/otp/request",
                                 {"email": email, "purpose": purpose})
        self.assertEqual(status, 200)
        what = "sign-in" if purpose == "signin" else purpose.replace("_", "-")
        self.assertRegex(self.said[-1], r"^%s code for %s: \d{6}$" % (what, email))
        return self.said[-1][-6:]

    def test_a_password_set_with_its_own_code_signs_in(self):
        self.sign_in()
        sign_in_code = self.code_for("signin")
        code = self.code_for("set_password")
        good = "correct horse 42"
        # Each purpose's code serves that purpose only; the password follows the rule.
        cases = [({"code": sign_in_code, "password": good}, 400, "OTP_INVALID"),
                 ({"code": code, "password": "short"}, 400, "VALIDATION_ERROR"),
                 ({"code": code, "password": "1234567890123"}, 400, "VALIDATION_ERROR"),
                 ({"password": good}, 400, "VALIDATION_ERROR")]
        for body, status, error in cases:
            with self.subTest(body=body):
                got, answer, _ = self.call("PUT", "/v1/me/password", body)
                self.assertEqual((got, answer), (status, {"error": {"code": error}}))
        status, user, _ = self.call("PUT", "/v1/me/password", {"code": code, "password": good})
        self.assertEqual((status, user["hasPassword"]), (200, True))
        got, answer, _ = self.call("PUT", "/v1/me/password", {"code": code, "password": good})
        self.assertEqual((got, answer["error"]["code"]), (400, "OTP_EXPIRED"))

        self.token = None
        for password, status in [("wrong password 1", 401), (good, 200)]:
            with self.subTest(password=password):
                got, answer, _ = self.call("POST", "/v1/auth/password",
                                           {"email": "Ana@Example.com", "password": password})
                self.assertEqual(got, status, answer)
        self.assertEqual(answer["user"]["email"], "ana@example.com")
        self.token = answer["accessToken"]
        self.assertEqual(self.call("GET", "/v1/me")[0], 200)
        # Nobody else signs in with it.
        got, _, _ = self.call("POST", "/v1/auth/password",
                              {"email": "bob@example.com", "password": good})
        self.assertEqual(got, 401)

    def test_an_account_goes_with_its_deletion_code(self):
        self.sign_in()
        got, answer, _ = self.call("DELETE", "/v1/me", {"code": "000000"})
        self.assertEqual((got, answer["error"]["code"]), (400, "OTP_EXPIRED"))
        code = self.code_for("delete_account")
        self.assertEqual(self.call("DELETE", "/v1/me", {"code": code})[0], 200)
        self.assertEqual(self.call("GET", "/v1/me")[0], 401)

    def test_the_privacy_version_and_locale_are_kept(self):
        self.sign_in()
        status, user, _ = self.call("PATCH", "/v1/me", {"privacyAcceptedVersion": "2027-01",
                                                         "locale": "fa", "role": "admin"})
        self.assertEqual(status, 200)
        self.assertEqual((user["privacyAcceptedVersion"], user["locale"], user["role"]),
                         ("2027-01", "fa", "user"))

    def test_updates_are_offered_as_asked(self):
        for offer, critical in [("available", False), ("required", True)]:
            with self.subTest(offer=offer):
                self.offer = offer
                status, update, _ = self.call("GET", "/v1/app-update?channel=macos-unsigned&build=13")
                self.assertEqual(status, 200)
                self.assertEqual((update["channel"], update["build"], update["status"]),
                                 ("macos-unsigned", 13, offer))
                self.assertEqual((update["latest"]["build"], update["critical"]), (14, critical))
                self.assertTrue(update["latest"]["notes"]["en"])
        self.offer = "none"
        _, update, _ = self.call("GET", "/v1/app-update?channel=macos-unsigned&build=13")
        self.assertEqual(update["status"], "none")

    def test_the_offer_file_names_the_update(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "offer")
            cases = [(None, "none"), ("required\n", "required"), ("available later", "available"),
                     ("", "none"), ("everything", "none")]
            for text, offer in cases:
                with self.subTest(text=text):
                    if text is not None:
                        with open(path, "w", encoding="utf-8") as file:
                            file.write(text)
                    self.assertEqual(standin.read_offer(path), offer)

    def test_the_account_needs_a_token_and_refresh_replaces_it(self):
        for path in ["/v1/me", "/v1/me/entitlement", "/v1/locations", "/v1/me/shield"]:
            with self.subTest(path=path):
                status, answer, _ = self.call("GET", path)
                self.assertEqual((status, answer), (401, {"error": {"code": "UNAUTHENTICATED"}}))
        tokens = self.sign_in()
        status, me, _ = self.call("GET", "/v1/me")
        self.assertEqual((status, me["email"]), (200, "ana@example.com"))
        status, renewed, _ = self.call("POST", "/v1/auth/refresh",
                                       {"refreshToken": tokens["refreshToken"]})
        self.assertEqual(status, 200)
        self.assertNotEqual(renewed["refreshToken"], tokens["refreshToken"])
        status, again, _ = self.call("POST", "/v1/auth/refresh",
                                     {"refreshToken": tokens["refreshToken"]})
        self.assertEqual((status, again["error"]["code"]), (401, "SESSION_REVOKED"))
        self.call("POST", "/v1/auth/logout")
        self.assertEqual(self.call("GET", "/v1/me")[0], 401)

    def test_entitlement_is_current(self):
        self.sign_in()
        _, record, _ = self.call("GET", "/v1/me/entitlement")
        self.assertEqual(record["serverTime"], "2026-12-17T12:00:00Z")
        self.assertLess(record["periodStart"], record["serverTime"])
        self.assertGreater(record["periodEnd"], record["serverTime"])
        self.assertEqual(record["status"], "active")

    def test_a_registered_device_reaches_the_server_and_connects_anywhere(self):
        self.sign_in()
        status, device, _ = self.call("POST", "/v1/me/devices",
                                      {"installationId": "i-1", "name": "Mac", "wgPublicKey": KEY})
        self.assertEqual(status, 200)
        self.assertEqual(self.peers, [KEY])
        _, listed, _ = self.call("GET", "/v1/me/devices")
        self.assertIn(device["id"], [d["id"] for d in listed["results"]])

        _, locations, _ = self.call("GET", "/v1/locations")
        cities = [c for country in locations["countries"] for c in country["cities"]]
        self.assertGreaterEqual(len({c["countryCode"] for c in cities}), 3)
        for city in cities:
            with self.subTest(location=city["id"]):
                status, record, _ = self.call("POST", "/v1/connect",
                                              {"deviceId": device["id"], "locationId": city["id"],
                                               "kind": "normal"})
                self.assertEqual(status, 200, record)
                self.assertEqual((record["locationId"], record["countryCode"], record["city"]),
                                 (city["id"], city["countryCode"], city["city"]))
                self.assertEqual(record["wireguard"], SERVER_RECORD["wireguard"])
        cases = [({"deviceId": device["id"], "locationId": "xx-nowhere", "kind": "normal"}, 404,
                  "LOCATION_UNAVAILABLE"),
                 ({"deviceId": "d-unknown", "locationId": "nl-ams", "kind": "normal"}, 403,
                  "DEVICE_REVOKED")]
        for body, status, code in cases:
            with self.subTest(body=body):
                got, answer, _ = self.call("POST", "/v1/connect", body)
                self.assertEqual((got, answer["error"]["code"]), (status, code))

    def test_the_device_limit_and_a_swap(self):
        self.sign_in()
        limit = self.service.devices["deviceLimit"]
        active = [d for d in self.service.devices["results"] if d.get("status", "active") == "active"]
        ids = []
        for _ in range(limit - len(active)):
            status, device, _ = self.call("POST", "/v1/me/devices", {"wgPublicKey": KEY})
            self.assertEqual(status, 200)
            ids.append(device["id"])
        status, answer, _ = self.call("POST", "/v1/me/devices", {"wgPublicKey": KEY})
        self.assertEqual((status, answer["error"]["code"]), (403, "DEVICE_LIMIT"))
        status, swapped, _ = self.call("POST", f"/v1/me/devices/{ids[0]}/swap", {"wgPublicKey": KEY})
        self.assertEqual(status, 200)
        _, listed, _ = self.call("GET", "/v1/me/devices")
        self.assertNotIn(ids[0], [d["id"] for d in listed["results"]])
        self.assertIn(swapped["id"], [d["id"] for d in listed["results"]])

    def test_tags_answer_unchanged_lists_with_304(self):
        self.sign_in()
        for path in ["/v1/locations", "/v1/direct-routes"]:
            with self.subTest(path=path):
                _, _, first = self.call("GET", path)
                tag = first.getheader("ETag")
                self.assertTrue(tag)
                status, body, _ = self.call("GET", path, headers={"If-None-Match": tag})
                self.assertEqual((status, body), (304, None))
                status, _, _ = self.call("GET", path, headers={"If-None-Match": '"other"'})
                self.assertEqual(status, 200)

    def test_content_without_an_account(self):
        self.token = None
        status, update, _ = self.call("GET", "/v1/app-update?channel=macos-unsigned&build=13")
        self.assertEqual((status, update),
                         (200, {"channel": "macos-unsigned", "build": 13, "status": "none"}))
        status, notices, _ = self.call("GET", "/v1/broadcasts")
        self.assertEqual(status, 200)
        self.assertTrue(notices["results"])
        self.assertEqual(self.call("GET", "/v1/api-hosts")[0], 404)

    def test_shield_switches_unlocked_categories_only(self):
        self.sign_in()
        _, before, _ = self.call("GET", "/v1/me/shield")
        locked = next(c for c in before["categories"] if c.get("lock"))
        free = next(c for c in before["categories"] if not c.get("lock"))
        change = {"categories": {locked["id"]: not locked["on"], free["id"]: not free["on"]},
                  "defaultsAck": before["defaultsVersion"]}
        _, after, _ = self.call("PATCH", "/v1/me/shield", change)
        state = {c["id"]: c["on"] for c in after["categories"]}
        self.assertEqual(state[locked["id"]], locked["on"])
        self.assertEqual(state[free["id"]], not free["on"])
        self.assertEqual(after["defaultsAck"], before["defaultsVersion"])

    def test_every_request_is_one_log_line(self):
        self.call("GET", "/v1/broadcasts")
        self.call("GET", "/v1/nothing")
        self.assertEqual(self.lines, ["GET /v1/broadcasts 200", "GET /v1/nothing 401"])


if __name__ == "__main__":
    unittest.main()
