#!/usr/bin/env bash
# Builds the fuzz targets (fuzz preset, clang) and runs every one of them for
# the given number of seconds (default 60), several at once. Each target
# starts from its seeds in fuzz/corpus/<target>/ and grows a working corpus
# in build/fuzz/corpus/<target>/; what made a target fail is kept in
# build/fuzz/artifacts/<target>/. Exits non-zero when any target found a
# crash, a hang, a leak or ran out of memory.
#
#   scripts/fuzz.sh [seconds] [target ...]
#   ORVANE_FUZZ_JOBS=n   targets run at once (default: half the cores, at least 1)
#   ORVANE_FUZZ_SEED=n   fixed random seed, so a run can be repeated (default: a new one each run)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
jobs=${ORVANE_FUZZ_JOBS:-$(( $(nproc) / 2 ))}
(( jobs >= 1 )) || jobs=1

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

build=build/fuzz
if (( $# > 0 )); then
  targets=("$@")
else
  mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -name '*_fuzzer' -printf '%f\n' | sort)
fi

dictionary_of() {
  case "$1" in
    xml_stream_fuzzer|noun_xml_fuzzer|answer_packer_fuzzer) echo fuzz/dict/xml.dict ;;
    rpc_answer_fuzzer) echo fuzz/dict/http-xmlrpc.dict ;;
    registry_hive_fuzzer|column_widths_fuzzer) echo fuzz/dict/json.dict ;;
    noun_document_fuzzer|html_text_fuzzer|recently_used_fuzzer) echo fuzz/dict/xml.dict ;;
    vcard_fuzzer) echo fuzz/dict/vcard.dict ;;
    maildir_settings_fuzzer) echo fuzz/dict/maildir-settings.dict ;;
  esac
}

run_one() {
  local target=$1
  local corpus=$build/corpus/$target artifacts=$build/artifacts/$target log=$build/logs/$target.log
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  local options=(-max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len=65536
                 -print_final_stats=1 -artifact_prefix="$artifacts/")
  local dictionary
  dictionary=$(dictionary_of "$target")
  [[ -n $dictionary ]] && options+=(-dict="$dictionary")
  [[ -n ${ORVANE_FUZZ_SEED:-} ]] && options+=(-seed="$ORVANE_FUZZ_SEED")
  local status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" "${options[@]}" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  local runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if (( status == 0 )); then
    printf '%-32s ok      %10s runs %8s exec/s\n' "$target" "${runs:-?}" "${rate:-?}"
  else
    printf '%-32s FAILED  (exit %d) see %s\n' "$target" "$status" "$log"
    grep -m1 -E 'ERROR: |runtime error|SUMMARY' "$log" || true
  fi
  return "$status"
}
export -f run_one dictionary_of
export build seconds

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
