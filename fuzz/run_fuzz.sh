#!/usr/bin/env bash
# Runs libFuzzer targets one after the other, each for SECONDS seconds:
#   fuzz/run_fuzz.sh BUILD_DIR SECONDS [TARGET...]      (default: every target)
# from the repository root, with BUILD_DIR configured with LUMIVANE_BUILD_FUZZ=ON and built.
#
# Each target works on BUILD_DIR/corpus/<name>/, a working copy that starts from the committed
# corpus tests/fuzz/<name>/ and keeps what earlier runs found. Small files of the shared test
# data (LUMIVANE_TESTDATA, else ../shared/data) are offered as extra seeds from
# BUILD_DIR/seeds/<name>/, never copied into the repository: files under 64 KB of the
# target's kind, and SER recordings cut to their header and first frame. Logs go to
# BUILD_DIR/logs/<name>.log, findings to BUILD_DIR/artifacts/<name>/; every crash, leak and
# timeout found is copied into tests/fuzz/<name>/ as a regression input, which the test
# fuzz_replay_<name> then replays. Exits 1 when anything was found.
#
# FUZZ_NICE (default 10) is the nice level of the fuzzer processes; FUZZ_FLAGS adds libFuzzer
# flags.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [TARGET...]" >&2
  exit 2
fi
build=$1
seconds=$2
shift 2
all=(ser dib avi fits bmp png tiff jpeg lap lfl ini)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
testdata=${LUMIVANE_TESTDATA:-../shared/data}
nice_level=${FUZZ_NICE:-10}
limit=65536

# The shared files a target takes as seeds: the name patterns of its kind.
patterns() {
  case $1 in
    fits) echo '*.fits *.fit *.fts' ;;
    bmp) echo '*.bmp' ;;
    png) echo '*.png' ;;
    tiff) echo '*.tif *.tiff' ;;
    jpeg) echo '*.jpg *.jpeg' ;;
    avi) echo '*.avi *.mpg *.mpeg' ;;
    lap) echo '*.LAP *.lap' ;;
    ini) echo '*.ini' ;;
    *) echo '' ;;
  esac
}

# Cuts a SER file to its header and first frame; nothing when that is not under the limit.
cut_ser() {
  python3 - "$1" "$2" "$limit" <<'PY'
import struct, sys
src, dst, limit = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(src, "rb") as f:
    head = f.read(178)
if len(head) < 178:
    sys.exit(0)
w, h, depth = struct.unpack_from("<iii", head, 26)
need = 178 + max(w, 0) * max(h, 0) * (1 if depth == 8 else 2)
if need >= limit:
    sys.exit(0)
with open(src, "rb") as f, open(dst, "wb") as out:
    out.write(f.read(need))
PY
}

shared_seeds() {
  local t=$1 dir=$2
  rm -rf "$dir"
  mkdir -p "$dir"
  [ -d "$testdata" ] || return 0
  if [ "$t" = ser ]; then
    while IFS= read -r -d '' f; do cut_ser "$f" "$dir/$(basename "$f")"; done \
      < <(find "$testdata" -type f -name '*.ser' -print0)
    return 0
  fi
  local p
  for p in $(patterns "$t"); do
    find "$testdata" -type f -name "$p" -size -${limit}c -exec cp {} "$dir/" \;
  done
}

found=0
for t in "${targets[@]}"; do
  exe=$build/fuzz/${t}_fuzz
  if [ ! -x "$exe" ]; then
    echo "fuzz: $exe is missing (build the fuzzers first)" >&2
    exit 2
  fi
  corpus=$build/corpus/$t
  seeds=$build/seeds/$t
  artifacts=$build/artifacts/$t
  log=$build/logs/$t.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  cp -n tests/fuzz/"$t"/* "$corpus"/ 2>/dev/null || true
  shared_seeds "$t" "$seeds"
  before=$(ls "$artifacts")
  echo "fuzz: $t for ${seconds}s (log $log)"
  # shellcheck disable=SC2086
  nice -n "$nice_level" "$exe" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" ${FUZZ_FLAGS:-} "$corpus" "$seeds" > "$log" 2>&1
  rc=$?
  grep -E 'DONE +cov|stat::number_of_executed_units' "$log" | tail -2 | sed "s/^/fuzz: $t: /"
  hit=0
  for name in $(ls "$artifacts"); do
    grep -qxF "$name" <<< "$before" && continue
    hit=1
    case $name in
      crash-*|leak-*|timeout-*)
        cp "$artifacts/$name" "tests/fuzz/$t/$name"
        echo "fuzz: $t found $name; kept as regression input tests/fuzz/$t/$name" ;;
      *)
        echo "fuzz: $t left $artifacts/$name (not kept: see the log)" ;;
    esac
  done
  [ $hit -eq 0 ] || found=1
  if [ $rc -ne 0 ] && [ $hit -eq 0 ]; then
    echo "fuzz: $t stopped with status $rc without a finding; see $log" >&2
    found=1
  fi
done
if [ $found -ne 0 ]; then
  echo "fuzz: findings above; replay one with  $build/fuzz/<name>_fuzz <file>"
  exit 1
fi
echo "fuzz: nothing found"
