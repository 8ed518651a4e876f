// Debug BMP writers.
//
//   dump_page_bmp     a raw page, through the C run-time's _open/_write
//   SaveBmp           a CABitmap, through OpenFile/_hwrite/_lclose
//   write_bmp_headers, write_bmp_rows   the pieces of SaveBmp
//
// Every write must write all of its bytes; anything less ends the file
// there with -1. SaveBmp turns the bitmap upside down (and complements 1-bit
// pixels, so that ink becomes palette index 0, black) to write its rows in
// storage order, and undoes both on every path before it returns.
#include "bilevel/bmp_writers.h"

#include <stddef.h>
#include <string.h>

namespace qmv {
namespace {

constexpr int32_t kFileHeaderBytes = 14;
constexpr int32_t kInfoHeaderBytes = 40;
constexpr int32_t kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;
constexpr int32_t kPaletteEntryBytes = 4;
constexpr int32_t kPixelsPerMetrePerDpi = 39;  // dots per inch to pixels per metre, as written
// Zero bytes that pad rows are written from here, in pieces of this size.
constexpr int32_t kZeroPieceBytes = 256;
const uint8_t kZeros[kZeroPieceBytes] = {};

constexpr uint8_t kBlackAndWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};

struct BmpHeader {
    int32_t width, height, bpp;
    uint32_t off_bits, file_size, image_size;
    uint32_t x_ppm, y_ppm, colours;
};

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

void pack_header(const BmpHeader& h, uint8_t* out) {
    memset(out, 0, kHeaderBytes);
    out[0] = 'B';
    out[1] = 'M';
    put32(out + 2, h.file_size);
    put32(out + 10, h.off_bits);
    put32(out + 14, kInfoHeaderBytes);
    put32(out + 18, static_cast<uint32_t>(h.width));
    put32(out + 22, static_cast<uint32_t>(h.height));
    put16(out + 26, 1);
    put16(out + 28, static_cast<uint32_t>(h.bpp));
    put32(out + 34, h.image_size);
    put32(out + 38, h.x_ppm);
    put32(out + 42, h.y_ppm);
    put32(out + 46, h.colours);
    put32(out + 50, h.colours);
}

// The file's size, or -1 when it does not fit the header's 32 bits.
int64_t bmp_file_size(int64_t off_bits, int64_t height, int64_t row_bytes) {
    const int64_t size = off_bits + height * row_bytes;
    return size > 0xFFFFFFFFll ? -1 : size;
}

// ---- the C run-time's file calls ----

bool crt_write(int file, const void* bytes, int64_t count) {
    return _write(file, bytes, static_cast<unsigned int>(count)) == count;
}

bool crt_write_zeros(int file, int64_t count) {
    while (count > 0) {
        const int64_t n = count < kZeroPieceBytes ? count : kZeroPieceBytes;
        if (!crt_write(file, kZeros, n)) return false;
        count -= n;
    }
    return true;
}

// ---- the Windows file calls ----

bool win_write(HFILE file, const void* bytes, int64_t count) {
    return _hwrite(file, static_cast<const char*>(bytes), static_cast<long>(count)) == count;
}

bool win_write_zeros(HFILE file, int64_t count) {
    while (count > 0) {
        const int64_t n = count < kZeroPieceBytes ? count : kZeroPieceBytes;
        if (!win_write(file, kZeros, n)) return false;
        count -= n;
    }
    return true;
}

// The row size, or -1 when there is none (no depth, or past 32 bits).
int32_t save_rows_bytes(int32_t bpp, int32_t width) {
    if (bpp < 1) return -1;
    const int64_t row = ((31 / bpp + static_cast<int64_t>(width)) * bpp / 32) * 4;
    return row > INT32_MAX ? -1 : static_cast<int32_t>(row);
}

}  // namespace

int32_t dump_page_bmp(const uint8_t* data, int32_t width, int32_t height, int32_t len, int32_t bpp, int32_t dpi,
                      const uint8_t* palette, const char* path) {
    // Negative sizes would give negative byte counts to write. A page
    // without columns or rows is written as headers and empty rows.
    if (!data || !path || width < 0 || height < 0 || len < 0) return -1;
    int64_t row_bytes = -1;
    uint32_t off_bits = 0;
    switch (bpp) {
        case 1: row_bytes = ((static_cast<int64_t>(width) + 31) / 32) * 4; off_bits = 62; break;
        case 8: row_bytes = ((static_cast<int64_t>(width) + 3) / 4) * 4; off_bits = 1078; break;
        case 24: row_bytes = ((3 * static_cast<int64_t>(width) + 3) / 4) * 4; off_bits = 54; break;
        default: break;
    }
    const int64_t file_size = row_bytes >= 0 ? bmp_file_size(off_bits, height, row_bytes) : 0;
    if (file_size < 0) return -1;

    const int file = _open(path, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (file < 0) return -1;
    if (row_bytes < 0) {  // a depth the writer does not know: the file stays empty
        _close(file);
        return -1;
    }

    BmpHeader h{};
    h.width = width;
    h.height = height;
    h.bpp = bpp;
    h.off_bits = off_bits;
    h.file_size = static_cast<uint32_t>(file_size);
    h.x_ppm = h.y_ppm = static_cast<uint32_t>(dpi) * kPixelsPerMetrePerDpi;
    uint8_t header[kHeaderBytes];
    pack_header(h, header);
    bool ok = crt_write(file, header, kHeaderBytes);

    if (ok && bpp == 1) ok = crt_write(file, palette ? palette : kBlackAndWhite, sizeof kBlackAndWhite);
    if (ok && bpp == 8) {
        if (palette) {
            ok = crt_write(file, palette, 256 * kPaletteEntryBytes);
        } else {
            // The page's caller gave no palette: a gray ramp, as SaveBmp writes.
            uint8_t ramp[256 * kPaletteEntryBytes];
            for (int i = 0; i < 256; ++i) {
                ramp[4 * i] = ramp[4 * i + 1] = ramp[4 * i + 2] = static_cast<uint8_t>(i);
                ramp[4 * i + 3] = 0;
            }
            ok = crt_write(file, ramp, sizeof ramp);
        }
    }

    const int64_t copied = len < row_bytes ? len : row_bytes;
    for (int32_t y = height - 1; ok && y >= 0; --y) {
        ok = crt_write(file, data + static_cast<ptrdiff_t>(y) * len, copied) &&
             crt_write_zeros(file, row_bytes - copied);
    }
    _close(file);
    return ok ? 0 : -1;
}

int32_t write_bmp_rows(const CABitmap& bitmap, HFILE file, int32_t rowBytes) {
    const int32_t row_stride = bitmap.stride > 0 ? bitmap.stride : 0;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* row = bitmap.data + static_cast<ptrdiff_t>(y) * row_stride;
        if (row_stride < rowBytes) {
            if (!win_write(file, row, row_stride) || !win_write_zeros(file, rowBytes - row_stride)) return -1;
        } else if (!win_write(file, row, rowBytes)) {
            return -1;
        }
    }
    return 0;
}

int32_t write_bmp_headers(const CABitmap& bitmap, HFILE file, const uint8_t* palette, int32_t n) {
    const int32_t row_bytes = save_rows_bytes(bitmap.bpp, bitmap.width);
    const uint32_t off_bits = static_cast<uint32_t>(kHeaderBytes + kPaletteEntryBytes * n);
    const int64_t height = bitmap.height > 0 ? bitmap.height : 0;
    const int64_t file_size = row_bytes < 0 ? -1 : bmp_file_size(off_bits, height, row_bytes);
    if (file_size < 0) return -1;

    BmpHeader h{};
    h.width = bitmap.width;
    h.height = bitmap.height;
    h.bpp = bitmap.bpp;
    h.off_bits = off_bits;
    h.file_size = static_cast<uint32_t>(file_size);
    h.image_size = static_cast<uint32_t>(height * row_bytes);
    h.x_ppm = static_cast<uint32_t>(bitmap.xres);
    h.y_ppm = static_cast<uint32_t>(bitmap.yres);
    h.colours = static_cast<uint32_t>(n);
    uint8_t header[kHeaderBytes];
    pack_header(h, header);
    if (!win_write(file, header, kHeaderBytes)) return -1;
    if (n > 0 && !win_write(file, palette, static_cast<int64_t>(n) * kPaletteEntryBytes)) return -1;
    return write_bmp_rows(bitmap, file, row_bytes);
}

int32_t CABitmap::SaveBmp(const char* path, int32_t) {
    OFSTRUCT info;
    const HFILE file = OpenFile(path, &info, OF_CREATE | OF_SHARE_EXCLUSIVE | OF_WRITE);
    if (file == HFILE_ERROR) return -1;

    FlipRows();
    int32_t result = -1;
    uint8_t entries[256 * kPaletteEntryBytes];
    switch (bpp) {
        case 1:
            Invert();
            result = write_bmp_headers(*this, file, kBlackAndWhite, 2);
            Invert();
            break;
        case 4:
        case 8: {
            const int32_t n = bpp == 4 ? 16 : 256;
            for (int32_t i = 0; i < n; ++i) {
                uint8_t* e = entries + kPaletteEntryBytes * i;
                if (palette) {
                    const uint8_t* rgb = palette + kPaletteEntryBytes * i;
                    e[0] = rgb[2];
                    e[1] = rgb[1];
                    e[2] = rgb[0];
                } else {
                    const uint8_t g = static_cast<uint8_t>(bpp == 4 ? 16 * i + 15 : i);
                    e[0] = e[1] = e[2] = g;
                }
                e[3] = 0;
            }
            result = write_bmp_headers(*this, file, entries, n);
            break;
        }
        case 24: result = write_bmp_headers(*this, file, nullptr, 0); break;
        default: break;  // nothing is written
    }
    FlipRows();
    _lclose(file);
    return result;
}

}  // namespace qmv
