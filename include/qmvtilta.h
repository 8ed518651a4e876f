/*
 * qmvtilta.h - page deskew library: skew measurement and page rotation.
 *
 *   qmv_tilta     measure the skew angle of a 1-, 8- or 24-bit page
 *   qmv_rotate_f  rotate a page by any angle into a new pixel block
 *
 * Pages are rasters in the caller's memory, rows top first, described by
 * ImageDesc. A rotated page comes back in a movable memory block that the
 * library leaves locked: ImageDesc.data holds its address, RotateResult.handle
 * its handle. The caller releases it with GlobalUnlock and GlobalFree (on
 * Linux the library exports those two calls itself).
 *
 * On 32-bit Windows every field of the records is 32 bits wide. On x86-64
 * the pointer and the handle are native pointers, every other field stays
 * 32 bits.
 */
#ifndef QMVTILTA_H
#define QMVTILTA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#  if defined(QMV_BUILDING_LIBRARY)
#    define QMV_API __declspec(dllexport)
#  else
#    define QMV_API
#  endif
#else
#  define QMV_API __attribute__((visibility("default")))
#endif

/* A page at the library's boundary. */
typedef struct ImageDesc {
    void*   data;    /* first byte of the top row */
    int32_t bpp;     /* 1 (set bit = ink, MSB = leftmost pixel), 8 or 24 */
    int32_t bgr;     /* 24-bit pages: non-zero = bytes B,G,R; 0 = R,G,B */
    int32_t width;   /* pixels per row */
    int32_t height;  /* rows */
    int32_t stride;  /* bytes from one row to the next */
    int32_t size;    /* height * stride; written on output, not read */
    int32_t xres;    /* horizontal resolution in dots per inch */
    int32_t yres;    /* vertical resolution; copied to the rotated page */
    int32_t left;    /* inclusive rectangle; not read, 0 on output */
    int32_t top;
    int32_t right;
    int32_t bottom;
} ImageDesc;

/* A rotation request. */
typedef struct RotateParams {
    float   angle;   /* degrees, positive = clockwise on the screen */
    int32_t mode;    /* gray/colour pages at angles other than right angles:
                        4 = enlarged, on a vertical gradient (24-bit pages),
                        5 = enlarged, on white, other = input size, on white */
} RotateParams;

/* Where the handle of the rotated block is returned. */
typedef struct RotateResult {
    int32_t reserved;  /* left untouched */
    void*   handle;    /* movable memory block of the rotated page, locked */
} RotateResult;

/* Result codes of the two calls. */
enum {
    export_ok = 0,                /* angle stored / page rotated */
    export_no_reliable_angle = 1, /* undecided text direction or |angle| > 5.3; 0 stored */
    export_failed = -1002,        /* the operation failed */
    export_bad_depth = -1003      /* qmv_tilta: bpp not 1, 8 or 24; nothing written */
};

/* Measures the skew of `page` in degrees (positive = text lines run down to
   the right) into *angle. The second and third arguments are not used. */
QMV_API int32_t qmv_tilta(ImageDesc* page, int32_t unused1, int32_t unused2, float* angle);

/* Rotates `source` by request->angle degrees into a new locked block. On
   failure `output` and `result` are left as they were. */
QMV_API int32_t qmv_rotate_f(const ImageDesc* source, const RotateParams* request,
                             ImageDesc* output, RotateResult* result);

#if !defined(_WIN32)
/* The movable-memory calls a caller needs to release a rotated page. */
QMV_API void* GlobalLock(void* handle);
QMV_API int   GlobalUnlock(void* handle);
QMV_API void* GlobalFree(void* handle);
#endif

#ifdef __cplusplus
}
#endif

#endif /* QMVTILTA_H */
