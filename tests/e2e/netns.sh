# Shell helpers for the end-to-end tests and the benchmarks: private test hosts on this machine.

# joined_hosts CLIENT_NS PEER_NS CLIENT_IF PEER_IF NET: two new network namespaces joined by a
# veth pair on NET.0/30 (NET is the first three octets), the client at .1 routing through the
# peer at .2, as a VPN server would be reached.
joined_hosts() {
  local client_ns=$1 peer_ns=$2 client_if=$3 peer_if=$4 net=$5
  ip netns add "$client_ns"
  ip netns add "$peer_ns"
  ip -n "$client_ns" link set lo up
  ip -n "$peer_ns" link set lo up
  ip link add "$client_if" netns "$client_ns" type veth peer name "$peer_if" netns "$peer_ns"
  ip -n "$client_ns" addr add "$net.1/30" dev "$client_if"
  ip -n "$peer_ns" addr add "$net.2/30" dev "$peer_if"
  ip -n "$client_ns" link set "$client_if" up
  ip -n "$peer_ns" link set "$peer_if" up
  ip -n "$client_ns" route add default via "$net.2"
}

# private_world NAME: skips the test (exit 0) unless it runs as root with unshare; otherwise
# sets `dir` to a new folder, removed on exit, holding a copy of /etc that a private mount
# namespace puts in place of the machine's.
private_world() {
  if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "skipped: needs root and unshare"
    exit 0
  fi
  dir=$(mktemp -d "/tmp/tolvo-e2e-$1-$$.XXXXXX")
  trap 'rm -rf "$dir"' EXIT
  mkdir "$dir/etc"
  cp -a /etc/. "$dir/etc/" 2>/dev/null || true
}

# wait_listening LOG PID: waits for the event that the daemon PID has started to serve (its
# "listening" line in LOG); fails at once when it ends first, and after two minutes (a bound
# for a loaded machine and the sanitizer build, not a guess of the start's time).
wait_listening() {
  local log=$1 pid=$2 i
  for i in $(seq 1 2400); do
    grep -q '^listening ' "$log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || {
      echo "FAIL: the daemon ended before it listened"
      return 1
    }
    sleep 0.05
  done
  echo "FAIL: the daemon did not listen within two minutes"
  return 1
}
