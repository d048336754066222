#!/usr/bin/env bash
# The real daemon under load from programs that are not the application, in private mount and
# network namespaces: while a program of the same user connects as fast as it can from four
# threads, and while one keeps sixteen connections open (opening a new one for each that is
# closed), every call of the application is answered; a program of another user that does
# the same writes no more than the refusal log's budget of lines.
# Usage: daemon_storm.sh <tolvo-helper> <tolvo-e2e-hostile>
set -euo pipefail
bin=$1
hostile=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/netns.sh"
private_world storm
chmod 755 "$dir"
# The allowed application: a copy of the hostile program, which asks as the application
# does and measures; the hostile program at its own path is refused.
cp "$hostile" "$dir/app"

cat > "$dir/inside.sh" <<INSIDE
set -eu
. "$here/netns.sh"
mount --bind "$dir/etc" /etc
mount -t tmpfs tmpfs /var/run
ip link set lo up
sock=/var/run/org.tolvo.helper.sock
"$bin" run -app "$dir/app" > "$dir/daemon.log" 2>&1 &
pid=\$!
wait_listening "$dir/daemon.log" \$pid || exit 1

# calls NAME COUNT: the application's calls one after another; NAME.calls gets how many
# were answered, and the 99th percentile and the largest of their times in microseconds.
calls() { "$dir/app" ask \$sock \$2 > "$dir/\$1.calls"; }

# Each load runs until its standard input ends; the calls run meanwhile.
mkfifo "$dir/go"
"$hostile" storm \$sock 4 < "$dir/go" > "$dir/storm.made" &
load=\$!
exec 3> "$dir/go"
calls storm 200
exec 3>&-
wait \$load

"$hostile" keep \$sock 16 < "$dir/go" > "$dir/keep.opened" &
load=\$!
exec 3> "$dir/go"
calls keep 200
exec 3>&-
wait \$load

before=\$(grep -c '^refused' "$dir/daemon.log" || true)
setpriv --reuid=65534 --regid=65534 --clear-groups "$hostile" storm \$sock 4 < "$dir/go" > "$dir/stranger.made" &
load=\$!
exec 3> "$dir/go"
sleep 10  # the length of the storm, not a wait for anything
exec 3>&-
wait \$load
calls after 1
echo \$(( \$(grep -c '^refused' "$dir/daemon.log" || true) - before )) > "$dir/stranger.lines"

kill -TERM \$pid
wait \$pid || true
INSIDE
timeout 400 unshare -m -n bash "$dir/inside.sh" || true

fail() { echo "FAIL: $*"; echo "--- daemon log"; tail -40 "$dir/daemon.log"; exit 1; }
for load in storm keep; do
  [ -s "$dir/$load.calls" ] || fail "the calls during the $load did not finish"
  read -r answered p99 max < "$dir/$load.calls"
  echo "$load: $answered of 200 answered, p99 $((p99 / 1000)) ms, max $((max / 1000)) ms"
  [ "$answered" = 200 ] || fail "the app was answered $answered of 200 times during the $load"
  # Generous: a loaded machine and the sanitizers; the bench suite has the real figure.
  [ "$max" -lt 5000000 ] || fail "a call during the $load took $((max / 1000)) ms"
done
echo "same-user storm: $(cat "$dir/storm.made") connections; held connections opened: $(cat "$dir/keep.opened")"
[ "$(cat "$dir/storm.made")" -gt 100 ] || fail "the storm made only $(cat "$dir/storm.made") connections"
[ "$(cat "$dir/keep.opened")" -ge 16 ] || fail "the holder opened $(cat "$dir/keep.opened")"
read -r answered _ < "$dir/after.calls"
[ "$answered" = 1 ] || fail "the app was not answered after the stranger's storm"
lines=$(cat "$dir/stranger.lines")
echo "stranger storm: $(cat "$dir/stranger.made") connections, $lines log lines"
[ "$(cat "$dir/stranger.made")" -gt 100 ] || fail "the stranger made only $(cat "$dir/stranger.made") connections"
# The first lines of each caller and one summary per minute: at most 20 and 1 in ten seconds.
[ "$lines" -le 21 ] || fail "the stranger's storm wrote $lines log lines"
echo "1 passed, 0 failed"
