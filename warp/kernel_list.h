// The 96 row kernels of warp_kernel_table, in table order: rows by sample
// type (u8, f32, u16, f64) and layout (1ch, 3ch, 3of4ch, 3pl, 4ch, 4pl),
// columns by interpolation (nearest, linear, cubic, catmull_rom). The one
// list generates the kernel declarations and every build's table.
#ifndef QMV_WARP_KERNEL_LIST_H
#define QMV_WARP_KERNEL_LIST_H

// Expands a caller's macro X once per combination of interpolation, sample type and layout, so
// declarations, definitions and table entries can all come from one sequence. An entry's position
// is 24 * type + 4 * layout + interpolation, each counted from 0 in the order listed: linear, u16,
// 3pl is 48 + 12 + 1 = 61. Reordering entries therefore moves kernels to other table slots.
// Nothing separates the expansions, so X must supply any comma or semicolon itself. Notes inside
// the list must stay in block form, because a line comment would swallow the continued rows, and
// the blank line after the last backslash must remain to end the macro.
#define QMV_WARP_KERNELS(X) \
    /*  0 */ X(nearest, u8, 1ch) X(linear, u8, 1ch) X(cubic, u8, 1ch) X(catmull_rom, u8, 1ch) \
    /*  4 */ X(nearest, u8, 3ch) X(linear, u8, 3ch) X(cubic, u8, 3ch) X(catmull_rom, u8, 3ch) \
    /*  8 */ X(nearest, u8, 3of4ch) X(linear, u8, 3of4ch) X(cubic, u8, 3of4ch) X(catmull_rom, u8, 3of4ch) \
    /* 12 */ X(nearest, u8, 3pl) X(linear, u8, 3pl) X(cubic, u8, 3pl) X(catmull_rom, u8, 3pl) \
    /* 16 */ X(nearest, u8, 4ch) X(linear, u8, 4ch) X(cubic, u8, 4ch) X(catmull_rom, u8, 4ch) \
    /* 20 */ X(nearest, u8, 4pl) X(linear, u8, 4pl) X(cubic, u8, 4pl) X(catmull_rom, u8, 4pl) \
    /* 24 */ X(nearest, f32, 1ch) X(linear, f32, 1ch) X(cubic, f32, 1ch) X(catmull_rom, f32, 1ch) \
    /* 28 */ X(nearest, f32, 3ch) X(linear, f32, 3ch) X(cubic, f32, 3ch) X(catmull_rom, f32, 3ch) \
    /* 32 */ X(nearest, f32, 3of4ch) X(linear, f32, 3of4ch) X(cubic, f32, 3of4ch) X(catmull_rom, f32, 3of4ch) \
    /* 36 */ X(nearest, f32, 3pl) X(linear, f32, 3pl) X(cubic, f32, 3pl) X(catmull_rom, f32, 3pl) \
    /* 40 */ X(nearest, f32, 4ch) X(linear, f32, 4ch) X(cubic, f32, 4ch) X(catmull_rom, f32, 4ch) \
    /* 44 */ X(nearest, f32, 4pl) X(linear, f32, 4pl) X(cubic, f32, 4pl) X(catmull_rom, f32, 4pl) \
    /* 48 */ X(nearest, u16, 1ch) X(linear, u16, 1ch) X(cubic, u16, 1ch) X(catmull_rom, u16, 1ch) \
    /* 52 */ X(nearest, u16, 3ch) X(linear, u16, 3ch) X(cubic, u16, 3ch) X(catmull_rom, u16, 3ch) \
    /* 56 */ X(nearest, u16, 3of4ch) X(linear, u16, 3of4ch) X(cubic, u16, 3of4ch) X(catmull_rom, u16, 3of4ch) \
    /* 60 */ X(nearest, u16, 3pl) X(linear, u16, 3pl) X(cubic, u16, 3pl) X(catmull_rom, u16, 3pl) \
    /* 64 */ X(nearest, u16, 4ch) X(linear, u16, 4ch) X(cubic, u16, 4ch) X(catmull_rom, u16, 4ch) \
    /* 68 */ X(nearest, u16, 4pl) X(linear, u16, 4pl) X(cubic, u16, 4pl) X(catmull_rom, u16, 4pl) \
    /* 72 */ X(nearest, f64, 1ch) X(linear, f64, 1ch) X(cubic, f64, 1ch) X(catmull_rom, f64, 1ch) \
    /* 76 */ X(nearest, f64, 3ch) X(linear, f64, 3ch) X(cubic, f64, 3ch) X(catmull_rom, f64, 3ch) \
    /* 80 */ X(nearest, f64, 3of4ch) X(linear, f64, 3of4ch) X(cubic, f64, 3of4ch) X(catmull_rom, f64, 3of4ch) \
    /* 84 */ X(nearest, f64, 3pl) X(linear, f64, 3pl) X(cubic, f64, 3pl) X(catmull_rom, f64, 3pl) \
    /* 88 */ X(nearest, f64, 4ch) X(linear, f64, 4ch) X(cubic, f64, 4ch) X(catmull_rom, f64, 4ch) \
    /* 92 */ X(nearest, f64, 4pl) X(linear, f64, 4pl) X(cubic, f64, 4pl) X(catmull_rom, f64, 4pl) \

#endif  // QMV_WARP_KERNEL_LIST_H
