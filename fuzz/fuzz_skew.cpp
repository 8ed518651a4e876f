// The skew code on 1-bit pages of any size and content (text-like pages, so
// that the vote and the search get past their early exits, or raw bytes):
// connected-component labelling of any window, with and without the label
// image, the text-orientation vote and the projection-profile search, with
// an injected failure of the n-th heap block, movable block or lock.
//
// Checks: the page is never changed and no block outlives the call; a
// labelling lists every ink pixel of the clipped window in some box, every
// box inside the window and holding ink, ids in order, the largest byte
// area as its boxes give it, and on failure an all-zero list; the label
// image marks exactly the ink pixels, each with a box that holds it; the
// vote answers horizontal, vertical or undecided (failure only when made
// to fail); the search measures an angle that is a number within the range
// it searched, writes nothing when the text direction is undecided, and
// fails only when made to or given a maximum angle it does not take.
#include <math.h>
#include <string.h>

#include <vector>

#include "bilevel/cabitmap.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_page.h"
#include "tests/support/bit_page.h"
#include "skew/component_labels.h"
#include "skew/orientation_vote.h"
#include "skew/skew_search.h"

using namespace qmv;
using namespace qmv::fuzz;

namespace {

using qmv::testing::bit_of;

bool all_zero(const ComponentList& list) {
    return list.left == 0 && list.top == 0 && list.right == 0 && list.bottom == 0 && list.boxes == nullptr &&
           list.count == 0 && list.max_byte_area == 0 && list.reserved == 0;
}

bool holds(const ComponentBox& b, int32_t x, int32_t y) { return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1; }

// Sums over the rectangles of a window, each in constant time: inclusive
// prefix sums with a zero row and column in front.
class WindowSums {
public:
    WindowSums(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left_(left), top_(top), w_(right - left + 1), h_(bottom - top + 1),
          sums_(static_cast<size_t>(w_ + 1) * (h_ + 1), 0) {}
    // value(x, y) for every pixel of the window, then the sums.
    template <class F>
    void build(F value) {
        for (int32_t y = 0; y < h_; ++y) {
            for (int32_t x = 0; x < w_; ++x) {
                at(x + 1, y + 1) = value(left_ + x, top_ + y) + at(x, y + 1) + at(x + 1, y) - at(x, y);
            }
        }
    }
    int64_t sum(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        x0 -= left_, x1 -= left_, y0 -= top_, y1 -= top_;
        return at(x1 + 1, y1 + 1) - at(x0, y1 + 1) - at(x1 + 1, y0) + at(x0, y0);
    }

private:
    int64_t& at(int32_t x, int32_t y) { return sums_[static_cast<size_t>(y) * (w_ + 1) + x]; }
    int64_t at(int32_t x, int32_t y) const { return sums_[static_cast<size_t>(y) * (w_ + 1) + x]; }
    int32_t left_, top_, w_, h_;
    std::vector<int64_t> sums_;
};

// The list of a labelling that succeeded, and its label image when made.
void check_labels(const CABitmap& page, const ComponentList& list, const CABitmap* image) {
    QMV_FUZZ_CHECK(list.count >= 0 && list.boxes != nullptr);
    const ComponentBox& zero = list.boxes[0];
    QMV_FUZZ_CHECK(zero.x0 == 0 && zero.y0 == 0 && zero.x1 == 0 && zero.y1 == 0 && zero.id == 0);
    if (list.right < list.left || list.bottom < list.top) {  // a window without pixels
        QMV_FUZZ_CHECK(list.count == 0 && list.max_byte_area == 0);
        return;
    }
    WindowSums ink_sums(list.left, list.top, list.right, list.bottom);
    ink_sums.build([&](int32_t x, int32_t y) { return bit_of(page, x, y) ? 1 : 0; });
    if (list.count == 0) {
        QMV_FUZZ_CHECK(list.max_byte_area == 0 && ink_sums.sum(list.left, list.top, list.right, list.bottom) == 0);
        return;
    }
    // How many boxes hold each pixel: +1 and -1 at the corners of every
    // box, summed.
    const int32_t w = list.right - list.left + 1, h = list.bottom - list.top + 1;
    std::vector<int64_t> corners(static_cast<size_t>(w + 1) * (h + 1), 0);
    auto corner = [&](int32_t x, int32_t y) -> int64_t& {
        return corners[static_cast<size_t>(y - list.top) * (w + 1) + (x - list.left)];
    };
    int32_t largest = 0;
    for (int32_t k = 1; k <= list.count; ++k) {
        const ComponentBox& b = list.boxes[k];
        QMV_FUZZ_CHECK(b.id == k && b.reserved == 0);
        QMV_FUZZ_CHECK(b.x0 <= b.x1 && b.y0 <= b.y1);
        QMV_FUZZ_CHECK(b.x0 >= list.left && b.x1 <= list.right && b.y0 >= list.top && b.y1 <= list.bottom);
        QMV_FUZZ_CHECK(ink_sums.sum(b.x0, b.y0, b.x1, b.y1) > 0);
        const int32_t area = ((b.x1 - b.x0 + 8) / 8) * (b.y1 - b.y0 + 1);
        if (area > largest) largest = area;
        corner(b.x0, b.y0) += 1;
        corner(b.x1 + 1, b.y0) -= 1;
        corner(b.x0, b.y1 + 1) -= 1;
        corner(b.x1 + 1, b.y1 + 1) += 1;
    }
    QMV_FUZZ_CHECK(list.max_byte_area == largest);
    std::vector<int64_t> row(static_cast<size_t>(w) + 1, 0);  // running column sums of the corners
    for (int32_t y = list.top; y <= list.bottom; ++y) {
        int64_t boxes_here = 0;
        for (int32_t x = list.left; x <= list.right; ++x) {
            row[x - list.left] += corner(x, y);
            boxes_here += row[x - list.left];
            const bool is_ink = bit_of(page, x, y);
            if (is_ink) QMV_FUZZ_CHECK(boxes_here > 0);
            if (!image) continue;
            uint16_t id;
            memcpy(&id, image->data + static_cast<ptrdiff_t>(y - list.top) * image->stride +
                            2 * static_cast<ptrdiff_t>(x - list.left),
                   sizeof id);
            QMV_FUZZ_CHECK((id != 0) == is_ink);
            if (is_ink) QMV_FUZZ_CHECK(id <= list.count && holds(list.boxes[id], x, y));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const InjectedFailure failure = InjectedFailure::from(in);
    const int operation = in.byte() % 4;
    const bool text = in.byte() % 4 != 3;
    TextPageShape shape = TextPageShape::from(in, 480);
    if (in.byte() % 32 == 31) shape.width = in.range(32760, 33000), shape.height = in.range(1, 3);
    const int32_t width = shape.width, height = shape.height;
    const int32_t stride = ((width + 31) / 32) * 4 + (in.byte() % 4 == 3 ? in.range(1, 8) : 0);
    Block pixels(static_cast<size_t>(stride) * height);
    if (text) {
        draw_text_page(shape, pixels.data(), stride);
    } else {
        size_t n;
        const uint8_t* raw = in.take(in.range(0, 512), &n);
        pixels.fill_from(raw, n);
    }
    const Block before = pixels;
    const bool labelled_side = width < kLabelCoordinateLimit && height < kLabelCoordinateLimit;
    const HeapAndBlocks held;
    {
        CABitmap page;
        page.Attach(width, height, 1, stride, pixels.data());
        switch (operation) {
            case 0: {  // labelling
                // Braces: the choices are read in order.
                InclusiveRect window{0, 0, width - 1, height - 1};
                switch (in.byte() % 4) {
                    case 0: break;
                    case 1:
                        window = InclusiveRect{in.range(-20, width + 20), in.range(-20, height + 20),
                                               in.range(-20, width + 20), in.range(-20, height + 20)};
                        break;
                    default: window = InclusiveRect{in.any_int(), in.any_int(), in.any_int(), in.any_int()}; break;
                }
                const bool whole = in.byte() % 4 == 0;
                const bool with_image = in.flag();
                ComponentList list;
                memset(&list, 0x5C, sizeof list);
                CABitmap image;
                failure.arm();
                int32_t result;
                if (with_image) {
                    result = whole ? label_all_components_to_image(page, &list, &image)
                                   : label_components_to_image(page, &list, &image, window);
                } else {
                    result = whole ? label_all_components(page, &list) : label_components(page, &list, window);
                }
                test_hooks::reset();
                QMV_FUZZ_CHECK(result == 0 || result < 0);
                if (result == 0) {
                    check_labels(page, list, with_image ? &image : nullptr);
                } else {
                    QMV_FUZZ_CHECK(all_zero(list));
                    // Memory, the coordinate limit, or one strip's labels for
                    // the image.
                    if (!failure.any() && !with_image) QMV_FUZZ_CHECK(!labelled_side);
                }
                free_component_list(&list);
                break;
            }
            case 1: {  // the vote
                OriginSizeRect window{0, 0, width, height};
                if (in.flag()) window = {in.range(-50, width), in.range(-50, height), in.range(-8, width + 50),
                                         in.range(-8, height + 50)};
                static const int32_t resolutions[] = {300, 200, 150, 600, 100, 72, 14, 13, 0, -1, 301, 1200};
                const int32_t resolution = in.byte() % 8 == 7 ? in.any_int() : in.pick(resolutions);
                failure.arm();
                const int32_t result = detect_text_orientation(page, window, resolution);
                test_hooks::reset();
                QMV_FUZZ_CHECK(result == orientation_horizontal || result == orientation_vertical ||
                               result == orientation_undecided || result == -1);
                if (result == -1) QMV_FUZZ_CHECK(failure.any() || !labelled_side);
                break;
            }
            default: {  // the search
                static const int32_t resolutions[] = {300, 200, 150, 600, 100, 72, 14, 0, 301, 1200};
                const int32_t resolution = in.byte() % 8 == 7 ? in.any_int() : in.pick(resolutions);
                const int32_t vote = in.byte() % 4 == 3 ? 0 : 1;
                static const int32_t limits[] = {10, 10, 5, 1, 20, 0, -10, 45, 89};
                const int32_t max_angle = in.pick(limits);
                const double sentinel = -9999.5;
                double angle = sentinel;
                failure.arm();
                int32_t result;
                if (in.flag()) {
                    result = detect_skew(page, resolution, &angle, vote, "", max_angle);
                } else {
                    BitmapDesc desc;
                    page.ExportRecord(&desc);
                    result = detect_skew_in_image(desc, resolution, &angle, vote, "", max_angle);
                }
                test_hooks::reset();
                QMV_FUZZ_CHECK(result == 0 || result == -1 || result == orientation_undecided);
                if (result == orientation_undecided) QMV_FUZZ_CHECK(vote && angle == sentinel);
                if (result == 0) {
                    QMV_FUZZ_CHECK(isfinite(angle));
                    if (max_angle > 0) QMV_FUZZ_CHECK(fabs(angle) <= 1.2 * max_angle);
                }
                // The search takes maxima of 0 to 45 degrees.
                const bool limit_taken = max_angle >= 0 && max_angle <= 45;
                if (result == -1) QMV_FUZZ_CHECK(failure.any() || !labelled_side || !limit_taken);
                break;
            }
        }
        QMV_FUZZ_CHECK(pixels.same_as(before));
    }
    QMV_FUZZ_CHECK(held.same_now());
    return 0;
}
