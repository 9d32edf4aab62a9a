#!/usr/bin/env bash
# Soak test of the hot update (bench/soak/soak.py): SOAK_ROUNDS updates in a row cycling three
# content versions through a devserver with random faults, a third of the runs killed with SIGKILL
# and started again, every completed run checked byte for byte. Too long for every bench run: it
# runs only when SOAK_ROUNDS is set (100 is the full soak), with SOAK_CONTENT=large for the large
# generated content, SOAK_SEED for another draw of faults and kills, SOAK_VIRTUAL_DT=0 for the real
# clock at the default frame rate (retry pauses then take real seconds), SOAK_SIGN=1 to sign every
# version and give the client the public key.
#   SOAK_ROUNDS=100 scripts/bench.sh     or     BIN=build/bin WORK=/tmp/w SOAK_ROUNDS=100 bash bench/soak/run.sh
set -euo pipefail
: "${BIN:?}" "${WORK:?}"
if [ -z "${SOAK_ROUNDS:-}" ]; then
  echo "soak: skipped (set SOAK_ROUNDS=100 to run it)" >&2
  exit 0
fi
here="$(cd "$(dirname "$0")" && pwd)"
python3 "$here/soak.py" --bin "$BIN" --work "$WORK/soak" --rounds "$SOAK_ROUNDS" --seed "${SOAK_SEED:-1}" \
  --content "${SOAK_CONTENT:-sample}" --virtual-dt "${SOAK_VIRTUAL_DT:-0.1}" ${SOAK_SIGN:+--sign}
