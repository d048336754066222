# shellcheck shell=bash
# The common start of a test in the world of scripts/run (tools/standin/world.sh): it exits
# 77 ("skipped") without root, one of the tools named or the TUN device, and otherwise gives
# $dir (an empty folder for world_up), $out (the test's own folder), `fail` (prints the
# logs and ends the test) and a clean-up of the world and $out on exit.
# Usage: . world_test.sh <name> <tool>...
world_test_name=$1
shift
skip() {
  echo "skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root"
for tool in unshare ip nft wireguard-go openssl python3 curl "$@"; do
  command -v "$tool" >/dev/null || skip "needs $tool"
done
[ -c /dev/net/tun ] || skip "no TUN device: /dev/net/tun is unavailable"

. "$(dirname "${BASH_SOURCE[0]}")/../../tools/standin/world.sh"
dir=$(mktemp -d "/tmp/tolvo-e2e-$world_test_name-$$.XXXXXX")
out=$(mktemp -d "/tmp/tolvo-e2e-$world_test_name-out-$$.XXXXXX")
world_test_cleanup() {
  world_down
  rm -rf "$out"
}
trap world_test_cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$out"/*.log "$world_log"; do
    [ -e "$f" ] && { echo "--- $f"; tail -n 200 "$f"; }
  done
  exit 1
}
