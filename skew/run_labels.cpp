#include "skew/run_labels.h"

#include <stddef.h>
#include <string.h>

#include "bilevel/bit_tables.h"
#include "platform/heap.h"

namespace qmv {
namespace {

struct Run {
    int32_t x0, x1;  // inclusive bitmap columns
    uint16_t label;
};

// One row of the window: its byte columns and the masks of the pixels of
// its first and last byte that lie inside.
struct WindowRow {
    const uint8_t* row;
    int32_t first, last;  // byte columns
    uint8_t first_mask, last_mask;
};

WindowRow window_row(const CABitmap& bitmap, int32_t y, int32_t left, int32_t right) {
    return WindowRow{bitmap.data + static_cast<ptrdiff_t>(y) * bitmap.stride, left / 8, right / 8,
                     keep_right_masks[left & 7], first_bits_masks[right & 7]};
}

// Eight bytes of the window row from byte column b as one word with pixel
// 8b + k in bit k (x86 reads the first byte lowest; the bits of each byte
// are reversed); bytes past the window are 0.
uint64_t pixels_from(const WindowRow& r, int32_t b) {
    uint64_t w = 0;
    if (b + 7 <= r.last) {
        memcpy(&w, r.row + b, sizeof w);
    } else {
        for (int32_t k = 0; k <= r.last - b; ++k) w |= static_cast<uint64_t>(r.row[b + k]) << (8 * k);
    }
    if (b == r.first) w &= ~uint64_t{0xFF} | r.first_mask;
    if (r.last - b < 8) w &= ~(static_cast<uint64_t>(~r.last_mask & 0xFF) << (8 * (r.last - b)));
    w = ((w >> 1) & 0x5555555555555555u) | ((w & 0x5555555555555555u) << 1);
    w = ((w >> 2) & 0x3333333333333333u) | ((w & 0x3333333333333333u) << 2);
    return ((w >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((w & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// The runs of one window row, left to right; their number. A run opens
// where a set pixel follows a clear one and closes where a clear pixel
// follows a set one; the two alternate along the row, starting with an
// opening, so the columns of all changes, in order, pair up into the runs.
// `changes` has room for two per run.
int32_t row_runs(const WindowRow& r, int32_t* changes, Run* runs) {
    int32_t n = 0;
    uint64_t left_of = 0;  // the pixel left of the word, in bit 0
    for (int32_t b = r.first; b <= r.last; b += 8) {
        const uint64_t w = pixels_from(r, b);
        uint64_t flips = w ^ ((w << 1) | left_of);
        left_of = w >> 63;
        for (; flips != 0; flips &= flips - 1) changes[n++] = 8 * b + __builtin_ctzll(flips);
    }
    // A run still open ends on the last byte's last column: the words carry
    // no pixel past the window's last byte.
    if (n % 2) changes[n++] = 8 * r.last + 8;
    for (int32_t i = 0; i < n / 2; ++i) runs[i] = Run{changes[2 * i], changes[2 * i + 1] - 1, 0};
    return n / 2;
}

// Set bits of a word.
int32_t bit_count(uint64_t w) {
    w = w - ((w >> 1) & 0x5555555555555555u);
    w = (w & 0x3333333333333333u) + ((w >> 2) & 0x3333333333333333u);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int32_t>((w * 0x0101010101010101u) >> 56);
}

uint16_t root(const uint16_t* parent, uint16_t l) {
    while (parent[l] != 0) l = parent[l];
    return l;
}

// The class of the larger root joins that of the smaller: a parent is always
// a smaller label, as resolve_label_equivalences needs.
void unite(uint16_t* parent, uint16_t a, uint16_t b) {
    const uint16_t ra = root(parent, a), rb = root(parent, b);
    if (ra < rb) {
        parent[rb] = ra;
    } else if (rb < ra) {
        parent[ra] = rb;
    }
}

int16_t min16(int16_t a, int32_t b) { return static_cast<int16_t>(a < b ? a : b); }
int16_t max16(int16_t a, int32_t b) { return static_cast<int16_t>(a > b ? a : b); }

}  // namespace

int64_t count_window_runs(const CABitmap& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int64_t runs = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        const WindowRow r = window_row(bitmap, y, left, right);
        uint64_t left_of = 0;
        for (int32_t b = r.first; b <= r.last; b += 8) {
            const uint64_t w = pixels_from(r, b);
            // A run starts at a set pixel whose left neighbour is clear.
            runs += bit_count(w & ~((w << 1) | left_of));
            left_of = w >> 63;
        }
    }
    return runs;
}

int32_t label_window_by_runs(const CABitmap& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             int32_t maxLabels, ComponentBox** boxes, int32_t* count) {
    // Every run makes at most one label.
    const int64_t runs = count_window_runs(bitmap, left, top, right, bottom);
    if (runs > maxLabels) return runs_too_many;
    const size_t row_entries = static_cast<size_t>((right - left + 2) / 2);  // most runs of a row
    const size_t labels = static_cast<size_t>(runs) + 1;
    void* block = heap_malloc(2 * row_entries * (sizeof(Run) + sizeof(int32_t)) +
                              labels * (sizeof(LabelBox) + sizeof(uint16_t)));
    if (!block) return runs_no_memory;
    Run* prev = static_cast<Run*>(block);
    Run* cur = prev + row_entries;
    auto* changes = reinterpret_cast<int32_t*>(cur + row_entries);
    auto* provisional = reinterpret_cast<LabelBox*>(changes + 2 * row_entries);
    auto* parent = reinterpret_cast<uint16_t*>(provisional + labels);

    uint16_t made = 0;
    int32_t prev_n = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        const int32_t n = row_runs(window_row(bitmap, y, left, right), changes, cur);
        int32_t p = 0;
        for (int32_t i = 0; i < n; ++i) {
            Run& c = cur[i];
            // Runs above that end left of c's left neighbour touch no later
            // run either.
            while (p < prev_n && prev[p].x1 + 1 < c.x0) ++p;
            uint16_t label = 0;
            for (int32_t q = p; q < prev_n && prev[q].x0 <= c.x1 + 1; ++q) {
                if (label == 0) {
                    label = prev[q].label;
                } else {
                    unite(parent, label, prev[q].label);
                }
            }
            if (label == 0) {
                label = ++made;
                parent[label] = 0;
                provisional[label] = LabelBox{static_cast<int16_t>(c.x0), static_cast<int16_t>(y),
                                              static_cast<int16_t>(c.x1), static_cast<int16_t>(y)};
            } else {
                LabelBox& b = provisional[label];
                b.x0 = min16(b.x0, c.x0);
                b.x1 = max16(b.x1, c.x1);
                b.y1 = max16(b.y1, y);
            }
            c.label = label;
        }
        Run* t = prev;
        prev = cur;
        cur = t;
        prev_n = n;
    }

    const int32_t components = resolve_label_equivalences(parent, made);
    auto* out = static_cast<ComponentBox*>(heap_calloc(static_cast<size_t>(components) + 1, sizeof(ComponentBox)));
    if (!out) {
        heap_free(block);
        return runs_no_memory;
    }
    collect_component_boxes(parent, provisional, made, out, components, 1);
    heap_free(block);
    *boxes = out;
    *count = components;
    return runs_labelled;
}

}  // namespace qmv
