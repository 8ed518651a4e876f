// Debug writers of uncompressed Windows BMP files: a file header and an info
// header (14 and 40 bytes, packed, little-endian), the palette as entries of
// blue, green, red, 0, and the rows bottom first, each padded with zero bytes
// to a multiple of 4.
#ifndef QMV_BILEVEL_BMP_WRITERS_H
#define QMV_BILEVEL_BMP_WRITERS_H

#include <stdint.h>

#include "bilevel/cabitmap.h"
#include "platform/files.h"

namespace qmv {

// A raw 1-, 8- or 24-bit page, top row at `data`, rows `len` bytes apart,
// resolution in dots per inch. `palette` holds the entries as they go into
// the file (8 bytes for 1 bit, 1024 for 8 bits); null gives black and white
// for 1 bit and the gray ramp for 8 bits. 0, or -1: a null page or path, or
// a negative size (no file), another depth (an empty file is left), a file
// that cannot be opened or a write that falls short.
int32_t dump_page_bmp(const uint8_t* data, int32_t width, int32_t height, int32_t len, int32_t bpp, int32_t dpi,
                      const uint8_t* palette, const char* path);

// Both headers of the bitmap with `n` palette entries (`palette`: 4 bytes
// each, ready for the file), the entries, then the rows; 0 or -1.
int32_t write_bmp_headers(const CABitmap& bitmap, HFILE file, const uint8_t* palette, int32_t n);
// The rows in storage order, each cut or padded to `rowBytes`; 0 or -1.
int32_t write_bmp_rows(const CABitmap& bitmap, HFILE file, int32_t rowBytes);

}  // namespace qmv

#endif  // QMV_BILEVEL_BMP_WRITERS_H
