// The pixel formats of the image-warp primitives: the one list of their
// sample types and layouts, with codes and sizes. Every list of formats the
// code needs (the kernel table, the right-angle tables, the coordinate
// kernels, the Catmull-Rom routines) and every size a caller computes is
// made from it.
//
//   QMV_SAMPLE_TYPES(X, ...)          X(..., type, code, sample type, bytes)
//   QMV_SAMPLE_TYPES_U8_F32_U16(X, ...)  the same rows without f64
//   QMV_LAYOUTS(X, ...)               X(..., layout, code, samples, written)
//   QMV_INTERLEAVED_LAYOUTS(X, ...)   1ch, 3ch, 3of4ch, 4ch
//   QMV_PLANAR_LAYOUTS(X, ...)        3pl, 4pl
//   QMV_PIXEL_FORMATS(X, arg)         X(arg, type, layout) for the 24 formats
//   QMV_PIXEL_FORMATS_U8_F32_U16(X, arg), QMV_INTERLEAVED_FORMATS(X, arg)
//                                     the 18 formats without f64, the 16
//                                     interleaved ones
//   type_<type>, layout_<layout>      the codes, from the rows
//   make_pixel_format, is_valid_pixel_format
//   sample_bytes, layout_row, pixel_samples, written_samples,
//   is_planar_layout                  the sizes, from the rows
//
// pixel_format = layout + 8 * type code. samples: the samples one pixel
// holds, the planes of a planar layout; written: those a kernel computes
// and stores (3of4ch leaves the fourth as it was). Each list passes its
// leading arguments (`...`, `arg`) through to X unchanged, so that a list
// can be made from another; X must not expand these lists again. The lists run
// interleaved layouts first, so they are not in code order: tables are
// filled by index (warp/slot_table.h), never by list position.
#ifndef QMV_WARP_PIXEL_FORMATS_H
#define QMV_WARP_PIXEL_FORMATS_H

#include <stdint.h>

#define QMV_SAMPLE_TYPES_U8_F32_U16(X, ...) \
    X(__VA_ARGS__, u8, 0, uint8_t, 1)       \
    X(__VA_ARGS__, f32, 1, float, 4)        \
    X(__VA_ARGS__, u16, 2, uint16_t, 2)
#define QMV_SAMPLE_TYPES(X, ...)                \
    QMV_SAMPLE_TYPES_U8_F32_U16(X, __VA_ARGS__) \
    X(__VA_ARGS__, f64, 3, double, 8)

#define QMV_INTERLEAVED_LAYOUTS(X, ...) \
    X(__VA_ARGS__, 1ch, 0, 1, 1)        \
    X(__VA_ARGS__, 3ch, 1, 3, 3)        \
    X(__VA_ARGS__, 3of4ch, 2, 4, 3)     \
    X(__VA_ARGS__, 4ch, 4, 4, 4)
#define QMV_PLANAR_LAYOUTS(X, ...) \
    X(__VA_ARGS__, 3pl, 3, 3, 3)   \
    X(__VA_ARGS__, 4pl, 5, 4, 4)
#define QMV_LAYOUTS(X, ...)                 \
    QMV_INTERLEAVED_LAYOUTS(X, __VA_ARGS__) \
    QMV_PLANAR_LAYOUTS(X, __VA_ARGS__)

// The products of the two lists, X(arg, type, layout); a type row hands its
// name to a layout list.
#define QMV_PIXEL_FORMATS(X, arg) QMV_SAMPLE_TYPES(QMV_FORMATS_OF_TYPE_, X, arg)
#define QMV_PIXEL_FORMATS_U8_F32_U16(X, arg) QMV_SAMPLE_TYPES_U8_F32_U16(QMV_FORMATS_OF_TYPE_, X, arg)
#define QMV_INTERLEAVED_FORMATS(X, arg) QMV_SAMPLE_TYPES(QMV_INTERLEAVED_OF_TYPE_, X, arg)
#define QMV_FORMATS_OF_TYPE_(X, arg, type, code, sample, bytes) QMV_LAYOUTS(QMV_FORMAT_, X, arg, type)
#define QMV_INTERLEAVED_OF_TYPE_(X, arg, type, code, sample, bytes) QMV_INTERLEAVED_LAYOUTS(QMV_FORMAT_, X, arg, type)
#define QMV_FORMAT_(X, arg, type, layout, code, samples, written) X(arg, type, layout)

namespace qmv {

#define QMV_TYPE_CODE_(unused, name, code, sample, bytes) constexpr int32_t type_##name = code;
QMV_SAMPLE_TYPES(QMV_TYPE_CODE_, ~)
#undef QMV_TYPE_CODE_
#define QMV_LAYOUT_CODE_(unused, name, code, samples, written) constexpr int32_t layout_##name = code;
QMV_LAYOUTS(QMV_LAYOUT_CODE_, ~)
#undef QMV_LAYOUT_CODE_
constexpr int32_t kLayoutCount = 6;

constexpr int32_t make_pixel_format(int32_t type_group, int32_t layout) { return layout + 8 * type_group; }

// True for the 24 valid codes 0..5, 8..13, 16..21, 24..29.
constexpr bool is_valid_pixel_format(int32_t pixel_format) {
    return pixel_format >= 0 && pixel_format <= 29 && (pixel_format & 7) < kLayoutCount;
}

// Bytes of one sample of a type group (0 for a code of no row).
constexpr int32_t sample_bytes(int32_t type_group) {
#define QMV_BYTES_(unused, name, code, sample, bytes) \
    if (type_group == code) return bytes;
    QMV_SAMPLE_TYPES(QMV_BYTES_, ~)
#undef QMV_BYTES_
    return 0;
}

// A layout's row of the list, found by its code (samples and written 0, not
// planar, for a code of no row): the samples of one pixel (the planes of a
// planar layout) and those a kernel writes.
struct LayoutRow {
    int32_t code, samples, written;
    bool planar;
};
#define QMV_LAYOUT_ROW_(planar, name, code, samples, written) LayoutRow{code, samples, written, planar},
constexpr LayoutRow kLayoutRows[] = {QMV_INTERLEAVED_LAYOUTS(QMV_LAYOUT_ROW_, false)
                                     QMV_PLANAR_LAYOUTS(QMV_LAYOUT_ROW_, true)};
#undef QMV_LAYOUT_ROW_
constexpr LayoutRow layout_row(int32_t layout) {
    for (const LayoutRow& row : kLayoutRows) {
        if (row.code == layout) return row;
    }
    return LayoutRow{layout, 0, 0, false};
}
constexpr int32_t pixel_samples(int32_t layout) { return layout_row(layout).samples; }
constexpr int32_t written_samples(int32_t layout) { return layout_row(layout).written; }
constexpr bool is_planar_layout(int32_t layout) { return layout_row(layout).planar; }

// The C type of a type group's samples.
template <int32_t TypeGroup>
struct SampleOf;
#define QMV_SAMPLE_OF_(unused, name, code, sample, bytes) \
    template <>                                           \
    struct SampleOf<code> {                               \
        using type = sample;                              \
    };
QMV_SAMPLE_TYPES(QMV_SAMPLE_OF_, ~)
#undef QMV_SAMPLE_OF_

static_assert(pixel_samples(layout_3pl) == 3 && written_samples(layout_3of4ch) == 3 && sample_bytes(type_u16) == 2,
              "the rows of the lists");

}  // namespace qmv

#endif  // QMV_WARP_PIXEL_FORMATS_H
