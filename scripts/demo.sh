#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs the demo on a
# generated page, natively and as the Windows DLL under wine. The pages it
# writes go to build/demo/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

bash scripts/install-deps.sh
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j "$jobs" --target deskew_demo
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake >/dev/null
cmake --build build/win32 -j "$jobs" --target deskew_demo

mkdir -p build/demo/native build/demo/win32
echo "== native"
build/native/bin/deskew_demo build/demo/native 2.5
echo "== windows (wine)"
source "$top/scripts/wine-env.sh"
wine build/win32/bin/deskew_demo.exe build/demo/win32 2.5
