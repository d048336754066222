#!/usr/bin/env bash
# The real daemon against a hostile program of the same user, in private mount and network
# namespaces: an oversized request from it is refused for almost no work of the daemon's; a
# request it writes from a child before exec'ing the allowed executable at the connecting
# process id is refused every time; sixteen connections it holds keep no place from the
# application, whose calls are all served meanwhile.
# Usage: daemon_hostile.sh <tolvo-helper> <tolvo-e2e-hostile>
set -euo pipefail
bin=$1
hostile=$2
. "$(dirname "$0")/netns.sh"
private_world hostile
mkfifo "$dir/fifo"

cat > "$dir/inside.sh" <<INSIDE
set -eu
mount --bind "$dir/etc" /etc
mount -t tmpfs tmpfs /var/run
ip link set lo up
sock=/var/run/org.tolvo.helper.sock
"$bin" run -app "$bin" > "$dir/daemon.log" 2>&1 &
pid=\$!
. "$(dirname "$0")/netns.sh"
wait_listening "$dir/daemon.log" \$pid || exit 1
# The daemon's processor time so far, in clock ticks (user and system).
ticks() { awk '{ print \$14 + \$15 }' /proc/\$pid/stat; }

before=\$(ticks)
"$hostile" big \$sock 80000 10 > "$dir/big.refused"
echo \$(( \$(ticks) - before )) > "$dir/big.ticks"

"$hostile" race \$sock "$bin" "$dir/fifo" 200 > "$dir/race.served"

"$hostile" hold \$sock 16 8 > "$dir/hold.closed" &
holder=\$!
for i in \$(seq 1 50); do [ -s "$dir/hold.closed" ] && break; sleep 0.1; done
served=0
for i in \$(seq 1 10); do
  "$bin" call state > "$dir/state-\$i.json" 2>&1 && grep -q '"status": "disconnected"' "$dir/state-\$i.json" && served=\$((served + 1))
done
echo \$served > "$dir/app.served"
kill \$holder 2>/dev/null || true
wait \$holder 2>/dev/null || true

kill -TERM \$pid
wait \$pid || true
INSIDE
timeout 170 unshare -m -n bash "$dir/inside.sh"

fail() { echo "FAIL: $*"; echo "--- daemon log"; tail -20 "$dir/daemon.log"; exit 1; }
hz=$(getconf CLK_TCK)
[ "$(cat "$dir/big.refused")" = 10 ] || fail "oversized requests refused: $(cat "$dir/big.refused") of 10"
# Under 50 ms of the daemon's processor time for each (sanitizers included).
ticks=$(cat "$dir/big.ticks")
[ $((ticks * 1000 / hz)) -lt 500 ] || fail "ten refusals took $((ticks * 1000 / hz)) ms of processor time"
[ "$(cat "$dir/race.served")" = 0 ] || fail "exec race: $(cat "$dir/race.served") of 200 served"
[ "$(cat "$dir/hold.closed")" = 16 ] || fail "held connections closed: $(cat "$dir/hold.closed") of 16"
[ "$(cat "$dir/app.served")" = 10 ] || fail "the app was served $(cat "$dir/app.served") of 10 times"
echo "1 passed, 0 failed"
