#include "page/binarize.h"

#include <string.h>

namespace qmv {

// Not in this build yet: an all-white page.
int32_t binarize_for_skew(const uint8_t*, int32_t, int32_t height, int32_t, int32_t, int32_t,
                          uint8_t* out, int32_t outStride) {
    memset(out, 0, static_cast<size_t>(height) * static_cast<size_t>(outStride));
    return 0;
}

}  // namespace qmv
