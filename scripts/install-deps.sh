#!/usr/bin/env bash
# Installs what the builds need and is not on the machine yet (Debian).
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# pkg-config finds Leptonica and builds the consumer example against an
# installed copy (scripts/check-consumer.sh). The two peers, OpenCV and
# Leptonica, serve qmv_peer_bench only (bench/warp_peer_bench.cpp and
# bench/skew_peer_bench.cpp), which links them to time them beside the
# library; the library never links them. clang and its runtimes build the
# fuzz targets (libFuzzer); python3 writes their seeds.
for p in cmake ninja-build g++ googletest libbenchmark-dev g++-mingw-w64-i686-posix binutils-mingw-w64-i686 \
         pkg-config libopencv-imgproc-dev libleptonica-dev clang libclang-rt-14-dev python3; do
  have "$p" || need+=("$p")
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  ${SUDO:-} dpkg --add-architecture i386
  need+=(wine wine32)
else
  have wine || need+=(wine)
  have wine32:i386 || need+=(wine32)
fi

if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  ${SUDO:-} apt-get update -qq
  ${SUDO:-} apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
