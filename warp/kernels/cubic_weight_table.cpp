// The module's one copy of the cubic weight block, for code compiled once.
#include "warp/kernels/cubic_weight_table.h"

namespace qmv {

constexpr CubicWeightTable cubic_weight_table = cubic_weights_detail::build();
constexpr const CubicPolyCoeffs& cubic_poly_coeffs = cubic_weight_table.cubic_poly_coeffs;

}  // namespace qmv
