// The inverse and quadrilateral warps are not in this build yet: every
// request is refused.
#include "warp/this_build.h"

QMV_BUILD_BEGIN

int32_t affine_warp_inverse(const void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*,
                            int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const AffineCoeffs*, int32_t) {
    return status_bad_interpolation;
}
int32_t affine_warp_quads(const void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          const WarpQuad*, void*, int32_t, int32_t, int32_t, int32_t, int32_t, const WarpQuad*,
                          int32_t, int32_t) {
    return status_bad_interpolation;
}

QMV_BUILD_END
