#!/usr/bin/env bash
# The world of scripts/run without the application: the service stand-in on the built-in API
# names (reached through the world's own /etc/hosts and authority), the VPN server stand-in,
# and the real daemon. A client signs in with the printed code, registers a device key,
# asks for a location's record and starts it with the kill switch: a request through the
# tunnel reaches the server stand-in's page and the service, a request forced outside the
# tunnel is blocked; after the stop and the end nothing is left behind. Then the same with
# the application's own service client and tunnel controller (world_client_test.cc), the
# daemon serving that program.
# Usage: world_connect.sh <tolvo-helper> <tolvo-e2e-peer> <app_world_e2e_test>; exit 77 when
# it cannot run here.
set -euo pipefail
bin=$1
peer=$2
client=$3
. "$(dirname "$0")/world_test.sh" world

world_up "$dir" "$peer" || fail "the world did not come up"
client_ns=$world_client_ns
server_ns=$world_server_ns

cat >"$dir/inside.sh" <<INSIDE
set -u
cd "$out"
"$bin" run -app "$bin" >daemon.log 2>&1 &
pid=\$!
trap 'kill -TERM \$pid 2>/dev/null' TERM
for i in \$(seq 1 100); do [ -S /var/run/org.tolvo.helper.sock ] && break; sleep 0.1; done
api() { curl -sS --max-time 5 -H 'Content-Type: application/json' "\$@"; }

# Sign-in with the code the stand-in printed.
api -X POST -d '{"email":"new@example.com"}' https://api.tolvovpn.com/v1/auth/otp/request >/dev/null
code=\$(sed -n 's/^sign-in code for new@example.com: //p' "$world_codes" | tail -1)
api -X POST -d "{\"email\":\"new@example.com\",\"code\":\"\$code\"}" \
  https://api.tolvovpn.com/v1/auth/otp/verify >tokens.json
token=\$(python3 -c 'import json,sys; print(json.load(open("tokens.json"))["accessToken"])')
auth="Authorization: Bearer \$token"

# A device key, registered; then the record of a location.
openssl genpkey -algorithm X25519 -outform DER -out key.der
priv=\$(tail -c 32 key.der | base64 -w0)
pub=\$(openssl pkey -inform DER -in key.der -pubout -outform DER | tail -c 32 | base64 -w0)
api -H "\$auth" -X POST -d "{\"installationId\":\"i-e2e\",\"wgPublicKey\":\"\$pub\"}" \
  https://api.tolvo.app/v1/me/devices >device.json
device=\$(python3 -c 'import json; print(json.load(open("device.json"))["id"])')
api -H "\$auth" -X POST -d "{\"deviceId\":\"\$device\",\"locationId\":\"de-fra\",\"kind\":\"normal\"}" \
  https://api.tolvovpn.net/v1/connect >connect.json
python3 - "\$device" "\$priv" <<'PY'
import json, sys
record = json.load(open("connect.json"))
start = {"config": record,
         "account": {"deviceId": sys.argv[1], "connectToken": "ct", "privateKey": sys.argv[2]},
         "prefs": {"protocol": "auto", "killSwitch": True, "directSites": False},
         "country": "DE",
         "hosts": {"list": {"v": 1, "issuedAt": "2026-01-01T00:00:00Z",
                            "expiresAt": "2099-01-01T00:00:00Z",
                            "hosts": [{"host": "api.tolvovpn.com"}]}}}
json.dump(start, open("start.json", "w"))
PY

until_status() {
  for i in \$(seq 1 150); do
    "$bin" call state >"\$2" 2>&1 || true
    grep -q "\"status\": \"\$1\"" "\$2" && return 0
    sleep 0.2
  done
  return 1
}
"$bin" call start start.json >start.reply 2>&1
until_status connected connected.json || echo timeout >connected.timeout
# Through the tunnel: the server stand-in's page on its tunnel address, and the service.
curl -sS --max-time 5 --resolve api.tolvovpn.com:443:10.66.0.1 https://api.tolvovpn.com/ \
  >page.txt 2>page.log || true
ip route get 198.51.100.10 >route.txt 2>&1 || true
api -H "\$auth" https://api.tolvovpn.com/v1/me >me.json 2>me.log || true
# Forced out of the physical link instead: the kill switch drops it.
if curl -sS --max-time 3 --interface "trc$$" \
    https://api.tolvovpn.com/v1/broadcasts >leak.txt 2>leak.log; then
  echo leaked >leaked
fi
"$bin" call stop >stop.reply 2>&1
until_status disconnected stopped.json || echo timeout >stopped.timeout
kill -TERM \$pid
wait \$pid || echo "\$?" >daemon.status
nft list tables >tables.txt 2>&1
ip -o link show >links.txt 2>&1

# The application's client, with the daemon serving it.
"$bin" run -app "$client" >>daemon.log 2>&1 &
pid=\$!
for i in \$(seq 1 100); do [ "\$(grep -c '^listening ' daemon.log)" = 2 ] && break; sleep 0.1; done
status=0
TOLVO_E2E_WORLD=1 TOLVO_E2E_BUILD="\$("$bin" version)" TOLVO_E2E_CODES="$world_codes" \
  TOLVO_E2E_LINK="trc$$" TZ=UTC QT_QPA_PLATFORM=offscreen "$client" >client.log 2>&1 || status=\$?
echo "\$status" >client.status
kill -TERM \$pid
wait \$pid || echo "\$?" >daemon2.status
nft list tables >tables2.txt 2>&1
ip -o link show >links2.txt 2>&1
INSIDE
# Bounded: a stuck step must not hang the suite.
echo "exec timeout 150 bash '$dir/inside.sh'" >"$dir/timed.sh"
world_enter "$dir/timed.sh" || fail "the run in the world failed"

has() { grep -qs -- "$2" "$out/$1"; }
show() { cat "$out/$1" 2>/dev/null; }
has tokens.json '"accessToken"' || fail "sign-in: $(show tokens.json)"
has device.json '"connectToken"' || fail "registration: $(show device.json)"
has connect.json '"locationId": "de-fra"' || fail "connect: $(show connect.json)"
[ -e "$out/connected.timeout" ] && fail "not connected: $(show connected.json) $(show start.reply)"
has connected.json '"protocol": "wireguard"' || fail "connected: $(show connected.json)"
[ "$(show page.txt)" = "{}" ] || fail "the server page through the tunnel: $(show page.txt) $(show page.log)"
has route.txt 'dev utun' || fail "the service outside the tunnel: $(show route.txt)"
has me.json '"email": "new@example.com"' || fail "the service through the tunnel: $(show me.json) $(show me.log)"
[ -e "$out/leaked" ] && fail "a request outside the tunnel passed the kill switch"
has leak.log 'curl' || fail "the request outside the tunnel: $(show leak.log)"
[ -e "$out/stopped.timeout" ] && fail "not stopped: $(show stopped.json)"
[ -e "$out/daemon.status" ] && fail "the daemon ended with $(show daemon.status)"
if has tables.txt 'tolvo'; then fail "rules left: $(show tables.txt)"; fi
if has links.txt 'utun'; then fail "interface left: $(show links.txt)"; fi
grep -q 'POST /v1/connect 200' "$world_log" || fail "the service log: $(cat "$world_log")"

[ "$(show client.status)" = 0 ] || fail "the application's client failed"
has client.log '\[  PASSED  \] 1 test' || fail "the application's client did not run"
[ -e "$out/daemon2.status" ] && fail "the daemon ended with $(show daemon2.status)"
if has tables2.txt 'tolvo'; then fail "rules left: $(show tables2.txt)"; fi
if has links2.txt 'utun'; then fail "interface left: $(show links2.txt)"; fi

world_down
trap - EXIT
rm -rf "$out"
for ns in "$client_ns" "$server_ns"; do
  if ip netns list | grep -q "^$ns\b"; then fail "namespace $ns left"; fi
done
echo "1 passed, 0 failed"
