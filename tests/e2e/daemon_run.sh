#!/usr/bin/env bash
# The real daemon end to end: "run" serves in private mount and network namespaces (its
# /var/run and /etc are the test's own), "call state" from the allowed executable is
# answered, and SIGTERM ends it with status 0 and its socket gone.
# Usage: daemon_run.sh <tolvo-helper>
set -euo pipefail
bin=$1
. "$(dirname "$0")/netns.sh"
private_world run

cat > "$dir/inside.sh" <<INSIDE
set -eu
mount --bind "$dir/etc" /etc
mount -t tmpfs tmpfs /var/run
ip link set lo up
"$bin" run -app "$bin" > "$dir/daemon.log" 2>&1 &
pid=\$!
. "$(dirname "$0")/netns.sh"
wait_listening "$dir/daemon.log" \$pid || exit 1
"$bin" call state > "$dir/state.json"
"$bin" call stop > "$dir/stop.json"
kill -TERM \$pid
status=0
wait \$pid || status=\$?
echo "\$status" > "$dir/status"
[ -e /var/run/org.tolvo.helper.sock ] && echo left > "$dir/socket" || true
INSIDE
timeout 120 unshare -m -n bash "$dir/inside.sh"

fail() { echo "FAIL: $*"; echo "--- daemon log"; cat "$dir/daemon.log"; exit 1; }
grep -q '"build": "1.0.0-13"' "$dir/state.json" || fail "state reply: $(cat "$dir/state.json")"
grep -q '"status": "disconnected"' "$dir/state.json" || fail "state reply: $(cat "$dir/state.json")"
grep -q '"error"' "$dir/state.json" && fail "state refused: $(cat "$dir/state.json")"
grep -q '"status": "disconnected"' "$dir/stop.json" || fail "stop reply: $(cat "$dir/stop.json")"
[ "$(cat "$dir/status")" = 0 ] || fail "exit status $(cat "$dir/status")"
[ -e "$dir/socket" ] && fail "the socket outlived the daemon"
grep -qx 'listening 1.0.0-13' "$dir/daemon.log" || fail "no listening line"
# The group was made inside the test's own /etc only.
grep -q '^_tolvovpn:' "$dir/etc/group" || fail "no _tolvovpn group"
echo "1 passed, 0 failed"
