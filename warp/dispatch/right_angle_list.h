// The right-angle copy kernels in table order: slot 6 * type_group + layout,
// sample types u8, f32, u16, f64 and layouts 1ch, 3ch, 3of4ch, 3pl, 4ch,
// 4pl. X(type, layout, type_group, layout code). The one list generates the
// kernel declarations, their definitions and every build's two tables.
// Macros only.
#ifndef QMV_WARP_DISPATCH_RIGHT_ANGLE_LIST_H
#define QMV_WARP_DISPATCH_RIGHT_ANGLE_LIST_H

#define QMV_RIGHT_ANGLE_FORMATS(X)                                                                       \
    /*  0 */ X(u8, 1ch, 0, 0) X(u8, 3ch, 0, 1) X(u8, 3of4ch, 0, 2) X(u8, 3pl, 0, 3) X(u8, 4ch, 0, 4)       \
    /*  5 */ X(u8, 4pl, 0, 5)                                                                              \
    /*  6 */ X(f32, 1ch, 1, 0) X(f32, 3ch, 1, 1) X(f32, 3of4ch, 1, 2) X(f32, 3pl, 1, 3) X(f32, 4ch, 1, 4) \
    /* 11 */ X(f32, 4pl, 1, 5)                                                                             \
    /* 12 */ X(u16, 1ch, 2, 0) X(u16, 3ch, 2, 1) X(u16, 3of4ch, 2, 2) X(u16, 3pl, 2, 3) X(u16, 4ch, 2, 4) \
    /* 17 */ X(u16, 4pl, 2, 5)                                                                             \
    /* 18 */ X(f64, 1ch, 3, 0) X(f64, 3ch, 3, 1) X(f64, 3of4ch, 3, 2) X(f64, 3pl, 3, 3) X(f64, 4ch, 3, 4) \
    /* 23 */ X(f64, 4pl, 3, 5)

// The interleaved formats, which have a transposing block copy of their own
// (the planar ones use the 1ch copy per plane).
#define QMV_TRANSPOSE_FORMATS(X)                                                     \
    X(u8, 1ch, 0, 0) X(u8, 3ch, 0, 1) X(u8, 3of4ch, 0, 2) X(u8, 4ch, 0, 4)           \
    X(f32, 1ch, 1, 0) X(f32, 3ch, 1, 1) X(f32, 3of4ch, 1, 2) X(f32, 4ch, 1, 4)       \
    X(u16, 1ch, 2, 0) X(u16, 3ch, 2, 1) X(u16, 3of4ch, 2, 2) X(u16, 4ch, 2, 4)       \
    X(f64, 1ch, 3, 0) X(f64, 3ch, 3, 1) X(f64, 3of4ch, 3, 2) X(f64, 4ch, 3, 4)

#endif  // QMV_WARP_DISPATCH_RIGHT_ANGLE_LIST_H
