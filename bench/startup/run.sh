#!/usr/bin/env bash
# Start-up of a fresh install: the client from its start until the game has started and every
# download has ended (real clock, default frame rate), against a shell pipeline that fetches the
# same files from the same loopback devserver with `curl --parallel --parallel-max 3`, unpacks
# them with `xz --format=lzma -d` and patches with `bspatch`. Wall-clock seconds, median of five.
set -euo pipefail
: "${BIN:?}" "${WORK:?}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
dir="$WORK/startup"
rm -rf "$dir"
mkdir -p "$dir"
bash "$here/scripts/content.sh" "$dir/content" "$BIN/bundletool" > /dev/null
content="$dir/content"
package="$content/v1/package"

"$BIN/devserver" --content "$content/v2" --port 0 > "$dir/server.out" 2> "$dir/server.log" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 200); do [ -s "$dir/server.out" ] && break; sleep 0.05; done
base=$(head -1 "$dir/server.out" | sed 's/^listening //')

now() { date +%s.%N; }
median() { sort -g | awk '{v[NR]=$1} END{print v[int((NR+1)/2)]}'; }

run_ours() {  # $1: data folder, then more client options
  local d=$1
  shift
  "$BIN/client" --data "$d" --package "$package" --resources "$content/v1/resources" \
    --sso "$base/sso" --answer 1 --until idle "$@" > "$d.out" 2>&1
}

# One run first, to learn which files a fresh install fetches (the devserver's request log).
: > "$dir/server.log"
run_ours "$dir/learn" --log info || { echo "startup: the client failed" >&2; exit 1; }
grep -q "Game awake" "$dir/learn.out" || { echo "startup: the game did not start" >&2; exit 1; }
sleep 0.2
mapfile -t fetched < <(sed -n 's/^GET \(\/cdn\/[^ ]*\) -> 200.*/\1/p' "$dir/server.log")
sso_target=$(sed -n 's/^GET \(\/sso[^ ]*\) -> 200.*/\1/p' "$dir/server.log" | head -1)
[ ${#fetched[@]} -gt 0 ] || { echo "startup: no content fetched" >&2; exit 1; }

# In-package bundle names by hash (the patch file names are the old versions' hashes).
declare -A by_hash
while IFS='=' read -r name _ _ _ _ _ _ _ hash; do
  [[ $name == I:* ]] && continue
  by_hash[$hash]=$name
done < "$package/manifest_in"
mapfile -t in_package < <(grep -v '^I:' "$package/manifest_in" | cut -d= -f1)

run_peer() {  # $1: data folder
  local d=$1 args=() target name pids=()
  mkdir -p "$d/raw"
  args+=(-o "$d/sso.json" "$base$sso_target")
  for target in "${fetched[@]}"; do args+=(-o "$d/raw/${target##*/}" "$base$target"); done
  # The package copies unpack while the downloads run, as the client does.
  (
    for name in "${in_package[@]}"; do xz --format=lzma -dc "$package/$name" > "$d/$name" & done
    wait
  ) &
  local unpacking=$!
  curl -s --no-progress-meter --fail --parallel --parallel-max 3 "${args[@]}"
  wait "$unpacking"
  for target in "${fetched[@]}"; do
    name=${target##*/}
    case $target in
      */Patches/*)
        local bundle=${by_hash[$name]}
        bspatch "$d/$bundle" "$d/$bundle.new" "$d/raw/$name" && mv "$d/$bundle.new" "$d/$bundle" ;;
      *) xz --format=lzma -dc "$d/raw/$name" > "$d/$name" & pids+=($!) ;;
    esac
  done
  wait "${pids[@]}"
}

ours_times=() fast_times=() peer_times=()
for i in 1 2 3 4 5; do
  rm -rf "$dir/ours$i" "$dir/fast$i" "$dir/peer$i"
  t0=$(now); run_ours "$dir/ours$i"; t1=$(now)
  ours_times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN{print b-a}')")
  # The same start-up with frames as fast as they come: what is left is the client's own work.
  t0=$(now); run_ours "$dir/fast$i" --fps 1000; t1=$(now)
  fast_times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN{print b-a}')")
  t0=$(now); run_peer "$dir/peer$i"; t1=$(now)
  peer_times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN{print b-a}')")
done
# Both ends hold the same bundles.
for f in "$content"/v2/bundles/*; do
  name=$(basename "$f")
  [ -f "$dir/ours1/$name" ] || continue
  cmp -s "$f" "$dir/peer1/$name" || { echo "startup: the pipeline made a different $name" >&2; exit 1; }
  cmp -s "$f" "$dir/ours1/$name" || { echo "startup: the client stored a different $name" >&2; exit 1; }
done
ours=$(printf '%s\n' "${ours_times[@]}" | median)
fast=$(printf '%s\n' "${fast_times[@]}" | median)
peer=$(printf '%s\n' "${peer_times[@]}" | median)
awk -v o="$ours" -v p="$peer" 'BEGIN{printf "startup ours=%.3f peer=%.3f ratio=%.2f\n", o, p, (p > 0 ? o/p : 0)}'
awk -v o="$fast" -v p="$peer" 'BEGIN{printf "startup_fps1000 ours=%.3f peer=%.3f ratio=%.2f\n", o, p, (p > 0 ? o/p : 0)}'
