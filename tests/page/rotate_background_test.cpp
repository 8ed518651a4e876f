// The white background of a page turned by an angle that is not a right
// angle: the driver lays it only around the turned page, and the block must
// come out byte for byte as if it had been white throughout before the
// rotation. The blocks start from bytes no fill writes, so a byte left out
// shows.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <vector>

#include "page/rotate_driver.h"

namespace qmv {
namespace {

// Rotates one source page into two blocks and requires the same status and the same bytes from
// both. The reference block is 0xFF throughout; the other starts from a stale byte and goes
// through lay_white_around_turned_page before rotate_color_image, an order the comparison depends
// on. turned_block sizes both by one rule, so row padding is compared along with the pixels. The
// tests feed this check from a fixed table of angles and from a seeded random sequence.
struct Block {
    std::vector<uint8_t> bytes;
    // desc.data points into bytes. Moving a Block keeps the vector's buffer and so the pointer; a
    // copy would still point into the original's bytes.
    BitmapDesc desc;
};

// The destination block rotate_image makes for this page, angle and mode,
// every byte set to `fill`.
Block turned_block(const BitmapDesc& source, double angle, bool expand, bool padded, uint8_t fill) {
    int64_t width = source.width, height = source.height;
    if (expand) {
        const double r = angle * kDriverRadiansPerDegree;
        // The absolute values make the bounding box formulas hold in every quadrant. At 45 degrees
        // a 131 x 97 page gives trunc(228 * 0.7071) = 161 both ways.
        const double c = fabs(cos(r)), s = fabs(sin(r));
        height = static_cast<int64_t>(trunc(source.height * c + source.width * s));
        width = static_cast<int64_t>(trunc(source.width * c + source.height * s));
    }
    // Padded rows round up to whole 32-bit words: 131 colour pixels are 3144 bits, so 396 bytes
    // instead of 393.
    const int64_t stride = padded ? ((source.bpp * width + 31) / 32) * 4 : (source.bpp / 8) * width;
    Block b;
    b.bytes.assign(static_cast<size_t>(stride * height), fill);
    b.desc = {b.bytes.data(), static_cast<int32_t>(stride * height), source.bpp, static_cast<int32_t>(width),
              static_cast<int32_t>(height), static_cast<int32_t>(stride)};
    return b;
}

struct Case {
    int32_t width, height, bpp;
    double angle;
    bool expand, padded;
};

void expect_same_as_full_white(const Case& c, uint32_t seed) {
    const int32_t pixel_bytes = c.bpp / 8;
    // Source rows carry 0 to 2 spare bytes depending on the seed, so the stride is not always the
    // packed row length.
    const int32_t stride = c.width * pixel_bytes + static_cast<int32_t>(seed % 3);
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * c.height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 2654435761u + seed) >> 11);
    const BitmapDesc source = {pixels.data(), stride * c.height, static_cast<uint8_t>(c.bpp), c.width, c.height,
                               stride};

    Block white = turned_block(source, c.angle, c.expand, c.padded, 0xFF);
    const int32_t white_status = rotate_color_image(&source, &white.desc, c.angle, c.expand ? 1 : 0);
    for (uint8_t stale : {0x00, 0x5A}) {
        Block laid = turned_block(source, c.angle, c.expand, c.padded, stale);
        lay_white_around_turned_page(&source, &laid.desc, c.angle, c.expand ? 1 : 0);
        const int32_t laid_status = rotate_color_image(&source, &laid.desc, c.angle, c.expand ? 1 : 0);
        ASSERT_EQ(laid_status, white_status);
        // A turn that is refused only has to be refused alike; the bytes count after status 0
        // alone.
        if (white_status != 0) continue;
        for (size_t i = 0; i < laid.bytes.size(); ++i) {
            ASSERT_EQ(laid.bytes[i], white.bytes[i])
                << "byte " << i << " (row " << i / laid.desc.stride << ") of a " << c.width << "x" << c.height
                << " page, " << c.bpp << " bpp, angle " << c.angle << (c.expand ? " enlarged" : " same size")
                << (c.padded ? " padded" : "") << ", stale " << static_cast<int>(stale);
        }
    }
}

TEST(RotateBackground, TheBlockIsAsIfWhiteThroughoutOnChosenTurns) {
    const double angles[] = {0.001, 0.5, 3.5, -3.5, 44.99, 45.0, 89.999, 90.001, 135.0, 179.99, 183.5, 269.5, 300.0,
                             359.999};
    for (int32_t bpp : {8, 24}) {
        for (double angle : angles) {
            for (bool expand : {false, true}) {
                // normalize_angle works in place, so each pass hands it a fresh copy of the listed
                // angle.
                double a = angle;
                ASSERT_TRUE(normalize_angle(&a));
                expect_same_as_full_white({131, 97, bpp, a, expand, bpp == 24}, 7);
            }
        }
    }
}

TEST(RotateBackground, TheBlockIsAsIfWhiteThroughoutOnRandomTurns) {
    std::mt19937 rng(1414);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 400; ++trial) {
        Case c;
        // Sides are 2 to 61 pixels, but one trial in ten may be up to 401 wide and another one in
        // ten up to 301 high.
        c.width = 2 + static_cast<int32_t>(rng() % (trial % 10 == 0 ? 400 : 60));
        c.height = 2 + static_cast<int32_t>(rng() % (trial % 10 == 5 ? 300 : 60));
        c.bpp = rng() % 2 ? 8 : 24;
        c.angle = 360.0 * unit(rng);
        // About a quarter of the trials lie within 0.0005 degrees of a multiple of 90, where the
        // turned page nearly fills its block.
        if (rng() % 4 == 0) c.angle = (rng() % 4) * 90.0 + (unit(rng) - 0.5) * 1e-3;
        // An offset below zero around 0 degrees gives a negative angle; that and exact right
        // angles are passed over, so fewer than 400 trials may compare bytes.
        if (!(c.angle > 0.0) || fmod(c.angle, 90.0) == 0.0) continue;
        c.expand = rng() % 2 == 0;
        c.padded = rng() % 2 == 0;
        SCOPED_TRACE(trial);
        expect_same_as_full_white(c, rng());
    }
}

}  // namespace
}  // namespace qmv
