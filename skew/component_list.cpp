/*
 * Turns the provisional labels of a scanned strip into numbered components with bounding boxes,
 * and frees finished lists. resolve_label_equivalences must rewrite the table first, because
 * collect_component_boxes uses its entries directly as indexes into the result. Labels and
 * components both count from 1, since 0 in the table marks a root.
 */
#include "skew/component_list.h"

#include <string.h>

#include "platform/heap.h"

namespace qmv {
namespace {

// Start values of a component box before its labels are merged into it.
constexpr uint16_t kNoColumnYet = 0x7FFF;

uint16_t min16(uint16_t a, int32_t b) { return b < a ? static_cast<uint16_t>(b) : a; }
uint16_t max16(uint16_t a, int32_t b) { return b > a ? static_cast<uint16_t>(b) : a; }

}  // namespace

int32_t free_component_list(ComponentList* list) {
    heap_free(list->boxes);
    memset(list, 0, sizeof *list);
    return 0;
}

int32_t free_component_list_untyped(void* list) { return free_component_list(static_cast<ComponentList*>(list)); }

int32_t max_component_byte_area(int32_t count, const ComponentBox* boxes) {
    int32_t largest = 0;
    for (int32_t k = 1; k <= count; ++k) {
        const ComponentBox& b = boxes[k];
        // The + 8 rounds the inclusive width up to whole bytes: columns 3 to 11 are 9 pixels, and
        // (11 - 3 + 8) / 8 = 2.
        const int32_t area = ((b.x1 - b.x0 + 8) / 8) * (b.y1 - b.y0 + 1);
        if (area > largest) largest = area;
    }
    return largest;
}

// One forward pass is enough: for n = 4 the parents 0, 1, 0, 2 become 1, 1, 2, 1.
int32_t resolve_label_equivalences(uint16_t* table, int32_t n) {
    int32_t components = 0;
    for (int32_t i = 1; i <= n; ++i) {
        // A parent is always a smaller label and so already numbered.
        table[i] = table[i] == 0 ? static_cast<uint16_t>(++components) : table[table[i]];
    }
    return components;
}

int32_t collect_component_boxes(const uint16_t* table, const LabelBox* boxes, int32_t p, ComponentBox* base,
                                int32_t c, int32_t firstId) {
    for (int32_t k = 1; k <= c; ++k) {
        base[k].x0 = base[k].y0 = kNoColumnYet;
        base[k].x1 = base[k].y1 = 0;
        base[k].id = firstId + k - 1;
    }
    for (int32_t i = 1; i <= p; ++i) {
        ComponentBox& b = base[table[i]];
        b.x0 = min16(b.x0, boxes[i].x0);
        b.y0 = min16(b.y0, boxes[i].y0);
        b.x1 = max16(b.x1, boxes[i].x1);
        b.y1 = max16(b.y1, boxes[i].y1);
    }
    return 0;
}

}  // namespace qmv
