// 1-bit bitmaps: the right-angle turns (whole or of a rectangle), the turn
// by any angle, and the reduction by 2, 4 and 8, on pages of any size,
// stride and content, with an injected failure of the n-th movable block or
// lock.
//
// Checks: the source is never changed; no block outlives the bitmaps; a
// right-angle turn holds the source's pixels turned, checked pixel by
// pixel, and so does the turn by any angle at 90, 180 and 270 degrees; a
// turn by any other angle keeps some ink when the page has some, and its
// block holds the spare row below the last; a reduction holds the OR, the
// AND or the top-left pixel of every block (only the rows that exist at the
// bottom, the row's padding bits at the right), or nothing at all for an
// unknown mode.
#include <math.h>
#include <string.h>

#include "bilevel/cabitmap.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_page.h"
#include "tests/support/bit_page.h"

using namespace qmv;
using namespace qmv::fuzz;

namespace {

using qmv::testing::bit_of;

bool any_ink(const CABitmap& b) { return qmv::testing::count_ink(b.data, b.width, b.height, b.stride) != 0; }

// `out` holds rectangle r of `source` turned by `quarters`; with a frame,
// the turned page's edge pixels are ink instead.
void check_turn(const CABitmap& source, const InclusiveRect& r, int32_t quarters, const CABitmap& out,
                bool frame = false) {
    const int32_t w = r.Width(), h = r.Height();
    const bool swaps = quarters % 2 == 1;
    QMV_FUZZ_CHECK(out.bpp == 1 && out.width == (swaps ? h : w) && out.height == (swaps ? w : h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int32_t tx, ty;
            turned_position(quarters, w, h, x, y, &tx, &ty);
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            QMV_FUZZ_CHECK(bit_of(out, tx, ty) == ((frame && edge) || bit_of(source, r.left + x, r.top + y)));
        }
    }
}

void check_reduction(const CABitmap& source, int32_t factor, int32_t mode, const CABitmap& out) {
    const int32_t w = (source.width + factor - 1) / factor, h = (source.height + factor - 1) / factor;
    QMV_FUZZ_CHECK(out.bpp == 1 && out.width == w && out.height == h);
    const bool all = mode == 2 && factor != 8;
    for (int32_t v = 0; v < h; ++v) {
        for (int32_t u = 0; u < w; ++u) {
            bool want;
            if (mode == 3) {
                want = bit_of(source, factor * u, factor * v);
            } else if (mode == 1 || mode == 2) {
                bool any = false, every = true;
                for (int32_t y = factor * v; y < factor * v + factor && y < source.height; ++y) {
                    for (int32_t x = factor * u; x < factor * u + factor; ++x) {
                        const bool b = bit_of(source, x, y);  // past the width: the row's padding bits
                        any = any || b;
                        every = every && b;
                    }
                }
                want = all ? every : any;
            } else {
                want = false;
            }
            QMV_FUZZ_CHECK(bit_of(out, u, v) == want);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const InjectedFailure failure = InjectedFailure::from(in);
    const bool text = in.byte() % 3 != 2;
    const TextPageShape shape = TextPageShape::from(in, 320);
    const int32_t width = shape.width, height = shape.height;
    const int32_t stride = (width + 7) / 8 + (in.byte() % 4 == 3 ? in.range(0, 9) : 0);
    Block pixels(static_cast<size_t>(stride) * height);
    if (text) {
        draw_text_page(shape, pixels.data(), stride);
        if (in.flag()) {  // padding bits of the caller's own
            for (int32_t y = 0; y < height; ++y) pixels.data()[static_cast<ptrdiff_t>(y) * stride + stride - 1] |= 0x01;
        }
    } else {
        size_t n;
        const uint8_t* raw = in.take(in.range(0, 512), &n);
        pixels.fill_from(raw, n);
    }
    const Block before = pixels;
    const int operation = in.byte() % 4;
    const HeapAndBlocks held;
    {
        CABitmap source;
        source.Attach(width, height, 1, stride, pixels.data());
        CABitmap out;
        switch (operation) {
            case 0: {  // right angles, whole or a rectangle
                const int32_t quarters = in.range(1, 3);
                const bool whole = in.flag();
                // Braces: the choices are read in order.
                InclusiveRect rect{in.range(-8, width + 8), in.range(-8, height + 8), in.range(-8, width + 8),
                                   in.range(-8, height + 8)};
                if (in.byte() % 8 == 7) rect = InclusiveRect{in.any_int(), in.any_int(), in.any_int(), in.any_int()};
                failure.arm();
                const int32_t result = quarters == 1   ? (whole ? out.Rotate90(source) : out.Rotate90(source, rect))
                                       : quarters == 2 ? (whole ? out.Rotate180(source) : out.Rotate180(source, rect))
                                                       : (whole ? out.Rotate270(source) : out.Rotate270(source, rect));
                test_hooks::reset();
                InclusiveRect r{0, 0, width - 1, height - 1};
                if (!whole) source.ClipBounds(rect, &r);
                const bool empty = r.right < r.left || r.bottom < r.top;
                QMV_FUZZ_CHECK(result == 0 || result == -1);
                if (empty) QMV_FUZZ_CHECK(result == -1);
                if (!empty && !failure.any()) QMV_FUZZ_CHECK(result == 0);
                if (result == 0) check_turn(source, r, quarters, out);
                break;
            }
            case 1: {  // any angle
                static const double angles[] = {90, 180, 270, -90, 450, 3.5, -2.25, 45, 0.01, 1e-9, 359.99, 30};
                const double angle = in.byte() % 4 == 3 ? in.any_double() : in.pick(angles);
                const int32_t frame = in.flag();
                failure.arm();
                const int32_t result = out.RotateArbitrary(source, angle, frame);
                test_hooks::reset();
                QMV_FUZZ_CHECK(result == 0 || result == -1);
                if (result != 0) {
                    QMV_FUZZ_CHECK(out.data == nullptr && out.width == 0);
                    break;
                }
                QMV_FUZZ_CHECK(out.bpp == 1 && out.width >= 1 && out.height >= 1 &&
                               out.stride >= (out.width + 7) / 8);
                // The spare row below the last is part of the block.
                unsigned sum = 0;
                for (int64_t i = 0; i < static_cast<int64_t>(out.height + 1) * out.stride; ++i) sum += out.data[i];
                (void)sum;
                double turns = fmod(angle, 360.0);
                if (turns < 0) turns += 360.0;
                if (turns == 90 || turns == 180 || turns == 270) {
                    check_turn(source, InclusiveRect{0, 0, width - 1, height - 1}, static_cast<int32_t>(turns) / 90,
                               out, frame != 0);
                } else if (!frame && any_ink(source)) {
                    QMV_FUZZ_CHECK(any_ink(out));
                }
                break;
            }
            default: {  // reduction
                static const int32_t factors[] = {2, 4, 8, 2, 4, 8, 1, 3, 0, 16};
                static const int32_t modes[] = {1, 2, 3, 1, 2, 3, 0, 4};
                const int32_t factor = in.pick(factors), mode = in.pick(modes);
                failure.arm();
                const int32_t result = out.CreateReduced(source, factor, mode);
                test_hooks::reset();
                QMV_FUZZ_CHECK(result == 0 || result == -1);
                const bool factor_ok = factor == 2 || factor == 4 || factor == 8;
                if (!factor_ok) QMV_FUZZ_CHECK(result == -1);
                if (factor_ok && !failure.any()) QMV_FUZZ_CHECK(result == 0);
                if (result == 0) check_reduction(source, factor, mode, out);
                break;
            }
        }
        QMV_FUZZ_CHECK(pixels.same_as(before));
    }
    QMV_FUZZ_CHECK(held.same_now());
    return 0;
}
