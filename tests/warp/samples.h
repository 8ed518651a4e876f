// What the warp tests' images share: how a layout lays out its samples, and
// one sample of any type read or written as a double through its bytes.
#ifndef QMV_TESTS_WARP_SAMPLES_H
#define QMV_TESTS_WARP_SAMPLES_H

#include <stdint.h>
#include <string.h>

#include "warp/pixel_formats.h"

namespace qmv::testing {

// How a layout lays out its samples, from the rows of the one list of layouts.
inline bool layout_is_planar(int32_t layout) { return is_planar_layout(layout); }
// Byte blocks of an image: one per plane, one for interleaved layouts.
inline int32_t layout_planes(int32_t layout) { return is_planar_layout(layout) ? pixel_samples(layout) : 1; }
// Samples of one pixel in memory (3of4ch: four), per plane for planar layouts.
inline int32_t layout_pixel_samples(int32_t layout) { return is_planar_layout(layout) ? 1 : pixel_samples(layout); }
// Samples a kernel writes per pixel: its channels, or one per plane.
inline int32_t layout_written_samples(int32_t layout) { return written_samples(layout); }
inline const char* layout_name(int32_t layout) {
#define QMV_LAYOUT_NAME_(unused, name, code, samples, written) \
    if (layout == code) return #name;
    QMV_LAYOUTS(QMV_LAYOUT_NAME_, ~)
#undef QMV_LAYOUT_NAME_
    return "no layout";
}

inline double read_sample(int32_t type_group, const unsigned char* p) {
    switch (type_group) {
        case type_u8: return *p;
        case type_u16: {
            uint16_t v;
            memcpy(&v, p, 2);
            return v;
        }
        case type_f32: {
            float v;
            memcpy(&v, p, 4);
            return v;
        }
        default: {
            double v;
            memcpy(&v, p, 8);
            return v;
        }
    }
}

inline void write_sample(int32_t type_group, unsigned char* p, double value) {
    switch (type_group) {
        case type_u8: *p = static_cast<uint8_t>(value); break;
        case type_u16: {
            const uint16_t v = static_cast<uint16_t>(value);
            memcpy(p, &v, 2);
            break;
        }
        case type_f32: {
            const float v = static_cast<float>(value);
            memcpy(p, &v, 4);
            break;
        }
        default: memcpy(p, &value, 8); break;
    }
}

}  // namespace qmv::testing

#endif  // QMV_TESTS_WARP_SAMPLES_H
