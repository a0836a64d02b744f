#!/usr/bin/env bash
# Runs every test: the release build (unit tests, the deliverables loaded by a
# JUCE test host and by Ardour's scanners) and the unit tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the device-link tests
# built with ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LINVERO_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
"$root/scripts/build.sh" asan
"$root/scripts/build.sh" tsan

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
for config in release asan; do
    echo "=== tests: $config ==="
    (cd "$root/build/$config" && xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest -j "$jobs" --output-on-failure --no-tests=error) || status=1
done
echo "=== tests: tsan (device link) ==="
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1"
for test in tests/core/LinveroDeviceTests tests/platform/LinveroSimulatedPlatformTests; do
    (cd "$root/build/tsan" && xvfb-run -a "./$test" --gtest_brief=1) || status=1
done

exit $status
