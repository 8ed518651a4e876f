// Tables of kernels filled by index, for the per-build sources that define
// a kernel list (warp_kernel_table, the two right-angle tables).
//
//   TableSlot<Table, Index>       the entry at Index of the table tagged
//                                 Table; one expansion of a list defines each
//                                 kernel and specialises its slot beside it
//   FilledTable<Table, Kernel, Count>::entries
//                                 the Count slots in index order
//
// An entry sits where its index says, whatever the order of the list; a
// missing entry, or two entries at one index, do not compile. The table a
// header declares is a reference to `entries`, which is constant data in
// the build's own namespace.
#ifndef QMV_WARP_SLOT_TABLE_H
#define QMV_WARP_SLOT_TABLE_H

#include <stdint.h>

#include <utility>

#include "warp/build.h"

QMV_BUILD_BEGIN

// Each specialisation holds `static constexpr Kernel kernel`.
template <class Table, int32_t Index>
struct TableSlot;

template <class Table, class Kernel, class Indices>
struct SlotsInOrder;
template <class Table, class Kernel, int32_t... Index>
struct SlotsInOrder<Table, Kernel, std::integer_sequence<int32_t, Index...>> {
    static constexpr Kernel entries[sizeof...(Index)] = {TableSlot<Table, Index>::kernel...};
};

template <class Table, class Kernel, int32_t Count>
using FilledTable = SlotsInOrder<Table, Kernel, std::make_integer_sequence<int32_t, Count>>;

QMV_BUILD_END

#endif  // QMV_WARP_SLOT_TABLE_H
