// The records of the component labeller: the result list with one bounding
// box per 8-connected component, and the provisional box of one label.
#ifndef QMV_SKEW_COMPONENT_LIST_H
#define QMV_SKEW_COMPONENT_LIST_H

#include <stdint.h>

namespace qmv {

// One component: its inclusive bounding box in bitmap coordinates.
struct ComponentBox {
    uint16_t x0, y0;   // first column and row
    uint16_t x1, y1;   // last column and row
    int32_t id;        // the entry's own index; a consumer sets 0 to drop it
    int32_t reserved;  // 0
};

// The result of one labelling call. `boxes` has count + 1 entries from the
// C heap; entry 0 is all zero, entries 1 to count are the components in the
// order of their first pixel in raster order.
struct ComponentList {
    int32_t left, top, right, bottom;  // the window labelled, after clipping
    ComponentBox* boxes;
    int32_t count;
    int32_t max_byte_area;  // largest ((x1 - x0 + 8) / 8) * (y1 - y0 + 1)
    int32_t reserved;       // 0
};

// The box of one provisional label while a strip is scanned; int16 fields,
// so every coordinate the labeller takes is below 32768.
struct LabelBox {
    int16_t x0, y0, x1, y1;
};

// Frees `boxes` and clears all eight fields; 0.
int32_t free_component_list(ComponentList* list);
// The same for a list passed without its type (the orientation vote's form).
int32_t free_component_list_untyped(void* list);

// The byte count of a 1-bit copy of the largest box (rows not padded) over
// entries 1 to count; 0 for a count below 1.
int32_t max_component_byte_area(int32_t count, const ComponentBox* boxes);

// Turns the equivalence table (0 = root, else a smaller parent) of labels
// 1 to n into component numbers from 1, roots numbered in label order.
// Returns the number of components.
int32_t resolve_label_equivalences(uint16_t* table, int32_t n);

// base[1] to base[c] become the union of the provisional boxes of their
// labels, with ids firstId to firstId + c - 1. Returns 0.
int32_t collect_component_boxes(const uint16_t* table, const LabelBox* boxes, int32_t p, ComponentBox* base,
                                int32_t c, int32_t firstId);

}  // namespace qmv

#endif  // QMV_SKEW_COMPONENT_LIST_H
