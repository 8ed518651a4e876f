/*
 * Finds the connected components of the ink in a window of a 1-bit bitmap and hands back their
 * bounding boxes. A call clips the window, tries labelling by runs, and otherwise scans strips
 * with one shared LabelScratch, appending each strip's boxes to a growing heap array. The image
 * variant accepts a single strip, because the provisional labels in the image are translated with
 * that strip's equivalence table. Row flags have to be marked before a scan, and entry 0 of the
 * tables cleared before each strip. The list is filled last, so the failure returns leave it
 * zeroed.
 */
#include "skew/component_labels.h"

#include <stddef.h>
#include <string.h>

#include "bilevel/bit_tables.h"
#include "bilevel/numeric.h"
#include "platform/heap.h"
#include "skew/label_strip.h"
#include "skew/run_labels.h"

namespace qmv {
namespace {

constexpr int32_t kLabelFailed = -1;
constexpr int32_t kLabelImageBpp = 16;

// The scratch of one call, taken once and shared by every strip.
struct LabelScratch {
    int16_t* flag_block = nullptr;  // one flag per row, plus one before and one after
    uint16_t* label_rows = nullptr;
    uint8_t* byte_rows = nullptr;
    uint16_t* equivalences = nullptr;
    LabelBox* boxes = nullptr;
    int32_t capacity = 0;
    int32_t window_bytes = 0;

    // Row y maps to flag_block[y + 1], so indexes -1 and bitmapHeight still lie inside the block.
    int16_t* row_flags() const { return flag_block + 1; }

    // Stops at the first block that cannot be had. The members start null, so the destructor sees
    // null for the blocks not reached.
    bool allocate(int32_t bitmapHeight, const InclusiveRect& w) {
        capacity = label_capacity(w.left, w.top, w.right, w.bottom);
        // Counts the bytes touched, not width / 8: columns 10 to 21 lie in bytes 1 and 2, which
        // gives 2.
        window_bytes = w.right / 8 - w.left / 8 + 1;
        // Zeroed memory matters here, as mark_nonblank_rows writes ones and never zeros.
        flag_block = static_cast<int16_t*>(heap_calloc(static_cast<size_t>(bitmapHeight) + 2, sizeof(int16_t)));
        if (!flag_block) return false;
        label_rows = static_cast<uint16_t*>(heap_malloc(sizeof(uint16_t) * label_row_entries(window_bytes)));
        if (!label_rows) return false;
        byte_rows = static_cast<uint8_t*>(heap_malloc(static_cast<size_t>(label_byte_row_entries(window_bytes))));
        if (!byte_rows) return false;
        // Labels run from 1 to capacity and entry 0 is the background, hence the extra entry here
        // and in `boxes`.
        equivalences = static_cast<uint16_t*>(heap_malloc(sizeof(uint16_t) * (static_cast<size_t>(capacity) + 1)));
        if (!equivalences) return false;
        boxes = static_cast<LabelBox*>(heap_malloc(sizeof(LabelBox) * (static_cast<size_t>(capacity) + 1)));
        return boxes != nullptr;
    }

    // The scratch, then the flags of the window's rows that hold ink.
    bool prepare(const CABitmap& bitmap, const InclusiveRect& w) {
        if (!allocate(bitmap.height, w)) return false;
        mark_nonblank_rows(bitmap, w.top, row_flags(), w.left, w.right, w.bottom);
        return true;
    }

    // Entry 0 of the tables stands for "no label"; a strip sets up every
    // label it makes.
    void clear_for_strip() {
        memset(label_rows, 0, sizeof(uint16_t) * label_row_entries(window_bytes));
        equivalences[0] = 0;
        memset(&boxes[0], 0, sizeof boxes[0]);
    }

    ~LabelScratch() {
        heap_free(boxes);
        heap_free(equivalences);
        heap_free(byte_rows);
        heap_free(label_rows);
        heap_free(flag_block);
    }
};

// What a call labels: the clipped window, or nothing at all.
enum class WindowKind { pixels, empty, too_large };

// The coordinate limit is tested after clipping, so a huge requested window is accepted on a small
// bitmap. A clipped right edge of 32767 passes, 32768 gives too_large.
WindowKind clip_window(const CABitmap& bitmap, const InclusiveRect& window, InclusiveRect* clipped) {
    if (bitmap.width < 1 || bitmap.height < 1 || !bitmap.data) {
        // Clipping would give pixel (0, 0), which such a bitmap does not have.
        clipped->Set(0, 0, 0, 0);
        return WindowKind::empty;
    }
    bitmap.ClipBounds(window, clipped);
    // A window lying wholly left of or above the bitmap keeps right < left or
    // bottom < top after clipping.
    if (clipped->right < clipped->left || clipped->bottom < clipped->top) return WindowKind::empty;
    if (clipped->right >= kLabelCoordinateLimit || clipped->bottom >= kLabelCoordinateLimit) {
        return WindowKind::too_large;
    }
    return WindowKind::pixels;
}

// The list takes over `boxes`, which must have count + 1 entries. Entry 0 is cleared here because
// the strip loop leaves it unset in its reallocated array.
void fill_list(ComponentList* list, const InclusiveRect& w, ComponentBox* boxes, int32_t count) {
    memset(&boxes[0], 0, sizeof boxes[0]);
    list->left = w.left;
    list->top = w.top;
    list->right = w.right;
    list->bottom = w.bottom;
    list->boxes = boxes;
    list->count = count;
    list->max_byte_area = max_component_byte_area(count, boxes);
    list->reserved = 0;
}

// The result for a window without pixels: no component, entry 0 only.
int32_t fill_empty_list(ComponentList* list, const InclusiveRect& w) {
    auto* boxes = static_cast<ComponentBox*>(heap_calloc(1, sizeof(ComponentBox)));
    if (!boxes) return kLabelFailed;
    fill_list(list, w, boxes, 0);
    return 0;
}

BitRows rows_of(const CABitmap& bitmap) { return BitRows{bitmap.data, bitmap.stride}; }

// A bitmap of width 0 yields right = -1 here; clip_window reports such a bitmap as empty before it
// looks at the window.
InclusiveRect whole_bitmap(const CABitmap& bitmap) {
    InclusiveRect all;
    all.Set(0, 0, bitmap.width - 1, bitmap.height - 1);
    return all;
}

}  // namespace

// Half the width rounded up, times half the height rounded up plus one: 100 by 50 pixels give 50 *
// 26 = 1300. The factors are widened first, so the product cannot wrap before the cap is applied.
int32_t label_capacity(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int64_t capacity =
        static_cast<int64_t>((right - left + 2) / 2) * static_cast<int64_t>((bottom - top + 2) / 2 + 1);
    return capacity >= kLabelCapacityCap ? kLabelCapacityCap : static_cast<int32_t>(capacity);
}

void mark_nonblank_rows(const CABitmap& bitmap, int32_t firstRow, int16_t* rowFlags, int32_t left, int32_t right,
                        int32_t lastRow) {
    // Whole bytes are tested, so ink beside the window can flag a row: with left = 10, byte 1 also
    // covers columns 8 and 9. That costs only a needless scan, since label_strip masks those
    // pixels in its own copy.
    const int32_t first_byte = left / 8, last_byte = right / 8;
    for (int32_t y = firstRow; y <= lastRow; ++y) {
        const uint8_t* row = bitmap.data + static_cast<ptrdiff_t>(y) * bitmap.stride;
        for (int32_t b = first_byte; b <= last_byte; ++b) {
            if (row[b] != 0) {
                rowFlags[y] = 1;
                break;
            }
        }
    }
}

void mask_window_edges(CABitmap* bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t* save) {
    const int32_t rows = bottom - top + 1, first_byte = left / 8, last_byte = right / 8;
    // With left = 10 the index is 2 and pixels 8 and 9 are cleared; with right = 21 it is 5 and
    // pixels 22 and 23 are cleared.
    const uint8_t keep_from = keep_right_masks[left & 7], keep_through = first_bits_masks[right & 7];
    for (int32_t k = 0; k < rows; ++k) {
        uint8_t* row = bitmap->data + static_cast<ptrdiff_t>(top + k) * bitmap->stride;
        // Both saved before either mask: they are the same byte when the
        // edges share one.
        save[k] = row[first_byte];
        save[rows + k] = row[last_byte];
        row[first_byte] = static_cast<uint8_t>(row[first_byte] & keep_from);
        row[last_byte] = static_cast<uint8_t>(row[last_byte] & keep_through);
    }
}

void restore_window_edges(CABitmap* bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          const uint8_t* save) {
    const int32_t rows = bottom - top + 1, first_byte = left / 8, last_byte = right / 8;
    for (int32_t k = 0; k < rows; ++k) {
        uint8_t* row = bitmap->data + static_cast<ptrdiff_t>(top + k) * bitmap->stride;
        // When the edges share a byte, both saved copies hold the same unmasked value, so the
        // order of these two writes does not matter.
        row[last_byte] = save[rows + k];
        row[first_byte] = save[k];
    }
}

void store_rect(InclusiveRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

int32_t label_components(const CABitmap& bitmap, ComponentList* list, const InclusiveRect& window) {
    memset(list, 0, sizeof *list);
    InclusiveRect w;
    switch (clip_window(bitmap, window, &w)) {
    case WindowKind::empty:
        return fill_empty_list(list, w);
    case WindowKind::too_large:
        return kLabelFailed;
    case WindowKind::pixels:
        break;
    }

    // A window that the strip scan would label in one strip is labelled by
    // its runs instead: the same list, with fewer decisions per pixel.
    const int32_t strip_limit = label_capacity(w.left, w.top, w.right, w.bottom) - (w.right - w.left + 2) / 2;
    ComponentBox* boxes = nullptr;
    int32_t total = 0;
    // strip_limit equals the limit label_strip derives for the same window, 1300 - 50 = 1250 for
    // 100 by 50 pixels, so both ways agree on when one strip is enough.
    const int32_t by_runs =
        label_window_by_runs(bitmap, w.left, w.top, w.right, w.bottom, strip_limit, &boxes, &total);
    if (by_runs == runs_no_memory) return kLabelFailed;
    if (by_runs == runs_labelled) {
        fill_list(list, w, boxes, total);
        return 0;
    }

    // Taken only now, as a window settled by its runs has no use for the scratch.
    LabelScratch scratch;
    if (!scratch.prepare(bitmap, w)) return kLabelFailed;

    int32_t start = w.top;
    int32_t strip;
    do {
        scratch.clear_for_strip();
        int32_t provisional = 0, components = 0;
        // `start` goes in and out: at the label limit label_strip leaves in it the row where the
        // next strip begins, which is why it is declared outside the loop.
        strip = label_strip(rows_of(bitmap), nullptr, w.left, w.top, w.right, w.bottom, &start, &provisional,
                            &components, scratch.byte_rows, scratch.label_rows, scratch.row_flags(),
                            scratch.equivalences, scratch.boxes, scratch.capacity);
        auto* grown = static_cast<ComponentBox*>(
            heap_realloc(boxes, sizeof(ComponentBox) * (static_cast<size_t>(total) + components + 1)));
        if (!grown) {
            // When growing fails, the boxes of the earlier strips are still owned here and have to
            // be released.
            heap_free(boxes);
            return kLabelFailed;
        }
        boxes = grown;
        // Only the entries just added are cleared; those of earlier strips must survive.
        memset(&boxes[total + 1], 0, sizeof(ComponentBox) * static_cast<size_t>(components));
        // The collector fills from its entry 1, so passing &boxes[total] puts the new boxes behind
        // the earlier ones. With 3 components so far and 2 in this strip, they go to entries 4 and
        // 5 with ids 4 and 5.
        collect_component_boxes(scratch.equivalences, scratch.boxes, provisional, &boxes[total], components,
                                total + 1);
        total += components;
    } while (strip == strip_hit_label_limit);

    fill_list(list, w, boxes, total);
    return 0;
}

int32_t label_all_components(const CABitmap& bitmap, ComponentList* list) {
    return label_components(bitmap, list, whole_bitmap(bitmap));
}

int32_t label_components_in_image(const BitmapDesc& page, const OriginSizeRect* window, ComponentList* list) {
    CABitmap view;
    view.Attach(page);
    if (!window) return label_all_components(view, list);
    // The -1 below turns origin and size into an inclusive corner: x = 10 with width 5 ends at 14.
    // An x of 2147483600 with width 100 would end at 2147483699 and is held at 2147483647.
    InclusiveRect w;
    // Far corners saturate instead of wrapping; clipping then brings them in.
    w.Set(window->x, window->y, saturate_to_int32(static_cast<int64_t>(window->x) + window->width - 1),
          saturate_to_int32(static_cast<int64_t>(window->y) + window->height - 1));
    return label_components(view, list, w);
}

// The table must cover every value in the image, and its entry 0 must be 0 for the background to
// stay 0. With the table {0, 1, 2, 1} a pixel of label 3 becomes 1.
void relabel_image(CABitmap* labelImage, const uint16_t* table) {
    for (int32_t y = labelImage->height - 1; y >= 0; --y) {
        for (int32_t x = labelImage->width - 1; x >= 0; --x) {
            int32_t v = 0;
            labelImage->GetPixel(x, y, &v);
            // The mask keeps the index within 0 to 65535 whatever the upper bits of v hold.
            labelImage->SetPixel(x, y, static_cast<int32_t>(table[v & 0xFFFF]));
        }
    }
}

int32_t label_components_to_image(const CABitmap& bitmap, ComponentList* list, CABitmap* labelImage,
                                  const InclusiveRect& window) {
    memset(list, 0, sizeof *list);
    // Creating the image would release the pixels being labelled.
    if (labelImage == &bitmap) return kLabelFailed;
    InclusiveRect w;
    switch (clip_window(bitmap, window, &w)) {
    case WindowKind::empty:
        labelImage->Release();
        return fill_empty_list(list, w);
    case WindowKind::too_large:
        return kLabelFailed;
    case WindowKind::pixels:
        break;
    }

    LabelScratch scratch;
    // Done before Create, so a shortage of memory here leaves the caller's image as it was.
    if (!scratch.prepare(bitmap, w)) return kLabelFailed;
    const int32_t created = labelImage->Create(w.Width(), w.Height(), kLabelImageBpp, 0);
    if (created < 0) return created;

    scratch.clear_for_strip();
    LabelImageRows image{labelImage->data, labelImage->stride};
    int32_t start = w.top, provisional = 0, components = 0;
    const int32_t strip =
        label_strip(rows_of(bitmap), &image, w.left, w.top, w.right, w.bottom, &start, &provisional,
                             &components, scratch.byte_rows, scratch.label_rows, scratch.row_flags(),
                             scratch.equivalences, scratch.boxes, scratch.capacity);
    if (strip == strip_hit_label_limit) {
        // One strip cannot hold the window: the image would be cut short.
        labelImage->Release();
        return kLabelFailed;
    }
    // Has to follow label_strip, which has by then turned the table's parent links into component
    // numbers. With the raw links, where a root holds 0, whole components would be wiped out.
    relabel_image(labelImage, scratch.equivalences);

    auto* boxes = static_cast<ComponentBox*>(heap_calloc(static_cast<size_t>(components) + 1, sizeof(ComponentBox)));
    if (!boxes) return kLabelFailed;
    // With a single strip there is nothing to append to, so the ids start at 1.
    collect_component_boxes(scratch.equivalences, scratch.boxes, provisional, boxes, components, 1);
    fill_list(list, w, boxes, components);
    return created;
}

int32_t label_all_components_to_image(const CABitmap& bitmap, ComponentList* list, CABitmap* labelImage) {
    return label_components_to_image(bitmap, list, labelImage, whole_bitmap(bitmap));
}

}  // namespace qmv
