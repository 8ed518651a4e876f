// Component labelling by runs, for windows the block scan labels in one
// strip.
//
//   label_window_by_runs   the list label_components gives, from the runs of
//                          set pixels of each window row
//   count_window_runs      the runs of a window, the bound on its labels
//
// The block scan of label_strip makes at most one provisional label per run
// of a row, so a window whose runs stay within its strip limit is labelled
// in one strip, and its list is exact: the 8-connected components in the
// order of their first pixel in raster order, each with its smallest box.
// Labelling runs gives the same list with far fewer decisions: a run takes
// the label of the first run it touches in the row above (8-connected:
// columns overlapping or adjacent) and joins the classes of the others; a
// run touching none takes a new label. New labels are made in raster order
// and a class is rooted at its smallest label, so the roots come in the
// order of the components' first pixels, which is the order in which
// resolve_label_equivalences numbers them.
#ifndef QMV_SKEW_RUN_LABELS_H
#define QMV_SKEW_RUN_LABELS_H

#include <stdint.h>

#include "bilevel/cabitmap.h"
#include "skew/component_list.h"

namespace qmv {

// Runs of set pixels inside the clipped, non-empty window (left, top,
// right, bottom); pixels outside it do not count, also in its edge bytes.
int64_t count_window_runs(const CABitmap& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Results of label_window_by_runs.
constexpr int32_t runs_labelled = 0;
constexpr int32_t runs_too_many = 1;  // more runs than `maxLabels`: not labelled
constexpr int32_t runs_no_memory = -1;

// The component boxes label_components lists for the clipped, non-empty
// window (left, top, right, bottom) when it is labelled in one strip, in a
// new C-heap array of *count + 1 entries (entry 0 all zero), provided the
// window has at most maxLabels runs; the bitmap is only read. On
// runs_too_many and runs_no_memory nothing stays allocated and *boxes,
// *count are not written.
int32_t label_window_by_runs(const CABitmap& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             int32_t maxLabels, ComponentBox** boxes, int32_t* count);

}  // namespace qmv

#endif  // QMV_SKEW_RUN_LABELS_H
