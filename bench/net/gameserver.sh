# Sourced by the network benchmarks: starts the devserver with its game server on free ports for
# an empty content build, stops it on exit, and sets $game to its address (host:port).
# $1: the work folder's name under $WORK.
: "${BIN:?}" "${WORK:?}"
dir="$WORK/$1"
mkdir -p "$dir/build/cdn/android"
printf 'x,,0,1,1,0=\n' > "$dir/build/serverlist"
"$BIN/devserver" --content "$dir/build" --port 0 --game-port 0 > "$dir/server.out" 2> /dev/null &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^game ' "$dir/server.out" 2>/dev/null && break; sleep 0.05; done
game=$(sed -n 's|^game tcp://||p' "$dir/server.out")
[ -n "$game" ] || { echo "$1: the game server did not start" >&2; exit 1; }
