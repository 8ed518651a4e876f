/*
 * Allocates a movable global block for a page, locks it and only then fills in the record, so a
 * failure at any step leaves the record as it was.
 */
#include "bilevel/bitmap_desc.h"

namespace qmv {

HGLOBAL allocate_page_block(BitmapDesc* out, int32_t width, int32_t height, uint8_t bpp, int64_t row_bytes,
                            BlockFill fill) {
    if (width < 0 || height < 1 || row_bytes < 1 || row_bytes > INT32_MAX) return nullptr;
    // Both factors are below 2^31 here, so the 64-bit product cannot overflow before it is tested.
    const int64_t bytes = row_bytes * height;
    if (bytes > INT32_MAX) return nullptr;
    const UINT flags = fill == BlockFill::zeroed ? GMEM_MOVEABLE | GMEM_ZEROINIT : GMEM_MOVEABLE;
    HGLOBAL block = GlobalAlloc(flags, static_cast<SIZE_T>(bytes));
    if (!block) return nullptr;
    void* pixels = GlobalLock(block);
    if (!pixels) {
        GlobalFree(block);
        return nullptr;
    }
    out->data = static_cast<uint8_t*>(pixels);
    out->size = static_cast<int32_t>(bytes);
    out->bpp = bpp;
    out->width = width;
    out->height = height;
    out->stride = static_cast<int32_t>(row_bytes);
    return block;
}

}  // namespace qmv
