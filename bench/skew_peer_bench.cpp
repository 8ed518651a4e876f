// qmv_tilta beside the open-source peer on the same A4 pages at 300 dpi
// (2480 x 3508): generated text lines at three skews, as 1-bit, 8-bit gray
// and 24-bit colour pages.
//
//   Tilta/<bpp>bit/<degrees>   qmv_tilta vs Leptonica's pixFindSkew after
//                              pixConvertTo1(pix, 130), the binarisation
//                              counted in the peer's time (a clone for the
//                              1-bit page)
//
// The peer gets the same pixels as a Leptonica image (1 bpp with 1 = ink,
// 8 bpp gray, or 32 bpp RGB), made before the timing. Each iteration times
// both sides once (side_by_side.h); the counters are medians over the
// iterations, ratio = qmv_ms / peer_ms the figure to read, beside the angle
// each side found (the peer's sign is the opposite of ours). Built without
// Leptonica (no QMV_PEER_LEPTONICA), this library is timed alone.
#include <benchmark/benchmark.h>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <map>
#include <vector>

#include "bench/bench_pages.h"
#include "bench/side_by_side.h"
#include "include/qmvtilta.h"
#include "tests/support/text_pages.h"

#if QMV_PEER_LEPTONICA
#include <allheaders.h>
#endif

namespace {

using qmv::bench::CallerPage;
using qmv::bench::kA4Height;
using qmv::bench::kA4Width;
using qmv::testing::BitPage;

struct PageKind {
    double angle;
    int32_t line_pitch;
};
// A gentle, a medium and a steep page; the steep one needs wider line
// spacing for the vote to see blank rows between the lines.
constexpr PageKind kKinds[] = {{0.4, 60}, {-1.7, 60}, {3.2, 110}};

const BitPage& text_page(int32_t kind) {
    static std::map<int32_t, BitPage> pages;
    auto found = pages.find(kind);
    if (found != pages.end()) return found->second;
    qmv::testing::TextPageLayout layout;
    layout.width = kA4Width;
    layout.height = kA4Height;
    layout.angle = kKinds[kind].angle;
    layout.line_pitch = kKinds[kind].line_pitch;
    layout.margin = 180;
    layout.seed = uint32_t(3 + kind);
    return pages.emplace(kind, qmv::testing::make_text_page(layout)).first->second;
}

int32_t ink_around(const BitPage& p, int32_t x, int32_t y) {
    int32_t n = 0;
    for (int32_t v = y - 1; v <= y + 1; ++v) {
        for (int32_t u = x - 1; u <= x + 1; ++u) {
            if (u >= 0 && v >= 0 && u < p.width && v < p.height && p.ink(u, v)) ++n;
        }
    }
    return n;
}

// Paper around 215, ink around 40, the ink's edges in between as a scanner
// leaves them, and some noise; colour pages are bluish ink on cream paper,
// bytes B, G, R.
CallerPage caller_page(int32_t kind, int32_t bpp) {
    const BitPage& bits = text_page(kind);
    const int32_t paper[3] = {196, 222, 235}, ink[3] = {120, 40, 20};
    uint32_t seed = 1;
    CallerPage c = qmv::bench::caller_page_from_bits(bits, bpp, [&](uint8_t* pixel, int32_t x, int32_t y) {
        const int32_t n = ink_around(bits, x, y);
        seed = seed * 1103515245u + 12345u;
        const int32_t noise = int32_t((seed >> 16) % 13) - 6;
        if (bpp == 8) {
            pixel[0] = uint8_t(215 - 19 * n + noise);
            return;
        }
        for (int32_t k = 0; k < 3; ++k) pixel[k] = uint8_t((ink[k] * n + paper[k] * (9 - n)) / 9 + noise);
    });
    c.desc.bgr = 1;
    return c;
}

#if QMV_PEER_LEPTONICA
PIX* peer_image(const CallerPage& c) {
    const ImageDesc& d = c.desc;
    PIX* pix = pixCreate(d.width, d.height, d.bpp == 24 ? 32 : d.bpp);
    l_uint32* data = pixGetData(pix);
    const int32_t wpl = pixGetWpl(pix);
    for (int32_t y = 0; y < d.height; ++y) {
        const uint8_t* row = c.pixels.data() + size_t(y) * d.stride;
        l_uint32* line = data + size_t(y) * wpl;
        if (d.bpp == 1) {
            for (int32_t w = 0; w < wpl; ++w) {
                l_uint32 word = 0;
                for (int32_t k = 0; k < 4; ++k) {
                    const int32_t i = 4 * w + k;
                    word = (word << 8) | (i < d.stride ? row[i] : 0u);
                }
                line[w] = word;
            }
        } else if (d.bpp == 8) {
            for (int32_t x = 0; x < d.width; ++x) SET_DATA_BYTE(line, x, row[x]);
        } else {
            for (int32_t x = 0; x < d.width; ++x) composeRGBPixel(row[3 * x + 2], row[3 * x + 1], row[3 * x], line + x);
        }
    }
    return pix;
}
#endif

void Tilta(benchmark::State& state, int32_t kind, int32_t bpp) {
    CallerPage page = caller_page(kind, bpp);
    float angle = 0;
    qmv::bench::Sides s;
    s.ours = [&] { return qmv_tilta(&page.desc, 0, 0, &angle) == export_ok; };
    s.megapixels = double(kA4Width) * kA4Height / 1e6;
#if QMV_PEER_LEPTONICA
    PIX* pix = peer_image(page);
    l_float32 peer_angle = 0;
    s.peer = [&] {
        PIX* bits = pixConvertTo1(pix, 130);
        l_float32 confidence = 0;
        pixFindSkew(bits, &peer_angle, &confidence);
        pixDestroy(&bits);
    };
#endif
    qmv::bench::run_sides(state, s);
    state.counters["angle"] = angle;
#if QMV_PEER_LEPTONICA
    state.counters["peer_angle"] = peer_angle;
    pixDestroy(&pix);
#endif
}

void register_cases() {
    for (int32_t bpp : {1, 8, 24}) {
        for (int32_t kind = 0; kind < 3; ++kind) {
            char name[48];
            snprintf(name, sizeof name, "Tilta/%dbit/%.1f", bpp, kKinds[kind].angle);
            benchmark::RegisterBenchmark(name, Tilta, kind, bpp)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    }
}

// Registered with the program's other cases before main runs.
const bool registered = (register_cases(), true);

}  // namespace
