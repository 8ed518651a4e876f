#!/usr/bin/env bash
# The DLL exports exactly qmv_tilta and qmv_rotate_f, undecorated, and
# imports only system DLLs.
set -euo pipefail
dll=$1
dump=$(i686-w64-mingw32-objdump -p "$dll")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | grep -E '^\s+\[ *[0-9]+\] ' | awk '{print $NF}' | sort | tr '\n' ' ')
if [ "$exports" != "qmv_rotate_f qmv_tilta " ]; then
  echo "unexpected exports: $exports" >&2
  exit 1
fi
imports=$(grep 'DLL Name:' <<<"$dump" | awk '{print tolower($3)}' | sort -u | tr '\n' ' ')
for dllname in $imports; do
  case "$dllname" in
    kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|ntdll.dll) ;;
    *) echo "unexpected import: $dllname" >&2; exit 1 ;;
  esac
done
echo "exports: $exports; imports: $imports"
