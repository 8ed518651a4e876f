#!/usr/bin/env bash
# Installs a built library into a prefix of its own and builds and runs the
# consumer example (examples/consumer) against that installed copy only:
# through the CMake package and through pkg-config. The prefix holds the
# header, the library and the package files and nothing else.
#
#   check-consumer.sh native BUILD_DIR   # run natively
#   check-consumer.sh win32 BUILD_DIR    # built with mingw-w64, run under wine
#
# Work goes to BUILD_DIR/consumer-check/, made afresh on every run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=$1
build=$(cd "$2" && pwd)
work=$build/consumer-check
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"

cmake --install "$build" --prefix "$prefix" >/dev/null

# What the prefix holds; the package's per-configuration file is named by
# the build type.
installed=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||; s|qmvtiltaConfig-[a-z]*\.cmake|qmvtiltaConfig-CONFIG.cmake|' | sort)
package="include/qmvtilta.h
lib/cmake/qmvtilta/qmvtiltaConfig-CONFIG.cmake
lib/cmake/qmvtilta/qmvtiltaConfig.cmake
lib/cmake/qmvtilta/qmvtiltaConfigVersion.cmake
lib/pkgconfig/qmvtilta.pc"
case "$target" in
  native) expected="$package
lib/libqmvtilta.so
lib/libqmvtilta.so.1
lib/libqmvtilta.so.1.0.0" ;;
  win32) expected="$package
bin/QMVTILTA.dll
lib/libQMVTILTA.dll.a" ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac
expected=$(sort <<<"$expected")
if [ "$installed" != "$expected" ]; then
  echo "the prefix holds other files than expected:" >&2
  diff <(echo "$expected") <(echo "$installed") >&2 || true
  exit 1
fi

source=$top/examples/consumer
case "$target" in
  native)
    soname=$(readelf -d "$prefix/lib/libqmvtilta.so.1.0.0" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
    [ "$soname" = libqmvtilta.so.1 ] || { echo "unexpected soname: $soname" >&2; exit 1; }
    exports=$(nm -D --defined-only "$prefix/lib/libqmvtilta.so.1.0.0" | awk '{print $NF}' | sort | tr '\n' ' ')
    [ "$exports" = "GlobalFree GlobalLock GlobalUnlock qmv_rotate_f qmv_tilta " ] || {
      echo "unexpected exports: $exports" >&2; exit 1; }

    echo "-- consumer through the CMake package"
    cmake -S "$source" -B "$work/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON >/dev/null
    cmake --build "$work/cmake" >/dev/null
    "$work/cmake/consumer"

    echo "-- consumer through pkg-config"
    flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs qmvtilta)
    # shellcheck disable=SC2086  # the flags are words
    cc -std=c99 -Wall -Wextra -Werror -O2 "$source/consumer.c" $flags -lm -o "$work/consumer-pkg-config"
    LD_LIBRARY_PATH="$prefix/lib" "$work/consumer-pkg-config"
    ;;
  win32)
    # The installed DLL is the build's, copied: CTest's dll_exports checks it.
    cmake -S "$source" -B "$work/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-i686.cmake" \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON >/dev/null
    cmake --build "$work/cmake" >/dev/null
    # Only the prefix's .pc files: none of the machine's own are for Windows.
    flags=$(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" pkg-config --cflags --libs qmvtilta)
    # shellcheck disable=SC2086  # the flags are words
    i686-w64-mingw32-gcc-posix -std=c99 -Wall -Wextra -Werror -O2 "$source/consumer.c" $flags \
      -o "$work/consumer-pkg-config.exe"

    # The programs find QMVTILTA.dll through WINEPATH, as they would through
    # PATH on Windows.
    source "$top/scripts/wine-env.sh"
    export WINEPATH
    WINEPATH=$(winepath -w "$prefix/bin")
    echo "-- consumer through the CMake package (wine)"
    wine "$work/cmake/consumer.exe"
    echo "-- consumer through pkg-config (wine)"
    wine "$work/consumer-pkg-config.exe"
    ;;
esac
echo "consumer ($target): built and run against the installed package both ways"
