// Which kernel families are in the table. A family whose macro yields
// nullptr is not built: its table entries stay null and the engines refuse
// its interpolation and formats. The argument is the kernel's name.
#ifndef QMV_WARP_KERNELS_FAMILIES_H
#define QMV_WARP_KERNELS_FAMILIES_H

#define QMV_FAMILY_linear_u8(kernel) (kernel)
#define QMV_FAMILY_linear_f32(kernel) (kernel)
#define QMV_FAMILY_linear_u16(kernel) (kernel)

#define QMV_FAMILY_nearest_u8(kernel) (kernel)
#define QMV_FAMILY_nearest_f32(kernel) (kernel)
#define QMV_FAMILY_nearest_u16(kernel) (kernel)

#define QMV_FAMILY_cubic_u8(kernel) (kernel)
#define QMV_FAMILY_cubic_f32(kernel) (kernel)
#define QMV_FAMILY_cubic_u16(kernel) (kernel)

#define QMV_FAMILY_catmull_rom_u8(kernel) (kernel)
#define QMV_FAMILY_catmull_rom_f32(kernel) (kernel)
#define QMV_FAMILY_catmull_rom_u16(kernel) (kernel)

#define QMV_FAMILY_nearest_f64(kernel) (kernel)
#define QMV_FAMILY_linear_f64(kernel) (kernel)
#define QMV_FAMILY_cubic_f64(kernel) (kernel)
#define QMV_FAMILY_catmull_rom_f64(kernel) (kernel)

#endif  // QMV_WARP_KERNELS_FAMILIES_H
