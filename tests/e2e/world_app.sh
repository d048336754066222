#!/usr/bin/env bash
# The real application in the world of scripts/run, without a display: driven through its
# test-only control (tools/drive) as a user would, with clicks on its controls
# (tools/drive/steps.sh, the steps the tour of scripts/run takes too), it passes the
# first-run pages, signs in with the code the service stand-in printed, lists the stand-in's
# locations, connects to Stockholm with the kill switch (the ring turns on, a request
# through the tunnel reaches the server stand-in's page, a request forced outside it is
# dropped), opens the menu-bar panel, disconnects and quits; nothing is left behind.
# Usage: world_app.sh <tolvo-helper> <tolvo-e2e-peer> <TolvoVPN> <plugin folder> <drive.py>;
# exit 77 when it cannot run here.
set -euo pipefail
bin=$1
peer=$2
app=$3
plugins=$4
drive=$5
. "$(dirname "$0")/world_test.sh" app timeout

world_up "$dir" "$peer" || fail "the world did not come up"
client_ns=$world_client_ns
server_ns=$world_server_ns
mkdir -p "$out/home"
install -d -m 700 "$out/runtime"

cat >"$dir/inside.sh" <<INSIDE
set -u
cd "$out"
export HOME="$out/home" XDG_RUNTIME_DIR="$out/runtime" TZ=UTC
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
export QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=tolvodrive
export TOLVO_DRIVE_SOCKET="$out/drive.sock"
# Each program has a bound of its own: nothing outlives a stuck run.
timeout -k 5 140 "$bin" run -app "$world_bundle_exe" >daemon.log 2>&1 &
helper=\$!
for i in \$(seq 1 100); do [ -S /var/run/org.tolvo.helper.sock ] && break; sleep 0.1; done
timeout -k 5 120 "$world_bundle_exe" >app.log 2>&1 &
app=\$!

drive_socket="$out/drive.sock" drive_codes="$world_codes" drive_log=drive.log
. "$(dirname "$drive")/steps.sh"
M=\$drive_model
finish() {
  drive_quit || true
  status=0
  wait \$app || status=\$?
  echo "\$status" >app.status
  kill -TERM \$helper 2>/dev/null
  wait \$helper || echo "\$?" >daemon.status
  nft list tables >tables.txt 2>&1
  ip -o link show >links.txt 2>&1
  ip route show table all >routes.txt 2>&1
  exit 0
}
must() {
  "\$@" && return 0
  echo "\$*" >failed.step
  finish
}

must drive_reach 60
# The first-run pages and the privacy page, as far as the sign-in screen.
drive_first_run
d get \$M stage >first-stage.txt

# Sign-in with the code the service stand-in printed.
must drive_sign_in new@example.com
must d rows SidebarListModel >rows.json

# The kill switch on, as its switch in the settings sets it; then Stockholm, picked in the
# list; the ring connects and turns on.
must d set \$M killSwitch true
must drive_connect se-sto
d get \$M conn >conn.json
d get MacLocationButtonState code >location.txt
d shot "$out/connected.png"
curl -sS --max-time 5 --resolve api.tolvovpn.com:443:10.66.0.1 https://api.tolvovpn.com/ \
  >page.txt 2>page.log || true
ip route get 198.51.100.10 >route.txt 2>&1 || true
# Forced out of the physical link instead: the kill switch drops it.
if curl -sS --max-time 3 --interface "trc$$" \
    https://api.tolvovpn.com/v1/broadcasts >leak.txt 2>leak.log; then
  echo leaked >leaked
fi

# The menu-bar item's click opens the panel, which says the same.
must drive_open_panel
d get PanelController content >panel.txt
must drive_close_panel

# The ring again disconnects; then the application quits.
must drive_disconnect
d get \$M conn >disconnected.json
finish
INSIDE
# Bounded: a stuck step must not hang the suite.
echo "exec timeout -k 5 160 bash '$dir/inside.sh'" >"$dir/timed.sh"
world_enter "$dir/timed.sh" "$app" || fail "the run in the world failed"
# The application, the daemon and what they started are gone from the client's side.
left=$(ip netns pids "$client_ns" 2>/dev/null | xargs)

has() { grep -qs -- "$2" "$out/$1"; }
show() { cat "$out/$1" 2>/dev/null; }
[ -n "$left" ] && fail "processes left: $(ps -o pid,args -p "${left// /,}" 2>&1)"
[ -e "$out/failed.step" ] && fail "the step '$(show failed.step)' failed: $(show drive.log)"
[ "$(show first-stage.txt)" = signIn ] || fail "after the first-run pages: $(show first-stage.txt)"
for location in nl-ams de-fra se-sto us-nyc; do
  has rows.json "\"locationId\":\"$location\"" || fail "no $location in the list: $(show rows.json)"
done
has conn.json '"kind":"connected"' || fail "not connected: $(show conn.json)"
[ "$(show location.txt)" = SE ] || fail "the home's location: $(show location.txt)"
[ "$(show panel.txt)" = home ] || fail "the menu-bar panel shows: $(show panel.txt)"
[ "$(head -c 4 "$out/connected.png" 2>/dev/null | tail -c 3)" = PNG ] ||
  fail "no picture of the connected window"
[ "$(show page.txt)" = "{}" ] || fail "the server page through the tunnel: $(show page.txt) $(show page.log)"
has route.txt 'dev utun' || fail "the service outside the tunnel: $(show route.txt)"
[ -e "$out/leaked" ] && fail "a request outside the tunnel passed the kill switch"
has leak.log 'curl' || fail "the request outside the tunnel: $(show leak.log)"
has disconnected.json '"kind":"disconnected"' || fail "not disconnected: $(show disconnected.json)"
[ "$(show app.status)" = 0 ] || fail "the application ended with $(show app.status)"
[ -e "$out/daemon.status" ] && fail "the daemon ended with $(show daemon.status)"
if has tables.txt 'tolvo'; then fail "rules left: $(show tables.txt)"; fi
if has links.txt 'utun'; then fail "interface left: $(show links.txt)"; fi
if has routes.txt 'utun'; then fail "routes left: $(show routes.txt)"; fi
grep -q 'POST /v1/auth/otp/verify 200' "$world_log" || fail "no sign-in: $(cat "$world_log")"
grep -q 'POST /v1/connect 200' "$world_log" || fail "no connect: $(cat "$world_log")"

world_down
trap - EXIT
rm -rf "$out"
for ns in "$client_ns" "$server_ns"; do
  if ip netns list | grep -q "^$ns\b"; then fail "namespace $ns left"; fi
done
echo "1 passed, 0 failed"
