#!/usr/bin/env bash
# The application's tunnel controller against the real daemon: "run" serves in private
# mount and network namespaces with the test program as its allowed caller, and the
# program's tests run against it there.
# Usage: helper_tunnel_run.sh <tolvo-helper> <test program>
set -euo pipefail
bin=$1
client=$2
. "$(dirname "$0")/netns.sh"
private_world tunnel
build=$("$bin" version)

cat > "$dir/inside.sh" <<INSIDE
set -u
mount --bind "$dir/etc" /etc
mount -t tmpfs tmpfs /var/run
ip link set lo up
"$bin" run -app "$client" > "$dir/daemon.log" 2>&1 &
pid=\$!
. "$(dirname "$0")/netns.sh"
wait_listening "$dir/daemon.log" \$pid || exit 1
status=0
TOLVO_E2E_DAEMON=1 TOLVO_E2E_BUILD="$build" TZ=UTC QT_QPA_PLATFORM=offscreen \
  "$client" > "$dir/client.log" 2>&1 || status=\$?
echo "\$status" > "$dir/status"
kill -TERM \$pid
wait \$pid || true
INSIDE
timeout 150 unshare -m -n bash "$dir/inside.sh"

fail() { echo "FAIL: $*"; echo "--- client"; cat "$dir/client.log"; echo "--- daemon log"; cat "$dir/daemon.log"; exit 1; }
[ "$(cat "$dir/status")" = 0 ] || fail "the client's tests failed"
grep -q '\[  PASSED  \] 2 tests' "$dir/client.log" || fail "the client's tests did not all run"
echo "2 passed, 0 failed"
