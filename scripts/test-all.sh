#!/usr/bin/env bash
# Builds both targets and runs every test: the native tests, again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the Windows tests under
# wine, and a minute of each fuzz target. The checks of the shipped objects
# and of the DLL's exports are tests of their trees. Build trees go to build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

bash scripts/install-deps.sh

configure_and_build() {  # dir, cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== native"
configure_and_build build/native -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build/native -j "$jobs" --output-on-failure
bash scripts/check-consumer.sh native build/native

echo "== native, sanitizers"
configure_and_build build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMV_SANITIZE=ON -DQMV_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize -j "$jobs" --output-on-failure

echo "== windows (32-bit, wine)"
configure_and_build build/win32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
source "$top/scripts/wine-env.sh"
ctest --test-dir build/win32 -j "$jobs" --output-on-failure
bash scripts/check-consumer.sh win32 build/win32

echo "== fuzz targets (clang, both sanitizers), a minute each"
bash scripts/fuzz.sh 60

echo "all tests passed"
