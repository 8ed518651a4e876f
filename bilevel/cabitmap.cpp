/*
 * Manages a bitmap's pixel block and gives access to pixels, lines and clipped rectangles. The
 * object either owns a locked global block, marked by owns being 1, or merely points at pixels
 * kept elsewhere. Creating and copying go through Create, which releases the old content before it
 * allocates, so a failure leaves an empty bitmap. Pixel calls test the coordinates with Inside,
 * then find the byte with PixelAddress; DrawLine draws through SetPixel and is thereby cut off at
 * the image's edges.
 */
#include "bilevel/cabitmap.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "bilevel/numeric.h"

namespace qmv {
namespace {

bool is_supported_depth(int32_t bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24; }

// Rows padded to a multiple of 4 bytes, written the way the class has always
// computed them (truncating divisions).
int64_t default_row_bytes(int32_t bpp, int32_t width) {
    // Adding 31 / bpp pixels rounds up: 10 pixels of 1 bit give 41 / 32 = 1 word, 4 bytes; 10 of
    // 24 bits give 11 * 24 / 32 = 8 words, 32 bytes.
    return ((31 / bpp + static_cast<int64_t>(width)) * bpp / 32) * 4;
}

int64_t pixel_row_bytes(int32_t bpp, int32_t width) { return (static_cast<int64_t>(width) * bpp + 7) / 8; }

}  // namespace

// ---- life cycle ----

CABitmap::CABitmap()
    : width(0),
      height(0),
      stride(0),
      data(nullptr),
      size(0),
      bpp(0),
      owns(0),
      reserved_a(0),
      reserved_b(0),
      xres(0),
      yres(0),
      handle(nullptr),
      palette(nullptr) {}

// The delegated constructor clears owns first, since CopyFrom releases what the object holds. A
// failed copy is not reported and leaves an empty bitmap.
CABitmap::CABitmap(const CABitmap& other) : CABitmap() { CopyFrom(other); }

CABitmap& CABitmap::operator=(const CABitmap& other) {
    CopyFrom(other);
    return *this;
}

CABitmap::~CABitmap() { Release(); }

void CABitmap::Release() {
    // Only an owned block is unlocked and freed; borrowed pixels are just forgotten. The palette
    // pointer is not touched.
    if (owns == 1) {
        GlobalUnlock(handle);
        GlobalFree(handle);
        handle = nullptr;
        owns = 0;
    }
    width = 0;
    height = 0;
    stride = 0;
    data = nullptr;
    size = 0;
    bpp = 0;
    reserved_a = 0;
    reserved_b = 0;
    xres = 0;
    yres = 0;
}

// ---- records and blocks ----

HGLOBAL CABitmap::AllocImage(BitmapDesc* out, int32_t width, int32_t height, int32_t bpp, int32_t stride) {
    // The depth is tested before default_row_bytes divides by it.
    if (!is_supported_depth(bpp) || stride < 0) return nullptr;
    const int64_t row_bytes = stride == 0 ? default_row_bytes(bpp, width) : stride;
    // A row shorter than its pixels would let pixel writes run past the block.
    if (row_bytes < pixel_row_bytes(bpp, width)) return nullptr;
    return allocate_page_block(out, width, height, static_cast<uint8_t>(bpp), row_bytes, BlockFill::zeroed);
}

void CABitmap::Attach(int32_t w, int32_t h, int32_t depth, int32_t row_bytes, uint8_t* pixels) {
    // An owned block is freed before the new pointer is stored, so pixels must not lie inside it.
    // The bitmap does not own what is attached.
    if (owns == 1) Release();
    width = w;
    height = h;
    bpp = static_cast<uint8_t>(depth);
    stride = row_bytes;
    data = pixels;
    size = saturate_to_int32(static_cast<int64_t>(h) * row_bytes);
}

void CABitmap::Attach(const BitmapDesc& record) {
    Attach(record.width, record.height, record.bpp, record.stride, record.data);
}

BitmapDesc* CABitmap::ExportRecord(BitmapDesc* out) const {
    out->width = width;
    out->height = height;
    out->stride = stride;
    out->data = data;
    out->size = size;
    out->bpp = bpp;
    return out;
}

HGLOBAL CABitmap::Detach() {
    // The block is handed over still locked, and the caller has to free it. Size and data stay, so
    // the bitmap goes on showing the pixels as a borrower.
    HGLOBAL block = handle;
    owns = 0;
    handle = nullptr;
    return block;
}

int32_t CABitmap::Create(int32_t w, int32_t h, int32_t depth, int32_t row_bytes) {
    Release();
    BitmapDesc record;
    HGLOBAL block = AllocImage(&record, w, h, depth, row_bytes);
    if (!block) return -1;
    // Attach must run while owns is still 0; with handle and owns set earlier it would release the
    // very block it is about to describe.
    Attach(record);
    handle = block;
    reserved_a = 0;
    reserved_b = 0;
    xres = 0;
    yres = 0;
    owns = 1;
    return 0;
}

int32_t CABitmap::CreateLike(const CABitmap& other) {
    return Create(other.width, other.height, other.bpp, other.stride);
}

int32_t CABitmap::CopyFrom(const CABitmap& other) {
    // Creating would free the very pixels that are to be copied.
    if (&other == this) return 0;
    const int32_t result = CreateLike(other);
    if (result < 0) return result;
    // The new rows have the other's stride unless it had none.
    const int64_t bytes = static_cast<int64_t>(other.height) * other.stride;
    if (bytes > 0) memmove(data, other.data, static_cast<size_t>(bytes));
    return result;
}

void CABitmap::TakeOver(CABitmap* built) {
    Release();
    width = built->width;
    height = built->height;
    stride = built->stride;
    data = built->data;
    size = built->size;
    bpp = built->bpp;
    owns = built->owns;
    handle = built->handle;
    // Ownership is withdrawn before Release, which would otherwise free the block now held here.
    // If built only borrowed its pixels, this bitmap becomes a borrower too.
    built->owns = 0;
    built->handle = nullptr;
    built->Release();
}

// ---- pixels ----

bool CABitmap::Inside(int32_t x, int32_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }

// Callers check the coordinates first; nothing is tested here. Column 5 lies in byte 0 at 1 bit,
// byte 2 at 4 bits and byte 15 at 24 bits.
uint8_t* CABitmap::PixelAddress(int32_t x, int32_t y) const {
    uint8_t* row = data + static_cast<ptrdiff_t>(y) * stride;
    switch (bpp) {
        case 1: return row + (x >> 3);
        case 4: return row + (x >> 1);
        default: return row + static_cast<ptrdiff_t>(x) * (bpp / 8);
    }
}

int32_t CABitmap::GetPixel(int32_t x, int32_t y, int32_t* value) const {
    if (!Inside(x, y)) return -1;
    const uint8_t* p = PixelAddress(x, y);
    switch (bpp) {
        // The bit is returned in its place, not as 1: a set pixel in column 10 gives 0x20, so test
        // for nonzero.
        case 1: *value = *p & (0x80 >> (x & 7)); break;
        case 4: *value = (x & 1) ? (*p & 0x0F) : (*p >> 4); break;
        case 8: *value = *p; break;
        case 16: *value = p[0] | (p[1] << 8); break;
        case 24: *value = (p[0] << 16) | (p[1] << 8) | p[2]; break;
        default: break;
    }
    return 0;
}

void CABitmap::SetPixel(int32_t x, int32_t y, int32_t value) {
    if (!Inside(x, y)) return;
    uint8_t* p = PixelAddress(x, y);
    const uint32_t v = static_cast<uint32_t>(value);
    switch (bpp) {
        case 1: {
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            *p = static_cast<uint8_t>(value != 0 ? (*p | bit) : (*p & ~bit));
            break;
        }
        case 4:
            if (x & 1) {
                *p = static_cast<uint8_t>((*p & 0xF0) | (v & 0x0F));
            } else {
                *p = static_cast<uint8_t>((*p & 0x0F) | ((v & 0x0F) << 4));
            }
            break;
        case 8: *p = static_cast<uint8_t>(v); break;
        case 16:
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            break;
        case 24:
            // Mirrors GetPixel: 0x112233 is stored as 0x11, 0x22, 0x33, so the top byte is what
            // GetRGB reports as b.
            p[0] = static_cast<uint8_t>(v >> 16);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v);
            break;
        default: break;
    }
}

void CABitmap::SetPixel(double x, double y, int32_t value) {
    SetPixel(trunc_to_int32(x + 0.5), trunc_to_int32(y + 0.5), value);
}

// Both check the depth: at another depth three bytes from the pixel's
// address may lie past the row.
int32_t CABitmap::GetRGB(int32_t x, int32_t y, uint8_t* r, uint8_t* g, uint8_t* b) const {
    if (bpp != 24 || !Inside(x, y)) return -1;
    const uint8_t* p = PixelAddress(x, y);
    *b = p[0];
    *g = p[1];
    *r = p[2];
    return 0;
}

void CABitmap::SetRGB(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    if (bpp != 24 || !Inside(x, y)) return;
    uint8_t* p = PixelAddress(x, y);
    p[0] = static_cast<uint8_t>(b);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(r);
}

// Bresenham over double end points. The walk starts at the end with the
// smaller main coordinate; its end is that of the far point, truncated only
// when the points were swapped (the line has always been drawn that way).
void CABitmap::DrawLine(double x0, double y0, double x1, double y1, int32_t value) {
    // An infinite or undefined end would keep the walk below from stopping.
    if (!isfinite(x1 - x0) || !isfinite(y1 - y0)) return;
    const int64_t dx = trunc_to_int32(fabs(x1 - x0));
    const int64_t dy = trunc_to_int32(fabs(y1 - y0));
    if (dx < 0 || dy < 0) return;  // longer than any bitmap

    if (dx > dy) {
        double x = x0, y = y0, far_y = y1, end = x1;
        if (x0 > x1) {
            x = x1;
            y = y1;
            far_y = y0;
            end = trunc(x0);
        }
        const double step = far_y > y ? 1.0 : -1.0;
        SetPixel(x, y, value);
        int64_t err = dx / 2;
        for (;;) {
            x += 1;
            if (x > end) break;
            // From (0, 0) to (4, 2) err starts at 2 and y steps at x = 2 and x = 4, giving (0, 0),
            // (1, 0), (2, 1), (3, 1), (4, 2).
            err -= dy;
            if (err < 0) {
                y += step;
                err += dx;
            }
            SetPixel(x, y, value);
        }
    } else {
        // Steep, exactly diagonal and one-point lines come here; with both lengths 0 the loop ends
        // after the first pixel.
        double x = x0, y = y0, far_x = x1, end = y1;
        if (y0 > y1) {
            x = x1;
            y = y1;
            far_x = x0;
            end = trunc(y0);
        }
        const double step = far_x > x ? 1.0 : -1.0;
        SetPixel(x, y, value);
        int64_t err = dy / 2;
        for (;;) {
            y += 1;
            if (y > end) break;
            err -= dx;
            if (err < 0) {
                x += step;
                err += dy;
            }
            SetPixel(x, y, value);
        }
    }
}

// ---- rectangles ----

OriginSizeRect* CABitmap::ClipRect(OriginSizeRect* r) const {
    if (r->x >= width || r->y >= height) {
        r->x = r->y = r->width = r->height = 0;
        return r;
    }
    // The edges are inclusive and 64 bits wide, as x + width may pass the int32_t range. In a
    // bitmap 100 wide, x = -5 and width 20 give right 14, so x 0 and width 15. A rectangle wholly
    // left or above ends with a size of zero or less, to be taken as empty.
    int64_t right = static_cast<int64_t>(r->x) + r->width - 1;
    int64_t bottom = static_cast<int64_t>(r->y) + r->height - 1;
    const int64_t x = r->x < 0 ? 0 : r->x;
    const int64_t y = r->y < 0 ? 0 : r->y;
    if (right > width - 1) right = width - 1;
    if (bottom > height - 1) bottom = height - 1;
    r->x = static_cast<int32_t>(x);
    r->y = static_cast<int32_t>(y);
    r->width = saturate_to_int32(right - x + 1);
    r->height = saturate_to_int32(bottom - y + 1);
    return r;
}

OriginSizeRect* CABitmap::ClipRect(const OriginSizeRect& in, OriginSizeRect* out) const {
    *out = in;
    return ClipRect(out);
}

InclusiveRect* CABitmap::ClipBounds(InclusiveRect* r) const {
    if (r->left >= width || r->top >= height) {
        // These zeros name the pixel at 0, 0 and not an empty rectangle, so callers have to rule
        // this case out beforehand, as InvertRect does.
        r->left = r->top = r->right = r->bottom = 0;
        return r;
    }
    if (r->left < 0) r->left = 0;
    if (r->top < 0) r->top = 0;
    // A rectangle wholly to the left keeps its negative right: -8 to -3 becomes 0 to -3, empty
    // because right is below left.
    if (r->right > width - 1) r->right = width - 1;
    if (r->bottom > height - 1) r->bottom = height - 1;
    return r;
}

InclusiveRect* CABitmap::ClipBounds(const InclusiveRect& in, InclusiveRect* out) const {
    *out = in;
    return ClipBounds(out);
}

}  // namespace qmv
