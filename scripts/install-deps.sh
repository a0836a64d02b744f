#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git patch
    juce-modules-source fst-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libcurl4-openssl-dev libgl-dev libwebkit2gtk-4.0-dev libgtk-3-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    python3 python3-pil fonts-dejavu-core openssl
    xvfb xauth
    clang libclang-rt-14-dev
    ardour
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
