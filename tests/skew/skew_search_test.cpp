// The projection-profile skew search against a plain per-pixel reference.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "platform/test_hooks.h"
#include "skew/edge_count_image.h"
#include "skew/skew_search.h"
#include "tests/support/bit_page.h"
#include "tests/support/text_pages.h"

namespace qmv::testing {
namespace {

// ---- reference: the search written out pixel by pixel ----

struct RefPage {
    // width and height count pixels, stride counts bytes. The pixels are borrowed, so the page
    // behind bits must outlive this record.
    int32_t width, height, stride;
    const uint8_t* bits;
    // Whole bytes of a row, padding included, as the bit operations see them.
    uint8_t byte(int32_t row, int32_t col) const {
        // Rows above and below the page read as blank, so shifted lookups need no clipping of
        // their own. The column is not checked: callers keep it below the byte width of a row.
        if (row < 0 || row >= height) return 0;
        return bits[size_t(row) * stride + col];
    }
};

double ref_tan(double degrees) { return tan(degrees / 180.0 * 3.141592653589793); }

// Median of three, stored at the first of the three positions, so the result sits one entry early
// and the last two entries become 0: {5, 1, 3, 9} gives {3, 3, 0, 0}. It reads from a copy because
// v is overwritten on the way. At least two entries are needed, or the index size() - 2 wraps; the
// 25-row minimum sees to that.
std::vector<uint16_t> ref_median(std::vector<uint16_t> v) {
    const std::vector<uint16_t> in = v;
    for (size_t i = 0; i + 2 < in.size(); ++i) {
        uint16_t t[3] = {in[i], in[i + 1], in[i + 2]};
        std::sort(t, t + 3);
        v[i] = t[1];
    }
    v[v.size() - 2] = v[v.size() - 1] = 0;
    return v;
}

// Sums the first n - 1 values but divides by n, so this is not the textbook variance. For {2, 4,
// 6} and n = 3 the sums are 6 and 20, and the score is (20 - 36 / 3) / 3. The tests compare angles
// exactly, so the types and the order of rounding matter here: a score that differs in the last
// bit can move the maximum.
double ref_variance(const std::vector<uint16_t>& v, size_t n) {
    long double s1 = 0, s2 = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        s1 += v[i];
        s2 += double(v[i]) * v[i];
    }
    const double a = double(s1);
    return (double(s2) - a * a / double(n)) / double(n);
}

// Among equal scores the lowest index wins, which is the most negative angle.
size_t first_max(const std::vector<double>& s) { return size_t(std::max_element(s.begin(), s.end()) - s.begin()); }

// 0 with the angle, as the search should compute it (no orientation vote).
int32_t reference_skew(const RefPage& p, double* angle, int32_t maxAngle = 10) {
    if (p.width < 25 || p.height < 25) {
        *angle = 0;
        return 0;
    }
    const int32_t bytes = (p.width + 7) / 8;
    // Margin rows for the largest shift across the whole bytes of a row. At 10 degrees and 400
    // pixels, 0.1763 * 400 + 1 = 71.5 gives 71. In this reference m cancels out again, since
    // edge() subtracts what its caller adds.
    const int32_t m = int32_t(ref_tan(maxAngle) * (bytes * 8) + 1.0);
    // Count of transitions below page row k, per byte; the last row against 0.
    auto count = [&](int32_t k, int32_t l) -> int32_t {
        // Row -1 counts as nothing, so the step from the blank area above into row 0 is left out
        // of the coarse profiles. The edge() lambda of the fine pass does count it.
        if (k < 0 || k >= p.height) return 0;
        return __builtin_popcount(unsigned(p.byte(k, l) ^ p.byte(k + 1, l)));
    };
    // 21 coarse angles run from -maxAngle to +maxAngle, with index 10 at zero; the default maximum
    // gives steps of one degree.
    const double step = maxAngle / 10.0;
    std::vector<std::vector<uint16_t>> coarse(21, std::vector<uint16_t>(size_t(p.height)));
    for (int32_t s = 0; s < 21; ++s) {
        const double t8 = ref_tan((s - 10) * step) * 8.0;
        for (int32_t k = 0; k < p.height; ++k) {
            uint32_t sum = 0;
            for (int32_t l = 0; l < bytes; ++l) {
                // The shift is truncated from its absolute value and the sign is applied
                // afterwards, so opposite angles shift by the same number of rows. At 5 degrees t8
                // is about 0.69991, and byte column 10 moves by 6 rows, not 7.
                const int32_t d = int32_t(l * fabs(t8));
                sum += uint32_t(count(s >= 10 ? k + d : k - d, l));
            }
            coarse[size_t(s)][size_t(k)] = uint16_t(sum);
        }
    }
    bool blank = true;
    // Only the unshifted profile decides, and its first and last rows are left out. A fully inked
    // page has its one transition below the last row and therefore counts as blank.
    for (int32_t k = 1; k <= p.height - 2; ++k) blank &= coarse[10][size_t(k)] == 0;
    if (blank) {
        *angle = 0;
        return 0;
    }
    std::vector<double> scores;
    for (auto& prof : coarse) {
        prof = ref_median(prof);
        // The length leaves out the two entries the median zeroed.
        scores.push_back(ref_variance(prof, size_t(p.height - 2)));
    }
    const int32_t best = int32_t(first_max(scores));
    // The fine pass covers one coarse step on either side of the best angle: index 13 gives 12 to
    // 14, which is 2 to 4 degrees at the default maximum. At either end of the scale the window is
    // a single step wide.
    const int32_t lo = best == 0 ? 0 : best == 20 ? 19 : best - 1;
    const int32_t hi = best == 0 ? 1 : best == 20 ? 20 : best + 1;
    const double lo_angle = (lo - 10) * step, range = (hi - 10) * step - lo_angle;
    auto edge = [&](int32_t row, int32_t x) -> bool {  // edge-map row (margins included)
        // Unlike count(), this has no guard on k, so k = -1 compares row 0 with blank and yields
        // the ink of row 0 itself.
        const int32_t k = row - m;  // page row k+1 against k
        const uint8_t a = p.byte(k + 1, x / 8), b = p.byte(k, x / 8);
        return ((a ^ b) >> (7 - x % 8)) & 1;
    };
    std::vector<std::vector<uint16_t>> fine(21, std::vector<uint16_t>(size_t(p.height)));
    for (int32_t t = 0; t < 21; ++t) {
        const double tn = ref_tan(t * range / 20.0 + lo_angle);
        for (int32_t i = 0; i < p.height; ++i) {
            uint32_t c = 0;
            // Samples every second pixel column, each with its own shift, where the coarse pass
            // shifts whole bytes. Padding bits are not looked at here.
            for (int32_t j = 0; j < p.width; j += 2) c += edge(m + i + int32_t(j * tn), j);
            fine[size_t(t)][size_t(i)] = uint16_t(c);
        }
        fine[size_t(t)] = ref_median(fine[size_t(t)]);
    }
    std::vector<double> fine_scores;
    for (int32_t g = 0; g < 19; ++g) {
        std::vector<uint16_t> blend(size_t(p.height));
        for (size_t i = 0; i < blend.size(); ++i) {
            // Weights the middle angle by a half and its neighbours by a quarter, rounding down
            // twice: neighbours 7 and 8 around 10 give (10 + 7) >> 1 = 8. Entry g is centred on
            // fine angle g + 1, hence the 1 added to the winning index below.
            blend[i] = uint16_t((fine[size_t(g + 1)][i] + ((fine[size_t(g)][i] + fine[size_t(g + 2)][i]) >> 1)) >> 1);
        }
        fine_scores.push_back(ref_variance(blend, blend.size()));
    }
    *angle = (int32_t(first_max(fine_scores)) + 1) * range / 20.0 + lo_angle;
    return 0;
}

// The vote is off by default because the reference has none; with it on, the two angles would not
// be comparable.
int32_t search(BitPage& p, double* angle, int32_t vote = 0) {
    const BitmapDesc d = p.desc();
    return detect_skew_in_image(d, 300, angle, vote, "", 10);
}

TEST(SkewSearch, MatchesThePerPixelReferenceExactly) {
    struct Case {
        int32_t width, height;
        double angle;
        int32_t pitch;
        bool ragged;
    };
    const Case cases[] = {
        {400, 300, 0.0, 40, true},  {333, 280, 2.6, 45, true},  {401, 257, -4.2, 50, false},
        {256, 400, 8.5, 70, true},  {390, 200, -9.7, 60, true}, {300, 333, 0.35, 40, false},
    };
    for (const Case& c : cases) {
        TextPageLayout layout;
        layout.width = c.width;
        layout.height = c.height;
        layout.angle = c.angle;
        layout.line_pitch = c.pitch;
        layout.x_height = 14;
        layout.margin = 20;
        layout.ragged = c.ragged;
        BitPage page = make_text_page(layout);
        // The two start values differ, so the comparison fails if neither side writes its angle.
        double want = -99, got = -77;
        ASSERT_EQ(reference_skew(RefPage{page.width, page.height, page.stride, page.bits.data()}, &want), 0);
        ASSERT_EQ(search(page, &got), 0);
        // Exact equality of doubles, with no tolerance: both sides have to pick the same indices
        // and also evaluate the final angle the same way.
        EXPECT_EQ(got, want) << c.width << "x" << c.height << " at " << c.angle;
    }
}

TEST(SkewSearch, MatchesTheReferenceOnNoiseAndPaddingBits) {
    // Whole-byte operations count the padding bits of the caller's rows too.
    TestRandom rnd(4);
    for (int32_t round = 0; round < 6; ++round) {
        BitPage page;
        page.width = 25 + rnd.below(200);
        page.height = 25 + rnd.below(150);
        // Up to four spare bytes per row. They hold noise as well, but lie past the bytes the
        // reference reads; the padding bits inside the last pixel byte do enter its coarse counts.
        page.stride = (page.width + 7) / 8 + rnd.below(5);
        page.bits.resize(size_t(page.stride) * page.height);
        const int32_t density = 2 + rnd.below(30);
        for (auto& b : page.bits) b = rnd.below(100) < density ? uint8_t(rnd.next()) : 0;
        double want = -99, got = -77;
        ASSERT_EQ(reference_skew(RefPage{page.width, page.height, page.stride, page.bits.data()}, &want), 0);
        ASSERT_EQ(search(page, &got), 0);
        EXPECT_EQ(got, want) << page.width << "x" << page.height;
    }
}

TEST(SkewSearch, SmallBlankAndFullPagesGiveZero) {
    struct Case {
        int32_t width, height;
        uint8_t fill;
    };
    // One column short, one row short, blank, and fully inked. The last has plenty of ink but no
    // transition that the blank check looks at.
    const Case cases[] = {{24, 1000, 0xFF}, {1000, 24, 0x81}, {300, 200, 0x00}, {300, 200, 0xFF}};
    for (const Case& c : cases) {
        BitPage page = BitPage::filled(c.width, c.height, c.fill);
        double angle = -5;
        // Small pages are answered before anything is allocated or voted on.
        if (c.width < 25 || c.height < 25) test_hooks::fail_heap_alloc_after(0);
        EXPECT_EQ(search(page, &angle, 1), 0);
        test_hooks::reset();
        EXPECT_EQ(angle, 0.0);
        angle = -5;
        EXPECT_EQ(search(page, &angle, 0), 0);
        EXPECT_EQ(angle, 0.0);
    }
}

TEST(SkewSearch, RefusesMaximaThatNeedMarginsWiderThanThePage) {
    BitPage page = make_text_page(TextPageLayout{});
    const BitmapDesc d = page.desc();
    double angle = 3;
    // A refused maximum must also leave the caller's angle alone, which the 3 set above shows.
    EXPECT_EQ(detect_skew_in_image(d, 300, &angle, 0, "", -1), -1);
    EXPECT_EQ(detect_skew_in_image(d, 300, &angle, 0, "", 46), -1);
    EXPECT_EQ(angle, 3.0);
}

TEST(SkewSearch, FailuresWriteNoAngleAndLeakNothing) {
    TextPageLayout layout;
    layout.width = 700;
    layout.height = 800;
    layout.angle = 1.3;
    BitPage page = make_text_page(layout);
    const auto before = page.bits;
    double want = 0;
    ASSERT_EQ(search(page, &want, 1), 0);
    // Taken after one complete run, so that blocks the first run may keep are not mistaken for
    // leaks.
    const long heap = test_hooks::live_heap_blocks(), global = test_hooks::live_global_blocks();
    int32_t heap_failures = 0;
    // Each round lets one more allocation succeed, until a run gets through without meeting the
    // failure. The loop ends only if the search reports each failed allocation instead of carrying
    // on.
    for (int32_t n = 0;; ++n) {
        test_hooks::fail_heap_alloc_after(n);
        double angle = 42;
        const int32_t r = search(page, &angle, 1);
        // The hook is cleared before the checks, so that a failure still pending cannot hit a
        // later allocation.
        test_hooks::reset();
        EXPECT_EQ(test_hooks::live_heap_blocks(), heap);
        if (r == 0) {
            EXPECT_EQ(angle, want);
            break;
        }
        ++heap_failures;
        EXPECT_EQ(r, -1);
        EXPECT_EQ(angle, 42.0);
    }
    EXPECT_GT(heap_failures, 10);  // the vote's windows, then the search's profiles and tables
    if (test_hooks::global_memory_hooks_available()) {
        for (int32_t n = 0;; ++n) {
            test_hooks::fail_global_alloc_after(n);
            double angle = 42;
            const int32_t r = search(page, &angle, 1);
            test_hooks::reset();
            EXPECT_EQ(test_hooks::live_global_blocks(), global);
            if (r == 0) break;
            // Any negative status will do here, whereas a heap failure has to answer exactly -1.
            EXPECT_LT(r, 0);
            EXPECT_EQ(angle, 42.0);
        }
    }
    EXPECT_EQ(page.bits, before);
}

TEST(EdgeCountImage, CountsTransitionsBetweenMargins) {
    CABitmap page;
    ASSERT_EQ(page.Create(20, 3, 1, 0), 0);
    const uint8_t rows[3][3] = {{0xF0, 0x0F, 0x80}, {0xFF, 0x0F, 0x00}, {0x01, 0x00, 0xC0}};
    for (int32_t y = 0; y < 3; ++y) memcpy(page.data + y * page.stride, rows[y], 3);
    CABitmap counts;
    ASSERT_EQ(build_edge_count_image(&counts, page, 2, edge_counts_per_byte), 0);
    ASSERT_EQ(counts.height, 7);
    ASSERT_EQ(counts.stride, page.stride);
    // Three page rows and a margin of 2 on both sides make 7 rows. Row 2 + k counts the bits that
    // differ between page rows k and k + 1, the last against blank: 0xF0 ^ 0xFF = 0x0F gives 4,
    // and 0xC0 against 0 gives 2. Row 1 stays 0 although page row 0 has ink.
    const uint8_t want[7][3] = {{0, 0, 0}, {0, 0, 0}, {4, 0, 1}, {7, 4, 2}, {1, 0, 2}, {0, 0, 0}, {0, 0, 0}};
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t b = 0; b < 3; ++b) EXPECT_EQ(counts.data[y * counts.stride + b], want[y][b]) << y << "," << b;
    }
    CABitmap halves;
    ASSERT_EQ(build_edge_count_image(&halves, page, 2, edge_counts_per_nibble, nullptr), 0);
    ASSERT_EQ(halves.width, 40);
    ASSERT_EQ(halves.stride, 2 * page.stride);
    EXPECT_EQ(halves.data[2 * halves.stride + 0], 0);  // 0xF0 ^ 0xFF = 0x0F
    EXPECT_EQ(halves.data[2 * halves.stride + 1], 4);
    EXPECT_EQ(halves.data[3 * halves.stride + 0], 4);  // 0xFF ^ 0x01 = 0xFE
    EXPECT_EQ(halves.data[3 * halves.stride + 1], 3);
    CABitmap pairs;
    ASSERT_EQ(build_edge_count_image(&pairs, page, 2, edge_counts_per_pair, nullptr), 0);
    ASSERT_EQ(pairs.stride, 4 * page.stride);
    const uint8_t pair_counts[4] = {2, 2, 2, 1};  // 0xFE in bit pairs
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(pairs.data[3 * pairs.stride + k], pair_counts[k]);
    EXPECT_EQ(build_edge_count_image(&halves, page, 2, 3, nullptr), -1);
}

// Without a path the image is made and no file written; a write that fails
// is a failure.
TEST(EdgeCountImage, DebugModeWritesOneBytePerPixelToTheGivenFile) {
    CABitmap page;
    ASSERT_EQ(page.Create(20, 3, 1, 0), 0);
    page.data[0] = 0x90;  // row 0: pixels 0 and 3
    const auto before = std::vector<uint8_t>(page.data, page.data + page.size);
    CABitmap unwritten, unwritable, out;
    EXPECT_EQ(build_edge_count_image(&unwritten, page, 2, edge_bits_to_file, nullptr), 0);
    EXPECT_EQ(build_edge_count_image(&unwritable, page, 2, edge_bits_to_file, "no_such_folder/edge_bits.bmp"), -1);
    const char* path = "edge_bits_debug_test.bmp";
    ASSERT_EQ(build_edge_count_image(&out, page, 2, edge_bits_to_file, path), 0);
    // Each pixel takes a whole byte of a 1-bit image, so 20 pixels become 160.
    ASSERT_EQ(out.width, 160);
    ASSERT_EQ(out.height, 7);
    ASSERT_EQ(out.stride, 8 * page.stride);
    // Row 1 (margin - 1) holds page row 0 itself, row 2 its transition to row 1.
    for (int32_t y : {1, 2}) {
        // A pixel's bit keeps the place it had in its source byte: pixel 3 is 0x80 >> 3 = 0x10, in
        // byte 3.
        EXPECT_EQ(out.data[y * out.stride + 0], 0x80);
        EXPECT_EQ(out.data[y * out.stride + 3], 0x10);
        EXPECT_EQ(out.data[y * out.stride + 1], 0x00);
    }
    EXPECT_EQ(std::vector<uint8_t>(page.data, page.data + page.size), before);
    ASSERT_EQ(unwritten.size, out.size);
    EXPECT_EQ(std::vector<uint8_t>(unwritten.data, unwritten.data + unwritten.size),
              std::vector<uint8_t>(out.data, out.data + out.size));
    FILE* f = fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    fseek(f, 0, SEEK_END);
    const long bytes = ftell(f);
    fclose(f);
    // Removed before the size is checked, so a wrong size leaves no file behind.
    remove(path);
    EXPECT_EQ(bytes, 54 + 8 + 7 * 20);  // headers, two palette entries, 7 rows of 160 pixels
}

}  // namespace
}  // namespace qmv::testing
