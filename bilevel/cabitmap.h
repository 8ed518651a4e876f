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

#include "bilevel/rects.h"
#include "page/records.h"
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
    // depth other than 1, 4, 8, 16 or 24, a size that is not positive, rows
    // shorter than their pixels, more than 2^31 - 1 bytes or no memory.
    static HGLOBAL AllocImage(BitmapDesc* out, int32_t width, int32_t height, int32_t bpp, int32_t stride);

    // Points at pixels owned elsewhere; an owned block is released first.
    void Attach(int32_t width, int32_t height, int32_t bpp, int32_t stride, uint8_t* data);
    void Attach(const BitmapDesc& record);
    BitmapDesc* ExportRecord(BitmapDesc* out) const;
    // Gives the block up, still locked; the object keeps pointing at it.
    HGLOBAL Detach();

    // 0, or -1 with the object empty.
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
    OriginSizeRect* ClipRect(const OriginSizeRect* in, OriginSizeRect* out) const;
    InclusiveRect* ClipBounds(InclusiveRect* r) const;
    InclusiveRect* ClipBounds(const InclusiveRect* in, InclusiveRect* out) const;

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    int32_t GetStride() const { return stride; }
    uint8_t* GetData() const { return data; }
    int32_t GetBpp() const { return bpp; }
    int32_t GetXRes() const { return xres; }
    int32_t GetYRes() const { return yres; }

    // ---- right-angle turns (rotate_right_angle.cpp) ----
    // The source, or its rectangle clipped to it, turned clockwise (90),
    // half way (180) or counter-clockwise (270) into a new 1-bit block with
    // rows padded to 4 bytes. 0, or -1: no memory (the object is then
    // empty), or a source without pixels or a rectangle that misses it (the
    // object is left as it was).
    int32_t Rotate90(const CABitmap& source, const InclusiveRect* rect);
    int32_t Rotate180(const CABitmap& source, const InclusiveRect* rect);
    int32_t Rotate270(const CABitmap& source, const InclusiveRect* rect);
    int32_t Rotate90(const CABitmap& source);
    int32_t Rotate180(const CABitmap& source);
    int32_t Rotate270(const CABitmap& source);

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
    void TakeOver(CABitmap& built);
    int32_t RotateQuarters(const CABitmap& source, const InclusiveRect* rect, int32_t quarters);
};

}  // namespace qmv

#endif  // QMV_BILEVEL_CABITMAP_H
