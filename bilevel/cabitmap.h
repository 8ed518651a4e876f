// CABitmap: the module's bitmap of 1, 4, 8, 16 or 24 bits per pixel, rows
// top first.
//
//   life cycle       constructors, assignment, Release, destructor
//   blocks           AllocImage, Attach, ExportRecord, Detach, Create,
//                    CreateLike, CopyFrom
//   pixels           GetPixel, SetPixel, GetRGB, SetRGB, DrawLine
//   rectangles       ClipRect, ClipBounds
//   getters          GetWidth ... GetYRes
//   right angles     Rotate90, Rotate180, Rotate270 (rotate_right_angle.cpp)
//   any angle        RotateArbitrary (rotate_any_angle.cpp)
//   bit operations   Xor, Shift..., Invert, InvertRect, FlipRows
//                    (bit_operations.cpp)
//   resampling       RotateResampled (resample.cpp)
//   reduction        CreateReduced (reduce.cpp)
//   BMP file         SaveBmp (bmp_writers.cpp)
//
// A bitmap either points at pixels somebody else owns (attached) or owns a
// movable memory block that it allocated and keeps locked (owning). Every
// operation that builds a new image into the object releases what it held
// before, so it is built into a fresh block first whenever the source may be
// the object itself.
//
// Pixel layout: 1 bit, a set bit is ink and bit 7 is the leftmost pixel;
// 4 bits, the high nibble is the even column; 16 bits, a little-endian word;
// 24 bits, three bytes, the first one in the highest position of a pixel
// value (so B, G, R pages read as 0xBBGGRR).
#ifndef QMV_BILEVEL_CABITMAP_H
#define QMV_BILEVEL_CABITMAP_H

#include <stdint.h>

#include "bilevel/bitmap_desc.h"
#include "bilevel/rects.h"
#include "platform/platform.h"

namespace qmv {

class CABitmap {
public:
    CABitmap();
    CABitmap(const CABitmap& other);
    CABitmap& operator=(const CABitmap& other);
    virtual void Release();
    virtual ~CABitmap();

    // A locked, zero-filled movable block of height rows of `stride` bytes
    // (0: rows padded to 4 bytes) described in `out`; its handle, or 0 for a
    // depth other than 1, 4, 8, 16 or 24, a negative size or stride, a block
    // of no bytes, rows shorter than their pixels, more than 2^31 - 1 bytes or
    // no memory.
    static HGLOBAL AllocImage(BitmapDesc* out, int32_t width, int32_t height, int32_t bpp, int32_t stride);

    // Points at pixels owned elsewhere; an owned block is released first.
    void Attach(int32_t width, int32_t height, int32_t bpp, int32_t stride, uint8_t* data);
    void Attach(const BitmapDesc& record);
    BitmapDesc* ExportRecord(BitmapDesc* out) const;
    // Gives the block up, still locked; the object keeps pointing at it.
    HGLOBAL Detach();

    // 0, or -1 with the object empty. A copy from the object itself changes
    // nothing and returns 0.
    int32_t Create(int32_t width, int32_t height, int32_t bpp, int32_t stride);
    int32_t CreateLike(const CABitmap& other);
    int32_t CopyFrom(const CABitmap& other);

    // 0, or -1 outside the bitmap. A set 1-bit pixel reads as its bit mask
    // (0x80 >> x % 8).
    int32_t GetPixel(int32_t x, int32_t y, int32_t* value) const;
    void SetPixel(int32_t x, int32_t y, int32_t value);
    // SetPixel(trunc(x + 0.5), trunc(y + 0.5), value).
    void SetPixel(double x, double y, int32_t value);
    // 24-bit bitmaps only (bytes B, G, R); -1 outside or at another depth.
    int32_t GetRGB(int32_t x, int32_t y, uint8_t* r, uint8_t* g, uint8_t* b) const;
    void SetRGB(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);
    // Bresenham's line between the two points, both ends drawn.
    void DrawLine(double x0, double y0, double x1, double y1, int32_t value);

    // Clip to the bitmap. A rectangle that starts right of or below the
    // bitmap becomes all zeros; one that ends left of or above it keeps a
    // size of 0 or less.
    OriginSizeRect* ClipRect(OriginSizeRect* r) const;
    OriginSizeRect* ClipRect(const OriginSizeRect& in, OriginSizeRect* out) const;
    InclusiveRect* ClipBounds(InclusiveRect* r) const;
    InclusiveRect* ClipBounds(const InclusiveRect& in, InclusiveRect* out) const;

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    int32_t GetStride() const { return stride; }
    uint8_t* GetData() const { return data; }
    int32_t GetBpp() const { return bpp; }
    int32_t GetXRes() const { return xres; }
    int32_t GetYRes() const { return yres; }

    // ---- right-angle turns (rotate_right_angle.cpp) ----
    // The source, or its rectangle clipped to it, turned clockwise (90),
    // half way (180) or counter-clockwise (270) into a new block of the
    // source's depth with rows padded to 4 bytes; 1-bit sources a byte at a
    // time, others pixel by pixel. 0, or -1: no memory (the object is then
    // empty), or a source without pixels or a rectangle that misses it (the
    // object is left as it was).
    int32_t Rotate90(const CABitmap& source, const InclusiveRect& rect);
    int32_t Rotate180(const CABitmap& source, const InclusiveRect& rect);
    int32_t Rotate270(const CABitmap& source, const InclusiveRect& rect);
    int32_t Rotate90(const CABitmap& source);
    int32_t Rotate180(const CABitmap& source);
    int32_t Rotate270(const CABitmap& source);

    // ---- any angle (rotate_any_angle.cpp) ----
    // A 1-bit source turned by `angle` degrees (clockwise on the screen)
    // into an enlarged bitmap by forward mapping (see rotate_bilevel); the
    // block holds one spare row below the last. 0, or -1 (a source that is
    // not 1-bit or has no pixels, an angle that is not finite or whose
    // radians are not, or no memory) with the object empty.
    int32_t RotateArbitrary(const CABitmap& source, double angle, int32_t drawFrame);

    // ---- bit operations (bit_operations.cpp) ----
    // They work on all height x stride bytes, row padding included; a bitmap
    // without rows or without bytes in a row is left as it is. The forms
    // with a source first make this object a copy of it (unless it is this
    // object) and return CopyFrom's negative result when that fails.
    // -1, nothing changed, unless width, height and stride are equal.
    int32_t Xor(const CABitmap& other);
    // this = a XOR b.
    int32_t Xor(const CABitmap& a, const CABitmap& b);
    // One pixel for 1-bit bitmaps (one bit otherwise); the pixels moved in
    // are 0. The diagonal moves shift horizontally first.
    int32_t ShiftLeft();
    int32_t ShiftRight();
    int32_t ShiftUp();
    int32_t ShiftDown();
    int32_t ShiftUpLeft();
    int32_t ShiftDownLeft();
    int32_t ShiftUpRight();
    int32_t ShiftDownRight();
    int32_t ShiftLeft(const CABitmap& source);
    int32_t ShiftRight(const CABitmap& source);
    int32_t ShiftUp(const CABitmap& source);
    int32_t ShiftDown(const CABitmap& source);
    int32_t ShiftUpLeft(const CABitmap& source);
    int32_t ShiftDownLeft(const CABitmap& source);
    int32_t ShiftUpRight(const CABitmap& source);
    int32_t ShiftDownRight(const CABitmap& source);
    int32_t Invert();
    int32_t Invert(const CABitmap& source);
    // The pixels of a 1-bit bitmap inside the rectangle, both edges
    // included; -1 at another depth. A rectangle off the bitmap changes
    // nothing.
    int32_t InvertRect(const InclusiveRect& rect);
    // Reverses the order of the rows in place.
    void FlipRows();

    // ---- resampling (resample.cpp) ----
    // The source's rectangle (clipped to it) turned by `angle` degrees,
    // clockwise on the screen, each destination pixel copied from the
    // source pixel it maps back to. A rectangle that clips to nothing gives
    // an all-zero bitmap of its turned size. 0; -1 for a map that is near
    // singular or a source whose block is null (nothing changed); Create's
    // negative result when there is no memory or the source has no depth
    // (the object is then empty). The last argument is not used.
    int32_t RotateResampled(const CABitmap& source, const InclusiveRect& rect, double angle, int32_t unused);
    int32_t RotateResampled(const CABitmap& source, double angle, int32_t unused);

    // ---- reduction (reduce.cpp) ----
    // This object becomes the 1-bit source reduced by 2, 4 or 8 (mode 1 OR,
    // 2 AND, 3 subsampling; see reduce_image). 0, or -1 with the object
    // empty.
    int32_t CreateReduced(const CABitmap& source, int32_t factor, int32_t mode);

    // ---- BMP file (bmp_writers.cpp) ----
    // Writes a 1-, 4-, 8- or 24-bit bitmap to `path` as an uncompressed BMP
    // file; 1-bit ink is stored as palette index 0 (black), 4- and 8-bit
    // bitmaps take `palette` or a gray ramp. The pixels are flipped (and
    // 1-bit ones complemented) while the file is written and restored before
    // the call returns. 0, or -1 when the file cannot be opened, the depth is
    // another or a write fails. The last argument is not used.
    int32_t SaveBmp(const char* path, int32_t unused);

    int32_t width;
    int32_t height;
    int32_t stride;
    uint8_t* data;
    int32_t size;      // height * stride
    uint8_t bpp;
    uint8_t owns;      // 1: `handle` is this object's locked block
    uint16_t reserved_a;
    uint16_t reserved_b;
    int32_t xres;      // pixels per metre, for BMP headers
    int32_t yres;
    HGLOBAL handle;
    uint8_t* palette;  // 4-byte entries R, G, B, unused; 4- and 8-bit bitmaps

private:
    uint8_t* PixelAddress(int32_t x, int32_t y) const;
    bool Inside(int32_t x, int32_t y) const;
    // Takes over the block and geometry of `built`, which is left empty.
    void TakeOver(CABitmap* built);
    int32_t RotateQuarters(const CABitmap& source, const InclusiveRect& rect, int32_t quarters);
    int32_t CopyUnlessSelf(const CABitmap& source);
};

}  // namespace qmv

#endif  // QMV_BILEVEL_CABITMAP_H
