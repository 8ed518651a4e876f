#include "skew/skew_search.h"

namespace qmv {

// The search is not in this build yet: every page is a failure.
int32_t detect_skew_in_image(const BitmapDesc*, int32_t, double*, int32_t, const char*, int32_t) {
    return -1;
}

}  // namespace qmv
