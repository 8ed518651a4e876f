// The right-angle path of rotate_region and its copy kernels, on every
// build this processor runs, against a per-pixel reference of the forward
// map.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <array>
#include <random>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/warp_image.h"
#include "warp/contract.h"

namespace qmv {
namespace {

using testing::WarpImage;

constexpr int32_t kAnyInterpolation = 3;  // not a code: the right-angle path never looks at it

// Sizes that both the test images and the reference copy are built from. pitch and written differ
// only for layout 2, where a pixel has four samples but a copy writes three, so the fourth
// destination sample has to survive the call.
struct Format {
    int32_t code, layout, type_group;
    int32_t element;  // bytes per sample
    int32_t planes;   // 1 for interleaved layouts
    int32_t pitch;    // bytes from one pixel to the next within a plane
    int32_t written;  // bytes a copy writes per pixel and plane
};

// The sizes of a format as this test states them, apart from the list of
// formats that the copies are made from.
Format describe(int32_t code) {
    // Indexed by type group, whose order is not by size: group 1 is the 4-byte type and group 2
    // the 2-byte one.
    static const int32_t kElement[4] = {1, 4, 2, 8};
    // Samples per pixel within one plane, which is why the planar layouts 3 and 5 count 1 here and
    // get their 3 or 4 from planes instead.
    static const int32_t kSamples[6] = {1, 3, 4, 1, 4, 1};
    static const int32_t kWritten[6] = {1, 3, 3, 1, 4, 1};
    Format f;
    f.code = code;
    f.layout = code & 7;
    f.type_group = code >> 3;
    f.element = kElement[f.type_group];
    f.planes = f.layout == layout_3pl ? 3 : f.layout == layout_4pl ? 4 : 1;
    f.pitch = kSamples[f.layout] * f.element;
    f.written = kWritten[f.layout] * f.element;
    return f;
}

// An image of one format, rows `pad` bytes longer than their pixels,
// stored bottom-up when asked, pixel (0, 0) `offset` bytes into its blocks
// so that pixels need not be aligned.
WarpImage image_of(const Format& f, int32_t w, int32_t h, int32_t pad, bool bottom_up = false, size_t offset = 0) {
    return WarpImage(f.code, w, h, pad, 0, bottom_up ? testing::RowOrder::bottom_up : testing::RowOrder::top_down,
                     offset);
}

void fill_random(WarpImage& image, uint32_t seed) {
    std::mt19937 random(seed);
    for (auto& plane : image.planes) {
        for (size_t i = 0; i < plane.size(); i += 4) {
            const uint32_t word = random();
            memcpy(&plane[i], &word, plane.size() - i < 4 ? plane.size() - i : 4);
        }
    }
}

struct Roi {
    int32_t x, y, w, h;
};

// Where (ix, iy) puts the top-left corner of the turned box of `clipped`.
void shift_for_box(int32_t k, const Roi& clipped, int32_t left, int32_t top, int64_t* ix, int64_t* iy) {
    // Inclusive corners. Each angle picks the source corner that lands at the top left and solves
    // the forward map for the shift. At 90 degrees that map is x = ix + sy, y = iy - sx, so the
    // corner is (x1, y0). For the region {2, 3, 41, 33} with the box at (7, 6), x1 is 42, which
    // gives ix = 7 - 3 = 4 and iy = 6 + 42 = 48.
    const int64_t x0 = clipped.x, y0 = clipped.y, x1 = x0 + clipped.w - 1, y1 = y0 + clipped.h - 1;
    if (k == 90) {
        *ix = left - y0, *iy = top + x1;
    } else if (k == 180) {
        *ix = left + x1, *iy = top + y1;
    } else {
        *ix = left + y1, *iy = top - x0;
    }
}

// Every destination pixel of dstRoi whose source under the forward map lies
// in the clipped source region gets that source pixel's written bytes.
void reference_rotation(WarpImage& src, const Roi& clipped, WarpImage& dst, const Roi& dst_roi, int32_t k,
                        int64_t ix, int64_t iy) {
    const Format f = describe(src.format);
    for (int64_t y = dst_roi.y; y < dst_roi.y + dst_roi.h; ++y) {
        for (int64_t x = dst_roi.x; x < dst_roi.x + dst_roi.w; ++x) {
            int64_t sx, sy;
            if (k == 90) {
                sx = iy - y, sy = x - ix;
            } else if (k == 180) {
                sx = ix - x, sy = iy - y;
            } else {
                sx = y - iy, sy = ix - x;
            }
            if (sx < clipped.x || sx >= clipped.x + clipped.w || sy < clipped.y || sy >= clipped.y + clipped.h) {
                continue;
            }
            for (int32_t p = 0; p < f.planes; ++p) {
                memcpy(dst.at(p, static_cast<int32_t>(x), static_cast<int32_t>(y)),
                       src.at(p, static_cast<int32_t>(sx), static_cast<int32_t>(sy)), f.written);
            }
        }
    }
}

// One placement of source region, destination region and turned box, run for every format and
// angle. The box swaps width and height at 90 and 270 degrees, so the same entry exercises
// different column counts.
struct Geometry {
    const char* name;
    int32_t src_w, src_h, src_pad;
    bool bottom_up;
    size_t offset;
    Roi src_roi;
    Roi dst_roi;
    int32_t box_left, box_top;  // where the turned box's corner is put
};

// Destination images are 90 x 80 pixels with 5 bytes of row padding.
const Geometry kGeometries[] = {
    // 33 and 41 destination columns cross the strips of 32 and 16.
    {"inside", 45, 40, 7, false, 0, {2, 3, 41, 33}, {5, 4, 80, 70}, 7, 6},
    // The region runs past the source image; the box is cut on two sides.
    {"clipped and cut", 50, 45, 0, false, 0, {10, 5, 100, 100}, {4, 3, 70, 72}, 0, 50},
    // 70 columns: 32 + 32 + 6 and 16 * 4 + 6; bottom-up source, odd start.
    {"bottom-up, unaligned", 20, 70, 3, true, 1, {0, 0, 20, 70}, {1, 2, 72, 77}, 2, -10},
    {"one pixel", 9, 9, 0, false, 0, {8, 8, 5, 5}, {0, 0, 90, 80}, 89, 79},
};

// Cuts only at the right and bottom edges, so a geometry's region must start inside the image with
// no negative coordinates. {10, 5, 100, 100} in a 50 x 45 image becomes {10, 5, 40, 40}.
Roi clip(const Geometry& g) {
    Roi r = g.src_roi;
    r.w = r.w < g.src_w - r.x ? r.w : g.src_w - r.x;
    r.h = r.h < g.src_h - r.y ? r.h : g.src_h - r.y;
    return r;
}

class RightAnglePath : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(RightAnglePath);

TEST_P(RightAnglePath, EveryFormatAndAngleMatchesThePerPixelReference) {
    const auto rotate = QMV_PER_BUILD(rotate_region);
    for (int32_t code : testing::kAllPixelFormats) {
        SCOPED_TRACE(code);
        const Format f = describe(code);
        for (const Geometry& g : kGeometries) {
            SCOPED_TRACE(g.name);
            for (int32_t k : {90, 180, 270}) {
                SCOPED_TRACE(k);
                WarpImage src = image_of(f, g.src_w, g.src_h, g.src_pad, g.bottom_up, g.offset);
                fill_random(src, static_cast<uint32_t>(code * 1000 + k));
                WarpImage dst = image_of(f, 90, 80, 5), expected = image_of(f, 90, 80, 5);
                fill_random(dst, 7);
                fill_random(expected, 7);
                const Roi clipped = clip(g);
                int64_t ix, iy;
                shift_for_box(k, clipped, g.box_left, g.box_top, &ix, &iy);
                reference_rotation(src, clipped, expected, g.dst_roi, k, ix, iy);

                const Roi& s = g.src_roi;
                const Roi& d = g.dst_roi;
                ASSERT_EQ(rotate[build.index](src.arg(), g.src_w, g.src_h, src.step, s.x, s.y, s.w, s.h,
                                              dst.arg(), dst.step, d.x, d.y, d.w, d.h, code, k,
                                              static_cast<double>(ix), static_cast<double>(iy),
                                              kAnyInterpolation),
                          status_ok);
                for (int32_t p = 0; p < f.planes; ++p) ASSERT_EQ(dst.planes[p], expected.planes[p]) << "plane " << p;
            }
        }
    }
}

TEST_P(RightAnglePath, FloatSamplesMoveBitForBit) {
    const uint32_t f32_bits[] = {0x7F800001u, 0x7FC12345u, 0x80000000u, 0xFF800000u, 0x00000001u, 0x7FBFFFFFu};
    const uint64_t f64_bits[] = {0x7FF0000000000001ull, 0x7FF8DEADBEEF0001ull, 0x8000000000000000ull,
                                 0x0000000000000001ull, 0xFFF7FFFFFFFFFFFFull};
    const auto rotate = QMV_PER_BUILD(rotate_region);
    for (int32_t code : {make_pixel_format(type_f32, layout_3ch), make_pixel_format(type_f64, layout_4ch)}) {
        const Format f = describe(code);
        WarpImage src = image_of(f, 6, 5, 0);
        for (size_t i = 0; i < src.planes[0].size() / f.element; ++i) {
            if (f.element == 4) {
                memcpy(&src.planes[0][i * 4], &f32_bits[i % 6], 4);
            } else {
                memcpy(&src.planes[0][i * 8], &f64_bits[i % 5], 8);
            }
        }
        for (int32_t k : {90, 180, 270}) {
            WarpImage dst = image_of(f, 6, 6, 0), expected = image_of(f, 6, 6, 0);
            int64_t ix, iy;
            shift_for_box(k, {0, 0, 6, 5}, 0, 0, &ix, &iy);
            reference_rotation(src, {0, 0, 6, 5}, expected, {0, 0, 6, 6}, k, ix, iy);
            ASSERT_EQ(rotate[build.index](src.arg(), 6, 5, src.step, 0, 0, 6, 5, dst.arg(), dst.step, 0, 0, 6, 6,
                                          code, k, static_cast<double>(ix), static_cast<double>(iy), 2),
                      status_ok);
            EXPECT_EQ(dst.planes[0], expected.planes[0]) << k;
        }
    }
}

// The 4 x 3 page of the examples: pixel (x, y) holds 10 * y + x.
struct SmallPage {
    // Values run from 0 to 23, so the 0xEE that fills out cannot be mistaken for a copied pixel.
    uint8_t pixels[3][4];
    uint8_t out[4][4];
    SmallPage() {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) pixels[y][x] = static_cast<uint8_t>(10 * y + x);
        }
        memset(out, 0xEE, sizeof out);
    }
    // Turns the whole page into out, with the shift (xs, ys) and the destination region d. Both
    // images have 4-byte rows by default.
    int32_t rotate(int build, double angle, double xs, double ys, Roi d, int32_t out_step = 4) {
        return QMV_PER_BUILD(rotate_region)[build](pixels, 4, 3, 4, 0, 0, 4, 3, out, out_step, d.x, d.y, d.w, d.h,
                                                   make_pixel_format(type_u8, layout_1ch), angle, xs, ys,
                                                   kAnyInterpolation);
    }
};

TEST_P(RightAnglePath, SmallPageAtEachRightAngleAndItsEquivalents) {
    // 90: destination row i is source column 3 - i, top to bottom.
    for (double angle : {90.0, 450.0, -270.0, 360.0 * 4294967296.0 + 90.0}) {
        SmallPage page;
        ASSERT_EQ(page.rotate(build.index, angle, 0, 3, {0, 0, 3, 4}), status_ok) << angle;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 3; ++j) EXPECT_EQ(page.out[i][j], page.pixels[j][3 - i]) << angle;
        }
        EXPECT_EQ(page.out[0][3], 0xEE);  // outside the destination region
    }
    // 270: destination row i is source column i, bottom to top.
    for (double angle : {270.0, -90.0, 630.0, -450.0}) {
        SmallPage page;
        ASSERT_EQ(page.rotate(build.index, angle, 2, 0, {0, 0, 3, 4}), status_ok) << angle;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 3; ++j) EXPECT_EQ(page.out[i][j], page.pixels[2 - j][i]) << angle;
        }
    }
    // 180: destination (x, y) is source (3 - x, 2 - y).
    for (double angle : {180.0, -180.0, 540.0}) {
        SmallPage page;
        ASSERT_EQ(page.rotate(build.index, angle, 3, 2, {0, 0, 4, 3}), status_ok) << angle;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) EXPECT_EQ(page.out[y][x], page.pixels[2 - y][3 - x]) << angle;
        }
    }
}

TEST_P(RightAnglePath, BoxCutByTheDestinationRegionOrMissingIt) {
    // Shift (3, 2) at 180 puts the box at columns 0..3; (1, 2) puts it at -2..1.
    SmallPage cut;
    ASSERT_EQ(cut.rotate(build.index, 180, 1, 2, {0, 1, 4, 2}), status_ok);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool covered = y >= 1 && x <= 1;
            EXPECT_EQ(cut.out[y][x], covered ? cut.pixels[2 - y][1 - x] : 0xEE) << x << "," << y;
        }
    }
    // Entirely left of the region: nothing written.
    SmallPage missed;
    EXPECT_EQ(missed.rotate(build.index, 180, -1, 2, {0, 0, 4, 3}), status_no_source_overlap);
    EXPECT_EQ(missed.rotate(build.index, 90, 0, 3, {3, 0, 1, 4}), status_no_source_overlap);
    for (auto& row : missed.out) {
        for (uint8_t v : row) EXPECT_EQ(v, 0xEE);
    }
}

TEST_P(RightAnglePath, ChecksInTheirOrder) {
    uint8_t pixels[16] = {};
    uint8_t out[16] = {};
    uint8_t plane[16] = {};
    const void* no_third[3] = {plane, plane, nullptr};
    void* planes[4] = {plane, plane, plane, plane};
    const int32_t u8_1ch = make_pixel_format(type_u8, layout_1ch);
    const int32_t u8_3pl = make_pixel_format(type_u8, layout_3pl);
    const int32_t u8_4pl = make_pixel_format(type_u8, layout_4pl);
    void* four_of_three[4] = {plane, plane, plane, nullptr};
    struct Case {
        const char* name;
        const void* src;
        int32_t src_w, src_h, sx, sy, sw, sh;
        void* dst;
        int32_t dx, dy, dw, dh, format, status;
    };
    const Case cases[] = {
        {"null source before sizes", nullptr, 0, 4, 0, 0, 4, 4, out, 0, 0, 4, 4, u8_1ch, status_null_pointer},
        {"null destination", pixels, 4, 4, 0, 0, 4, 4, nullptr, 0, 0, 4, 4, u8_1ch, status_null_pointer},
        {"zero source width", pixels, 0, 4, 0, 0, 4, 4, out, 0, 0, 4, 4, u8_1ch, status_size_error},
        {"zero region width", pixels, 4, 4, 0, 0, 0, 4, out, 0, 0, 4, 4, u8_1ch, status_size_error},
        {"negative region y", pixels, 4, 4, 0, -1, 4, 4, out, 0, 0, 4, 4, u8_1ch, status_size_error},
        {"negative destination x", pixels, 4, 4, 0, 0, 4, 4, out, -1, 0, 4, 4, u8_1ch, status_size_error},
        {"zero destination height", pixels, 4, 4, 0, 0, 4, 4, out, 0, 0, 4, 0, u8_1ch, status_size_error},
        {"sizes before planes", no_third, 4, 4, 0, 0, 0, 4, planes, 0, 0, 4, 4, u8_3pl, status_size_error},
        {"null third plane", no_third, 4, 4, 0, 0, 4, 4, planes, 0, 0, 4, 4, u8_3pl, status_null_pointer},
        {"planes before overlap", no_third, 4, 4, 4, 0, 4, 4, planes, 0, 0, 4, 4, u8_3pl, status_null_pointer},
        {"null fourth plane of 4pl", planes, 4, 4, 0, 0, 4, 4, four_of_three, 0, 0, 4, 4, u8_4pl,
         status_null_pointer},
        {"fourth plane unread for 3pl", planes, 4, 4, 0, 0, 4, 4, four_of_three, 0, 0, 4, 4, u8_3pl, status_ok},
        {"region starts right of the image", pixels, 4, 4, 4, 0, 4, 4, out, 0, 0, 4, 4, u8_1ch,
         status_no_source_overlap},
        {"region starts below the image", pixels, 4, 4, 0, 4, 4, 4, out, 0, 0, 4, 4, u8_1ch,
         status_no_source_overlap},
    };
    const auto rotate = QMV_PER_BUILD(rotate_region);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rotate[build.index](c.src, c.src_w, c.src_h, 4, c.sx, c.sy, c.sw, c.sh, c.dst, 4, c.dx, c.dy,
                                      c.dw, c.dh, c.format, 180, 3, 3, kAnyInterpolation),
                  c.status);
    }
}

TEST_P(RightAnglePath, PlaneArraysAreOnlyRead) {
    const Format f = describe(make_pixel_format(type_u16, layout_4pl));
    WarpImage src = image_of(f, 8, 6, 0), dst = image_of(f, 8, 8, 0);
    fill_random(src, 3);
    const std::vector<void*> src_before = src.plane_addresses, dst_before = dst.plane_addresses;
    const auto rotate = QMV_PER_BUILD(rotate_region);
    for (int32_t k : {90, 180, 270}) {
        int64_t ix, iy;
        shift_for_box(k, {1, 1, 5, 4}, 2, 2, &ix, &iy);
        ASSERT_EQ(rotate[build.index](src.arg(), 8, 6, src.step, 1, 1, 5, 4, dst.arg(), dst.step, 0, 0, 8, 8,
                                      f.code, k, static_cast<double>(ix), static_cast<double>(iy), 2),
                  status_ok);
        EXPECT_EQ(src.plane_addresses, src_before);
        EXPECT_EQ(dst.plane_addresses, dst_before);
    }
}

// Shifts and boxes far out in the int32 range are worked out in 64 bits:
// refused when they leave it, and never read outside the source.
TEST_P(RightAnglePath, FarShiftsAndHugeRegions) {
    const auto rotate = QMV_PER_BUILD(rotate_region);
    const int32_t u8_1ch = make_pixel_format(type_u8, layout_1ch);
    SmallPage page;
    const auto call = [&](double angle, double xs, double ys, Roi d, int32_t src_step = 4) {
        return rotate[build.index](page.pixels, 4, 3, src_step, 0, 0, 4, 3, page.out, 4, d.x, d.y, d.w, d.h,
                                   u8_1ch, angle, xs, ys, kAnyInterpolation);
    };
    const Roi whole = {0, 0, 4, 4};
    EXPECT_EQ(call(90, 3e9, 0, whole), status_no_source_overlap);
    EXPECT_EQ(call(90, 0, -3e9, whole), status_no_source_overlap);
    EXPECT_EQ(call(180, 1e300, 0, whole), status_no_source_overlap);
    EXPECT_EQ(call(180, 2147483648.0, 2, whole), status_no_source_overlap);
    // Whole shifts inside int32 whose box leaves it.
    EXPECT_EQ(call(90, 2147483647.0 - 1, 3, whole), status_no_source_overlap);
    EXPECT_EQ(call(270, -2147483648.0, 0, whole), status_no_source_overlap);
    EXPECT_EQ(call(180, 2, -2147483648.0, whole), status_no_source_overlap);
    for (auto& row : page.out) {
        for (uint8_t v : row) EXPECT_EQ(v, 0xEE);
    }
    // A region reaching to the end of the int32 range is cut in 64 bits.
    EXPECT_EQ(call(180, 3, 2, {0, 0, INT32_MAX, INT32_MAX}), status_ok);
    EXPECT_EQ(call(180, 3, 2, {2, 1, INT32_MAX, INT32_MAX}), status_ok);
    EXPECT_EQ(page.out[1][2], page.pixels[1][1]);
    // A row step of -2^31 cannot be turned around for 270 degrees.
    EXPECT_EQ(call(270, 2, 0, whole, INT32_MIN), status_size_error);
}

class RightAngleKernels : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(RightAngleKernels);

TEST_P(RightAngleKernels, EmptyBlocksWriteNothing) {
    uint8_t src[64], dst[64];
    memset(src, 1, sizeof src);
    const auto& table180 = *QMV_PER_BUILD(rotate180_table)[build.index];
    const auto& table90 = *QMV_PER_BUILD(rotate90_table)[build.index];
    for (int32_t slot : {0, 4, 10, 22}) {
        memset(dst, 0xEE, sizeof dst);
        for (auto rows_cols : {std::pair<int32_t, int32_t>{0, 4}, {4, 0}, {-1, 4}, {4, -3}, {4, INT32_MIN},
                               {INT32_MIN, INT32_MIN}}) {
            table180[slot](src + 63, dst, rows_cols.first, rows_cols.second, 8, 8, 0);
            table90[slot](src, dst, rows_cols.first, rows_cols.second, 8, 8, -1);
            table90[slot](src, dst, rows_cols.first, rows_cols.second, 8, 8, 1);
        }
        for (uint8_t v : dst) EXPECT_EQ(v, 0xEE);
    }
}

TEST_P(RightAngleKernels, UpwardTransposeReadsTheStartColumnUpward) {
    // Source 5 columns x 4 rows, start at (1, 3), walked upward: destination
    // row i is source column 1 + i read from row 3 up to row 0.
    uint8_t src[4][5];
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) src[y][x] = static_cast<uint8_t>(16 * y + x);
    }
    const auto transpose = QMV_PER_BUILD(transpose_block_u8_1ch);
    uint8_t dst[3][4];
    transpose[build.index](&src[3][1], dst, 3, 4, -5, 4, 1);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_EQ(dst[i][j], src[3 - j][1 + i]);
    }
}

// The kernels on blocks of every shape that matters to their squares and
// tiles (sides below, at and past a square, 1 to 4 pixels over, bands of
// rows cut in three, runs of column tiles), for every format, walked both
// ways along both steps, against their own rule pixel by pixel:
// rotate180 gives destination (i, j) the source pixel at source - i
// srcStep - j p, transpose_block and rotate90 the one at source + j
// srcStep + i dir p, each the bytes it writes (3of4ch: three samples).
// Images are filled with random bytes (any float bit pattern) beforehand.
// Every other block sits inside larger images with padded rows, unaligned;
// the others fill their images exactly, so that the sanitizers see any
// access past the block.
struct BlockShape {
    int32_t rows, cols;
};
const BlockShape kBlockShapes[] = {
    {1, 1},   {1, 9},   {9, 1},   {2, 3},   {3, 2},   {4, 4},    {5, 6},   {6, 5},   {7, 7},    {8, 9},
    {15, 17}, {16, 16}, {17, 15}, {31, 33}, {33, 31}, {64, 2},   {2, 64},  {40, 23}, {19, 700}, {1100, 21},
    {513, 37}, {1030, 6},
};

enum class KernelKind { rotate180, rotate90, transpose };

using KernelOfBuild = std::array<sse2::RightAngleKernel, testing::kBuildCount>;

// transpose_block of every interleaved format and build.
struct TransposeOf {
    int32_t code;
    KernelOfBuild kernels;
};
#define QMV_TRANSPOSE_OF_(unused, type, layout) \
    {make_pixel_format(type_##type, layout_##layout), QMV_PER_BUILD(transpose_block_##type##_##layout)},
const TransposeOf kTransposes[] = {QMV_INTERLEAVED_FORMATS(QMV_TRANSPOSE_OF_, ~)};
#undef QMV_TRANSPOSE_OF_

sse2::RightAngleKernel kernel_of(KernelKind kind, int32_t code, int build) {
    const int32_t slot = right_angle_slot(code >> 3, code & 7);
    if (kind == KernelKind::rotate180) return (*QMV_PER_BUILD(rotate180_table)[build])[slot];
    if (kind == KernelKind::rotate90) return (*QMV_PER_BUILD(rotate90_table)[build])[slot];
    for (const TransposeOf& t : kTransposes) {
        if (t.code == code) return t.kernels[build];
    }
    return nullptr;
}

// One kernel call on a block of `shape`: dir -1 or +1 (rotate180 ignores
// it), the source walked with its rows' order (up = +1) or against it.
void check_block(int build, KernelKind kind, int32_t code, const BlockShape& shape, int32_t dir, bool against,
                 bool inside, uint32_t seed) {
    const Format f = describe(code);
    const bool turned = kind != KernelKind::rotate180;
    // Source pixels the block reads: rows x cols (180), cols rows of rows
    // columns (the transposing kernels).
    const int32_t src_cols = turned ? shape.rows : shape.cols, src_rows = turned ? shape.cols : shape.rows;
    const int32_t margin = inside ? 3 : 0;
    WarpImage src = image_of(f, src_cols + 2 * margin, src_rows + 2 * margin, inside ? 7 : 0, false, inside ? 1 : 0);
    WarpImage dst = image_of(f, shape.cols + 2 * margin, shape.rows + 2 * margin, inside ? 5 : 0, false,
                             inside ? 3 : 0);
    fill_random(src, seed);
    fill_random(dst, seed + 1);
    WarpImage expected = dst;
    const int32_t sign = against ? -1 : 1;
    const int32_t src_step = sign * src.step;
    // The source pixel of destination (0, 0), in source columns and rows.
    int32_t x0, y0;
    if (turned) {
        x0 = margin + (dir < 0 ? src_cols - 1 : 0);
        y0 = margin + (against ? src_rows - 1 : 0);
    } else {
        x0 = margin + src_cols - 1;
        y0 = margin + (against ? 0 : src_rows - 1);
    }
    for (int32_t i = 0; i < shape.rows; ++i) {
        for (int32_t j = 0; j < shape.cols; ++j) {
            const int32_t sx = turned ? x0 + i * dir : x0 - j;
            const int32_t sy = turned ? y0 + j * sign : y0 - i * sign;
            for (int32_t p = 0; p < f.planes; ++p) {
                memcpy(expected.at(p, margin + j, margin + i), src.at(p, sx, sy), f.written);
            }
        }
    }
    std::vector<const void*> src_planes;
    std::vector<void*> dst_planes;
    for (int32_t p = 0; p < f.planes; ++p) {
        src_planes.push_back(src.at(p, x0, y0));
        dst_planes.push_back(dst.at(p, margin, margin));
    }
    const void* source = f.planes > 1 ? static_cast<const void*>(src_planes.data()) : src_planes[0];
    void* destination = f.planes > 1 ? static_cast<void*>(dst_planes.data()) : dst_planes[0];
    kernel_of(kind, code, build)(source, destination, shape.rows, shape.cols, src_step, dst.step,
                                 turned ? dir : 0);
    ASSERT_TRUE(dst.same_bytes(expected));
}

TEST_P(RightAngleKernels, EveryFormatAndBlockShapeMatchesThePerPixelRule) {
    uint32_t seed = 1;
    for (int32_t code : testing::kAllPixelFormats) {
        SCOPED_TRACE(::testing::Message() << "format " << code);
        for (size_t b = 0; b < sizeof kBlockShapes / sizeof kBlockShapes[0]; ++b) {
            const BlockShape& shape = kBlockShapes[b];
            SCOPED_TRACE(::testing::Message() << shape.rows << " x " << shape.cols);
            const bool inside = b % 2 == 1;
            for (bool against : {false, true}) {
                SCOPED_TRACE(against ? "against the rows" : "along the rows");
                check_block(build.index, KernelKind::rotate180, code, shape, 0, against, inside, ++seed);
                for (int32_t dir : {-1, 1}) {
                    SCOPED_TRACE(dir);
                    check_block(build.index, KernelKind::rotate90, code, shape, dir, against, inside, ++seed);
                    if (!is_planar_layout(code & 7)) {
                        check_block(build.index, KernelKind::transpose, code, shape, dir, against, inside, ++seed);
                    }
                }
            }
        }
    }
}

// Random blocks up to 80 x 80 at random places of larger images.
TEST_P(RightAngleKernels, RandomBlocksMatchThePerPixelRule) {
    std::mt19937 random(20240611u);
    for (int32_t code : testing::kAllPixelFormats) {
        SCOPED_TRACE(::testing::Message() << "format " << code);
        for (int32_t n = 0; n < 12; ++n) {
            const BlockShape shape{1 + static_cast<int32_t>(random() % 80), 1 + static_cast<int32_t>(random() % 80)};
            SCOPED_TRACE(::testing::Message() << shape.rows << " x " << shape.cols);
            const int32_t dir = random() % 2 ? 1 : -1;
            const bool against = random() % 2 == 1;
            const bool inside = random() % 2 == 1;
            const auto kind = static_cast<KernelKind>(random() % (is_planar_layout(code & 7) ? 2 : 3));
            check_block(build.index, kind, code, shape, dir, against, inside, random());
        }
    }
}

TEST(RightAngleTables, HoldTheirBuildsNamedKernels) {
    // Slot 6 * type_group + layout; spot checks of the named members.
    EXPECT_EQ(sse2::rotate180_table[0], &sse2::rotate180_u8_1ch);
    EXPECT_EQ(avx::rotate90_table[2], &avx::rotate90_u8_3of4ch);
    EXPECT_EQ(ssse3::rotate90_table[9], &ssse3::rotate90_f32_3pl);
    EXPECT_EQ(sse41::rotate180_table[16], &sse41::rotate180_u16_4ch);
    EXPECT_EQ(avx::rotate180_table[23], &avx::rotate180_f64_4pl);
}

}  // namespace
}  // namespace qmv
