#include "skew/orientation_vote.h"

#include <stddef.h>
#include <string.h>

#include "bilevel/numeric.h"
#include "platform/heap.h"
#include "skew/component_labels.h"

namespace qmv {
namespace {

constexpr int32_t kVoteFailed = -1;
// Pages up to this resolution are reduced by 2, finer ones by 4.
constexpr int32_t kFineResolution = 300;
constexpr int32_t kOrRule = 1;
// The running component total stops growing here; a tie with at least
// kEnoughComponents components is undecided without a second pass.
constexpr int32_t kComponentTotalCap = 10000;
constexpr int32_t kEnoughComponents = 50;
// Window grids: fractions of the window of interest where the outer windows
// start (and end) in the first and the second pass.
constexpr double kFirstPassNear = 0.15, kFirstPassFar = 0.85;
constexpr double kSecondPassNear = 0.02, kSecondPassFar = 0.98;

// Column and row starts of the nine windows.
struct WindowGrid {
    int32_t columns[3];
    int32_t rows[3];
};

int32_t saturated_sum(int64_t a, int64_t b) { return saturate_to_int32(a + b); }

WindowGrid window_grid(const OriginSizeRect& r, int32_t size, double nearFraction, double farFraction) {
    WindowGrid g;
    g.columns[0] = trunc_to_int32(r.x + nearFraction * r.width);
    g.columns[1] = saturated_sum(static_cast<int64_t>(r.x) + r.width / 2, -(size / 2));
    g.columns[2] = saturated_sum(trunc_to_int32(r.x + farFraction * r.width), -static_cast<int64_t>(size));
    g.rows[0] = trunc_to_int32(r.y + nearFraction * r.height);
    g.rows[1] = saturated_sum(static_cast<int64_t>(r.y) + r.height / 2, -(size / 2));
    g.rows[2] = saturated_sum(trunc_to_int32(r.y + farFraction * r.height), -static_cast<int64_t>(size));
    return g;
}

// Everything one vote holds, released on every path.
struct VoteState {
    CABitmap working;
    uint16_t* columns = nullptr;
    uint16_t* rows = nullptr;
    ComponentList list{};
    int32_t character = 0;
    int32_t window = 0;
    int32_t total = 0;

    ~VoteState() {
        free_component_list_untyped(&list);
        heap_free(rows);
        heap_free(columns);
    }

    // Votes of one pass over the grid: +1 horizontal, 2 vertical, 0 none.
    // Returns false when labelling fails.
    bool run_pass(const WindowGrid& grid, bool firstPass, int32_t* horizontal, int32_t* vertical) {
        *horizontal = *vertical = 0;
        for (int32_t row : grid.rows) {
            for (int32_t column : grid.columns) {
                OriginSizeRect r{column, row, window, window};
                working.ClipRect(&r);
                // A window the clipping empties has nothing to label or vote.
                if (r.width < 1 || r.height < 1) continue;
                InclusiveRect bounds;
                bounds.Set(r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
                if (label_components(working, &list, bounds) < 0) return false;
                if (firstPass && total < kComponentTotalCap) total += list.count;
                filter_character_boxes(character, list.boxes + 1, list.count);
                memset(columns, 0, sizeof(uint16_t) * static_cast<size_t>(working.width));
                memset(rows, 0, sizeof(uint16_t) * static_cast<size_t>(working.height));
                accumulate_column_extents(list.count, list.boxes + 1, columns);
                accumulate_row_extents(list.count, list.boxes + 1, rows);
                const int32_t vote = compare_projection_gaps(r, columns, rows, character);
                if (vote == orientation_horizontal) ++*horizontal;
                if (vote == orientation_vertical) ++*vertical;
                free_component_list_untyped(&list);
            }
        }
        return true;
    }
};

int32_t decision(int32_t horizontal, int32_t vertical) {
    if (horizontal > vertical) return orientation_horizontal;
    if (vertical > horizontal) return orientation_vertical;
    return orientation_undecided;
}

}  // namespace

VoteScale vote_scale(int32_t resolution) {
    VoteScale s;
    s.factor = resolution <= kFineResolution ? 2 : 4;
    s.resolution = resolution / s.factor;
    s.window = static_cast<int32_t>((static_cast<int64_t>(s.resolution) * 800) / 400);
    s.character = static_cast<int32_t>((static_cast<int64_t>(s.resolution) * 60) / 400);
    return s;
}

namespace {

bool inside(const ComponentBox& inner, const ComponentBox& outer) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}

// Sorted by top row, and no box ends above its top (such a box can lie
// inside one whose rows it does not start in).
bool sorted_by_top(const ComponentBox* boxes, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        if (boxes[k].y1 < boxes[k].y0) return false;
        if (k > 0 && boxes[k].y0 < boxes[k - 1].y0) return false;
    }
    return true;
}

// The first box from `from` on whose top row is at least `row`, in a list
// sorted by top row.
int32_t first_at_or_below(const ComponentBox* boxes, int32_t from, int32_t count, int32_t row) {
    int32_t lo = from, hi = count;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (boxes[mid].y0 < row) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace

void filter_character_boxes(int32_t c, ComponentBox* first, int32_t count) {
    // In 64 bits: a fine enough resolution makes c * 130 pass int32, and a
    // limit beyond int32 keeps every box anyway.
    const int32_t large = saturate_to_int32((static_cast<int64_t>(c) * 130) / 100);
    const int32_t too_large = saturate_to_int32(static_cast<int64_t>(c) * 3);
    for (int32_t k = 0; k < count; ++k) {
        ComponentBox& b = first[k];
        const int32_t width = b.x1 - b.x0 + 1, height = b.y1 - b.y0 + 1;
        if ((width > large && height > large) || width > too_large || height > too_large) b.id = 0;
    }
    // Every box j in turn that is still kept drops every other kept box
    // inside it. A labelled window lists its boxes by top row (one strip), so
    // only the boxes whose top lies in j's rows need a look; the others
    // cannot be inside j, and the result is that of looking at all of them.
    // Other lists get the full double loop.
    const bool by_top = sorted_by_top(first, count);
    for (int32_t j = 0; j < count; ++j) {
        const ComponentBox& outer = first[j];
        if (outer.id == 0) continue;
        int32_t k = 0, end = count;
        if (by_top) {
            k = first_at_or_below(first, 0, count, outer.y0);
            end = first_at_or_below(first, k, count, outer.y1 + 1);
        }
        for (; k < end; ++k) {
            ComponentBox& inner = first[k];
            if (k != j && inner.id != 0 && inside(inner, outer)) inner.id = 0;
        }
    }
}

void accumulate_column_extents(int32_t count, const ComponentBox* first, uint16_t* columns) {
    for (int32_t k = 0; k < count; ++k) {
        const ComponentBox& b = first[k];
        if (b.id == 0) continue;
        const int32_t height = b.y1 - b.y0 + 1;
        for (int32_t x = b.x0; x <= b.x1; ++x) columns[x] = static_cast<uint16_t>(columns[x] + height);
    }
}

void accumulate_row_extents(int32_t count, const ComponentBox* first, uint16_t* rows) {
    for (int32_t k = 0; k < count; ++k) {
        const ComponentBox& b = first[k];
        if (b.id == 0) continue;
        const int32_t width = b.x1 - b.x0 + 1;
        for (int32_t y = b.y0; y <= b.y1; ++y) rows[y] = static_cast<uint16_t>(rows[y] + width);
    }
}

int32_t count_gapped_stretches(const uint16_t* entries, int32_t n, int32_t stretch) {
    int32_t gapped = 0;
    for (int32_t start = 0; start < n; start += stretch) {
        const int32_t end = n - start < stretch ? n : start + stretch;
        for (int32_t i = start; i < end; ++i) {
            if (entries[i] == 0) {
                ++gapped;
                break;
            }
        }
    }
    return gapped;
}

int32_t compare_projection_gaps(const OriginSizeRect& window, const uint16_t* columns, const uint16_t* rows,
                                int32_t c) {
    const int32_t stretch = 2 * c;
    const int32_t column_gaps = count_gapped_stretches(columns + window.x, window.width, stretch);
    const int32_t row_gaps = count_gapped_stretches(rows + window.y, window.height, stretch);
    if (row_gaps > column_gaps) return orientation_horizontal;
    if (column_gaps > row_gaps) return orientation_vertical;
    return 0;
}

int32_t detect_text_orientation(const CABitmap& page, const OriginSizeRect& window, int32_t resolution) {
    const VoteScale scale = vote_scale(resolution);
    // Too coarse a resolution has no character size to measure gaps with.
    if (scale.character < 1 || scale.window < 1) return orientation_undecided;

    VoteState state;
    const int32_t reduced = state.working.CreateReduced(page, scale.factor, kOrRule);
    if (reduced < 0) return reduced;
    state.columns = static_cast<uint16_t*>(heap_malloc(sizeof(uint16_t) * static_cast<size_t>(state.working.width)));
    if (!state.columns) return kVoteFailed;
    state.rows = static_cast<uint16_t*>(heap_malloc(sizeof(uint16_t) * static_cast<size_t>(state.working.height)));
    if (!state.rows) return kVoteFailed;
    state.character = scale.character;
    state.window = scale.window;

    const OriginSizeRect interest{window.x / scale.factor, window.y / scale.factor, window.width / scale.factor,
                                  window.height / scale.factor};
    int32_t horizontal = 0, vertical = 0;
    if (!state.run_pass(window_grid(interest, scale.window, kFirstPassNear, kFirstPassFar), true, &horizontal,
                        &vertical)) {
        return kVoteFailed;
    }
    const int32_t first = decision(horizontal, vertical);
    if (first != orientation_undecided || state.total >= kEnoughComponents) return first;
    // Few components near the centre: look again closer to the edges.
    if (!state.run_pass(window_grid(interest, scale.window, kSecondPassNear, kSecondPassFar), false, &horizontal,
                        &vertical)) {
        return kVoteFailed;
    }
    return decision(horizontal, vertical);
}

int32_t detect_text_orientation_in_image(const BitmapDesc& page, const OriginSizeRect& window, int32_t resolution) {
    CABitmap view;
    view.Attach(page);
    return detect_text_orientation(view, window, resolution);
}

}  // namespace qmv
