#!/usr/bin/env bash
# Runs every fuzz target for a bounded time from its committed seeds:
#   fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
# The seeds are only read; what a run finds new stays in a temporary folder, and an input that
# breaks a target is kept there and printed.
set -uo pipefail
build=${1:?build directory of a -DTESSARY_FUZZ=ON configuration}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/tessary-fuzz-XXXXXX)

declare -A dictionary=([csv_reader]=csv.dict [csv_roundtrip]=csv.dict [numbers]=numbers.dict)
passed=0
failed=0
for target in csv_reader csv_roundtrip numbers preferences; do
    mkdir -p "$work/$target"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$work/$target-")
    [[ -n ${dictionary[$target]:-} ]] && options+=(-dict="$here/${dictionary[$target]}")
    echo "+ fuzz_$target for ${seconds}s"
    if "$build/fuzz/fuzz_$target" "${options[@]}" "$work/$target" "$here/corpus/$target" >"$work/$target.log" 2>&1; then
        grep -E '^Done' "$work/$target.log"
        passed=$((passed + 1))
    else
        tail -n 60 "$work/$target.log"
        for input in "$work/$target"-*; do
            [[ -e $input ]] && echo "input that broke fuzz_$target ($input):" && od -c "$input" | head -n 40
        done
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]] && rm -rf "$work"
