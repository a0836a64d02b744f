#!/usr/bin/env bash
# Installs what is missing, builds the three deliverables and installs the
# VST2 and VST3 plug-ins into ~/.vst and ~/.vst3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release NorlixLinvero_VST NorlixLinvero_VST3 NorlixLinvero_AAX

artefacts="$root/build/release/plugin/NorlixLinvero_artefacts/RelWithDebInfo"
mkdir -p "$HOME/.vst" "$HOME/.vst3"
install -m 755 --strip --strip-program=strip "$artefacts/VST/Norlix Linvero.so" "$HOME/.vst/Norlix Linvero.so"
rm -rf "$HOME/.vst3/Norlix Linvero.vst3"
cp -R "$artefacts/VST3/Norlix Linvero.vst3" "$HOME/.vst3/"
strip "$HOME/.vst3/Norlix Linvero.vst3/Contents/x86_64-linux/Norlix Linvero.so"

echo "Installed: $HOME/.vst/Norlix Linvero.so and $HOME/.vst3/Norlix Linvero.vst3"
echo "AAX stand-in (not installed; no AAX host runs on Linux): $artefacts/AAX/Norlix Linvero.so"
