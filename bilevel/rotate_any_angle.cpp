// Rotation of 1-bit pages by any angle.
//
//   rotate_bilevel            the page-level rotation for the driver
//   RotateArbitrary           the same as a CABitmap operation
//   fixed_rotation_for, bilevel_rotated_extent   matrix and output size
//   rotate_bilevel_pos, rotate_bilevel_neg       forward-mapping kernels
//   draw_rotated_frame, segment_y_at, segment_x_at   optional ink frame
//
// Every ink pixel of the source is carried forward to one output pixel. A
// forward map leaves holes where neighbouring source pixels step diagonally
// in the output, so the pixel below a mapped pixel is also set when the
// steps to its row neighbour and to the source pixel below it both change
// the output row and column. The kernels walk the source a byte at a time:
// a 0 byte costs one test, a 0xFF byte maps its eight pixels untested.
//
// The mapping is integer arithmetic in 16.16 fixed point, carried in 64
// bits: 32-bit products and sums overflow once positions reach 32768 output
// pixels (and the products of the gap test somewhat earlier) and would then
// set bits outside the block. The 64-bit values equal the 32-bit ones
// wherever those do not overflow.
#include "bilevel/rotate_any_angle.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "bilevel/cabitmap.h"
#include "bilevel/fixed16.h"
#include "bilevel/numeric.h"
#include "bilevel/page_rotation.h"

namespace qmv {
namespace {

constexpr double kFixedOne = 65536.0;
constexpr int64_t kHalf = 0x8000;
// Largest output side whose 16.16 positions fit an int32 (frame only).
constexpr int32_t kMaxFixed16Side = 32767;

struct Point16 {
    int64_t x, y;
};

// Mapped source corners, offsets included: (0, 0), (W - 1, 0), (W - 1, H - 1),
// (0, H - 1).
void mapped_corners(const FixedRotation& m, int32_t width, int32_t height, Point16 corner[4]) {
    const int64_t w = width - 1, h = height - 1;
    corner[0] = {m.offX, m.offY};
    corner[1] = {m.offX + m.m00 * w, m.offY + m.m10 * w};
    corner[2] = {m.offX + m.m00 * w + m.m01 * h, m.offY + m.m10 * w + m.m11 * h};
    corner[3] = {m.offX + m.m01 * h, m.offY + m.m11 * h};
}

bool source_ok(const BitmapDesc& s) {
    return s.data && s.bpp == 1 && s.width >= 1 && s.height >= 1 &&
           s.stride >= (static_cast<int64_t>(s.width) + 7) / 8;
}

// The kernels' positions X = offX - m10 y + m00 x, Y = offY + m00 y + m10 x
// over the source rectangle are extreme at its corners; all of them must map
// inside the columns and the rows plus the spare one.
bool mapping_fits(const BitmapDesc& d, const BitmapDesc& s, const FixedRotation& m) {
    if (d.width < 1 || d.height < 1 || d.stride < (static_cast<int64_t>(d.width) + 7) / 8) return false;
    const int64_t w = s.width - 1, h = s.height - 1;
    for (int i = 0; i < 4; ++i) {
        const int64_t x = (i & 1) ? w : 0, y = (i & 2) ? h : 0;
        const int64_t X = m.offX + static_cast<int64_t>(m.m00) * x - static_cast<int64_t>(m.m10) * y;
        const int64_t Y = m.offY + static_cast<int64_t>(m.m10) * x + static_cast<int64_t>(m.m00) * y;
        if (X < 0 || Y < 0 || (X >> 16) >= d.width || (Y >> 16) >= d.height) return false;
    }
    return true;
}

template <bool NextNeighbour>
int32_t map_forward(BitmapDesc* d, const BitmapDesc& s, const FixedRotation& m) {
    if (!source_ok(s) || !d->data || !mapping_fits(*d, s, m)) return -1;
    memset(d->data, 0, static_cast<size_t>(d->height) * static_cast<size_t>(d->stride));

    const int64_t m00 = m.m00, m10 = m.m10;
    const ptrdiff_t out_stride = d->stride;
    auto plot = [&](int64_t X, int64_t Y) {
        const int64_t column = X >> 16, row = Y >> 16;
        uint8_t* p = d->data + static_cast<ptrdiff_t>(row) * out_stride + static_cast<ptrdiff_t>(column >> 3);
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (column & 7));
        *p |= bit;
        const int64_t Xn = NextNeighbour ? X + m00 : X - m00;
        const int64_t Yn = NextNeighbour ? Y + m10 : Y - m10;
        // Row neighbour and lower neighbour both step diagonally: fill below.
        if (row != (Yn >> 16) && column != ((X - m10) >> 16) && row != ((Y + m00) >> 16) && column != (Xn >> 16)) {
            p[out_stride] |= bit;
        }
    };

    const int32_t whole_bytes = s.width / 8;
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t* row = s.data + static_cast<ptrdiff_t>(y) * s.stride;
        int64_t X = m.offX - m10 * y, Y = m.offY + m00 * y;
        for (int32_t j = 0; j < whole_bytes; ++j) {
            const uint8_t v = row[j];
            if (v == 0) {
                X += 8 * m00;
                Y += 8 * m10;
                continue;
            }
            if (v == 0xFF) {
                for (int32_t k = 0; k < 8; ++k, X += m00, Y += m10) plot(X, Y);
                continue;
            }
            for (int32_t k = 0; k < 8; ++k, X += m00, Y += m10) {
                if (v & (0x80 >> k)) plot(X, Y);
            }
        }
        for (int32_t x = whole_bytes * 8; x < s.width; ++x, X += m00, Y += m10) {
            if (row[x >> 3] & (0x80 >> (x & 7))) plot(X, Y);
        }
    }
    return 0;
}

int32_t clamp_to(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

// Toward zero, clamped into int32; a NaN gives INT32_MIN.
int32_t saturating_trunc(double v) {
    if (v != v) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool fits_int32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The coordinate b at `at` of the line through the 16.16 points (a0, b0) and
// (a1, b1), a being the coordinate swept: t = ((at << 16) - a0) Div (a1 - a0),
// b = ((b1 - b0) Mul t) Add b0, whole pixels toward zero. Where a step of
// that sum leaves 32 bits (a steep edge swept across its short extent, the
// line far outside the page), the wrapped Fixed16 value would land
// anywhere; the exact value, clamped into int32, is used instead.
int32_t line_position_at(int32_t at, int32_t a0, int32_t b0, int32_t a1, int32_t b1) {
    const int64_t along = static_cast<int64_t>(at) * 65536 - a0;
    const int64_t extent = static_cast<int64_t>(a1) - a0;
    const int64_t rise = static_cast<int64_t>(b1) - b0;
    if (fits_int32(along) && fits_int32(extent) && fits_int32(rise)) {
        const Fixed16 t = Fixed16(static_cast<int32_t>(along)).Div(static_cast<int32_t>(extent));
        const double exact_t = static_cast<double>(along) / static_cast<double>(extent) * kFixedOne;
        if (exact_t > -2147483649.0 && exact_t < 2147483648.0) {
            // |rise * t| < 2^62: the product is exact in 64 bits.
            const int64_t product = rise * t.value;
            const int64_t b = (product >= 0 ? product / 65536 : -((-product + 65535) / 65536)) + b0;
            if (fits_int32(b)) {
                const Fixed16 sum = Fixed16(static_cast<int32_t>(rise)).Mul(t).Add(b0);
                return trunc_to_int32(sum.ToDouble());
            }
            return saturating_trunc(static_cast<double>(b) / kFixedOne);
        }
    }
    // t itself is beyond 16.16.
    const double b = static_cast<double>(rise) * (static_cast<double>(along) / static_cast<double>(extent)) + b0;
    return saturating_trunc(b / kFixedOne);
}

}  // namespace

FixedRotation fixed_rotation_for(double angle) {
    const double r = angle * kPi / 180;
    FixedRotation m;
    m.m00 = trunc_to_int32(cos(r) * kFixedOne);
    m.m01 = trunc_to_int32(-sin(r) * kFixedOne);
    // An angle whose radians overflow has no sine: m01 is then INT32_MIN,
    // whose negation int32 does not hold.
    m.m10 = saturate_to_int32(-static_cast<int64_t>(m.m01));
    m.m11 = m.m00;
    m.offX = 0;
    m.offY = 0;
    return m;
}

int32_t bilevel_rotated_extent(const BitmapDesc& source, FixedRotation* m, BitmapDesc* destination) {
    const int64_t w = source.width - 1, h = source.height - 1;
    const int64_t xs[4] = {0, m->m00 * w, m->m01 * h, m->m00 * w + m->m01 * h};
    const int64_t ys[4] = {0, m->m10 * w, m->m11 * h, m->m10 * w + m->m11 * h};
    int64_t min_x = xs[0], max_x = xs[0], min_y = ys[0], max_y = ys[0];
    for (int i = 1; i < 4; ++i) {
        if (xs[i] < min_x) min_x = xs[i];
        if (xs[i] > max_x) max_x = xs[i];
        if (ys[i] < min_y) min_y = ys[i];
        if (ys[i] > max_y) max_y = ys[i];
    }
    const int64_t out_width = ((max_x - min_x + kHalf) >> 16) + 1;
    const int64_t out_height = ((max_y - min_y + kHalf) >> 16) + 1;
    // One row more than the height is allocated.
    if (out_width > INT32_MAX - 1 || out_height > INT32_MAX - 1) return -1;
    m->offX = -min_x;
    m->offY = -min_y;
    destination->width = static_cast<int32_t>(out_width);
    destination->height = static_cast<int32_t>(out_height);
    return 0;
}

int32_t rotate_bilevel_pos(BitmapDesc* destination, const BitmapDesc& source, const FixedRotation& m) {
    return map_forward<true>(destination, source, m);
}

int32_t rotate_bilevel_neg(BitmapDesc* destination, const BitmapDesc& source, const FixedRotation& m) {
    return map_forward<false>(destination, source, m);
}

int32_t segment_y_at(int32_t x, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return line_position_at(x, x0, y0, x1, y1);
}

int32_t segment_x_at(int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return line_position_at(y, y0, x0, y1, x1);
}

// Paints from each edge line of the turned page to the output's border: the
// union of the four outer half-planes is everything outside the page. The
// edges A-B and C-D are swept by columns, B-C and D-A by rows; A to D are
// the source's corners (0, 0), (W - 1, 0), (W - 1, H - 1), (0, H - 1) for
// turns of less than a quarter either way, and the same corners renamed a
// quarter or a half round for larger turns, so that every sweep paints away
// from the page and none divides by an edge's zero extent.
void draw_rotated_frame(const FixedRotation& m, BitmapDesc* destination, const BitmapDesc& source) {
    if (source.width < 2 || source.height < 2) return;
    if (destination->width > kMaxFixed16Side || destination->height > kMaxFixed16Side) return;
    Point16 corner[4];
    mapped_corners(m, source.width, source.height, corner);
    for (const Point16& p : corner) {
        if (p.x < INT32_MIN || p.x > INT32_MAX || p.y < INT32_MIN || p.y > INT32_MAX) return;
    }
    // How far the corners' names move round the page. While m00 > 0 the
    // source's top and bottom edges stay the turned page's upper and lower
    // sides and its left and right edges its sides, so they keep their
    // names; further round, the names move on by a quarter so that the edges
    // swept by columns are again the upper and lower ones.
    int32_t quarter;
    if (m.m00 > 0) {
        quarter = 0;
    } else if (m.m10 > 0) {
        quarter = 1;
    } else if (m.m00 < 0) {
        quarter = 2;
    } else {
        quarter = 3;
    }
    int32_t px[4], py[4];
    for (int32_t i = 0; i < 4; ++i) {
        const Point16& p = corner[(i + 4 - quarter) % 4];
        px[i] = static_cast<int32_t>(p.x);
        py[i] = static_cast<int32_t>(p.y);
    }
    enum { A, B, C, D };

    CABitmap out;
    out.Attach(*destination);
    const int32_t w = destination->width, h = destination->height;
    // Clamping a line's far end to just outside the output changes no
    // painted pixel and keeps every line short.
    for (int32_t x = 0; x < w; ++x) {
        const int32_t top = clamp_to(segment_y_at(x, px[A], py[A], px[B], py[B]), -1, h);
        out.DrawLine(x, top, x, 0, 1);
        const int32_t bottom = clamp_to(segment_y_at(x, px[C], py[C], px[D], py[D]), -1, h);
        out.DrawLine(x, bottom, x, h - 1, 1);
    }
    for (int32_t y = 0; y < h; ++y) {
        const int32_t right = clamp_to(segment_x_at(y, px[B], py[B], px[C], py[C]), -1, w);
        out.DrawLine(right, y, w - 1, y, 1);
        const int32_t left = clamp_to(segment_x_at(y, px[D], py[D], px[A], py[A]), -1, w);
        out.DrawLine(left, y, 0, y, 1);
    }
}

HGLOBAL rotate_bilevel(BitmapDesc* destination, const BitmapDesc& source, double angle, int32_t drawFrame) {
    // An angle so large that its radians overflow turns by no angle at all.
    if (!source_ok(source) || !isfinite(angle * kPi / 180)) return nullptr;
    FixedRotation m = fixed_rotation_for(angle);
    BitmapDesc turned;
    memset(&turned, 0, sizeof turned);
    if (bilevel_rotated_extent(source, &m, &turned) != 0) return nullptr;
    // One spare row below the page takes the gap pixels of its lowest row.
    HGLOBAL block = CABitmap::AllocImage(&turned, turned.width, turned.height + 1, 1, 0);
    if (!block) return nullptr;
    turned.height -= 1;  // `size` still counts the spare row

    const int32_t mapped = angle > 0 ? rotate_bilevel_pos(&turned, source, m) : rotate_bilevel_neg(&turned, source, m);
    if (mapped != 0) {
        GlobalUnlock(block);
        GlobalFree(block);
        return nullptr;
    }
    if (drawFrame != 0 && angle != 0) draw_rotated_frame(m, &turned, source);
    *destination = turned;
    return block;
}

int32_t CABitmap::RotateArbitrary(const CABitmap& source, double angle, int32_t drawFrame) {
    BitmapDesc in, turned;
    source.ExportRecord(&in);
    // Rotated before this object lets go of its pixels: the source may be it.
    HGLOBAL block = rotate_bilevel(&turned, in, angle, drawFrame);
    Release();
    if (!block) return -1;
    Attach(turned);
    handle = block;
    owns = 1;
    return 0;
}

}  // namespace qmv
