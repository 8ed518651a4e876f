// Connected-component labelling of 1-bit bitmaps: the entry points.
//
//   label_components, label_all_components, label_components_in_image
//                              boxes of the 8-connected components of a window
//   label_components_to_image, label_all_components_to_image
//                              the same, plus a 16-bit image of component ids
//   mark_nonblank_rows, label_capacity, relabel_image, store_rect   helpers
//   mask_window_edges, restore_window_edges   clear and bring back the
//                              pixels of a window's edge bytes outside it
//
// A window is clipped to the bitmap and labelled in strips: when the label
// table could overflow (label_capacity), the strip ends and the next one
// starts on its last row with fresh tables, so a component crossing strips
// gives one entry per strip. The bitmap is only read. A window that fits
// one strip for certain (run_labels.h) is labelled by its runs, with the
// same list.
#ifndef QMV_SKEW_COMPONENT_LABELS_H
#define QMV_SKEW_COMPONENT_LABELS_H

#include <stdint.h>

#include "bilevel/cabitmap.h"
#include "skew/component_list.h"

namespace qmv {

// Every coordinate of a clipped window must lie below this: provisional
// boxes hold int16 values.
constexpr int32_t kLabelCoordinateLimit = 32768;
// Most provisional labels a strip may hold (the 16-bit equivalence table).
constexpr int32_t kLabelCapacityCap = 64000;

// Fills `list` with the components of the set pixels inside `window`
// (clipped to the bitmap; the caller's rectangle is not changed). 0 on
// success, also for a window or bitmap without pixels (count 0, one zero
// entry); -1 when memory runs out or a clipped coordinate reaches
// kLabelCoordinateLimit, with the list all zero. An earlier `boxes` array of
// the list is not released.
int32_t label_components(const CABitmap& bitmap, ComponentList* list, const InclusiveRect& window);
// The whole bitmap.
int32_t label_all_components(const CABitmap& bitmap, ComponentList* list);
// A page record, the window (x, y, width, height) or the whole page when null.
int32_t label_components_in_image(const BitmapDesc& page, const OriginSizeRect* window, ComponentList* list);

// The same labelling in one strip, and a 16-bit label image of the clipped
// window's size (created here; pixel (x - left, y - top) holds the id of the
// component of window pixel (x, y), or 0). 0 on success; -1 when memory runs
// out, when the window needs more labels than one strip holds, for a
// coordinate at the limit, and when the label image is the bitmap itself;
// the negative result of Create when the image cannot be made. On failure
// the list is all zero. A window without pixels leaves the image empty.
int32_t label_components_to_image(const CABitmap& bitmap, ComponentList* list, CABitmap* labelImage,
                                  const InclusiveRect& window);
int32_t label_all_components_to_image(const CABitmap& bitmap, ComponentList* list, CABitmap* labelImage);

// rowFlags[y] = 1 for every row y from firstRow to lastRow that has a
// non-zero byte among byte columns left / 8 to right / 8; others untouched.
void mark_nonblank_rows(const CABitmap& bitmap, int32_t firstRow, int16_t* rowFlags, int32_t left, int32_t right,
                        int32_t lastRow);

// For each row y from top to bottom (k = y - top): save[k] and save[H + k]
// (H = bottom - top + 1) receive the bytes at columns left / 8 and right / 8,
// then the pixels of those bytes left of `left` and right of `right` are
// cleared (both masks when the edges share a byte). The save buffer holds
// 2 * H bytes.
void mask_window_edges(CABitmap* bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t* save);
// Writes the saved bytes back: the rows are exactly as before the masking.
void restore_window_edges(CABitmap* bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          const uint8_t* save);

// L = ((right - left + 2) / 2) * ((bottom - top + 2) / 2 + 1), at most
// kLabelCapacityCap.
int32_t label_capacity(int32_t left, int32_t top, int32_t right, int32_t bottom);

// Every pixel value v of the 16-bit label image becomes table[v], from the
// last pixel to the first.
void relabel_image(CABitmap* labelImage, const uint16_t* table);

// Stores the four values in field order.
void store_rect(InclusiveRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace qmv

#endif  // QMV_SKEW_COMPONENT_LABELS_H
