// The references of the component-labelling tests: a flood fill over a
// window of a 1-bit page, the labels a pass of the strip scan makes, the
// list a window should give, random pages and the label image's pixels.
#ifndef QMV_TESTS_SKEW_LABELLING_REFERENCE_H
#define QMV_TESTS_SKEW_LABELLING_REFERENCE_H

#include <gtest/gtest.h>
#include <stdint.h>

#include <utility>
#include <vector>

#include "skew/component_labels.h"
#include "tests/support/bit_page.h"

namespace qmv::testing {

struct RefBox {
    int32_t x0, y0, x1, y1;
};

// 8-connected components of the set pixels inside the window, in the order
// of their first pixel in raster order, with their exact boxes.
inline std::vector<RefBox> flood_components(const CABitmap& b, int32_t left, int32_t top, int32_t right,
                                            int32_t bottom) {
    const int32_t w = right - left + 1, h = bottom - top + 1;
    std::vector<char> seen(static_cast<size_t>(w) * h, 0);
    std::vector<RefBox> out;
    std::vector<std::pair<int32_t, int32_t>> stack;
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            if (!bit_of(b, x, y) || seen[(y - top) * w + (x - left)]) continue;
            RefBox box{x, y, x, y};
            stack.assign(1, {x, y});
            seen[(y - top) * w + (x - left)] = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                box.x0 = std::min(box.x0, px);
                box.x1 = std::max(box.x1, px);
                box.y0 = std::min(box.y0, py);
                box.y1 = std::max(box.y1, py);
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = px + dx, ny = py + dy;
                        if (nx < left || nx > right || ny < top || ny > bottom) continue;
                        char& s = seen[(ny - top) * w + (nx - left)];
                        if (s || !bit_of(b, nx, ny)) continue;
                        s = 1;
                        stack.push_back({nx, ny});
                    }
                }
            }
            out.push_back(box);
        }
    }
    return out;
}

// New provisional labels of one pass: a run makes one when no touching
// previous-row pixel is visible at its start (row -1: a blank row).
inline int32_t new_labels_in_pass(const CABitmap& b, int32_t left, int32_t right, int32_t prevRow,
                                  int32_t curRow) {
    auto ink = [&](int32_t row, int32_t x) { return row >= 0 && x >= left && x <= right && bit_of(b, x, row); };
    int32_t made = 0;
    for (int32_t s = left; s <= right; ++s) {
        if (!ink(curRow, s) || ink(curRow, s - 1)) continue;
        int32_t e = s;
        while (ink(curRow, e + 1)) ++e;
        const int32_t e4 = s | 3;  // last column of the run's first half-byte
        bool seen = false;
        for (int32_t x = s - 1; x <= std::min(e + 1, e4); ++x) seen |= ink(prevRow, x);
        if (e >= e4) seen |= ink(prevRow, e4 + 1);
        if (e >= e4 + 1) seen |= ink(prevRow, e4 + 2);
        if (e >= e4 + 4) seen |= ink(prevRow, e4 + 4);
        if (!seen) ++made;
    }
    return made;
}

// The row ranges of the strips a window is labelled in.
inline std::vector<std::pair<int32_t, int32_t>> strip_rows(const CABitmap& b, int32_t left, int32_t top, int32_t right,
                                                           int32_t bottom) {
    const int32_t capacity = label_capacity(left, top, right, bottom);
    const auto limit = static_cast<uint16_t>(capacity - (right - left + 2) / 2);
    std::vector<std::pair<int32_t, int32_t>> strips;
    int32_t s = top;
    for (;;) {
        int32_t made = 0;
        bool stopped = false;
        for (int32_t i = s; i <= bottom + 1; ++i) {
            if (limit < made) {
                strips.push_back({s, i - 1});
                s = i - 1;
                stopped = true;
                break;
            }
            made += new_labels_in_pass(b, left, right, i == s ? -1 : i - 1, i <= bottom ? i : -1);
        }
        if (!stopped) break;
    }
    strips.push_back({s, bottom});
    return strips;
}

// The list label_components must give: each strip's components in turn.
inline std::vector<RefBox> expected_list(const CABitmap& b, int32_t left, int32_t top, int32_t right,
                                         int32_t bottom) {
    std::vector<RefBox> all;
    for (const auto& [first, last] : strip_rows(b, left, top, right, bottom)) {
        const auto part = flood_components(b, left, first, right, last);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

inline void expect_list(const ComponentList& list, const std::vector<RefBox>& want, const InclusiveRect& clipped) {
    EXPECT_EQ(list.left, clipped.left);
    EXPECT_EQ(list.top, clipped.top);
    EXPECT_EQ(list.right, clipped.right);
    EXPECT_EQ(list.bottom, clipped.bottom);
    EXPECT_EQ(list.reserved, 0);
    ASSERT_EQ(list.count, static_cast<int32_t>(want.size()));
    ASSERT_NE(list.boxes, nullptr);
    const ComponentBox zero{};
    EXPECT_EQ(memcmp(&list.boxes[0], &zero, sizeof zero), 0);
    int32_t area = 0;
    for (int32_t k = 1; k <= list.count; ++k) {
        const ComponentBox& got = list.boxes[k];
        const RefBox& w = want[k - 1];
        ASSERT_EQ(got.x0, w.x0) << "entry " << k;
        ASSERT_EQ(got.y0, w.y0) << "entry " << k;
        ASSERT_EQ(got.x1, w.x1) << "entry " << k;
        ASSERT_EQ(got.y1, w.y1) << "entry " << k;
        ASSERT_EQ(got.id, k);
        ASSERT_EQ(got.reserved, 0);
        area = std::max(area, ((w.x1 - w.x0 + 8) / 8) * (w.y1 - w.y0 + 1));
    }
    EXPECT_EQ(list.max_byte_area, area);
}

inline void fill_random(CABitmap& b, TestRandom& rnd, double density) {
    for (int32_t y = 0; y < b.height; ++y) {
        for (int32_t x = 0; x < b.width; ++x) {
            if (rnd.unit() < density) set_bit(b, x, y);
        }
    }
}

inline uint16_t label_at(const CABitmap& image, int32_t x, int32_t y) {
    const uint8_t* p = image.data + static_cast<size_t>(y) * image.stride + 2 * x;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}


}  // namespace qmv::testing

#endif  // QMV_TESTS_SKEW_LABELLING_REFERENCE_H
