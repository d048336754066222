#!/usr/bin/env bash
# The benchmark suite in one command: builds what it needs in a release build, runs each
# measure against its baseline in the same run, and prints a table of ratios. Not part of
# the tests. Traffic stays on this machine: Unix sockets and namespaces of the run's own,
# each transfer bounded in size and time.
# Each ratio is the median of rounds in which the baseline and the project run in turn (the
# first of the two alternating from round to round), each side pinned to the same cores; the
# table gives its spread (min-max over the rounds) and the number of rounds, and a note below
# it says which figures spread wider than their goal's margin.
# Usage: tools/bench/run.sh [runs, default 15]
# Environment: TOLVO_BENCH_BUILD (default build/release), TOLVO_BENCH_PEER (the VPN server
# stand-in, default: built in build/asan, where the tests are), TOLVO_BENCH_MB (50 per
# transfer), TOLVO_BENCH_TRANSFERS (transfers each way a tunnel makes in a round, its figure
# their median; 3), TOLVO_BENCH_ROUNDS (rounds of the "state" round trip; 5, or
# TOLVO_BENCH_PUMPS), TOLVO_BENCH_NET_ROUNDS (rounds of the transfers, 12: the three
# tunnels' six orders twice), TOLVO_BENCH_CORES and TOLVO_BENCH_PEER_CORES (taskset lists for the
# measured side and for the server side; by default the two halves of this machine's cores),
# TOLVO_BENCH_KEEP (set: the run's files, such as the daemon's smaps, are kept),
# TOLVO_BENCH_CXXFLAGS (extra compiler flags for the release build), TOLVO_BENCH_PARTS (which
# rows: any of state, app, net, storm, fuzz; all by default), TOLVO_BENCH_HOSTILE (the programs that
# storm the socket, default: built in build/asan, where the tests are).
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
here=$src/tools/bench
runs=${1:-15}
build=${TOLVO_BENCH_BUILD:-$src/build/release}
mb=${TOLVO_BENCH_MB:-50}
transfers=${TOLVO_BENCH_TRANSFERS:-3}
rounds=${TOLVO_BENCH_ROUNDS:-${TOLVO_BENCH_PUMPS:-5}}
net_rounds=${TOLVO_BENCH_NET_ROUNDS:-12}
parts=" ${TOLVO_BENCH_PARTS:-state app net storm fuzz} "
part() { [[ $parts == *" $1 "* ]]; }
targets=(tolvo-bench-state tolvo-bench-connect tolvo-helper)
part app && targets+=(TolvoVPN tolvo-bench-bare-quick tolvo-bench-views)

echo "building (release) ..." >&2
cmake --preset release -S "$src" -B "$build" -DTOLVO_BUILD_BENCH=ON \
  -DCMAKE_CXX_FLAGS="${TOLVO_BENCH_CXXFLAGS:-}" >/dev/null
nice cmake --build "$build" --target "${targets[@]}" -j3 >/dev/null
bin=$build/helper/tolvo-helper
client=$build/tools/bench/tolvo-bench-connect
peer=${TOLVO_BENCH_PEER:-$src/build/asan/tests/e2e/tolvo-e2e-peer}
if [ ! -x "$peer" ] && [ -d "$src/build/asan" ]; then
  nice cmake --build "$src/build/asan" --target tolvo-e2e-peer -j3 >/dev/null
fi

id=$$
dir=$(mktemp -d /tmp/tolvo-bench-$id.XXXXXX)
client_ns=tolvo-bc-$id
peer_ns=tolvo-bp-$id
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  ip netns del "$client_ns" 2>/dev/null || true
  ip netns del "$peer_ns" 2>/dev/null || true
  if [ -n "${TOLVO_BENCH_KEEP:-}" ]; then echo "the run's files are kept in $dir" >&2; else rm -rf "$dir"; fi
}
trap cleanup EXIT
rows=$dir/rows.tsv
notes=$dir/notes
: >"$rows"
: >"$notes"
# row <measure> <value> <baseline> <ratio> <goal> [<spread min-max> <rounds>]
row() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" "${6:--}" "${7:--}" >>"$rows"; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# Rounds: in round i the baseline runs first when i is odd, the project when it is even, so
# that neither side always meets the machine warmed (or loaded) by the other.
base_first() { (($1 % 2 == 1)); }
# figure <measure> <unit> <goal> <project file> <baseline file> <baseline name>: a table row
# from the two files' rounds, line i of each from round i (see figure.py).
figure() { python3 "$here/figure.py" "$rows" "$notes" "$@"; }

# Both sides of a comparison run on the same cores, and the server stand-in on others.
ncpu=$(nproc)
if ((ncpu >= 4)); then
  cores=${TOLVO_BENCH_CORES:-0-$((ncpu / 2 - 1))}
  peer_cores=${TOLVO_BENCH_PEER_CORES:-$((ncpu / 2))-$((ncpu - 1))}
else
  cores=${TOLVO_BENCH_CORES:-0-$((ncpu - 1))}
  peer_cores=${TOLVO_BENCH_PEER_CORES:-$cores}
fi
# pinned <command>: runs it on the measured side's cores.
if command -v taskset >/dev/null; then
  pinned() { taskset -c "$cores" "$@"; }
else
  echo "taskset is needed to pin both sides of a comparison to the same cores" >&2
  exit 1
fi

# ---- "state" round trip against a bare Unix-socket server answering a new connection.
if part state; then
echo "state round trips ..." >&2
state_bench=$build/tools/bench/tolvo-bench-state
# One case of the state benchmark alone; its p50 and p99 in microseconds on one line.
state_case() {
  pinned "$state_bench" --benchmark_filter="$1" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
print(b["p50_us"], b["p99_us"])'
}
for i in $(seq 1 "$rounds"); do
  if base_first "$i"; then
    state_case '^BM_BareEcho/' >>"$dir/state-echo"
    state_case '^BM_State/' >>"$dir/state-mine"
  else
    state_case '^BM_State/' >>"$dir/state-mine"
    state_case '^BM_BareEcho/' >>"$dir/state-echo"
  fi
done
for q in 1 2; do
  name=p50; [ $q = 2 ] && name=p99
  cut -d' ' -f$q "$dir/state-mine" >"$dir/state-mine-$name"
  cut -d' ' -f$q "$dir/state-echo" >"$dir/state-echo-$name"
  figure "state round trip, check cached $name" us "<= 3.00" "$dir/state-mine-$name" \
    "$dir/state-echo-$name" echo
done
# Where the time goes, once: the check without its kept hashes, and the check alone.
pinned "$state_bench" --benchmark_filter='^BM_StateUncached/|^BM_CallerCheck/' \
  --benchmark_format=json >"$dir/state.json" 2>/dev/null
python3 - "$dir/state.json" >>"$rows" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
b = runs["BM_StateUncached"]
print(f"state round trip, hashing each time p50\t{b['p50_us']:.1f} us\t-\t-\t-\t-\t1")
check = runs["BM_CallerCheck"]
print(f"of which the caller check p50\t{check['p50_us']:.1f} us\t-\t-\t-\t-\t1")
PY

fi

# ---- The application's calls while programs that are not it storm and hold the socket (the
# end-to-end run of tests/e2e with this build's daemon; the caller that measures is the
# hostile program's copy, in whichever build it comes from).
if part storm; then
echo "calls under a storm ..." >&2
hostile=${TOLVO_BENCH_HOSTILE:-$src/build/asan/tests/e2e/tolvo-e2e-hostile}
if [ ! -x "$hostile" ] && [ -d "$src/build/asan" ]; then
  nice cmake --build "$src/build/asan" --target tolvo-e2e-hostile -j3 >/dev/null
fi
"$src/tests/e2e/daemon_storm.sh" "$bin" "$hostile" >"$dir/storm.out" ||
  { echo "the storm run failed" >&2; cat "$dir/storm.out" >&2; exit 1; }
for load in storm keep; do
  p99=$(sed -n "s/^$load: .* p99 \([0-9]*\) ms.*/\1/p" "$dir/storm.out")
  label="state call p99, same-user connect storm"
  [ "$load" = keep ] && label="state call p99, 16 connections held"
  row "$label" "$p99 ms" "-" "-" "< 100 ms"
done
lines=$(sed -n 's/^stranger storm: .*, \([0-9]*\) log lines/\1/p' "$dir/storm.out")
row "log lines, 10 s storm of another user" "$lines" "-" "-" "< 1000 in 3 min"
fi

# ---- The daemon's resident memory idle, and 10 s after a minute of mutated requests from
# the allowed application (the hostile program's copy), in namespaces of its own.
if part fuzz; then
echo "memory after a burst of mutated requests ..." >&2
hostile=${TOLVO_BENCH_HOSTILE:-$src/build/asan/tests/e2e/tolvo-e2e-hostile}
[ -x "$hostile" ] || nice cmake --build "$src/build/asan" --target tolvo-e2e-hostile -j3 >/dev/null
mkdir -p "$dir/fuzz"
cp "$hostile" "$dir/fuzz/app"
cat >"$dir/fuzz/inside.sh" <<INSIDE
set -eu
. "$src/tests/e2e/netns.sh"
mount -t tmpfs tmpfs /var/run
"$bin" run -app "$dir/fuzz/app" >"$dir/fuzz/daemon.log" 2>&1 &
pid=\$!
wait_listening "$dir/fuzz/daemon.log" \$pid || exit 1
sleep 10
awk '/^VmRSS:/ { print \$2 }' /proc/\$pid/status >"$dir/fuzz/idle"
"$dir/fuzz/app" fuzz /var/run/org.tolvo.helper.sock \${TOLVO_BENCH_FUZZ_SECONDS:-60} >"$dir/fuzz/sent"
awk '/^VmRSS:/ { print \$2 }' /proc/\$pid/status >"$dir/fuzz/burst"
sleep 10
awk '/^VmRSS:/ { print \$2 }' /proc/\$pid/status >"$dir/fuzz/after"
kill -TERM \$pid
wait \$pid || true
INSIDE
timeout 300 unshare -m -n bash "$dir/fuzz/inside.sh" ||
  { echo "the burst run failed" >&2; tail -20 "$dir/fuzz/daemon.log" >&2; exit 1; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
idle=$(cat "$dir/fuzz/idle"); burst=$(cat "$dir/fuzz/burst"); after=$(cat "$dir/fuzz/after")
row "daemon resident memory, idle" "$(mb "$idle")" "-" "-" "-"
row "... at the end of $(cat "$dir/fuzz/sent") mutated requests" "$(mb "$burst")" "-" "-" "-"
row "... 10 s later, beyond idle" "$(mb $((after - idle)))" "-" "-" "<= 2 MB"
fi

# ---- The application against its floor (tools/bench/floor.cc: the same kind of program with
# the same libraries, one text in a window of the main window's size) and against a bare Qt
# Quick window: start to first frame (from spawn to the moment the program stamps that frame),
# and resident memory once idle. Offscreen with the software renderer, as there is no display
# here. The three alternate within each round, in an order that turns from round to round,
# each pinned to the same cores; a ratio is the median of the rounds' ratios, with their
# spread. TOLVO_BENCH_APP_CORES (default 2,3) are those cores, TOLVO_BENCH_MEM_ROUNDS (5)
# the rounds of memory; with valgrind there, one run each under callgrind counts the
# instructions to the first frame, which a loaded machine does not sway.
if part app; then
echo "application start and memory ..." >&2
nice cmake --build "$build" --target tolvo-bench-floor -j3 >/dev/null
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
mkdir -p "$dir/home"
app_env=(env HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_DATA_HOME="$dir/home/.local/share"
  XDG_CACHE_HOME="$dir/home/.cache")
app_pin=(taskset -c "${TOLVO_BENCH_APP_CORES:-2,3}")
declare -A app_bin=([app]=$build/app/mac/TolvoVPN [floor]=$build/tools/bench/tolvo-bench-floor
  [bare]=$build/tools/bench/tolvo-bench-bare-quick)
app_sides=(floor app bare)
started() {  # milliseconds from spawn to the first frame drawn (the way down left out)
  local t0 stamp=$dir/first-frame
  rm -f "$stamp"
  t0=$(date +%s%N)
  "${app_env[@]}" TOLVO_QUIT_AFTER_FIRST_FRAME=1 TOLVO_FIRST_FRAME_STAMP="$stamp" "${app_pin[@]}" "$1" \
    >/dev/null 2>&1 || return 1
  [ -s "$stamp" ] || return 1
  awk -v a="$t0" -v b="$(cat "$stamp")" 'BEGIN { printf "%.1f\n", (b - a) / 1e6 }'
}
resident() {  # kB resident once the program has sat idle for a while; its mappings into $2
  "${app_env[@]}" "${app_pin[@]}" "$1" >/dev/null 2>&1 &
  local p=$!
  sleep 3
  awk '/^VmRSS:/ { print $2 }' /proc/$p/status
  cp /proc/$p/smaps "$2" 2>/dev/null || true
  kill -TERM $p 2>/dev/null || true
  wait $p 2>/dev/null || true
}
turned() {  # the sides in the order of round $1
  local k=$(($1 % ${#app_sides[@]}))
  echo "${app_sides[@]:k}" "${app_sides[@]:0:k}"
}
# One start each first, so that every round finds the files in the page cache.
for side in "${app_sides[@]}"; do
  started "${app_bin[$side]}" >/dev/null || { echo "$side did not start" >&2; exit 1; }
done
for i in $(seq 1 "$runs"); do
  for side in $(turned "$i"); do
    started "${app_bin[$side]}" >>"$dir/start-$side" || { echo "$side did not start" >&2; exit 1; }
  done
done
mem_rounds=${TOLVO_BENCH_MEM_ROUNDS:-5}
for i in $(seq 1 "$mem_rounds"); do
  for side in $(turned "$i"); do
    resident "${app_bin[$side]}" "$dir/smaps-$side" >>"$dir/mem-$side"
  done
done
unset QT_QPA_PLATFORM QT_QUICK_BACKEND
# "median (min–max)" of a column of numbers, scaled by $2 and printed with format $3.
spread() {
  sort -n "$1" | awk -v s="$2" -v f="$3" '{ v[NR] = $1 * s } END {
    printf f " (" f "–" f ")", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
# The rounds' ratios of side $2 to side $3 in measure $1, as "median (min–max)".
ratios() {
  paste "$dir/$1-$2" "$dir/$1-$3" | awk '$2 > 0 { print $1 / $2 }' >"$dir/ratio-$1-$2-$3"
  spread "$dir/ratio-$1-$2-$3" 1 "%.2f"
}
# The goal "<= $1", with a note when the rounds' ratios in $2 spread wider than its margin.
margin() {
  sort -n "$2" | awk -v g="$1" '{ v[NR] = $1 } END {
    printf "<= %s", g; if (v[NR] - v[1] > g - 1) printf " (spread wider than the margin)" }'
}
# One row each against the floor (with the goal $2) and the bare window: measure $1 with its
# title $3, scaled by $4 into the unit $6 with the format $5.
app_rows() {
  local base r goal
  for base in floor bare; do
    r=$(ratios "$1" app "$base")  # first: it writes the ratios the margin reads
    goal=$(margin "$2" "$dir/ratio-$1-app-$base"); [ "$base" = bare ] && goal="-"
    row "$3" "$(spread "$dir/$1-app" "$4" "$5") $6" \
      "$base $(spread "$dir/$1-$base" "$4" "$5") $6" "$r" "$goal"
  done
}
app_rows start 1.25 "app start to first frame, $runs rounds" 1 "%.0f" ms
app_rows mem 1.15 "app resident memory idle, $mem_rounds rounds" 0.0009765625 "%.1f" MB
if command -v valgrind >/dev/null && [ "${TOLVO_BENCH_CALLGRIND:-1}" != 0 ]; then
  for side in floor app; do
    QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software "${app_env[@]}" TOLVO_QUIT_AFTER_FIRST_FRAME=1 \
      valgrind --tool=callgrind --dump-before='QCoreApplication::quit*' \
      --callgrind-out-file="$dir/callgrind-$side" "${app_bin[$side]}" \
      >/dev/null 2>&1 || { echo "$side did not start under callgrind" >&2; exit 1; }
    # The part dumped as the quit after the first frame begins: the way down left out.
    awk '/^(summary|totals):/ { print $2; exit }' "$dir/callgrind-$side.1" >"$dir/ir-$side"
  done
  a=$(cat "$dir/ir-app"); f=$(cat "$dir/ir-floor")
  row "app instructions to first frame, 1 run" "$(awk -v n="$a" 'BEGIN { printf "%.0f M", n / 1e6 }')" \
    "floor $(awk -v n="$f" 'BEGIN { printf "%.0f M", n / 1e6 }')" "$(ratio "$a" "$f")" "-"
fi

fi

# ---- The statistics loop in the views: one update of the four figures with the main window's
# and the panel's view-models alive, against the model alone.
if part app; then
echo "statistics update in the views ..." >&2
pinned "$build/tools/bench/tolvo-bench-views" --benchmark_format=json >"$dir/views.json" 2>/dev/null
python3 - "$dir/views.json" >>"$rows" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
views = runs["statisticsUpdate/1"]["real_time"]
alone = runs["statisticsUpdate/0"]["real_time"]
ratio = f"{views / alone:.2f}" if alone > 0 else "-"
print(f"statistics update in the views\t{views:.1f} us\tmodel alone {alone:.1f} us\t{ratio}\t<= 100 us\t-\t1")
PY
fi

# ---- The namespace runs: connecting, throughput, daemon memory and CPU.
skip=""
part net || skip="left out"
[ "$(id -u)" -eq 0 ] || skip="needs root"
for tool in unshare ip nft wireguard-go python3; do
  command -v "$tool" >/dev/null || skip="needs $tool"
done
[ -c /dev/net/tun ] || skip="needs /dev/net/tun"
[ -x "$peer" ] || skip="needs the server stand-in tolvo-e2e-peer"
if [ -n "$skip" ]; then
  row "connect, tunnel throughput, daemon memory" "not run: $skip" "-" "-" "-"
else
  . "$src/tests/e2e/netns.sh"
  joined_hosts "$client_ns" "$peer_ns" "bc$id" "bp$id" 10.203.0

  host=api.tolvo.test
  ip netns exec "$peer_ns" taskset -c "$peer_cores" "$peer" "$dir" "tb$id" "$host" 10.203.0.2:51820 \
    >"$dir/peer.log" 2>&1 &
  pids+=($!)
  ip netns exec "$peer_ns" taskset -c "$peer_cores" python3 "$here/pump.py" sink 5201 >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do [ -e "$dir/ready" ] && break; sleep 0.1; done
  [ -e "$dir/ready" ] || { echo "the server stand-in did not start" >&2; cat "$dir/peer.log" >&2; exit 1; }

  mkdir "$dir/etc"
  cp -a /etc/. "$dir/etc/" 2>/dev/null || true
  mkdir -p "$dir/etc/ssl/certs"
  rm -f "$dir/etc/ssl/certs/ca-certificates.crt"
  cp "$dir/ca.pem" "$dir/etc/ssl/certs/ca-certificates.crt"

  cat >"$dir/inside.sh" <<INSIDE
set -eu
mount --bind "$dir/etc" /etc
mount -t tmpfs tmpfs /var/run
# Runs \$@ (which holds a tunnel up after its last run until its input closes) and, once it
# printed its last time, measures the tunnel once each way, adding to files named after \$1.
round=0
# Each way $transfers times in a row through whatever carries <address> now; the round's
# figure for <name> is the median of them, so that one transfer the machine slowed down
# does not decide a round.
transfers() {
  local way n
  for way in up down; do
    : >"$dir/this-\$way"
    for n in \$(seq 1 $transfers); do
      python3 "$here/pump.py" send "\$1" 5201 "$mb" \$way >>"$dir/this-\$way"
    done
    sort -n "$dir/this-\$way" | awk '{ v[NR] = \$1 } END { print v[int((NR + 1) / 2)] }' \
      >>"$dir/\$way-\$2"
  done
}
held() {
  local name=\$1; shift
  local hold="$dir/hold-\$name-\$round"
  mkfifo "\$hold"
  "\$@" <"\$hold" >"$dir/held-\$name-\$round" &
  local p=\$!
  exec 9>"\$hold"
  for i in \$(seq 1 300); do [ -s "$dir/held-\$name-\$round" ] && break; sleep 0.1; done
  transfers 10.66.0.1 "\$name"
  exec 9>&-
  wait \$p
}

# The daemon.
"$bin" run -app "$client" >"$dir/daemon.log" 2>&1 &
pid=\$!
for i in \$(seq 1 100); do [ -S /var/run/org.tolvo.helper.sock ] && break; sleep 0.1; done
sock=/var/run/org.tolvo.helper.sock
sleep 2
awk '/^VmRSS:/ { print \$2 }' /proc/\$pid/status >"$dir/rss-idle"
cp /proc/\$pid/smaps "$dir/smaps-idle"
"$client" "\$sock" "$dir/start.json" 1 >/dev/null  # warms the caller check
sleep 2
awk '/^VmRSS:/ { print \$2 }' /proc/\$pid/status >"$dir/rss-after"
cp /proc/\$pid/smaps "$dir/smaps-after"
# Connecting, in pairs: bare wireguard-go with the same record and probe (the second of two
# runs, the first warming its process as the daemon's is) and the daemon, the first of the
# two alternating from pair to pair.
bare_connect() {
  python3 "$here/bare_wg.py" "$dir/start.json" "$dir/ca.pem" "ub$id" 2 | tail -1 >>"$dir/connect-bare"
}
for i in \$(seq 1 $runs); do
  if ((i % 2 == 1)); then bare_connect; fi
  "$client" "\$sock" "$dir/start.json" 1 >>"$dir/connect-daemon"
  if ((i % 2 == 0)); then bare_connect; fi
done

# Throughput in rounds, each tunnel once a round, so that a load that comes and goes on the
# machine weighs on all of them alike; each ratio is the median of the rounds' ratios. The
# rounds take the three tunnels in each of their six orders in turn, so that none always
# goes first or always follows the same one (a session just ended still costs the machine for
# a moment). The daemon's CPU time is summed over its own rounds.
cpu() { awk '{ print \$14 + \$15 }' /proc/\$pid/stat; }
one() {
  case \$1 in
    bare) held bare python3 "$here/bare_wg.py" "$dir/start.json" "$dir/ca.pem" "ub$id" 1 hold ;;
    daemon)
      echo "\$(cpu) \$(date +%s.%N)" >>"$dir/cpu-daemon"
      held daemon "$client" "\$sock" "$dir/start.json" 1 hold
      echo "\$(cpu) \$(date +%s.%N)" >>"$dir/cpu-daemon"
      ;;
    killswitch) held killswitch "$client" "\$sock" "$dir/start-killswitch.json" 1 hold ;;
  esac
}
orders=("bare daemon killswitch" "daemon killswitch bare" "killswitch bare daemon"
  "bare killswitch daemon" "killswitch daemon bare" "daemon bare killswitch")
for round in \$(seq 1 $net_rounds); do
  transfers 10.203.0.2 veth
  for name in \${orders[(round - 1) % 6]}; do
    one "\$name"
    sleep 1  # what the last tunnel's end still does is not the next one's cost
  done
done
INSIDE
  # The connected figure: a session held while the memory is read.
  cat >>"$dir/inside.sh" <<INSIDE
mkfifo "$dir/hold-mem"
"$client" "\$sock" "$dir/start.json" 1 hold <"$dir/hold-mem" >"$dir/held-mem" &
p=\$!
exec 9>"$dir/hold-mem"
for i in \$(seq 1 300); do [ -s "$dir/held-mem" ] && break; sleep 0.1; done
sleep 2
awk '/^VmRSS:/ { print \$2 }' /proc/\$pid/status >"$dir/rss-connected"
exec 9>&-
wait \$p || true
# Idle again after all of the run's sessions: what the first one left stays, but must not grow.
sleep 2
awk '/^VmRSS:/ { print \$2 }' /proc/\$pid/status >"$dir/rss-end"
kill -TERM \$pid
wait \$pid || true
INSIDE
  echo "namespace runs ..." >&2
  # The measured side (the daemon and its engine, bare wireguard-go, the senders) on its cores.
  timeout 900 ip netns exec "$client_ns" taskset -c "$cores" unshare -m bash "$dir/inside.sh" ||
    { echo "the namespace run failed" >&2; tail -20 "$dir/daemon.log" >&2; exit 1; }

  figure "connect p50 (spawn to probed)" ms "<= 1.50" "$dir/connect-daemon" "$dir/connect-bare" \
    "bare wireguard-go"
  for way in up down; do
    veth=$(median <"$dir/$way-veth")
    for name in daemon killswitch; do
      label="throughput $way"; [ "$name" = killswitch ] && label="$label, kill switch"
      figure "$label" Mbit/s ">= 0.95" "$dir/$way-$name" "$dir/$way-bare" "wireguard-go"
    done
    row "throughput $way, bare veth (for scale)" "$veth Mbit/s" "-" "-" "-" "-" "$(wc -l <"$dir/$way-veth")"
  done
  # Lines of "ticks seconds", in pairs around each daemon round.
  used=$(awk -v hz="$(getconf CLK_TCK)" 'NR % 2 { a = $1; t = $2; next }
    { ticks += $1 - a; secs += $2 - t } END { printf "%.2f %%", 100 * ticks / hz / secs }' \
    "$dir/cpu-daemon")
  row "daemon CPU while the tunnel carries traffic" "$used" "-" "-" "-"
  idle=$(cat "$dir/rss-idle")
  conn=$(cat "$dir/rss-connected")
  row "daemon resident memory, idle" "$(awk -v k="$idle" 'BEGIN { printf "%.1f MB", k / 1024 }')" "-" "-" "< 10 MB" "-" 1
  row "daemon resident memory, idle after a session" "$(awk -v k="$(cat "$dir/rss-after")" 'BEGIN { printf "%.1f MB", k / 1024 }')" "-" "-" "< 11 MB" "-" 1
  # The warming one, the connect runs, two tunnels a round and the connected figure's.
  sessions=$((1 + runs + 2 * net_rounds + 1))
  row "daemon resident memory, idle after all $sessions sessions" "$(awk -v k="$(cat "$dir/rss-end")" 'BEGIN { printf "%.1f MB", k / 1024 }')" "-" "-" "-" "-" 1
  row "daemon resident memory, connected" "$(awk -v k="$conn" 'BEGIN { printf "%.1f MB", k / 1024 }')" "-" "-" "-" "-" 1
fi

echo "measured side on cores $cores, server stand-in on cores $peer_cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %-16s %-30s %-6s %-11s %-6s %s\n' "measure" "value" "baseline" "ratio" "spread" "rounds" "goal"
while IFS=$'\t' read -r name value base r goal spread n; do
  printf '%-44s %-16s %-30s %-6s %-11s %-6s %s\n' "$name" "$value" "$base" "$r" "${spread:--}" "${n:--}" "$goal"
done <"$rows"
if [ -s "$notes" ]; then
  echo
  echo "notes:"
  sed 's/^/  /' "$notes"
fi

by_mapping() {  # resident kB per mapped file of an smaps file
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous]" }
       /^Rss:/ { rss[name] += $2 }
       END { for (n in rss) printf "%s\t%d\n", n, rss[n] }' "$1"
}
beyond() {  # what the smaps file $2 holds beyond $1, the largest mappings first; $3 titles it
  [ -s "$1" ] && [ -s "$2" ] || return 0
  echo
  echo "$3 (kB):"
  by_mapping "$1" >"$1.by"
  by_mapping "$2" | awk -F'\t' 'NR == FNR { base[$1] = $2; next }
    { d = $2 - base[$1]; if (d > 0) printf "%8d  %s\n", d, $1 }' "$1.by" - |
    sort -rn | head -12
}
if [ -s "$dir/smaps-floor" ]; then
  beyond "$dir/smaps-floor" "$dir/smaps-app" \
    "the idle application's resident memory by mapping, beyond the floor's"
else
  beyond "$dir/smaps-bare" "$dir/smaps-app" \
    "the idle application's resident memory by mapping, beyond the bare window's"
fi

if [ -s "$dir/smaps-idle" ]; then
  echo
  echo "idle daemon's resident memory by mapping (kB):"
  by_mapping "$dir/smaps-idle" | awk -F'\t' '{ printf "%8d  %s\n", $2, $1 }' | sort -rn | head -12
fi
beyond "$dir/smaps-idle" "$dir/smaps-after" \
  "what a session left in the daemon's resident memory, beyond idle, by mapping"
