#!/usr/bin/env bash
# Configures and builds one configuration. Usage: build.sh release|asan|tsan
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
targets=()
jobs=${LINVERO_JOBS:-$(nproc)}

case "$config" in
    release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DLINVERO_SANITIZE=ON) ;;
    tsan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINVERO_TSAN=ON)
             targets=(--target LinveroDeviceTests LinveroSimulatedPlatformTests) ;;
    *) echo "unknown configuration: $config" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$root/build/$config" -G Ninja "${args[@]}" > /dev/null
cmake --build "$root/build/$config" -j "$jobs" "${targets[@]}"
