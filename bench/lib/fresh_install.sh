# Shared by the start-up benches: a devserver over a content build, the client's fresh install
# from it, and the shell pipeline that fetches and unpacks the same files (`curl --parallel
# --parallel-max 3`, `xz --format=lzma -d`, `bspatch`). Source it with BIN set; then:
#   install_serve CONTENT DIR     serves CONTENT/v2; sets `base` (stopped at exit)
#   install_learn DIR             one fresh install with the request log: what the pipeline fetches
#   install_ours DATA [OPTIONS]   the client's fresh install into DATA (CONTENT/v1 as the package)
#   install_peer DATA             the pipeline into DATA
#   install_compare DATA_OURS DATA_PEER   both hold the same bundles as CONTENT/v2
#   now, median, seconds T0 T1    helpers
now() { date +%s.%N; }
median() { sort -g | awk '{v[NR]=$1} END{print v[int((NR+1)/2)]}'; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN{print b-a}'; }

install_serve() {  # $1: content build, $2: work folder
  install_content=$1
  install_dir=$2
  install_package="$install_content/v1/package"
  "$BIN/devserver" --content "$install_content/v2" --port 0 > "$install_dir/server.out" 2> "$install_dir/server.log" &
  install_server=$!
  trap 'kill $install_server 2>/dev/null || true' EXIT
  for _ in $(seq 200); do [ -s "$install_dir/server.out" ] && break; sleep 0.05; done
  base=$(head -1 "$install_dir/server.out" | sed 's/^listening //')
}

install_ours() {  # $1: data folder, then more client options
  local d=$1
  shift
  "$BIN/client" --data "$d" --package "$install_package" --resources "$install_content/v1/resources" \
    --sso "$base/sso" --answer 1 --until idle "$@" > "$d.out" 2>&1
}

install_learn() {  # $1: data folder
  : > "$install_dir/server.log"
  install_ours "$1" --log info || { echo "install: the client failed (see $1.out)" >&2; return 1; }
  grep -q "Game awake" "$1.out" || { echo "install: the game did not start (see $1.out)" >&2; return 1; }
  sleep 0.2
  mapfile -t install_fetched < <(sed -n 's/^GET \(\/cdn\/[^ ]*\) -> 200.*/\1/p' "$install_dir/server.log")
  install_sso=$(sed -n 's/^GET \(\/sso[^ ]*\) -> 200.*/\1/p' "$install_dir/server.log" | head -1)
  [ ${#install_fetched[@]} -gt 0 ] || { echo "install: no content fetched" >&2; return 1; }
  # In-package bundle names by hash (the patch file names are the old versions' hashes).
  declare -gA install_by_hash=()
  local name hash
  while IFS='=' read -r name _ _ _ _ _ _ _ hash; do
    [[ $name == I:* ]] && continue
    install_by_hash[$hash]=$name
  done < "$install_package/manifest_in"
  mapfile -t install_in_package < <(grep -v '^I:' "$install_package/manifest_in" | cut -d= -f1)
}

install_peer() {  # $1: data folder
  local d=$1 args=() target name pids=()
  mkdir -p "$d/raw"
  args+=(-o "$d/sso.json" "$base$install_sso")
  for target in "${install_fetched[@]}"; do args+=(-o "$d/raw/${target##*/}" "$base$target"); done
  # The package copies unpack while the downloads run, as the client does.
  (
    for name in "${install_in_package[@]}"; do xz --format=lzma -dc "$install_package/$name" > "$d/$name" & done
    wait
  ) &
  local unpacking=$!
  curl -s --no-progress-meter --fail --parallel --parallel-max 3 "${args[@]}"
  wait "$unpacking"
  for target in "${install_fetched[@]}"; do
    name=${target##*/}
    case $target in
      */Patches/*)
        local bundle=${install_by_hash[$name]}
        bspatch "$d/$bundle" "$d/$bundle.new" "$d/raw/$name" && mv "$d/$bundle.new" "$d/$bundle" ;;
      *) xz --format=lzma -dc "$d/raw/$name" > "$d/$name" & pids+=($!) ;;
    esac
  done
  wait "${pids[@]}"
}

install_compare() {  # $1: the client's data folder, $2: the pipeline's
  local f name
  for f in "$install_content"/v2/bundles/*; do
    name=$(basename "$f")
    [ -f "$1/$name" ] || continue
    cmp -s "$f" "$2/$name" || { echo "install: the pipeline made a different $name" >&2; return 1; }
    cmp -s "$f" "$1/$name" || { echo "install: the client stored a different $name" >&2; return 1; }
  done
}
