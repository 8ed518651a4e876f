// The skew search's maps of a page stored column by column, and the sheared
// profiles of both passes summed from them.
//
//   SearchWorkspace        everything one search sums in, one heap block
//                          sized from the page
//   reserve_workspace      allocates it
//   build_column_maps      the counts of the page's transitions, byte column
//                          after byte column, between zero margins
//   coarse_profiles        the 21 coarse profiles (count image, byte columns)
//   fine_profiles          the fine profiles of a list of angles (edge map,
//                          even pixel columns)
//
// Row i of a sheared profile is a sum over the columns of one map entry
// each, taken from row margin + i + shift(column). With every byte column's
// rows stored one after another, 16 consecutive profile rows read 16
// consecutive bytes of a column: a profile is a sum of shifted column
// vectors, added 16 rows at a time, with no gathers. A count byte is at most
// 8 (4 for the even columns), so 31 (63) columns are added in byte lanes
// before the sums are widened into the 16-bit profile. Where the fine shear
// steps inside a byte, the byte's even columns before the step are taken
// at their own shift from the counts of the byte's first one, two or three
// even columns: count(all, after) + count(first k, before) - count(first k,
// after), in byte lanes modulo 256 like every other sum. The profiles are the
// same integers as the row sums of project_counts_at_angle and
// project_edges_at_angle, modulo 2^16 like theirs, only added in another
// order. Blocks of rows are summed for all angles of a pass before the next
// block, so the columns' bytes come from the cache once per block. The
// inner loops are compiled once per instruction-set build (sheared_sums.h)
// and chosen by the processor level; this file prepares their offsets.
#ifndef QMV_SKEW_COLUMN_MAPS_H
#define QMV_SKEW_COLUMN_MAPS_H

#include <stddef.h>
#include <stdint.h>

#include "bilevel/cabitmap.h"

namespace qmv {

// The profiles of a pass: 21 angles, the middle one angle 0 of the coarse
// pass, and one more profile (the last slot) for the blend.
constexpr int32_t kPassAngles = 21;
constexpr int32_t kCentreSlot = kPassAngles / 2;
constexpr int32_t kProfileSlots = kPassAngles + 1;

// Byte lanes of one vector: 16 rows of a byte column, or 16 byte columns.
constexpr int32_t kVectorLanes = 16;

// The summing: vectors of 16 rows added side by side, as many as the
// registers hold beside the loads (16 on x86-64, 8 on 32-bit x86), so every
// profile is padded to a block of kSumBlockRows rows.
constexpr int32_t kSumVectors = sizeof(void*) == 8 ? 8 : 4;
constexpr int32_t kSumBlockRows = kVectorLanes * kSumVectors;
// Columns added in byte lanes before widening: 31 * 8 and 63 * 4 fit a byte.
constexpr int32_t kCountGroupColumns = 31;
constexpr int32_t kEvenGroupColumns = 63;
// counts and even counts.
constexpr int32_t kColumnMapCount = 2;

inline int32_t column_groups(int32_t columns, int32_t perGroup) { return (columns + perGroup - 1) / perGroup; }

// The rows of a 1-bit page as the maps read them.
struct PageRows {
    const uint8_t* data;
    int32_t stride;
    int32_t height;
};

// Byte column l's map row y lies at l * column_step + y of each map. Rows
// of the page's margins are 0, and so is one more column after the last
// (see build_column_maps).
struct ColumnMaps {
    int32_t width = 0;         // pixel columns of the page
    int32_t height = 0;        // rows of the page
    int32_t columns = 0;       // byte columns: (width + 7) / 8
    int32_t margin = 0;
    int32_t profile_rows = 0;  // entries of each profile: height, rounded up to a summing block
    ptrdiff_t column_step = 0;
    uint8_t* counts = nullptr;       // count-image bytes
    uint8_t* even_counts = nullptr;  // per edge-map byte, the set bits of its even columns (see below)
};

// A byte of even_counts: the set bits of the edge-map byte's four even
// columns (bits 7, 5, 3, 1) in bits 0-2, of its first one in bit 3, of its
// first two in bits 4-5 and of its first three in bits 6-7.
constexpr uint8_t kEvenCountMask = 0x07;
constexpr int32_t kFirstEvenShift[4] = {0, 3, 4, 6};  // by the number of first columns
constexpr uint8_t kFirstEvenMask[4] = {0, 1, 3, 3};

// A correction of the fine pass where the shear steps between two even
// columns of a byte: the count of its first `columns` even columns at
// `before` minus the same at `after` (both in even_counts).
struct ShearStep {
    int32_t columns;
    ptrdiff_t before, after;  // for row 0 of the profile
};

struct SearchWorkspace {
    ColumnMaps maps;
    uint16_t* profiles = nullptr;  // kProfileSlots profiles of maps.profile_rows entries
    ptrdiff_t* offsets = nullptr;     // per angle and byte column, for row 0 of the profile
    ShearStep* steps = nullptr;       // per angle, the steps inside bytes in column order
    int32_t* step_starts = nullptr;   // per angle and group of columns, the first step
    void* block = nullptr;

    SearchWorkspace() = default;
    SearchWorkspace(const SearchWorkspace&) = delete;
    SearchWorkspace& operator=(const SearchWorkspace&) = delete;
    ~SearchWorkspace();

    uint16_t* profile(int32_t slot) const { return profiles + static_cast<ptrdiff_t>(slot) * maps.profile_rows; }
};

// Sizes and allocates the workspace of a page of width x height pixels with
// the given margin. 0, or -1 when the sizes do not fit or there is no
// memory.
int32_t reserve_workspace(SearchWorkspace* work, int32_t width, int32_t height, int32_t margin);

// Fills the maps from a 1-bit page of the reserved size (only its bytes
// 0 to columns-1 of each row are read). With edge row y = page row y-M+1
// XOR page row y-M, rows outside the page being 0 (the edge map: row M-1
// is page row 0 and row M + height - 1 the last page row): counts row y =
// the set bits of edge row y for y >= M, and 0 above; even_counts = the set
// bits of edge row y & 0xAA, packed with those of its first one, two and
// three even columns (bits 7; 7, 5; 7, 5, 3) as told above.
void build_column_maps(const CABitmap& page, SearchWorkspace* work);

// Coarse profiles 0 to 20 of the workspace: slot 10 + a for a shear of
// +(int)(l * tan(a * step degrees) * 8) rows in byte column l, slot 10 - a
// for the same shifts negated, slot 10 unsheared; each entry the 16-bit sum
// of the counts over the byte columns.
void coarse_profiles(SearchWorkspace* work, double step);

// Fine profiles 0 to count-1 of the workspace (count <= kPassAngles): for
// angle t, entry i counts the even columns j < width whose edge-map bit is
// set in row margin + i + (int)(j * tan(angle degrees)).
void fine_profiles(SearchWorkspace* work, const double* angles, int32_t count);

}  // namespace qmv

#endif  // QMV_SKEW_COLUMN_MAPS_H
