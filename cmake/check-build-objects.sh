#!/usr/bin/env bash
# The per-build objects of the image-warp primitives keep their code to
# themselves: every weak or unique symbol they define lies in their own
# namespace (qmv::<build>::; a function template's name comes after its
# return type), so the linker can never give one build a copy
# of a function compiled for another. The SSE2 objects hold no VEX-encoded
# (AVX) instruction.
set -euo pipefail
dir=$1
status=0
for build in sse2 ssse3 sse41 avx; do
  objs=$(find "$dir/CMakeFiles/qmv_warp_$build.dir" -name '*.o')
  [ -n "$objs" ] || { echo "no objects for $build" >&2; exit 1; }
  stray=$(nm -C --defined-only $objs 2>/dev/null | awk '$2 ~ /^[WVuv]$/ { $1=""; $2=""; sub(/^  /, ""); print }' |
          grep -v -E "^([^(<]* )?qmv::$build::" | grep -v -E '^(typeinfo|vtable) for qmv::'"$build"'::' || true)
  if [ -n "$stray" ]; then
    echo "build $build defines shared weak symbols:" >&2
    echo "$stray" | sort -u | head -20 >&2
    status=1
  fi
done
sse2_objs=$(find "$dir/CMakeFiles/qmv_warp_sse2.dir" -name '*.o')
if objdump -d $sse2_objs | grep -q -E '\s(v[a-z0-9]+)\s+.*%[xy]mm'; then
  echo "SSE2 build contains VEX-encoded instructions" >&2
  status=1
fi
[ $status -eq 0 ] && echo "per-build objects: symbols and instruction sets in order"
exit $status
