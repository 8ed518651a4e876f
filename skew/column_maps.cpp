/*
 * Lays out one heap block for a skew search, then turns shear angles into read offsets and has the
 * build for the processor level sum the page's transition counts along them. reserve_workspace
 * must succeed first, and build_column_maps must fill the maps before either profile pass reads
 * them. coarse_profiles shifts whole byte columns; fine_profiles shifts even pixel columns and
 * lists a correction wherever the shift changes inside a byte. Both passes write the same offsets
 * and profiles, so one pass's results must be used before the next runs.
 */
#include "skew/column_maps.h"

#include <math.h>
#include <string.h>

#include "bilevel/numeric.h"
#include "platform/heap.h"
#include "skew/shear_math.h"
#include "skew/sheared_sums.h"
#include "warp/dispatch/cpu_level.h"
#include "warp/dispatch/dispatch.h"

namespace qmv {
namespace {

constexpr size_t kAlign = 16;
// Rounds up to a multiple of 16 (17 gives 32, 16 stays 16), so that arrays laid end to end each
// start on a vector boundary.
size_t aligned(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

// The build of the processor level, one slot per level (warp/builds.h).
using FillMaps = void (*)(const PageRows&, const ColumnMaps&);
using SumCounts = void (*)(const ColumnMaps&, const ptrdiff_t*, uint16_t*);
using SumEvens = void (*)(const ColumnMaps&, const ptrdiff_t*, const ShearStep*, const int32_t*, int32_t, uint16_t*);
constexpr FillMaps kFillMaps[kCpuLevelCount] = QMV_LEVEL_TABLE(fill_column_maps);
constexpr SumCounts kSumCounts[kCpuLevelCount] = QMV_LEVEL_TABLE(sum_count_columns);
constexpr SumEvens kSumEvens[kCpuLevelCount] = QMV_LEVEL_TABLE(sum_even_columns);

}  // namespace

// The maps, profiles, offsets and steps all point into this one block and end with it.
SearchWorkspace::~SearchWorkspace() { heap_free(block); }

// Every failure returns before the workspace is written, so its pointers are then unchanged.
int32_t reserve_workspace(SearchWorkspace* work, int32_t width, int32_t height, int32_t margin) {
    ColumnMaps& m = work->maps;
    if (width < 1 || height < 1 || margin < 1) return -1;
    const int64_t columns = (static_cast<int64_t>(width) + 7) / 8;
    // With 128-row blocks, a height of 100 gives 128 profile rows; a margin of 10 then makes the
    // column step (20 + 128 + 32) / 16 * 16 = 176.
    const int64_t profile_rows = (static_cast<int64_t>(height) + kSumBlockRows - 1) / kSumBlockRows * kSumBlockRows;
    // Every read lies below 2M + profile_rows; the last stored block of rows
    // ends 16 rows past the page.
    const int64_t step =
        (2 * static_cast<int64_t>(margin) + profile_rows + 2 * kVectorLanes) / kVectorLanes * kVectorLanes;
    const int64_t groups = column_groups(static_cast<int32_t>(columns), kEvenGroupColumns);
    // The shift along a row changes fewer than M times (three times at most
    // inside each byte), and the page's last, partial byte takes one more.
    const int64_t steps = (3 * columns < margin ? 3 * columns : margin) + 1;
    // Added up in double, so that huge sizes cannot wrap before the check below; only after it are
    // the products formed in size_t. The last term covers the rounding of each array and of the
    // block's start.
    const double total = kColumnMapCount * static_cast<double>(columns + 1) * static_cast<double>(step) +
                         2.0 * kProfileSlots * static_cast<double>(profile_rows) +
                         static_cast<double>(kPassAngles) * static_cast<double>(columns) *
                             sizeof(ptrdiff_t) +
                         static_cast<double>(kPassAngles) * static_cast<double>(steps) * sizeof(ShearStep) +
                         4.0 * kPassAngles * static_cast<double>(groups + 1) + 8 * kAlign;
    // A height near INT32_MAX can round up to 2^31 rows, which the int32_t field could not hold.
    if (profile_rows > INT32_MAX || total > static_cast<double>(PTRDIFF_MAX / 2)) return -1;

    const size_t map_bytes = aligned(static_cast<size_t>((columns + 1) * step));
    const size_t profile_bytes = aligned(sizeof(uint16_t) * kProfileSlots * static_cast<size_t>(profile_rows));
    const size_t offset_bytes = aligned(sizeof(ptrdiff_t) * kPassAngles * static_cast<size_t>(columns));
    const size_t step_bytes = aligned(sizeof(ShearStep) * kPassAngles * static_cast<size_t>(steps));
    const size_t start_bytes = aligned(sizeof(int32_t) * kPassAngles * static_cast<size_t>(groups + 1));
    uint8_t* block = static_cast<uint8_t*>(
        heap_malloc(kColumnMapCount * map_bytes + profile_bytes + offset_bytes + step_bytes + start_bytes + kAlign));
    if (!block) return -1;
    // The address as allocated is kept for the free; the arrays start at the next multiple of 16,
    // which may lie up to 15 bytes further on.
    work->block = block;
    uint8_t* p = block + (kAlign - reinterpret_cast<uintptr_t>(block) % kAlign) % kAlign;
    m.width = width;
    m.height = height;
    m.columns = static_cast<int32_t>(columns);
    m.margin = margin;
    m.profile_rows = static_cast<int32_t>(profile_rows);
    m.column_step = static_cast<ptrdiff_t>(step);
    m.counts = p;
    m.even_counts = p + map_bytes;
    p += kColumnMapCount * map_bytes;
    work->profiles = reinterpret_cast<uint16_t*>(p);
    p += profile_bytes;
    work->offsets = reinterpret_cast<ptrdiff_t*>(p);
    p += offset_bytes;
    work->steps = reinterpret_cast<ShearStep*>(p);
    p += step_bytes;
    work->step_starts = reinterpret_cast<int32_t*>(p);
    return 0;
}

// PageRows carries no width, so the byte columns come from the maps: the page must have the size
// that was reserved.
void build_column_maps(const CABitmap& page, SearchWorkspace* work) {
    level_entry(kFillMaps)(PageRows{page.data, page.stride, page.height}, work->maps);
}

void coarse_profiles(SearchWorkspace* work, double step) {
    const ColumnMaps& m = work->maps;
    const ptrdiff_t column_step = m.column_step;
    ptrdiff_t* offsets = work->offsets;
    auto slot_offsets = [&](int32_t slot) { return offsets + static_cast<ptrdiff_t>(slot) * m.columns; };
    for (int32_t l = 0; l < m.columns; ++l) slot_offsets(kCentreSlot)[l] = l * column_step + m.margin;
    // Both directions share one truncated shift, which keeps them exact mirrors. With a step of 1
    // degree and a = 10, t8 is about 1.41, so byte column 5 moves by 7 rows: +7 in slot 20, -7 in
    // slot 0. No shift may exceed the margin, or the reads leave the column's own rows.
    for (int32_t a = kCentreSlot; a >= 1; --a) {
        const double t8 = tan(degrees_to_radians(a * step)) * 8.0;
        for (int32_t l = 0; l < m.columns; ++l) {
            const int32_t d = trunc_to_int32(l * t8);
            slot_offsets(kCentreSlot + a)[l] = l * column_step + m.margin + d;
            slot_offsets(kCentreSlot - a)[l] = l * column_step + m.margin - d;
        }
    }

    // The blend's slot, the last one, is not cleared here.
    memset(work->profiles, 0, sizeof(uint16_t) * kPassAngles * static_cast<size_t>(m.profile_rows));
    level_entry(kSumCounts)(m, offsets, work->profiles);
}

void fine_profiles(SearchWorkspace* work, const double* angles, int32_t count) {
    const ColumnMaps& m = work->maps;
    const ptrdiff_t column_step = m.column_step;
    const int32_t groups = column_groups(m.columns, kEvenGroupColumns);
    // Start of the extra all-zero column after the last; reading the profile's rows from here adds
    // nothing.
    const ptrdiff_t zero_column = m.columns * column_step;
    // One running pointer for all angles: each angle's steps follow those of the angle before, and
    // step_starts holds indices into the whole list.
    ShearStep* step = work->steps;
    for (int32_t t = 0; t < count; ++t) {
        const double slope = tan(degrees_to_radians(angles[t]));
        ptrdiff_t* off = work->offsets + static_cast<ptrdiff_t>(t) * m.columns;
        int32_t* starts = work->step_starts + static_cast<ptrdiff_t>(t) * (groups + 1);
        for (int32_t l = 0; l < m.columns; ++l) {
            if (l % kEvenGroupColumns == 0) starts[l / kEvenGroupColumns] = static_cast<int32_t>(step - work->steps);
            // Even column k of the byte (pixel 8l + 2k) at row shift d: the
            // byte is counted whole at the last column's shift, and every
            // step between columns k-1 and k moves the first k columns back
            // to the shift of column k-1.
            ptrdiff_t at = 0;
            int32_t k = 0;
            for (; k < 4; ++k) {
                const int32_t j = 8 * l + 2 * k;
                if (j >= m.width) break;
                const ptrdiff_t here = l * column_step + m.margin + trunc_to_int32(j * slope);
                // With l = 0 and slope 0.3, pixels 0, 2, 4, 6 shift by 0, 0, 1, 1: one step {2,
                // margin, margin + 1}, and the byte is counted at margin + 1. Several steps in a
                // byte chain, each one's `after` being the next one's `before`, so the terms
                // between cancel.
                if (k > 0 && here != at) *step++ = ShearStep{k, at, here};
                at = here;
            }
            // Width 13 has two byte columns; the second stops at k = 3, as pixel 14 lies outside
            // the page, and its bit must not count. k is at least 1 here, because a byte column's
            // first pixel is always inside the width.
            if (k == 4) {
                off[l] = at;
            } else {
                // A last byte of k < 4 even columns: its first k at their
                // shifts, none of the whole byte.
                off[l] = zero_column;
                *step++ = ShearStep{k, at, zero_column};
            }
        }
        // The end mark of the last group, so that a group's steps run from its own start to the
        // next entry; hence groups + 1 entries per angle.
        starts[groups] = static_cast<int32_t>(step - work->steps);
    }

    memset(work->profiles, 0, sizeof(uint16_t) * static_cast<size_t>(count) * static_cast<size_t>(m.profile_rows));
    level_entry(kSumEvens)(m, work->offsets, work->steps, work->step_starts, count, work->profiles);
}

}  // namespace qmv
