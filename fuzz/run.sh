#!/usr/bin/env bash
# Installs what the fuzz preset needs, builds it, and runs one fuzz target or all of them (in
# parallel) for the given time. Each target's corpus starts from the test data and grows in
# build/fuzz/corpus/<target>; a crash or sanitizer report leaves its input in
# build/fuzz/artifacts/<target>/ and makes the script exit 1.
#
# Usage: fuzz/run.sh [TARGET|all] [SECONDS]     (defaults: all, 60)
# Targets: save_reader preference_store scene_loader input_script
# Replay one input: build/fuzz/fuzz/fuzz_<target> <file>
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/setup.sh"

targets=(save_reader preference_store scene_loader input_script more_apps)
which=${1:-all}
seconds=${2:-60}
if [ "$which" != all ] && [[ ! " ${targets[*]} " =~ " $which " ]]; then
  echo "fuzz/run.sh: no target '$which' (targets: ${targets[*]})" >&2
  exit 2
fi
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz/run.sh: SECONDS must be a whole number, at least 1, got '$seconds'" >&2
  exit 2
fi
[ "$which" = all ] || targets=("$which")

torqway_install_missing cmake ninja-build pkg-config "${TORQWAY_RUNTIME_PACKAGES[@]}" "${TORQWAY_FUZZ_PACKAGES[@]}"
torqway_build fuzz

# Seeds: the files the normal tests read, for each kind of input.
seeds_of() {
  case $1 in
  save_reader) echo "$root/tests/engine/io/data/nrbf" ;;
  preference_store) echo "$root/fuzz/seeds/preference_store" ;;
  scene_loader) echo "$root/content/scenes $root/content/templates $root/tests/engine/io/data/content/scenes \
$root/tests/engine/io/data/content/templates $root/tests/engine/app/data/badbuild/scenes \
$root/tests/engine/app/data/badbuild/templates" ;;
  input_script) echo "$root/fuzz/seeds/input_script $root/tests/game/data" ;;
  more_apps) echo "$root/fuzz/seeds/more_apps" ;;
  esac
}

out="$root/build/fuzz"
run_one() {
  local target=$1
  local corpus="$out/corpus/$target" artifacts="$out/artifacts/$target/" log="$out/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  # System libraries keep some allocations for the whole process (fontconfig's font cache).
  # shellcheck disable=SC2046
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    "$out/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$corpus" $(seeds_of "$target") >"$log" 2>&1
}

started="$out/logs/.started"
mkdir -p "$out/logs"
touch "$started"
pids=()
for target in "${targets[@]}"; do
  run_one "$target" &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log="$out/logs/$target.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  crashes=$(find "$out/artifacts/$target" -type f -newer "$started" | wc -l)
  echo "$target: $runs runs in ${seconds} s, $crashes crash input(s), exit $status (log: $log)"
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then failed=1; fi
done
exit $failed
