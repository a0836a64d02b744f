#!/usr/bin/env bash
# Fuzzes one libFuzzer program for a bounded time, starting from a scratch copy of
# its committed corpus (which stays untouched). On a failure prints the program's
# report and each reproducer (base64 and hex dump), keeps the reproducers in
# ./fuzz-artifacts/<program>/ and exits non-zero.
# Usage: run-fuzzer.sh <program> <corpus folder> <seconds>
set -uo pipefail
program=$1
corpus=$2
seconds=$3
name=$(basename "$program")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/corpus" "$scratch/artifacts"
cp -R "$corpus"/. "$scratch/corpus/"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# -timeout: one input running longer is a failure; -rss_limit_mb: so is this much memory.
"$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/artifacts/" "$scratch/corpus" < /dev/null > "$scratch/log" 2>&1
status=$?

{
    grep -m1 "inline 8-bit counters" "$scratch/log"
    grep "cov: " "$scratch/log" | tail -1
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)" "$scratch/log"
} | sed "s/^/fuzz summary $name: /"

artifacts=("$scratch"/artifacts/*)
if [ "$status" -eq 0 ] && [ ! -e "${artifacts[0]}" ]; then
    exit 0
fi

echo "=== $name failed (exit status $status); its report: ==="
# The report starts at the sanitizer's or libFuzzer's first error line.
sed -n '/==[0-9]*==\|^ERROR\|deadly signal\|runtime error\|ALARM\|out-of-memory/,$p' "$scratch/log" | head -200
[ -s "$scratch/log" ] && ! grep -q "==[0-9]*==\|^ERROR\|deadly signal\|runtime error\|ALARM\|out-of-memory" "$scratch/log" && tail -50 "$scratch/log"

kept="$PWD/fuzz-artifacts/$name"
mkdir -p "$kept"
for file in "${artifacts[@]}"; do
    [ -e "$file" ] || continue
    cp "$file" "$kept/"
    echo "=== reproducer $(basename "$file") ($(stat -c %s "$file") bytes), kept in $kept ==="
    echo "--- base64:"
    base64 -w 76 "$file" | head -400
    echo "--- hex dump:"
    hexdump -C "$file" | head -64
    echo "--- run again with: $program $kept/$(basename "$file")"
done
exit 1
