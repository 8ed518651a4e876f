#!/usr/bin/env bash
# The DLL exports exactly qmv_tilta and qmv_rotate_f, undecorated, and
# imports only system DLLs.
#
#   check-dll-exports.sh OBJDUMP DLL
#
# CTest runs it in the 32-bit Windows tree with the i686 objdump.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 OBJDUMP DLL" >&2
  exit 2
fi
objdump=$1 dll=$2
dump=$("$objdump" -p "$dll")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | grep -E '^\s+\[ *[0-9]+\] ' | awk '{print $NF}' | sort | tr '\n' ' ' || true)
if [ "$exports" != "qmv_rotate_f qmv_tilta " ]; then
  echo "unexpected exports: $exports" >&2
  exit 1
fi
imports=$(grep 'DLL Name:' <<<"$dump" | awk '{print tolower($3)}' | sort -u | tr '\n' ' ' || true)
if [ -z "$imports" ]; then
  echo "no imports found in $dll" >&2
  exit 1
fi
for dllname in $imports; do
  case "$dllname" in
    kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|ntdll.dll) ;;
    *) echo "unexpected import: $dllname" >&2; exit 1 ;;
  esac
done
echo "exports: $exports; imports: $imports"
