#!/usr/bin/env bash
# Runs the tests. Without arguments, everything (what CI runs): the release build
# (unit tests, the deliverables loaded by JUCE test hosts and by Ardour's scanners),
# the unit tests in a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer,
# the tests whose code runs threads (the deliverables in the JUCE test hosts too) built
# with ThreadSanitizer, the committed images against tools/draw_images.py, and each
# fuzz target fuzzed for a while (LINVERO_FUZZ_SECONDS, default 60) in the clang fuzz build.
#
# Usage: test.sh [release|asan|tsan|fuzz|images [ctest arguments...]]
#   test.sh asan -L device            the device-link tests under AddressSanitizer
#   test.sh release -R StateChunk     tests whose name matches
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LINVERO_JOBS:-$(nproc)}
configs=(release asan tsan images fuzz)

if [ $# -gt 0 ]; then
    configs=("$1")
    shift
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$root/tests/support/tsan.supp"

"$root/scripts/install-deps.sh"

for config in "${configs[@]}"; do
    case "$config" in
        release|asan|tsan|fuzz) "$root/scripts/build.sh" "$config" ;;
        images) ;;
        *) echo "unknown configuration: $config" >&2; exit 2 ;;
    esac
done

status=0
for config in "${configs[@]}"; do
    echo "=== tests: $config ==="
    case "$config" in
        images)
            /usr/bin/python3 "$root/tools/check_images.py" || status=1 ;;
        fuzz)
            # Every registered fuzz target, one per core at a time; a failure prints its reproducer.
            (cd "$root/build/fuzz" && ctest -j "$jobs" --output-on-failure --no-tests=error "$@") || status=1
            grep -h "^fuzz summary" "$root/build/fuzz/Testing/Temporary/LastTest.log" || true ;;
        *)
            (cd "$root/build/$config" && xvfb-run -a -s "-screen 0 1280x1024x24" \
                ctest -j "$jobs" --output-on-failure --no-tests=error "$@") || status=1 ;;
    esac
done

exit $status
