// Byte moves of u8 pixels in vector lanes, shared by the warp kernels and
// the right-angle copies of one build.
//
//   u8_load4    four bytes as one 32-bit value
//   u8_pack3    four 3-byte pixels from 4-byte lanes to 12 consecutive bytes
//   u8_store12  the low 12 bytes of a register, nothing after them
//
// The SSSE3 builds pack with one pshufb; the SSE2 build masks and shifts to
// the same bytes.
#ifndef QMV_WARP_U8_LANES_H
#define QMV_WARP_U8_LANES_H

#include <emmintrin.h>
#include <stdint.h>
#include <string.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include "warp/build.h"

QMV_BUILD_BEGIN

inline int32_t u8_load4(const unsigned char* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

// Sample c of pixel n in byte 4n + c, to bytes 3n + c; bytes 12..15 zero.
inline __m128i u8_pack3(__m128i bytes) {
#if defined(__SSSE3__)
    return _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
#else
    // Each 64-bit half to six bytes, then the upper half moved down to 6.
    const __m128i first = _mm_set_epi32(0, 0xffffff, 0, 0xffffff), second = _mm_slli_epi64(first, 32);
    const __m128i halves = _mm_or_si128(_mm_and_si128(bytes, first), _mm_srli_epi64(_mm_and_si128(bytes, second), 8));
    return _mm_or_si128(_mm_move_epi64(halves), _mm_slli_si128(_mm_unpackhi_epi64(halves, _mm_setzero_si128()), 6));
#endif
}

// Eight bytes, then four: a row end right after the 12 bytes is never
// written past.
inline void u8_store12(unsigned char* to, __m128i bytes) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), bytes);
    const uint32_t tail = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 8)));
    memcpy(to + 8, &tail, 4);
}

QMV_BUILD_END

#endif  // QMV_WARP_U8_LANES_H
