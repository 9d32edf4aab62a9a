#!/usr/bin/env bash
# Builds the sample content: version 1 into OUT/v1 (the app package and the first content
# servers) and version 2 into OUT/v2 with patches against version 1.
#   scripts/content.sh OUT [BUNDLETOOL]
# With --large, a large game on top of the sample (scripts/large_content.py: about 300 bundles
# and 200 MiB, in the sample's mix of unpacked, unpacked-then-patched and downloaded bundles);
# its sources go to OUT/src. The same build is kept when OUT already holds it.
#   scripts/content.sh --large [--bundles N] [--mib M] OUT [BUNDLETOOL]
set -euo pipefail
large=0 gen_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --large) large=1; shift ;;
    --bundles|--mib) gen_args+=("$1" "$2"); shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ]; then
  echo "usage: $0 [--large [--bundles N] [--mib M]] OUT [path/to/bundletool]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$1"
tool="${2:-${BUNDLETOOL:-$here/build/bin/bundletool}}"
if [ ! -x "$tool" ]; then
  echo "content: no bundletool at $tool (build first, or pass its path)" >&2
  exit 1
fi
mkdir -p "$out"
if [ $large = 0 ]; then
  "$tool" build "$here/content/sample/v1" "$out/v1"
  "$tool" build "$here/content/sample/v2" "$out/v2" --previous "$out/v1"
  echo "content: version 1 in $out/v1, version 2 in $out/v2"
  exit 0
fi
# What the build depends on: the generator, its arguments, the sample and the tool.
stamp=$( { echo "${gen_args[*]}"; cat "$here/scripts/large_content.py"; md5sum "$tool";
           find "$here/content/sample" -type f -print0 | sort -z | xargs -0 md5sum; } | md5sum | cut -d' ' -f1)
if [ -f "$out/large.stamp" ] && [ "$(cat "$out/large.stamp")" = "$stamp" ]; then
  python3 "$here/scripts/large_content.py" --summary "$out"
  echo "content: (kept) version 1 in $out/v1, version 2 in $out/v2"
  exit 0
fi
rm -f "$out/large.stamp"
python3 "$here/scripts/large_content.py" "$out/src" "${gen_args[@]}"
"$tool" build "$out/src/v1" "$out/v1" > "$out/build-v1.log"
"$tool" build "$out/src/v2" "$out/v2" --previous "$out/v1" > "$out/build-v2.log"
python3 "$here/scripts/large_content.py" --summary "$out"
echo "$stamp" > "$out/large.stamp"
echo "content: version 1 in $out/v1, version 2 in $out/v2 (build logs in $out)"
