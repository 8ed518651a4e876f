#include "warp/dispatch/dispatch.h"

#include "warp/engine/contract.h"

namespace qmv {

// The rotation entry is not in this build yet: every request is refused.
int32_t rotate_u8_1ch_dispatch(const void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               void*, int32_t, int32_t, int32_t, int32_t, int32_t, double, double, double,
                               int32_t) {
    return status_bad_pixel_format;
}
int32_t rotate_u8_3ch_dispatch(const void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               void*, int32_t, int32_t, int32_t, int32_t, int32_t, double, double, double,
                               int32_t) {
    return status_bad_pixel_format;
}
int32_t rotation_shift_dispatch(double, double, double, double*, double*) { return status_null_pointer; }

}  // namespace qmv
