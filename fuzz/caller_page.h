// A caller's page for the export targets: the record and an exactly sized
// pixel block, as the input describes them.
//
// Depth 1, 8, 24 or another value; a text-like page or raw bytes; a stride
// that is short, exact, padded to 4 bytes, padded more, or huge; now and
// then a width, height or stride from anywhere in int32, or no pixels.
// Every page the exports accept has a block of stride x height bytes; a
// page they must refuse before reading gets a block of one byte, so that any
// read of it shows.
#ifndef QMV_FUZZ_CALLER_PAGE_H
#define QMV_FUZZ_CALLER_PAGE_H

#include <stdint.h>
#include <string.h>

#include "fuzz/fuzz_support.h"
#include "fuzz/text_page.h"
#include "include/qmvtilta.h"

namespace qmv::fuzz {

// Pages a run may take: the exports' work grows with the pixels, and every
// input has a few seconds under both sanitizers.
constexpr int64_t kMaxPageBytes = int64_t(1) << 21;
constexpr int64_t kMaxPagePixels = int64_t(1) << 20;
// Sides of generated text pages.
constexpr int32_t kMaxTextSide = 640;

struct CallerPage {
    ImageDesc desc{};
    Block pixels{1};
    bool accepted = false;  // the exports take its geometry and may read it
    bool text = false;

    static bool depth_measurable(int32_t bpp) { return bpp == 1 || bpp == 8 || bpp == 24; }

    // What the exports accept: pixels, a positive size and depth, rows of at
    // least their pixels' bytes, at most 2^31 - 1 bytes in all.
    static bool geometry_accepted(const ImageDesc& d) {
        if (!d.data || d.width < 1 || d.height < 1 || d.bpp < 1) return false;
        const int64_t row_bytes = (static_cast<int64_t>(d.width) * d.bpp + 7) / 8;
        return d.stride >= row_bytes && static_cast<int64_t>(d.height) * d.stride <= INT32_MAX;
    }

    // False when the input asks for a page too large to hold.
    bool make(Input& in) {
        static const int32_t depths[] = {1, 8, 24, 1, 8, 24, 1, 8, 24, 0, 2, 4, 7, 16, 23, 25, 32, -1, 255, 257};
        desc.bpp = in.pick(depths);
        text = in.byte() % 4 != 3;
        const TextPageShape shape = TextPageShape::from(in, kMaxTextSide);
        desc.width = shape.width;
        desc.height = shape.height;
        switch (in.byte() % 16) {
            case 13: desc.width = in.any_int(); break;
            case 14: desc.height = in.any_int(); break;
            case 15: desc.width = in.range(1, 4), desc.height = in.range(1, 4); break;
            default: break;
        }
        const int32_t depth = desc.bpp > 0 ? desc.bpp : 1;
        const int64_t row_bytes = (static_cast<int64_t>(desc.width) * depth + 7) / 8;
        int64_t stride;
        switch (in.byte() % 8) {
            case 1: stride = row_bytes; break;
            case 2: stride = row_bytes + in.range(1, 64); break;
            case 3: stride = row_bytes - in.range(1, 4); break;
            case 4: stride = in.any_int(); break;
            case 5: stride = row_bytes + in.range(1, 1 << 20); break;
            default: stride = ((row_bytes + 3) / 4) * 4; break;
        }
        desc.stride = stride > INT32_MAX || stride < INT32_MIN ? INT32_MAX : static_cast<int32_t>(stride);
        desc.bgr = in.byte() % 3 == 2 ? in.any_int() : in.byte() & 1;
        desc.size = in.any_int();  // not read
        static const int32_t resolutions[] = {300, 200, 600, 150, 72, 14, 13, 0, -300, 301, 1200, 2400,
                                              100000, 440000000, INT32_MAX, INT32_MIN};
        desc.xres = in.byte() % 8 == 7 ? in.any_int() : in.pick(resolutions);
        desc.yres = in.any_int();
        desc.left = in.any_int(), desc.top = in.any_int(), desc.right = in.any_int(), desc.bottom = in.any_int();

        desc.data = in.byte() == 255 ? nullptr : this;  // a stand-in until the block exists
        accepted = geometry_accepted(desc);
        if (!accepted) {
            if (desc.data) desc.data = pixels.data();
            return true;
        }
        const int64_t bytes = static_cast<int64_t>(desc.height) * desc.stride;
        if (bytes > kMaxPageBytes || static_cast<int64_t>(desc.width) * desc.height > kMaxPagePixels) return false;
        pixels = Block(static_cast<size_t>(bytes));
        desc.data = pixels.data();
        const bool drawable = text && desc.width == shape.width && desc.height == shape.height &&
                              depth_measurable(desc.bpp);
        if (drawable && desc.bpp == 1) {
            draw_text_page(shape, pixels.data(), desc.stride);
            // Padding bits of the last byte of each row are the caller's too.
            if (in.flag()) {
                for (int32_t y = 0; y < desc.height; ++y) pixels.data()[int64_t(y) * desc.stride + desc.stride - 1] |= 1;
            }
        } else if (drawable) {
            draw_text_page_gray(shape, desc.bpp, pixels.data(), desc.stride, in.byte());
        } else {
            size_t n;
            const uint8_t* raw = in.take(in.left(), &n);
            pixels.fill_from(raw, n);
        }
        return true;
    }
};

}  // namespace qmv::fuzz

#endif  // QMV_FUZZ_CALLER_PAGE_H
