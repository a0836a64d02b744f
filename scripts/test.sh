#!/usr/bin/env bash
# Runs every test: the release build (unit tests, the deliverables loaded by a
# JUCE test host and by Ardour's scanners), the unit tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the unit tests built with
# ThreadSanitizer, and each fuzz target fuzzed for a while (LINVERO_FUZZ_SECONDS,
# default 60) in the clang fuzz build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LINVERO_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
"$root/scripts/build.sh" asan
"$root/scripts/build.sh" tsan
"$root/scripts/build.sh" fuzz

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$root/tests/support/tsan.supp"

status=0
for config in release asan tsan; do
    echo "=== tests: $config ==="
    (cd "$root/build/$config" && xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest -j "$jobs" --output-on-failure --no-tests=error) || status=1
done

# Every registered fuzz target, one per core at a time; a failure prints its reproducer.
echo "=== fuzzing ==="
(cd "$root/build/fuzz" && ctest -j "$jobs" --output-on-failure --no-tests=error) || status=1
grep -h "^fuzz summary" "$root/build/fuzz/Testing/Temporary/LastTest.log" || true

exit $status
