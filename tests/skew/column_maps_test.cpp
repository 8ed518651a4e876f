// The column-stored maps and the sheared profiles summed from them, against
// the row-stored count image and edge map and their projections.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "skew/column_maps.h"
#include "skew/edge_count_image.h"
#include "skew/skew_search.h"
#include "tests/support/bit_page.h"

namespace qmv::testing {
namespace {

// Checks maps stored by byte column, and the profiles summed from them, for exact equality with
// references computed row by row. map_cases picks the shapes and random_page fills them; a test
// then derives one margin and gives it to both the reference builders and reserve_workspace, so a
// row number means the same in either layout. reserve_workspace has to come before
// build_column_maps, and that before coarse_profiles or fine_profiles, whose results are read back
// through profile.
struct MapCase {
    int32_t width, height, max_angle;
    bool stripes = false;  // rows all ink and all paper in turn: every count as large as it gets
    bool island = false;   // ink only inside a small block off the middle: mostly blank columns and rows
};

// Random bytes of a given density, padding included, as a caller's page.
CABitmap random_page(TestRandom& rnd, const MapCase& c) {
    CABitmap page;
    const int32_t bytes = (c.width + 7) / 8;
    // Asks for up to 4 spare bytes a row; the loop below goes by page.stride, so those get ink
    // too. EXPECT is used because gtest's ASSERT macros need a function that returns void.
    EXPECT_EQ(page.Create(c.width, c.height, 1, bytes + rnd.below(5)), 0);
    const int32_t density = 1 + rnd.below(60);
    for (int32_t i = 0; i < page.height * page.stride; ++i) {
        const int32_t row = i / page.stride, column = i % page.stride;
        if (c.stripes) {
            page.data[i] = row % 2 ? 0xFF : 0x00;
        } else if (c.island) {
            // Both ends are exclusive: on the 600 x 500 page bytes is 75, so ink can fall in rows
            // 167 to 249 and byte columns 38 to 43.
            const bool inside = row > c.height / 3 && row < c.height / 2 && column > bytes / 2 && column < bytes / 2 + 7;
            page.data[i] = inside && rnd.below(3) == 0 ? static_cast<uint8_t>(rnd.next()) : 0;
        } else {
            page.data[i] = rnd.below(100) < density ? static_cast<uint8_t>(rnd.next()) : 0;
        }
    }
    return page;
}

// The random cases are drawn before any page is, from the same generator, so a test's seed settles
// both shapes and contents.
std::vector<MapCase> map_cases(TestRandom& rnd) {
    // Widths around whole vectors of byte columns, heights around whole
    // summing blocks, and the steepest maximum the search accepts.
    std::vector<MapCase> cases = {{1, 1, 10},    {8, 3, 10},     {127, 129, 10}, {128, 128, 45},
                                  {129, 127, 0}, {2480, 40, 10}, {1237, 300, 3}, {300, 17, 45},
                                  {1100, 150, 0, true}, {1100, 150, 10, true},
                                  {600, 500, 10, false, true}, {1300, 300, 45, false, true}};
    for (int32_t k = 0; k < 12; ++k) {
        cases.push_back({1 + rnd.below(400), 1 + rnd.below(400), k % 3 == 0 ? 45 : 10});
    }
    return cases;
}

uint8_t map_byte(const ColumnMaps& m, const uint8_t* map, int32_t row, int32_t column) {
    return map[column * m.column_step + row];
}

TEST(ColumnMaps, HoldTheCountImageAndTheEdgeMapColumnByColumn) {
    TestRandom rnd(31);
    for (const MapCase& c : map_cases(rnd)) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " up to " << c.max_angle);
        const CABitmap page = random_page(rnd, c);
        // A maximum angle of 0 must still give a margin of at least 1, since reserve_workspace
        // refuses 0.
        const int32_t margin = shear_margin(c.max_angle, (c.width + 7) / 8);
        CABitmap counts, edges;
        ASSERT_EQ(build_edge_count_image(&counts, page, margin, edge_counts_per_byte), 0);
        ASSERT_EQ(build_edge_map(&edges, page, margin), 0);
        SearchWorkspace work;
        ASSERT_EQ(reserve_workspace(&work, c.width, c.height, margin), 0);
        build_column_maps(page, &work);
        const ColumnMaps& m = work.maps;
        ASSERT_EQ(m.columns, (c.width + 7) / 8);
        ASSERT_GE(m.column_step, counts.height);
        for (int32_t l = 0; l < m.columns; ++l) {
            for (int32_t y = 0; y < counts.height; ++y) {
                const uint8_t edge = edges.data[static_cast<size_t>(y) * edges.stride + l];
                ASSERT_EQ(map_byte(m, m.counts, y, l), counts.data[static_cast<size_t>(y) * counts.stride + l])
                    << y << ", " << l;
                // Four counts of the even pixels 0, 2, 4 and 6 share one byte: all four in bits
                // 0-2, pixel 0 alone in bit 3, pixels 0 and 2 in bits 4-5, pixels 0, 2 and 4 in
                // bits 6-7. An edge byte of 0xFF gives 4 + 8 + 32 + 192 = 236, so the fields never
                // overlap.
                const int32_t evens = popcount_table[edge & 0xAA] | popcount_table[edge & 0x80] << 3 |
                                      popcount_table[edge & 0xA0] << 4 | popcount_table[edge & 0xA8] << 6;
                ASSERT_EQ(map_byte(m, m.even_counts, y, l), evens) << y << ", " << l;
            }
        }
    }
}

TEST(ColumnMaps, CoarseProfilesAreTheShearedSumsOfTheCountImage) {
    TestRandom rnd(32);
    for (const MapCase& c : map_cases(rnd)) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " up to " << c.max_angle);
        const CABitmap page = random_page(rnd, c);
        const int32_t bytes = (c.width + 7) / 8;
        const int32_t margin = shear_margin(c.max_angle, bytes);
        CABitmap counts;
        ASSERT_EQ(build_edge_count_image(&counts, page, margin, edge_counts_per_byte), 0);
        SearchWorkspace work;
        ASSERT_EQ(reserve_workspace(&work, c.width, c.height, margin), 0);
        build_column_maps(page, &work);
        const double step = c.max_angle / 10.0;
        coarse_profiles(&work, step);
        for (int32_t s = 0; s < 21; ++s) {
            // Slot 10 - a takes the shifts of slot 10 + a negated.
            const int32_t a = s < 10 ? 10 - s : s - 10;
            // Rows of shift per byte column, which is 8 pixels wide. With a step of 1 degree and a
            // = 10 this is about 1.41, so byte column 5 moves by 7 rows: down in slot 20, up in
            // slot 0.
            const double t8 = tan(a * step / 180.0 * 3.141592653589793) * 8.0;
            const uint16_t* got = work.profile(s);
            for (int32_t i = 0; i < c.height; ++i) {
                uint32_t sum = 0;
                for (int32_t l = 0; l < bytes; ++l) {
                    const int32_t d = int32_t(l * t8);
                    // The margin keeps this row index inside the count image when the shift is
                    // largest.
                    sum += counts.data[static_cast<size_t>(margin + i + (s < 10 ? -d : d)) * counts.stride + l];
                }
                ASSERT_EQ(got[i], uint16_t(sum)) << "slot " << s << " row " << i;
            }
        }
    }
}

TEST(ColumnMaps, FineProfilesAreTheEvenColumnProjectionsOfTheEdgeMap) {
    TestRandom rnd(33);
    for (const MapCase& c : map_cases(rnd)) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " up to " << c.max_angle);
        const CABitmap page = random_page(rnd, c);
        const int32_t margin = shear_margin(c.max_angle, (c.width + 7) / 8);
        CABitmap edges;
        ASSERT_EQ(build_edge_map(&edges, page, margin), 0);
        SearchWorkspace work;
        ASSERT_EQ(reserve_workspace(&work, c.width, c.height, margin), 0);
        build_column_maps(page, &work);
        // Both extremes and zero are pinned, and 18 random angles in between fill the 21 slots.
        // With a maximum of 0 all of them are zero.
        std::vector<double> angles = {double(c.max_angle), -double(c.max_angle), 0.0};
        while (angles.size() < 21) angles.push_back(c.max_angle * (2 * rnd.unit() - 1));
        fine_profiles(&work, angles.data(), 21);
        std::vector<int32_t> shear(static_cast<size_t>(c.width));
        std::vector<uint16_t> want(static_cast<size_t>(c.height));
        for (int32_t t = 0; t < 21; ++t) {
            project_edges_at_angle(edges, angles[size_t(t)], margin, want.data(), shear.data());
            const uint16_t* got = work.profile(t);
            for (int32_t i = 0; i < c.height; ++i) {
                ASSERT_EQ(got[i], want[size_t(i)]) << angles[size_t(t)] << " row " << i;
            }
        }
    }
}

TEST(ColumnMaps, WorkspaceRefusesSizesItCannotHold) {
    SearchWorkspace work;
    EXPECT_EQ(reserve_workspace(&work, 0, 10, 1), -1);
    EXPECT_EQ(reserve_workspace(&work, 10, 10, 0), -1);
    // Height plus margin alone passes 32 bits here, so the size has to be refused rather than
    // computed in int32_t.
    EXPECT_EQ(reserve_workspace(&work, INT32_MAX, INT32_MAX, INT32_MAX), -1);
}

}  // namespace
}  // namespace qmv::testing
