// The skew search's maps stored row by row: vertical ink transitions of a
// 1-bit page, between zero margins that keep every sheared sample inside.
// The search sums the column-stored maps of column_maps.h, which hold the
// same counts; these row forms are the references tests compare them with.
//
//   build_edge_count_image   the count image (mode 8) and three debug forms
//   build_edge_map           the 1-bit transition map of the fine pass
//   popcount_table           set bits of every byte value
#ifndef QMV_SKEW_EDGE_COUNT_IMAGE_H
#define QMV_SKEW_EDGE_COUNT_IMAGE_H

#include <stdint.h>

#include "bilevel/cabitmap.h"

namespace qmv {

extern const uint8_t popcount_table[256];

// Modes of build_edge_count_image.
constexpr int32_t edge_counts_per_byte = 8;    // the counts column_maps.h holds
constexpr int32_t edge_counts_per_nibble = 2;  // debug: a count per 4 pixels
constexpr int32_t edge_counts_per_pair = 4;    // debug: a count per 2 pixels
constexpr int32_t edge_bits_to_file = 1;       // debug: one byte per pixel, written to a file

// Mode 8: `output` becomes a bitmap of the source's width and stride and
// height + 2 * margin rows whose bytes hold counts: row margin + k holds the
// set bits of (source row k+1 XOR row k) per byte, row margin + height - 1
// those of the last row itself, the margins 0. Modes 2 and 4 spread the
// counts of half-bytes or bit pairs over 2 or 4 bytes; mode 1 writes the
// transitions, one byte per pixel, into `output` and to the BMP file at
// debugPath (mode 1 only; without a path no file is written). Returns 0, -1
// for another mode or a failed write, or the negative result of Create.
int32_t build_edge_count_image(CABitmap* output, const CABitmap& source, int32_t margin, int32_t mode,
                               const char* debugPath = nullptr);

// `output` becomes the source's width and stride with height + 2 * margin
// rows: row i = (copy row i+1) XOR (copy row i), where the copy holds the
// source in rows margin onwards and zeros elsewhere. 0 or -1.
int32_t build_edge_map(CABitmap* output, const CABitmap& source, int32_t margin);

}  // namespace qmv

#endif  // QMV_SKEW_EDGE_COUNT_IMAGE_H
