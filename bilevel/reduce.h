// Reduction of 1-bit bitmaps by 2, 4 or 8 in both directions.
//
// Output pixel (u, v) stands for the source block of columns f*u to
// f*u + f - 1 and rows f*v to f*v + f - 1; blocks at the bottom hold only
// the rows that exist, blocks at the right take the row's padding bits for
// the columns past the width.
#ifndef QMV_BILEVEL_REDUCE_H
#define QMV_BILEVEL_REDUCE_H

#include <stdint.h>

#include "bilevel/bitmap_desc.h"
#include "platform/platform.h"

namespace qmv {

// Reduction modes.
constexpr int32_t kReduceOr = 1;        // a pixel of the block set
constexpr int32_t kReduceAnd = 2;       // every pixel of the block set (OR at factor 8)
constexpr int32_t kReduceSubsample = 3; // the block's top-left pixel

// A new locked 1-bit block of ceil(width / factor) x ceil(height / factor)
// pixels, rows padded to 4 bytes, described in `out`; its handle, or 0 for a
// factor other than 2, 4 or 8, a source without pixels, rows shorter than
// their pixels, or no memory. Any other mode gives an all-zero block.
HGLOBAL reduce_image(BitmapDesc* out, const BitmapDesc& in, int32_t factor, int32_t mode);

// The kernels: `out` is allocated and zero. Each output row takes
// ceil(stride / factor) bytes from the source's row bytes, padding included,
// and never more than its own stride.
void reduce_or_2(const BitmapDesc& in, BitmapDesc* out);
void reduce_and_2(const BitmapDesc& in, BitmapDesc* out);
void reduce_or_4(const BitmapDesc& in, BitmapDesc* out);
void reduce_and_4(const BitmapDesc& in, BitmapDesc* out);
void reduce_or_8(const BitmapDesc& in, BitmapDesc* out);
void reduce_and_8(const BitmapDesc& in, BitmapDesc* out);

}  // namespace qmv

#endif  // QMV_BILEVEL_REDUCE_H
