# shellcheck shell=bash
# A small world of its own on this machine for scripts/run and the end-to-end tests: a
# client network namespace whose only way out is a server namespace holding the VPN server
# stand-in (WireGuard, DNS, HTTPS page) and the service stand-in on the built-in API host
# names. The client side runs in a private mount namespace with the world's own /etc: its
# hosts file points the API names at the service stand-in, its certificate store trusts
# only the two stand-ins' authorities. Needs root. Source it, then:
#   world_up <dir> <tolvo-e2e-peer>   brings it up (the folder must exist and be empty)
#   world_enter <script> [<app>]      runs a bash script in the client's namespaces; with
#                                     <app>, that program is installed there as
#                                     $world_bundle_exe (inside /Applications, where the
#                                     application expects to be)
#   world_down                        stops everything and removes what world_up made
# World facts for callers: $world_dir, $world_client_ns, $world_server_ns, $world_log (the
# service stand-in's request lines), $world_codes (the one-time codes it printed, one a
# line), $world_update_offer (a file whose first word, "available" or "required", makes the
# service offer that update from the next check on; TOLVO_STANDIN_UPDATE gives its start).

world_source=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$world_source/../../tests/e2e/netns.sh"

# The service stand-in's address: local to the server namespace, so that the client reaches
# it through the tunnel once one is up, and straight over the link before. A public address
# (a documentation range), as the service's is: the kill switch lets private ones pass.
world_service_address=198.51.100.10
world_api_hosts="api.tolvovpn.com api.tolvovpn.net api.tolvo.app"
world_peer_pid=
world_service_pid=
world_made_applications=
world_bundle_exe=/Applications/TolvoVPN.app/Contents/MacOS/TolvoVPN

world_fail() {
  echo "world: $*" >&2
  return 1
}

# The service stand-in's authority and its certificate for the built-in API host names.
world_certificates() {
  local d=$1 names="" host
  for host in $world_api_hosts; do names="$names${names:+,}DNS:$host"; done
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
    -subj "/CN=TolvoVPN stand-in authority" -keyout "$d/service-ca.key" -out "$d/service-ca.pem" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" \
    2>/dev/null || return 1
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes \
    -subj "/CN=api.tolvovpn.com" -keyout "$d/service.key" -out "$d/service.csr" 2>/dev/null ||
    return 1
  printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\n' "$names" >"$d/service.ext"
  openssl x509 -req -in "$d/service.csr" -CA "$d/service-ca.pem" -CAkey "$d/service-ca.key" \
    -CAcreateserial -days 2 -extfile "$d/service.ext" -out "$d/service.pem" 2>/dev/null
}

world_up() {
  world_dir=$1
  local peer_bin=$2 id=$$
  world_client_ns=tolvo-run-c-$id
  world_server_ns=tolvo-run-s-$id
  world_peer_device=trp$id
  world_log=$world_dir/service.log
  world_codes=$world_dir/codes
  world_update_offer=$world_dir/update-offer
  mkdir -p "$world_dir/peer" "$world_dir/etc"
  [ -z "${TOLVO_STANDIN_UPDATE:-}" ] || echo "$TOLVO_STANDIN_UPDATE" >"$world_update_offer"

  joined_hosts "$world_client_ns" "$world_server_ns" "trc$id" "trs$id" 10.203.0 ||
    world_fail "cannot make the namespaces" || return 1
  ip -n "$world_server_ns" addr add "$world_service_address/32" dev lo

  ip netns exec "$world_server_ns" "$peer_bin" "$world_dir/peer" "$world_peer_device" \
    api.tolvovpn.com 10.203.0.2:51820 >"$world_dir/peer.log" 2>&1 &
  world_peer_pid=$!

  for _ in $(seq 1 100); do
    [ -e "$world_dir/peer/ready" ] && break
    kill -0 "$world_peer_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -e "$world_dir/peer/ready" ] ||
    world_fail "the VPN server stand-in did not start: $(cat "$world_dir/peer.log")" || return 1

  world_certificates "$world_dir" || world_fail "cannot make the certificates" || return 1
  ip netns exec "$world_server_ns" python3 "$world_source/standin.py" \
    --listen "$world_service_address:443" --fixtures "$world_source/fixtures" \
    --cert "$world_dir/service.pem" --key "$world_dir/service.key" \
    --connect "$world_dir/peer/connect.json" \
    --wg-socket "/var/run/wireguard/$world_peer_device.sock" --update-offer "$world_update_offer" \
    --ready "$world_dir/service.ready" >"$world_codes" 2>"$world_log" &
  world_service_pid=$!
  for _ in $(seq 1 100); do
    [ -e "$world_dir/service.ready" ] && break
    kill -0 "$world_service_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -e "$world_dir/service.ready" ] ||
    world_fail "the service stand-in did not start: $(cat "$world_log")" || return 1

  # The client's own /etc: the API names lead to the stand-in, and only the two stand-ins'
  # authorities are trusted (the daemon's probe meets the server stand-in's page).
  cp -a /etc/. "$world_dir/etc/" 2>/dev/null || true
  printf '127.0.0.1 localhost\n%s %s\n' "$world_service_address" "$world_api_hosts" \
    >"$world_dir/etc/hosts"
  mkdir -p "$world_dir/etc/ssl/certs"
  cat "$world_dir/service-ca.pem" "$world_dir/peer/ca.pem" \
    >"$world_dir/etc/ssl/certs/ca-certificates.crt"
}

# Runs `bash <script>` in the client's network namespace and a private mount namespace with
# the world's /etc and an empty /var/run (the daemon's socket and state live there). The
# desktop's runtime folder, which /var/run hides, is put back for a Wayland socket.
world_enter() {
  local script=$1 app=${2:-} runtime=${XDG_RUNTIME_DIR:-}
  # The mount point must exist; the bundle itself lives only in the private namespace.
  if [ -n "$app" ] && [ ! -d /Applications ]; then
    mkdir /Applications
    world_made_applications=1
  fi
  ip netns exec "$world_client_ns" unshare -m --propagation private bash -c '
    set -e
    world_dir=$1 runtime=$2 script=$3 app=$4 exe=$5
    if [ -n "$app" ]; then
      mount -t tmpfs tmpfs /Applications
      mkdir -p "$(dirname "$exe")"
      touch "$exe"
      mount --bind "$app" "$exe"
    fi
    if [ -n "$runtime" ] && [ -d "$runtime" ]; then
      mkdir -p "$world_dir/runtime"
      mount --bind "$runtime" "$world_dir/runtime"
    fi
    mount --bind "$world_dir/etc" /etc
    mount -t tmpfs tmpfs /var/run
    if [ -n "$runtime" ] && [ -d "$world_dir/runtime" ]; then
      mkdir -p "$runtime"
      mount --bind "$world_dir/runtime" "$runtime"
    fi
    exec bash "$script"' world "$world_dir" "$runtime" "$script" "$app" "$world_bundle_exe"
}

world_down() {
  local pid
  for pid in "$world_service_pid" "$world_peer_pid"; do
    [ -n "$pid" ] || continue
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  world_service_pid=
  world_peer_pid=
  [ -n "${world_peer_device:-}" ] && rm -f "/var/run/wireguard/$world_peer_device.sock"
  [ -n "${world_client_ns:-}" ] && ip netns del "$world_client_ns" 2>/dev/null
  [ -n "${world_server_ns:-}" ] && ip netns del "$world_server_ns" 2>/dev/null
  [ -n "${world_dir:-}" ] && rm -rf "$world_dir"
  if [ -n "$world_made_applications" ]; then
    rmdir /Applications 2>/dev/null || true
    world_made_applications=
  fi
  return 0
}
