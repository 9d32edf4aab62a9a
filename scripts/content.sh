#!/usr/bin/env bash
# Builds the sample content: version 1 into OUT/v1 (the app package and the first content
# servers) and version 2 into OUT/v2 with patches against version 1.
#   scripts/content.sh OUT [BUNDLETOOL]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 OUT [path/to/bundletool]" >&2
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
"$tool" build "$here/content/sample/v1" "$out/v1"
"$tool" build "$here/content/sample/v2" "$out/v2" --previous "$out/v1"
echo "content: version 1 in $out/v1, version 2 in $out/v2"
