#!/usr/bin/env bash
# Configures and builds one configuration, or only the given targets of it.
# Usage: build.sh release|asan|tsan|fuzz [target...]
# LINVERO_WARNINGS_AS_ERRORS=ON in the environment (CI sets it) makes warnings in
# the project's own code fail the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
shift || true
targets=()
jobs=${LINVERO_JOBS:-$(nproc)}

# Line tables are enough for the sanitizer reports and the stacks of a crash;
# full debug information costs a third of the build time.
case "$config" in
    release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
                   "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
                   "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG") ;;
    asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DLINVERO_SANITIZE=ON
                   "-DCMAKE_C_FLAGS_DEBUG=-g1" "-DCMAKE_CXX_FLAGS_DEBUG=-g1") ;;
    tsan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINVERO_TSAN=ON
                   "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
                   "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG") ;;
    fuzz)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINVERO_FUZZ=ON
                   -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                   "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
                   "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
                   -DLINVERO_FUZZ_SECONDS="${LINVERO_FUZZ_SECONDS:-60}")
             targets=(--target LinveroFuzzers) ;;
    *) echo "unknown configuration: $config" >&2; exit 2 ;;
esac

if [ $# -gt 0 ]; then
    targets=()
    for target in "$@"; do targets+=(--target "$target"); done
fi

args+=(-DLINVERO_WARNINGS_AS_ERRORS="${LINVERO_WARNINGS_AS_ERRORS:-OFF}")

cmake -S "$root" -B "$root/build/$config" -G Ninja "${args[@]}" > /dev/null
cmake --build "$root/build/$config" -j "$jobs" "${targets[@]}"
