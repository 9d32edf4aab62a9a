#!/usr/bin/env bash
# The main job: the client against the bundled dev server and the sample content.
# Builds everything, builds the sample content (version 1 is the app package, version 2 the
# content servers' version), then runs the headless client:
#   1. a fresh install meeting version 2 servers: bundles unpacked from the package, unpacked and
#      patched, downloaded whole;
#   2. the same install started again: it fetches nothing, and the game's scripts answer a tap,
#      a drag and a click;
#   3. an install made from version 1 servers, then meeting version 2: it patches what it stored.
# In every run the game's network script greets the dev server's game server and prints the echoes.
# Everything it made stays in build/demo/: the content builds, the data folder and the logs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target client bundletool devserver

bin="$PWD/build/bin"
work="$PWD/build/demo"
rm -rf "$work"
mkdir -p "$work"
bash scripts/content.sh "$work/content" "$bin/bundletool" >"$work/content.log"
server_pid=""

stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}
trap stop_server EXIT

start_server() {  # version, log name
  "$bin/devserver" --content "$work/content/$1" --port 0 --game-port 0 >"$work/$2.out" 2>"$work/$2.log" &
  server_pid=$!
  for _ in $(seq 100); do
    if grep -q '^game ' "$work/$2.out" 2>/dev/null; then break; fi
    sleep 0.05
  done
  url=$(sed -n 's/^listening //p' "$work/$2.out")
  game=$(sed -n 's|^game tcp://||p' "$work/$2.out")
  [ -n "$url" ] && [ -n "$game" ] || { echo "demo: the dev server did not start" >&2; exit 1; }
}

run_client() {  # title, version, name, data folder, extra client options
  local title=$1 version=$2 name=$3 data=$4
  shift 4
  echo
  echo "== $title"
  cp "$data/manifest_" "$work/$name.manifest-before" 2>/dev/null || rm -f "$work/$name.manifest-before"
  start_server "$version" "$name-server"
  local started end
  started=$(date +%s.%N)
  "$bin/client" --data "$data" --package "$work/content/v1/package" --resources "$work/content/v1/resources" \
    --sso "${url}/sso" --set "game.server=$game" --answer 1 --until idle --linger 3 --seconds 120 \
    --log info --log-file "$work/$name-client.log" --screenshots "$work/$name-shots" "$@" 2>"$work/$name-client.stderr" || { echo "demo: the client failed (exit $?), see $work/$name-client.log" >&2; exit 1; }
  end=$(date +%s.%N)
  stop_server
  echo
  python3 scripts/demo_report.py --package "$work/content/v1/package" --stored-before "$work/$name.manifest-before" \
    --listed "$work/content/$version/manifest" --server-log "$work/$name-server.log" --client-log "$work/$name-client.log"
  python3 -c "print('time: %.2f s' % ($end - $started))"

}

# On a carrier network a fresh install asks before its download; button 2 confirms.
CLIENT_REACHABILITY=carrier run_client "1. fresh install, content servers at version 2 (asked first, on a carrier network)" \
  v2 run1 "$work/data" --set download.tip_carrier_kib=1 --answer 2
run_client "2. started again: nothing to fetch; the game's scripts answer a tap, a drag and a click" v2 run2 "$work/data" --demo-input \
  --audio-out "$work/run2-heard.wav"
echo "what run 2 sounded like (the tap, then the music): $work/run2-heard.wav"
run_client "3a. another fresh install, content servers still at version 1" v1 run3a "$work/data-old"
run_client "3b. the servers move to version 2: the stored bundles are patched" v2 run3b "$work/data-old"

echo
echo "demo: screenshots of each run (drawn offscreen; see README, \"What the demo's pictures show\"):"
ls "$work"/run*-shots/*.png
echo "demo: everything is in $work (content builds, data folder, logs, screenshots)"
