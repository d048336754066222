#!/usr/bin/env bash
# The real daemon with a real tunnel: "run" serves in network and mount namespaces of the
# test's own (its /var/run and /etc are the test's), joined by a veth pair to a peer namespace
# where a VPN server stand-in runs (WireGuard device, DNS and HTTPS for the API host on its
# tunnel address; the daemon trusts the stand-in's authority through the test's own /etc).
# A start with the stand-in's record connects, the probe going through the tunnel; a stop
# leaves nothing behind; a second start with the kill switch is ended by SIGTERM, which lifts
# the block and exits 0 with no rules, routes, DNS entries or interfaces left; the block note
# it keeps makes the next start of the daemon block until the application opens. Killed
# outright in a kill-switch session, three times running, the daemon takes its engine with it
# and connects again after a restart, no packet leaving outside the tunnel meanwhile.
# Usage: daemon_tunnel.sh <tolvo-helper> <tolvo-e2e-peer>; exit 77 when it cannot run here.
set -euo pipefail
bin=$1
peer=$2
skip() {
  echo "skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root"
for tool in unshare ip nft wireguard-go; do
  command -v "$tool" >/dev/null || skip "needs $tool"
done
[ -c /dev/net/tun ] || skip "no TUN device: /dev/net/tun is unavailable"

id=$$
host=api.tolvo.test
dns_ns=tolvo-e2ed-$id
peer_ns=tolvo-e2ep-$id
dir=$(mktemp -d /tmp/tolvo-e2e-tunnel-$id.XXXXXX)
peer_pid=
cleanup() {
  if [ -n "$peer_pid" ]; then
    kill -TERM "$peer_pid" 2>/dev/null || true
    wait "$peer_pid" 2>/dev/null || true
  fi
  ip netns del "$dns_ns" 2>/dev/null || true
  ip netns del "$peer_ns" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in daemon.log peer.log; do
    [ -e "$dir/$f" ] && { echo "--- $f"; cat "$dir/$f"; }
  done
  exit 1
}

# The daemon's only way out is the peer, as a VPN server would be reached.
. "$(dirname "$0")/netns.sh"
joined_hosts "$dns_ns" "$peer_ns" "vd$id" "vp$id" 10.202.0

ip netns exec "$peer_ns" "$peer" "$dir" "tp$id" "$host" 10.202.0.2:51820 >"$dir/peer.log" 2>&1 &
peer_pid=$!
for _ in $(seq 1 100); do
  [ -e "$dir/ready" ] && break
  kill -0 "$peer_pid" 2>/dev/null || fail "the peer did not start"
  sleep 0.1
done
[ -e "$dir/ready" ] || fail "the peer did not get ready"

# The test's own /etc: the daemon makes its group there and trusts the peer's authority.
mkdir "$dir/etc"
cp -a /etc/. "$dir/etc/" 2>/dev/null || true
mkdir -p "$dir/etc/ssl/certs"
rm -f "$dir/etc/ssl/certs/ca-certificates.crt"
cp "$dir/ca.pem" "$dir/etc/ssl/certs/ca-certificates.crt"

cat >"$dir/inside.sh" <<INSIDE
set -u
mount --bind "$dir/etc" /etc
mount -t tmpfs tmpfs /var/run
"$bin" run -app "$bin" >"$dir/daemon.log" 2>&1 &
pid=\$!
for i in \$(seq 1 100); do [ -S /var/run/org.tolvo.helper.sock ] && break; sleep 0.1; done
# Polls the state until its status is \$1 (at most 30 s); the last reply goes into \$2.
until_status() {
  for i in \$(seq 1 150); do
    "$bin" call state >"\$2" 2>&1 || true
    grep -q "\"status\": \"\$1\"" "\$2" && return 0
    sleep 0.2
  done
  return 1
}
# What the daemon holds in the system now, into files named after \$1.
snapshot() {
  nft list table inet tolvo >"$dir/nft-\$1.txt" 2>/dev/null || echo "no table" >"$dir/nft-\$1.txt"
  { ip -4 route show proto 211; ip -6 route show proto 211; } >"$dir/routes-\$1.txt" 2>&1
  ip -o link show >"$dir/links-\$1.txt" 2>&1
  cat /var/run/org.tolvo.helper.store.json >"$dir/store-\$1.json" 2>/dev/null || true
  ip route get 10.66.0.1 >"$dir/route-get-\$1.txt" 2>&1 || true
}

"$bin" call state >"$dir/state.json" 2>&1
"$bin" call start "$dir/start.json" >"$dir/start.json.reply" 2>&1
until_status connected "$dir/connected.json" || echo timeout >"$dir/connected.timeout"
snapshot up
"$bin" call stop >"$dir/stop.json" 2>&1
until_status disconnected "$dir/stopped.json" || echo timeout >"$dir/stopped.timeout"
snapshot stopped

"$bin" call start "$dir/start-killswitch.json" >"$dir/start-killswitch.json.reply" 2>&1
until_status connected "$dir/connected-killswitch.json" || echo timeout >"$dir/killswitch.timeout"
snapshot killswitch
kill -TERM \$pid
status=0
wait \$pid || status=\$?
echo "\$status" >"$dir/status"
snapshot after

# The orderly shutdown keeps the block note: a restart blocks again before it serves, until
# the application opens.
cp /var/run/org.tolvo.helper.block "$dir/note" 2>/dev/null || true
"$bin" run -app "$bin" >>"$dir/daemon.log" 2>&1 &
pid=\$!
# The socket opens before the note is read: the second "listening" says the start is done.
for i in \$(seq 1 100); do [ "\$(grep -c '^listening ' "$dir/daemon.log")" = 2 ] && break; sleep 0.1; done
snapshot restarted
"$bin" call open >"$dir/open.json" 2>&1
snapshot opened
kill -TERM \$pid
status=0
wait \$pid || status=\$?
echo "\$status" >"$dir/status-restarted"

# Killed outright during a kill-switch session, three times running: its engine ends with it,
# and after a restart and "open" the next kill-switch start connects again. Meanwhile nothing
# but the tunnel's own packets reaches the peer (counted there, by the peer's namespace).
nsenter --net=/proc/$peer_pid/ns/net nft -f - <<WATCH
table inet tolvo_watch {
  set seen {
    typeof ip daddr . meta l4proto . th dport
    flags dynamic
  }
  chain in {
    type filter hook prerouting priority -300;
    iifname "vp$id" meta nfproto ipv4 udp dport 51820 accept
    iifname "vp$id" meta l4proto ipv6-icmp accept
    iifname "vp$id" meta nfproto ipv4 update @seen { ip daddr . meta l4proto . th dport }
    iifname "vp$id" counter
  }
}
WATCH
listening() { grep -c '^listening ' "$dir/daemon.log" || true; }
# A killed engine is gone even while it waits to be reaped: under an init that never reaps,
# its orphan stays a zombie, which signal 0 still finds.
running() {
  [ -n "\${1:-}" ] || return 1
  local state
  state=\$(ps -o stat= -p "\$1" 2>/dev/null) || return 1
  [ "\${state#Z}" = "\$state" ]
}
serve() {
  local before=\$(listening)
  "$bin" run -app "$bin" >>"$dir/daemon.log" 2>&1 &
  pid=\$!
  for i in \$(seq 1 100); do [ "\$(listening)" -gt "\$before" ] && break; sleep 0.1; done
}
serve
"$bin" call start "$dir/start-killswitch.json" >/dev/null 2>&1
until_status connected "$dir/cycle-0.json" || echo timeout >"$dir/cycle-0.timeout"
for cycle in 1 2 3; do
  engine=\$(pgrep -P \$pid -x wireguard-go || true)
  [ -n "\$engine" ] || echo "none" >"$dir/engine-\$cycle.missing"
  kill -KILL \$pid
  wait \$pid 2>/dev/null || true
  for i in \$(seq 1 30); do running \$engine || break; sleep 0.1; done
  if running \$engine; then
    echo "\$engine" >"$dir/engine-\$cycle.left"
    kill -KILL \$engine
  fi
  serve
  "$bin" call open >/dev/null 2>&1
  "$bin" call start "$dir/start-killswitch.json" >/dev/null 2>&1
  until_status connected "$dir/cycle-\$cycle.json" || echo timeout >"$dir/cycle-\$cycle.timeout"
done
nsenter --net=/proc/$peer_pid/ns/net nft list table inet tolvo_watch >"$dir/watch.txt" 2>&1
kill -TERM \$pid
wait \$pid || true
INSIDE
timeout 220 ip netns exec "$dns_ns" unshare -m bash "$dir/inside.sh" || fail "the run in the namespaces failed"

kill -TERM "$peer_pid"
wait "$peer_pid" || fail "the peer ended badly"
peer_pid=

has() { grep -qs -- "$2" "$dir/$1"; }
show() { cat "$dir/$1"; }

# Served, and the start connected through the tunnel.
has state.json '"build": "1.0.0-13"' || fail "state: $(show state.json)"
if [ -e "$dir/connected.timeout" ]; then fail "not connected: $(show connected.json)"; fi
has connected.json '"protocol": "wireguard"' || fail "connected: $(show connected.json)"
has nft-up.txt 'oifname "utun20" accept' || fail "no tunnel rules: $(show nft-up.txt)"
has store-up.json '"ServerAddresses"' || fail "no DNS entry: $(show store-up.json)"
has store-up.json '10.66.0.1' || fail "DNS entry: $(show store-up.json)"
has route-get-up.txt 'dev utun20' || fail "the peer's address outside the tunnel: $(show route-get-up.txt)"
has routes-up.txt '10.202.0.2 via 10.202.0.2' || fail "the server's own route: $(show routes-up.txt)"

# Stopped: nothing left.
if [ -e "$dir/stopped.timeout" ]; then fail "not stopped: $(show stopped.json)"; fi
for when in stopped after; do
  has "nft-$when.txt" 'no table' || fail "rules left ($when): $(show "nft-$when.txt")"
  if [ -s "$dir/routes-$when.txt" ]; then fail "routes left ($when): $(show "routes-$when.txt")"; fi
  if has "links-$when.txt" 'utun'; then fail "interface left ($when): $(show "links-$when.txt")"; fi
  if has "store-$when.json" 'org.tolvo.vpn'; then fail "DNS entries left ($when): $(show "store-$when.json")"; fi
done

# The kill-switch session held the block while up; SIGTERM lifted it and ended with 0.
if [ -e "$dir/killswitch.timeout" ]; then fail "kill switch: not connected: $(show connected-killswitch.json)"; fi
has nft-killswitch.txt 'oifname "utun20" notrack accept' || fail "kill switch rules: $(show nft-killswitch.txt)"
has nft-killswitch.txt '10.0.0.0/8' || fail "kill switch rules: $(show nft-killswitch.txt)"
# The engine's own flow skips connection tracking, named by its ports.
has nft-killswitch.txt 'udp sport [0-9]* udp dport [0-9]* notrack' ||
  fail "the engine's flow is tracked: $(show nft-killswitch.txt)"
[ "$(cat "$dir/status")" = 0 ] || fail "exit status $(cat "$dir/status")"

# The restart re-armed the block for the note's owner before serving; "open" lifted it.
has note "^0 [0-9][0-9]*\$" || fail "block note: $(show note)"
has nft-restarted.txt 'drop' || fail "no block after the restart: $(show nft-restarted.txt)"
if has nft-restarted.txt 'utun'; then fail "tunnel rules after the restart: $(show nft-restarted.txt)"; fi
has nft-opened.txt 'no table' || fail "open left rules: $(show nft-opened.txt)"
[ "$(cat "$dir/status-restarted")" = 0 ] || fail "exit status after the restart $(cat "$dir/status-restarted")"

# Killed and restarted three times: the engine went each time, each start connected, and no
# packet but the tunnel's reached the peer.
for cycle in 0 1 2 3; do
  if [ -e "$dir/cycle-$cycle.timeout" ]; then fail "cycle $cycle: not connected: $(show "cycle-$cycle.json")"; fi
done
for cycle in 1 2 3; do
  if [ -e "$dir/engine-$cycle.missing" ]; then fail "cycle $cycle: no engine found"; fi
  if [ -e "$dir/engine-$cycle.left" ]; then fail "cycle $cycle: the engine outlived the daemon"; fi
done
has watch.txt 'counter packets 0 bytes 0' || fail "packets outside the tunnel: $(show watch.txt)"

# Every name the daemon looked up went through the tunnel to the tunnel's DNS server.
[ -s "$dir/asked" ] || fail "the peer's DNS was never asked"
if grep -v "^$host 10.66.0.7\$" "$dir/asked"; then fail "asked outside the tunnel or other names"; fi
[ "$(cat "$dir/https")" -ge 2 ] || fail "probes: $(show https)"
echo "1 passed, 0 failed"
