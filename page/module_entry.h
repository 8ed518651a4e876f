// The module's boundary: the load hook (DllMain, declared with the platform
// layer that runs it), the two exports and the page routines behind them.
#ifndef QMV_PAGE_MODULE_ENTRY_H
#define QMV_PAGE_MODULE_ENTRY_H

#include <stdint.h>

#include "page/records.h"
#include "platform/platform.h"

namespace qmv {

// Measured angles beyond this many degrees either way are not reliable.
constexpr double kReliableAngleLimit = 5.3;

// The 8- and 24-bit path of qmv_tilta: 0, -1 or orientation_undecided.
int32_t detect_skew_gray(const ImageDesc* page, double* angle, const char* moduleDir);

// The body of qmv_rotate_f: 0, or -2 with the output records untouched.
int32_t rotate_page(ImageDesc* output, RotateResult* result, const ImageDesc* source,
                    const RotateParams* request, double angle, int32_t drawFrame);

// Rounds to the 0.05 grid: trunc((value + 0.04) / 0.05) * 0.05.
void quantize_angle(double* value);

// Status codes of crop_gray_to_content beyond 0.
constexpr int32_t kCropNotGray = 13;
constexpr int32_t kCropNoContent = -1;

// Cuts an 8-bit page down to the box of its content (pixels below 210 or
// above 230), its width and height rounded up to a multiple of 4. Each
// output row gets the box's columns of the source row it lies on, 255 past
// the page's last row. The pixels go to output->data when it is set (only
// those columns are written), else to a new C-heap block that is 255
// elsewhere and that the caller frees with heap_free.
int32_t crop_gray_to_content(const ImageDesc* source, ImageDesc* output);

}  // namespace qmv

#endif  // QMV_PAGE_MODULE_ENTRY_H
