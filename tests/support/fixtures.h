// The two parametrised fixtures of the tests: one runs a test once on every
// build of the image-warp primitives, the other once at every processor
// level a code pins.
//
//   class ForwardWarp : public testing::PerBuild {};
//   QMV_INSTANTIATE_PER_BUILD(ForwardWarp);
//   TEST_P(ForwardWarp, ...) { QMV_PER_BUILD(affine_warp_forward)[build.index](...); }
//
// Every build and level is instantiated, named after it ("Builds/ForwardWarp.X/avx");
// one this processor cannot run is reported as skipped.
#ifndef QMV_TESTS_SUPPORT_FIXTURES_H
#define QMV_TESTS_SUPPORT_FIXTURES_H

#include <gtest/gtest.h>
#include <stdint.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/support/builds.h"
#include "warp/dispatch/cpu_level.h"
#include "warp/contract.h"

namespace qmv::testing {

inline void PrintTo(const BuildInfo& build, std::ostream* os) { *os << build.name; }

class PerBuild : public ::testing::TestWithParam<BuildInfo> {
protected:
    void SetUp() override {
        if (!build_runnable(build.index)) GTEST_SKIP() << "this processor cannot run the " << build.name << " build";
    }

    const BuildInfo build = GetParam();  // the build this test runs on
};

// Pins the module's processor level by a processor code for one scope and
// chooses this processor's own level afresh at its end.
class PinnedLevel {
public:
    explicit PinnedLevel(int32_t code) : status_(force_cpu_level(code)) {}
    ~PinnedLevel() { select_cpu_level(); }
    PinnedLevel(const PinnedLevel&) = delete;
    PinnedLevel& operator=(const PinnedLevel&) = delete;

    // What force_cpu_level answered: status_ok when the level is pinned.
    int32_t status() const { return status_; }

private:
    int32_t status_;
};

struct LevelInfo {
    const char* name;
    int32_t code;   // a processor code that pins the level
    int32_t level;
};

// Every level a code pins, each by one of its codes (no code pins level 1).
inline constexpr LevelInfo kPinnedLevels[] = {
    {"level0", 6, 0}, {"level2", 33, 2}, {"level3", 36, 3}, {"level4", 37, 4}, {"level5", 70, 5},
};

inline void PrintTo(const LevelInfo& level, std::ostream* os) { *os << level.name; }

// The level is pinned for the whole test; a level whose build this
// processor cannot run is refused, which is checked, and the test skipped.
class PerLevel : public ::testing::TestWithParam<LevelInfo> {
protected:
    void SetUp() override {
        own_level_ = current_cpu_level();
        pin_.emplace(level.code);
        if (pin_->status() != status_ok) {
            EXPECT_GT(level.level, own_level_) << "a level this processor runs was refused";
            GTEST_SKIP() << "this processor cannot run " << level.name;
        }
        ASSERT_EQ(current_cpu_level(), level.level);
    }
    void TearDown() override {
        pin_.reset();
        EXPECT_EQ(current_cpu_level(), own_level_) << "the processor's own level was not restored";
    }

    const LevelInfo level = GetParam();  // the level this test runs at

private:
    int32_t own_level_ = 0;
    std::optional<PinnedLevel> pin_;
};

// Expects this build's result to be the reference build's, the SSE2 build's
// unless told: run(b) gives build b's result, anything EXPECT_EQ compares.
// Every build runs; the builds up to the reference compare nothing.
template <class Run>
void expect_same_as_reference_build(int build, const Run& run, int reference = 0) {
    const auto mine = run(build);
    if (build > reference) {
        EXPECT_EQ(mine, run(reference)) << "against the " << kAllBuilds[reference].name << " build";
    }
}

// Test names end in the build's or the level's name.
struct ParamName {
    template <class Info>
    std::string operator()(const ::testing::TestParamInfo<Info>& info) const {
        return info.param.name;
    }
};

}  // namespace qmv::testing

#define QMV_INSTANTIATE_PER_BUILD(suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(Builds, suite, ::testing::ValuesIn(::qmv::testing::kAllBuilds), \
                             ::qmv::testing::ParamName())
#define QMV_INSTANTIATE_PER_LEVEL(suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(Levels, suite, ::testing::ValuesIn(::qmv::testing::kPinnedLevels), \
                             ::qmv::testing::ParamName())

#endif  // QMV_TESTS_SUPPORT_FIXTURES_H
