/*
 * Writes BMP files with dump_page_bmp and CABitmap::SaveBmp, then reads them back and checks the
 * bytes. The fixture supplies a fresh directory; a test saves a file, checks the common fields
 * through expect_headers, and then looks at palette and rows itself. In the files, rows run from
 * bottom to top and are cut or zero-padded to a multiple of four bytes. The two writers differ in
 * how they treat resolution, image size and colour counts, and SaveBmp also inverts 1-bit pixels.
 * Failures return -1, and SaveBmp must leave the bitmap's pixels as they were in either case.
 */
#include "bilevel/bmp_writers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bilevel/cabitmap.h"
#include "platform/test_hooks.h"
#include "tests/support/bit_page.h"

namespace qmv::testing {
namespace {

namespace fs = std::filesystem;

// Assembles a little-endian value. The top byte is widened to unsigned before the shift, because a
// byte of 0x80 or more shifted by 24 as an int would not fit.
uint32_t u32(const std::vector<uint8_t>& f, size_t at) {
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<uint32_t>(f[at + 3]) << 24);
}
uint32_t u16(const std::vector<uint8_t>& f, size_t at) { return f[at] | (f[at + 1] << 8); }

// Every test writes into a directory of its own, removed afterwards.
class BmpFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        dir_ = fs::temp_directory_path() / ("qmv-bmp-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        // create_directories returns true only if it made a directory, so a name already in use
        // fails the test instead of sharing files.
        ASSERT_TRUE(fs::create_directories(dir_));
    }
    void TearDown() override {
        // Clears a write failure that a test left armed, for instance after an ASSERT returned
        // early, before the next test runs.
        test_hooks::reset();
        std::error_code ignored;
        // The overload with an error code reports a failed removal through it instead of throwing
        // from the teardown.
        fs::remove_all(dir_, ignored);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    static std::vector<uint8_t> read(const std::string& p) {
        // Binary mode keeps the bytes unchanged on Windows. A file that can't be opened yields an
        // empty vector, which the size check in expect_headers then reports.
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The fields both writers share.
    static void expect_headers(const std::vector<uint8_t>& f, uint32_t off_bits, int32_t width, int32_t height,
                               int32_t bpp, int32_t row_bytes) {
        // The 14-byte file header and 40-byte info header must be there before fields are indexed.
        // A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_GE(f.size(), 54u);
        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(f[1], 'M');
        // The size stored in the file and its real length are checked separately. With offset 62
        // and 3 rows of 16 bytes both are 110.
        EXPECT_EQ(u32(f, 2), off_bits + static_cast<uint32_t>(height * row_bytes));
        EXPECT_EQ(f.size(), off_bits + static_cast<size_t>(height) * row_bytes);
        EXPECT_EQ(u32(f, 6), 0u);
        EXPECT_EQ(u32(f, 10), off_bits);
        EXPECT_EQ(u32(f, 14), 40u);
        EXPECT_EQ(u32(f, 18), static_cast<uint32_t>(width));
        // The height is stored as a positive number, which in a BMP means that the bottom row
        // comes first.
        EXPECT_EQ(u32(f, 22), static_cast<uint32_t>(height));
        EXPECT_EQ(u16(f, 26), 1u);
        EXPECT_EQ(u16(f, 28), static_cast<uint32_t>(bpp));
        EXPECT_EQ(u32(f, 30), 0u);
    }
    fs::path dir_;
};

TEST_F(BmpFiles, PageDumpOfOneBitRowsBottomFirstAndPadded) {
    std::vector<uint8_t> page(13 * 3);
    // The values 1 to 39 are distinct and non-zero, so misplaced rows and padding that isn't
    // cleared both show.
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i + 1);
    const std::string p = path("page1.bmp");
    // 100 one-bit columns take 13 bytes in the page and 16 in the file. Pixel data starts at 62:
    // 54 bytes of headers plus two palette entries of 4 bytes.
    ASSERT_EQ(dump_page_bmp(page.data(), 100, 3, 13, 1, 300, nullptr, p.c_str()), 0);
    const auto f = read(p);
    expect_headers(f, 62, 100, 3, 1, 16);
    EXPECT_EQ(u32(f, 2), 110u);
    EXPECT_EQ(u32(f, 34), 0u);
    // Dots per inch become dots per metre by a factor of 39: 300 * 39 = 11700.
    EXPECT_EQ(u32(f, 38), 11700u);
    EXPECT_EQ(u32(f, 42), 11700u);
    EXPECT_EQ(u32(f, 46), 0u);
    EXPECT_EQ(u32(f, 50), 0u);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 54, f.begin() + 62),
              (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
    for (int32_t r = 0; r < 3; ++r) {
        const size_t at = 62 + 16 * static_cast<size_t>(r);
        // File row 0 is page row 2, the bottom one.
        const int32_t y = 2 - r;
        EXPECT_EQ(std::vector<uint8_t>(f.begin() + at, f.begin() + at + 13),
                  std::vector<uint8_t>(page.begin() + 13 * y, page.begin() + 13 * y + 13));
        EXPECT_EQ(std::vector<uint8_t>(f.begin() + at + 13, f.begin() + at + 16), std::vector<uint8_t>(3, 0));
    }
    const uint8_t own[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    // A palette from the caller is stored byte for byte, fourth bytes included. The same path is
    // used again, so the earlier file must be replaced.
    ASSERT_EQ(dump_page_bmp(page.data(), 100, 3, 13, 1, 300, own, p.c_str()), 0);
    const auto g = read(p);
    EXPECT_EQ(std::vector<uint8_t>(g.begin() + 54, g.begin() + 62), std::vector<uint8_t>(own, own + 8));
    if (test_hooks::file_write_hooks_available()) {
        // Our own file layer: ordinary permissions, never writable by others.
        const auto perms = fs::status(p).permissions();
        EXPECT_EQ(perms & fs::perms::others_write, fs::perms::none);
        EXPECT_EQ(perms & fs::perms::group_write, fs::perms::none);
    }
}

TEST_F(BmpFiles, PageDumpOfGrayAndColourPages) {
    std::vector<uint8_t> gray(3 * 6, 0x42);
    const std::string p = path("page8.bmp");
    // No palette from the caller: the gray ramp.
    ASSERT_EQ(dump_page_bmp(gray.data(), 5, 3, 6, 8, 72, nullptr, p.c_str()), 0);
    auto f = read(p);
    // The offset is 54 + 256 * 4 = 1078, and five 8-bit pixels are padded to a row of 8 bytes.
    expect_headers(f, 1078, 5, 3, 8, 8);
    EXPECT_EQ(u32(f, 38), 72u * 39);
    for (int i = 0; i < 256; ++i) {
        // Entry i has blue, green and red equal to i and a fourth byte of 0: entry 5 reads as
        // 0x050505.
        ASSERT_EQ(u32(f, 54 + 4 * static_cast<size_t>(i)), static_cast<uint32_t>(i * 0x010101));
    }
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 1078, f.begin() + 1086),
              (std::vector<uint8_t>{0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0, 0}));  // len 6 of 8 row bytes

    std::vector<uint8_t> own(1024);
    for (size_t i = 0; i < own.size(); ++i) own[i] = static_cast<uint8_t>(i * 3);
    ASSERT_EQ(dump_page_bmp(gray.data(), 5, 3, 6, 8, 72, own.data(), p.c_str()), 0);
    f = read(p);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 54, f.begin() + 1078), own);

    // Rows longer than the file's are cut to it.
    std::vector<uint8_t> colour(2 * 20);
    for (size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<uint8_t>(i);
    // Three 24-bit pixels are 9 bytes, padded to 12, so 12 of the 20 source bytes are kept. The
    // next row is still found 20 bytes on, which puts source byte 20 first in the file.
    ASSERT_EQ(dump_page_bmp(colour.data(), 3, 2, 20, 24, 0, nullptr, p.c_str()), 0);
    f = read(p);
    expect_headers(f, 54, 3, 2, 24, 12);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 54, f.begin() + 66),
              std::vector<uint8_t>(colour.begin() + 20, colour.begin() + 32));
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 66, f.begin() + 78),
              std::vector<uint8_t>(colour.begin(), colour.begin() + 12));
}

TEST_F(BmpFiles, PageDumpFailures) {
    std::vector<uint8_t> page(64, 1);
    const std::string p = path("bad.bmp");
    // A depth of 16 is refused after the file has been created, so an empty file stays behind.
    EXPECT_EQ(dump_page_bmp(page.data(), 8, 2, 4, 16, 300, nullptr, p.c_str()), -1);
    EXPECT_TRUE(fs::exists(p));
    EXPECT_EQ(fs::file_size(p), 0u);
    const std::string none = path("missing/dir/x.bmp");
    EXPECT_EQ(dump_page_bmp(page.data(), 8, 2, 4, 1, 300, nullptr, none.c_str()), -1);
    // Negative width, negative row length and a null page are refused too, on a path that could be
    // opened.
    EXPECT_EQ(dump_page_bmp(page.data(), -8, 2, 4, 1, 300, nullptr, p.c_str()), -1);
    EXPECT_EQ(dump_page_bmp(page.data(), 8, 2, -4, 1, 300, nullptr, p.c_str()), -1);
    EXPECT_EQ(dump_page_bmp(nullptr, 8, 2, 4, 1, 300, nullptr, p.c_str()), -1);
}

TEST_F(BmpFiles, PageDumpWithoutColumnsRowsOrRowBytes) {
    struct Case {
        int32_t width, height, len, row_bytes;
    };
    const Case cases[] = {
        {0, 2, 4, 0},   // rows of no bytes
        {8, 0, 4, 4},   // headers and palette only
        {8, 2, 0, 4},   // every row all padding
    };
    // The source is all ones, so any page byte that slips into the padding differs from the
    // expected 0.
    std::vector<uint8_t> page(64, 0xFF);
    for (const Case& c : cases) {
        // Packs the case into one number for failure messages: 24, 804 and 820.
        SCOPED_TRACE(c.width * 100 + c.height * 10 + c.len);
        const std::string p = path("empty.bmp");
        ASSERT_EQ(dump_page_bmp(page.data(), c.width, c.height, c.len, 1, 300, nullptr, p.c_str()), 0);
        const std::vector<uint8_t> f = read(p);
        expect_headers(f, 62, c.width, c.height, 1, c.row_bytes);
        for (size_t i = 62; i < f.size(); ++i) EXPECT_EQ(f[i], 0) << i;
    }
}

TEST_F(BmpFiles, SaveGrayBitmapWithRampAndCutRows) {
    CABitmap b;
    // Ten 8-bit pixels in a 16-byte stride. The file row is 12 bytes, so the writer cuts 4 bytes
    // but keeps the two padding bytes after the pixels.
    ASSERT_EQ(b.Create(10, 3, 8, 16), 0);
    for (int32_t i = 0; i < b.size; ++i) b.data[i] = static_cast<uint8_t>(i);
    b.xres = 3780;
    b.yres = 1234;
    const std::vector<uint8_t> before(b.data, b.data + b.size);
    const std::string p = path("gray.bmp");
    ASSERT_EQ(b.SaveBmp(p.c_str(), 0), 0);
    const auto f = read(p);
    expect_headers(f, 1078, 10, 3, 8, 12);
    EXPECT_EQ(u32(f, 34), 36u);
    // Unlike the page dump, SaveBmp stores the bitmap's xres and yres unscaled; it also fills in
    // the image size, 3 * 12 = 36, and the colour counts.
    EXPECT_EQ(u32(f, 38), 3780u);
    EXPECT_EQ(u32(f, 42), 1234u);
    EXPECT_EQ(u32(f, 46), 256u);
    EXPECT_EQ(u32(f, 50), 256u);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(u32(f, 54 + 4 * static_cast<size_t>(i)), static_cast<uint32_t>(i * 0x010101));
    for (int32_t r = 0; r < 3; ++r) {
        // The first file row comes from offset 32 of the block, so it holds the values 32 to 43.
        const auto* row = before.data() + 16 * (2 - r);
        EXPECT_EQ(std::vector<uint8_t>(f.begin() + 1078 + 12 * r, f.begin() + 1090 + 12 * r),
                  std::vector<uint8_t>(row, row + 12));
    }
    EXPECT_EQ(std::vector<uint8_t>(b.data, b.data + b.size), before);

    // Rows shorter than the file's are padded with zeros.
    std::vector<uint8_t> narrow(2 * 10, 0x77);
    CABitmap n;
    // The stride of 10 is below the file's 12. Taking 12 bytes from the last row would read past
    // the 20-byte vector, so the final two must be supplied as zeros.
    n.Attach(10, 2, 8, 10, narrow.data());
    ASSERT_EQ(n.SaveBmp(p.c_str(), 0), 0);
    const auto g = read(p);
    EXPECT_EQ(std::vector<uint8_t>(g.begin() + 1078, g.end()),
              (std::vector<uint8_t>{0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0, 0,
                                    0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0, 0}));
}

TEST_F(BmpFiles, SaveOneBitStoresInkAsBlackAndRestoresTheBitmap) {
    BitPage page(21, 5, 11, 1);
    CABitmap b;
    page.attach(b);
    const std::vector<uint8_t> before = page.bits;
    const std::string p = path("bits.bmp");
    ASSERT_EQ(b.SaveBmp(p.c_str(), 0), 0);
    // The file holds inverted bits, yet the attached page must read the same after the call as
    // before it.
    EXPECT_EQ(page.bits, before);
    const auto f = read(p);
    expect_headers(f, 62, 21, 5, 1, 4);
    EXPECT_EQ(u32(f, 46), 2u);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 54, f.begin() + 62),
              (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
    for (int32_t r = 0; r < 5; ++r) {
        for (int32_t k = 0; k < 4; ++k) {
            // Set bits become 0 in the file and so select palette entry 0, black. Whole bytes are
            // inverted, including the bits beyond column 20.
            ASSERT_EQ(f[62 + 4 * r + k], static_cast<uint8_t>(~before[static_cast<size_t>(4 - r) * page.stride + k]));
        }
    }
}

TEST_F(BmpFiles, SavePalettesOfFourBitAndColourBitmaps) {
    CABitmap b;
    ASSERT_EQ(b.Create(3, 2, 4, 0), 0);
    const std::string p = path("nibbles.bmp");
    ASSERT_EQ(b.SaveBmp(p.c_str(), 0), 0);
    auto f = read(p);
    expect_headers(f, 54 + 64, 3, 2, 4, 4);
    // Without a palette, sixteen grays are written as 16 * i + 15: entry 0 is 0x0F, entry 3 is
    // 0x3F and entry 15 is 0xFF.
    for (int i = 0; i < 16; ++i) ASSERT_EQ(u32(f, 54 + 4 * static_cast<size_t>(i)), static_cast<uint32_t>((16 * i + 15) * 0x010101));

    uint8_t rgbx[16 * 4];
    for (int i = 0; i < 64; ++i) rgbx[i] = static_cast<uint8_t>(i + 1);
    b.palette = rgbx;
    ASSERT_EQ(b.SaveBmp(p.c_str(), 0), 0);
    f = read(p);
    for (int i = 0; i < 16; ++i) {
        const size_t at = 54 + 4 * static_cast<size_t>(i);
        // The bitmap's palette has red first, the file blue first, and the fourth byte is dropped.
        // Entry 0 goes from 1, 2, 3, 4 to 3, 2, 1, 0.
        EXPECT_EQ(f[at], rgbx[4 * i + 2]);
        EXPECT_EQ(f[at + 1], rgbx[4 * i + 1]);
        EXPECT_EQ(f[at + 2], rgbx[4 * i]);
        EXPECT_EQ(f[at + 3], 0);
    }

    CABitmap c;
    ASSERT_EQ(c.Create(5, 2, 24, 0), 0);
    c.data[0] = 9;
    ASSERT_EQ(c.SaveBmp(p.c_str(), 0), 0);
    f = read(p);
    expect_headers(f, 54, 5, 2, 24, 16);
    EXPECT_EQ(u32(f, 46), 0u);
    // Five 24-bit pixels are 15 bytes, padded to 16. With two rows, the top one starts one file
    // row after the headers.
    EXPECT_EQ(f[54 + 16], 9);  // the top row last
}

TEST_F(BmpFiles, SaveFailures) {
    CABitmap words;
    ASSERT_EQ(words.Create(4, 3, 16, 0), 0);
    for (int32_t i = 0; i < words.size; ++i) words.data[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> before(words.data, words.data + words.size);
    const std::string p = path("words.bmp");
    // As with the page dump, the unsupported 16-bit depth is found once the file exists, leaving
    // it empty and the pixels as they were.
    EXPECT_EQ(words.SaveBmp(p.c_str(), 0), -1);
    EXPECT_EQ(fs::file_size(p), 0u);
    EXPECT_EQ(std::vector<uint8_t>(words.data, words.data + words.size), before);
    const std::string none = path("missing/dir/x.bmp");
    EXPECT_EQ(words.SaveBmp(none.c_str(), 0), -1);
    EXPECT_EQ(std::vector<uint8_t>(words.data, words.data + words.size), before);

    // Headers of a bitmap without a depth have no row size to give.
    CABitmap empty;
    OFSTRUCT info;
    const std::string e = path("empty.bmp");
    const HFILE file = OpenFile(e.c_str(), &info, OF_CREATE | OF_WRITE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(write_bmp_headers(empty, file, nullptr, 0), -1);
    // Closed before the size is read, so the check sees the finished file.
    _lclose(file);
    EXPECT_EQ(fs::file_size(e), 0u);
}

// Every write that falls short ends the file with -1; the bitmap comes back
// as it was whichever write it was.
TEST_F(BmpFiles, ShortWritesAreFailures) {
    if (!test_hooks::file_write_hooks_available()) GTEST_SKIP() << "real file calls";
    BitPage page(30, 4, 2, 0);
    CABitmap b;
    page.attach(b);
    const std::vector<uint8_t> before = page.bits;
    const std::string p = path("short.bmp");
    int32_t calls = 0;
    for (;; ++calls) {
        // Lets the given number of writes through and cuts the next one short. Raising it by one
        // per round moves the failure through the whole file, and the first round to succeed gives
        // the number of writes.
        test_hooks::short_file_write_after(calls);
        const int32_t result = b.SaveBmp(p.c_str(), 0);
        EXPECT_EQ(page.bits, before) << calls;
        if (result == 0) break;
        // Bounds the loop in case saving never succeeds.
        ASSERT_LT(calls, 20);
    }
    EXPECT_EQ(calls, 2 + 4);  // both headers in one write, the palette, the rows

    std::vector<uint8_t> gray(4 * 3, 5);
    for (calls = 0;; ++calls) {
        test_hooks::short_file_write_after(calls);
        // Three-byte rows need one byte of padding, written separately, so a failure can also fall
        // between a row and its padding. That makes 10 writes for 4 rows.
        if (dump_page_bmp(gray.data(), 3, 4, 3, 8, 300, nullptr, p.c_str()) == 0) break;
        ASSERT_LT(calls, 20);
    }
    EXPECT_EQ(calls, 2 + 2 * 4);  // header, palette, each row's bytes and padding
}

}  // namespace
}  // namespace qmv::testing
