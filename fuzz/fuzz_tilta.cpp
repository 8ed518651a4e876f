// qmv_tilta on any page: the depth, geometry, stride, resolution and pixels
// the input describes, with an injected failure of the n-th allocation or
// lock, or of the module lookup.
//
// Checks: only the documented results; a bad depth writes nothing, every
// other result writes the angle (0 unless one was measured, which is then
// finite and within 5.3 degrees); the caller's record and pixels are as they
// were; no block outlives the call; a page that can be measured, with
// nothing failing, is not reported as a failure.
#include <math.h>
#include <string.h>

#include "fuzz/caller_page.h"
#include "fuzz/fuzz_support.h"
#include "skew/component_labels.h"

using namespace qmv::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    qmv::test_hooks::prepare_test_process((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const InjectedFailure failure = InjectedFailure::from(in);
    const bool lookup_fails = in.byte() == 0xA5;
    const int32_t unused1 = in.any_int(), unused2 = in.any_int();
    CallerPage page;
    if (!page.make(in)) return 0;

    const ImageDesc record = page.desc;
    const Block pixels = page.pixels;
    const float sentinel = -777.25f;
    float angle = sentinel;
    const HeapAndBlocks held;
    failure.arm();
    qmv::test_hooks::force_module_lookup_failure(lookup_fails);
    const int32_t result = qmv_tilta(&page.desc, unused1, unused2, &angle);
    qmv::test_hooks::reset();

    QMV_FUZZ_CHECK(result == export_ok || result == export_no_reliable_angle || result == export_failed ||
                   result == export_bad_depth);
    QMV_FUZZ_CHECK(memcmp(&record, &page.desc, sizeof record) == 0);
    QMV_FUZZ_CHECK(pixels.same_as(page.pixels));
    QMV_FUZZ_CHECK(held.same_now());
    QMV_FUZZ_CHECK((result == export_bad_depth) == !CallerPage::depth_measurable(record.bpp));
    if (result == export_bad_depth) {
        QMV_FUZZ_CHECK(memcmp(&angle, &sentinel, sizeof angle) == 0);
    } else if (result == export_ok) {
        QMV_FUZZ_CHECK(isfinite(angle) && fabsf(angle) <= 5.3f);
    } else {
        QMV_FUZZ_CHECK(angle == 0.0f && !signbit(angle));
    }
    if (result != export_bad_depth && !page.accepted) QMV_FUZZ_CHECK(result == export_failed);
    // Pages as wide or high as the labeller's coordinate limit may fail
    // honestly.
    if (page.accepted && !failure.any() && !lookup_fails && record.width < qmv::kLabelCoordinateLimit &&
        record.height < qmv::kLabelCoordinateLimit) {
        QMV_FUZZ_CHECK(result != export_failed);
    }
    return 0;
}
