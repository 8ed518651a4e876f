/*
 * Marks where a bitmap changes from one row to the next by XORing a copy shifted up one row with
 * the source, then optionally counts the marked bits per byte, nibble or pair. The copy always
 * sits below `margin` extra rows and keeps the source's stride, so whole blocks can be copied and
 * XORed at once. Shifting only the source rows or the whole copy gives different results in the
 * row just above the source.
 */
#include "skew/edge_count_image.h"

#include <stddef.h>
#include <string.h>

namespace qmv {
namespace {

constexpr int32_t kEdgeFailed = -1;

uint8_t* row_at(const CABitmap& b, int32_t y) { return b.data + static_cast<ptrdiff_t>(y) * b.stride; }

// A bitmap of widthFactor times the source's width and stride, with
// `margin` zero rows above and below the source's rows.
int32_t create_with_margins(CABitmap* out, const CABitmap& source, int32_t margin, int32_t widthFactor) {
    // The sizes are computed in 64 bits so that a product too large for int32 is refused instead
    // of wrapping.
    const int64_t rows = static_cast<int64_t>(source.height) + 2 * static_cast<int64_t>(margin);
    const int64_t width = static_cast<int64_t>(source.width) * widthFactor;
    const int64_t stride = static_cast<int64_t>(source.stride) * widthFactor;
    if (margin < 0 || rows > INT32_MAX || width > INT32_MAX || stride > INT32_MAX) return kEdgeFailed;
    return out->Create(static_cast<int32_t>(width), static_cast<int32_t>(rows), 1, static_cast<int32_t>(stride));
}

// A single block copy works only because `out` has the source's stride. The margin rows are not
// written here and keep what Create left in them.
void copy_into_margins(CABitmap& out, const CABitmap& source, int32_t margin) {
    memcpy(row_at(out, margin), source.data, static_cast<size_t>(source.height) * source.stride);
}

// The temporary of the debug modes: the transitions between source rows in
// rows margin onwards, computed through a view of those rows.
int32_t transitions_in_margins(CABitmap* temp, const CABitmap& source, int32_t margin) {
    const int32_t created = create_with_margins(temp, source, margin, 1);
    if (created < 0) return created;
    copy_into_margins(*temp, source, margin);
    // The view starts at row `margin`, so the shift cannot carry the first source row up into the
    // top margin.
    CABitmap view;
    view.Attach(source.width, source.height, 1, source.stride, row_at(*temp, margin));
    view.ShiftUp();
    return view.Xor(source);
}

// Every byte of `from` becomes `parts` bytes of `to`, from part(byte, k).
template <class Part>
void spread_bytes(const CABitmap& from, CABitmap& to, int32_t parts, Part part) {
    // `to` must have `parts` times the stride of `from`; then byte i maps to i * parts across row
    // ends without any row arithmetic.
    const size_t n = static_cast<size_t>(from.height) * from.stride;
    for (size_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < parts; ++k) to.data[i * parts + k] = part(from.data[i], k);
    }
}

}  // namespace

// Each macro level adds the count of two more bits. Entry 0xB1 (10 11 00 01) is 1 + 2 + 0 + 1 = 4.
const uint8_t popcount_table[256] = {
#define QMV_POP2(n) n, n + 1, n + 1, n + 2
#define QMV_POP4(n) QMV_POP2(n), QMV_POP2(n + 1), QMV_POP2(n + 1), QMV_POP2(n + 2)
#define QMV_POP6(n) QMV_POP4(n), QMV_POP4(n + 1), QMV_POP4(n + 1), QMV_POP4(n + 2)
    QMV_POP6(0), QMV_POP6(1), QMV_POP6(1), QMV_POP6(2)
#undef QMV_POP6
#undef QMV_POP4
#undef QMV_POP2
};

int32_t build_edge_count_image(CABitmap* output, const CABitmap& source, int32_t margin, int32_t mode,
                               const char* debugPath) {
    if (mode == edge_counts_per_byte) {
        const int32_t created = create_with_margins(output, source, margin, 1);
        if (created < 0) return created;
        copy_into_margins(*output, source, margin);
        CABitmap view;
        view.Attach(source.width, source.height, 1, source.stride, row_at(*output, margin));
        view.ShiftUp();
        view.Xor(source);
        const size_t n = static_cast<size_t>(view.height) * view.stride;
        // The counts replace the transition bits in place, one byte for one byte, so no second
        // bitmap is needed.
        for (size_t i = 0; i < n; ++i) view.data[i] = popcount_table[view.data[i]];
        return 0;
    }
    if (mode == edge_counts_per_nibble || mode == edge_counts_per_pair) {
        CABitmap temp;
        const int32_t made = transitions_in_margins(&temp, source, margin);
        if (made < 0) return made;
        const int32_t created = create_with_margins(output, source, margin, mode);
        if (created < 0) return created;
        const int32_t bits = 8 / mode;
        // The mode is also the number of output bytes per input byte. In mode 2, 0xB1 gives 3 and
        // 1 (shifts 4 and 0); in mode 4 it gives 1, 2, 0, 1.
        spread_bytes(temp, *output, mode, [bits](uint8_t byte, int32_t k) {
            const int32_t shift = 8 - bits * (k + 1);
            return popcount_table[(byte >> shift) & ((1 << bits) - 1)];
        });
        return 0;
    }
    if (mode == edge_bits_to_file) {
        CABitmap temp;
        int32_t created = create_with_margins(&temp, source, margin, 1);
        if (created < 0) return created;
        copy_into_margins(temp, source, margin);
        // Here the whole copy is shifted, not just the view, so with a margin of at least 1 the
        // row above the source receives the first source row.
        temp.ShiftUp();
        CABitmap view;
        view.Attach(source.width, source.height, 1, source.stride, row_at(temp, margin));
        view.Xor(source);
        created = create_with_margins(output, source, margin, 8);
        if (created < 0) return created;
        // A set pixel keeps its bit's own value rather than 1: 0xA0 becomes 0x80, 0, 0x20 and five
        // zeros.
        spread_bytes(temp, *output, 8, [](uint8_t byte, int32_t k) { return uint8_t(byte & (0x80 >> k)); });
        // The path comes from the caller; there is no default file, and
        // without a path nothing is written.
        if (!debugPath) return 0;
        return output->SaveBmp(debugPath, 0) < 0 ? kEdgeFailed : 0;
    }
    return kEdgeFailed;
}

int32_t build_edge_map(CABitmap* output, const CABitmap& source, int32_t margin) {
    CABitmap second;
    int32_t created = create_with_margins(output, source, margin, 1);
    if (created < 0) return created;
    created = create_with_margins(&second, source, margin, 1);
    if (created < 0) {
        output->Release();
        return created;
    }
    copy_into_margins(*output, source, margin);
    copy_into_margins(second, source, margin);
    // Both bitmaps include the margins, so row margin - 1 ends up holding the first source row,
    // its change from blank.
    output->ShiftUp();
    output->Xor(second);
    return 0;
}

}  // namespace qmv
