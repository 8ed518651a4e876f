#!/usr/bin/env bash
# The objects of one build of the image-warp primitives keep their code to
# themselves: every weak, unique or COMDAT symbol they define lies in their
# own namespace (qmv::<build>::), so the linker can never give one build a
# copy of a function compiled for another. With --no-vex they hold no
# VEX-encoded (AVX) instruction either.
#
#   check-build-objects.sh [--no-vex] [--symbol-prefix _] NM OBJDUMP BUILD OBJECT...
#
# CTest runs it on every build of QMV_WARP_BUILDS, on the objects that ship:
# ELF natively, PE/COFF in the 32-bit Windows tree, whose symbol names carry
# a leading underscore.
set -euo pipefail
no_vex=0
prefix=
while [ $# -gt 0 ]; do
  case $1 in
    --no-vex) no_vex=1; shift ;;
    --symbol-prefix) prefix=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 4 ]; then
  echo "usage: $0 [--no-vex] [--symbol-prefix P] NM OBJDUMP BUILD OBJECT..." >&2
  exit 2
fi
nm=$1 objdump=$2 build=$3
shift 3

# Shared definitions: ELF weak and unique symbols (nm types W V u v), and the
# symbols that PE/COFF COMDAT sections are named after.
shared=$({
  "$nm" --defined-only "$@" | awk '$2 ~ /^[WVuv]$/ { print $3 }'
  "$objdump" -h "$@" | sed -n 's/.*(COMDAT \([^ ]*\) [0-9]*).*/\1/p'
} | sort -u)
count=$(grep -c . <<<"$shared" || true)
if [ "$count" -eq 0 ]; then
  echo "build $build: no shared definitions found, so nothing was checked" >&2
  exit 1
fi

status=0
# Mangled names under qmv::<build>::: functions, templates, local statics,
# their guards, vtables and type information.
own="^${prefix}_Z(GV|TV|TI|TS|TH|TW)?Z?N[rVK]*3qmv${#build}${build}"
stray=$(grep -v -E "$own" <<<"$shared" || true)
if [ -n "$stray" ]; then
  echo "build $build defines shared symbols outside qmv::$build::" >&2
  sed "s/^$prefix//" <<<"$stray" | c++filt | head -20 >&2
  status=1
fi
if [ $no_vex -eq 1 ]; then
  # Counted over the whole listing: a grep that stopped at the first match
  # would cut objdump off, and pipefail would then report a failed search.
  vex=$("$objdump" -d "$@" | grep -c -E '\s(v[a-z0-9]+)\s+.*%[xy]mm' || true)
  if [ "$vex" -ne 0 ]; then
    echo "build $build contains $vex VEX-encoded instructions" >&2
    status=1
  fi
fi
if [ $status -eq 0 ]; then
  echo "build $build: $count shared definitions, all in qmv::$build::$([ $no_vex -eq 1 ] && echo ', no VEX instruction')"
fi
exit $status
