#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: a few inputs per target, each
the list of choices a target reads from its input (fuzz/fuzz_support.h,
Input), so that the fuzzer starts from pages and maps that reach deep into
the code: text pages of each depth at small angles, rotations at right and
other angles, warps of each entry point, labelling, vote and search.

    make_seeds.py DIR      one folder DIR/<target> per target

A choice the input leaves out reads as 0, the target's most ordinary one,
so a seed lists only the choices up to the last that matters.
"""
import os
import struct
import sys


class Seed:
    """The choices of one input, encoded as Input reads them."""

    def __init__(self):
        self.data = bytearray()

    def byte(self, v):
        self.data.append(v & 0xFF)
        return self

    def u16(self, v):
        self.data += struct.pack('<H', v & 0xFFFF)
        return self

    def u32(self, v):
        self.data += struct.pack('<I', v & 0xFFFFFFFF)
        return self

    def u64(self, v):
        self.data += struct.pack('<Q', v & 0xFFFFFFFFFFFFFFFF)
        return self

    def range(self, lo, hi, v):
        span = hi - lo + 1
        assert lo <= v <= hi
        if span <= 256:
            return self.byte(v - lo)
        if span <= 65536:
            return self.u16(v - lo)
        return self.u32(v - lo)

    def flag(self, on):
        return self.byte(1 if on else 0)

    def any_int(self, v):
        if -64 <= v <= 64:
            return self.byte(0).range(-64, 64, v)
        return self.byte(3).u32(v)

    def any_double(self, v):
        return self.byte(2).u64(struct.unpack('<Q', struct.pack('<d', v))[0]).byte(0)

    def raw(self, bytes_):
        self.data += bytes(bytes_)
        return self


def no_failure(s):
    return s.byte(0).byte(0)  # InjectedFailure: none


def text_shape(s, width, height, angle, x_height=8, extra_pitch=8, margin=10, vertical=False, seed=7,
               max_side=640):
    # TextPageShape::from: small pages unless the side byte asks for the full range.
    full = width > max_side // 4 or height > max_side // 4
    s.byte(3 if full else 0)
    side = max_side if full else max_side // 4
    s.range(8, side, width).range(8, side, height)
    s.range(-1300, 1300, int(round(angle * 100)))
    s.range(2, 20, x_height).range(0, 3 * x_height, extra_pitch).range(0, 40, margin)
    s.byte(3 if vertical else 0).u32(seed)
    return s


DEPTHS = [1, 8, 24, 1, 8, 24, 1, 8, 24, 0, 2, 4, 7, 16, 23, 25, 32, -1, 255, 257]


def caller_page(s, bpp, width, height, angle, vertical=False, stride_kind=0, xres_index=0):
    s.byte(DEPTHS.index(bpp)).byte(0)  # depth, text page
    text_shape(s, width, height, angle, vertical=vertical)
    s.byte(0).byte(stride_kind)        # geometry as drawn, stride kind
    s.byte(0).byte(0)                  # bgr
    s.any_int(0)                       # size (not read)
    s.byte(0).byte(xres_index)         # resolution from the table
    for _ in range(5):                 # yres, left, top, right, bottom
        s.any_int(0)
    s.byte(0)                          # pixels present
    return s


def tilta_seeds():
    seeds = []
    for bpp, angle, vertical in [(1, 2.0, False), (8, -1.5, False), (24, 3.0, False), (1, 0.5, True)]:
        s = no_failure(Seed()).byte(0)  # module found
        s.any_int(0).any_int(0)          # the unused arguments
        caller_page(s, bpp, 400, 360, angle, vertical=vertical)
        seeds.append(s)
    seeds.append(caller_page(no_failure(Seed()).byte(0).any_int(0).any_int(0), 16, 40, 40, 0))
    return seeds


def rotate_seeds():
    seeds = []
    # angle choice 3 picks from the table: 0, 90, 180, 270, 360, -90, 450, -180, 3.5, ...
    for bpp, angle_index, mode_index, setting in [(24, 8, 0, 0), (8, 1, 0, 1), (24, 2, 1, 1), (8, 0, 2, 2),
                                                  (1, 11, 0, 0), (1, 3, 0, 0)]:
        s = no_failure(Seed())
        s.byte(3).byte(angle_index).byte(0)  # angle from the table, no neighbour
        s.byte(0).byte(mode_index)           # mode from the table
        s.byte(setting)                      # settings: absent, ALINE_4=1, ALINE_4=0
        caller_page(s, bpp, 120, 90, 1.0)
        seeds.append(s)
    return seeds


def engine_seeds():
    seeds = []
    # Entries: 0 rotate, 1 forward, 2 forward f64, 3 inverse, 4 quads.
    # (entry, format index, code index, smooth)
    for entry, fmt, code, smooth in [(1, 1, 0, True), (0, 0, 0, True), (3, 4, 2, False), (2, 22, 3, True),
                                     (4, 6, 1, False)]:
        s = Seed().byte(entry).byte(fmt)
        if entry == 2:
            s.byte(1)                       # keep an f64 format
        s.byte(code).flag(smooth)
        s.byte(0).range(1, 24, 16).byte(0).range(1, 24, 12)  # source 16 x 12
        s.range(0, 7, 3).byte(0)            # padding, not flipped
        s.byte(0)                           # true size
        s.byte(0)                           # the whole source
        s.range(0, 256, 0)                  # no sample bytes: a pattern
        s.range(0, 12, 2).range(0, 12, 3).range(1, 40, 24).range(1, 40, 20)
        s.range(0, 3, 1).range(0, 3, 2).byte(0)
        s.range(0, 7, 2).byte(0)            # destination padding, not flipped
        if fmt < 6 or 12 <= fmt < 18:
            s.range(0, 256, 0)              # integer destinations: a pattern
        s.byte(0)                           # no null pointer
        if entry == 0:
            s.byte(0).byte(6).byte(0)       # 30 degrees, no neighbour
            s.flag(False).byte(0).range(-400, 800, 80).byte(0).range(-400, 800, 40)
        elif entry in (1, 2, 3):
            s.byte(0).range(-3600, 3600, 250).range(-300, 300, 20).flag(True)
            s.range(-400, 400, 40).range(-400, 400, 16)
        else:
            s.byte(0).range(-8, 16 + 4, 1).range(-8, 12 + 4, 2).range(1, 2 * 16 + 8, 20).range(1, 2 * 12 + 8, 14)
            s.flag(True)
            s.byte(0).byte(0).range(-3600, 3600, -400).range(-300, 300, 0).flag(True)
            s.range(-400, 400, 60).range(-400, 400, 24).byte(0)
        seeds.append(s)
    # The huge map of the region clip: a rotation scaled by 2^410 whose
    # source corner (0, 0) lands in the destination region.
    s = Seed().byte(1).byte(4).byte(0).flag(True)
    s.byte(0).range(1, 24, 10).byte(0).range(1, 24, 10).range(0, 7, 0).byte(0).byte(0).byte(0)
    s.range(0, 256, 0)
    s.range(0, 12, 5).range(0, 12, 5).range(1, 40, 21).range(1, 40, 21).range(0, 3, 2).range(0, 3, 2).byte(0)
    s.range(0, 7, 0).byte(0).range(0, 256, 0).byte(0)
    s.byte(4).range(0, 6283, 1293).range(-1000, 1000, 410).range(-400, 400, 132).range(-400, 400, 174)
    seeds.append(s)
    return seeds


def row_seeds():
    seeds = []
    # Kinds: 0 nearest, 1 nearest bounded, 2 linear, 3 linear bounded, 4 cubic, 5 perspective.
    for kind, slot in [(0, 1), (1, 10), (2, 0), (3, 16), (4, 4), (4, 2)]:
        s = Seed().byte(kind).byte(0).range(1, 40, 24)
        if kind == 4:
            s.byte(slot % 4).range(0, 5, slot)  # type (u8 or f32 here), layout
        else:
            s.range(0, 17, slot)
        s.byte(0).range(1, 12, 9).byte(0).range(1, 12, 7).range(0, 5, 1).byte(0)
        s.flag(True).range(0, 256, 0)       # finite samples, a pattern
        seeds.append(s)
    s = Seed().byte(5).byte(0).range(1, 40, 9)
    for v in (1.0, -0.01, 10.0, 1.5, 4.0, -0.5):
        s.any_double(v)
    seeds.append(s)
    return seeds


def bilevel_seeds():
    seeds = []
    for operation, extra in [(0, [1, 1]), (1, [5, 0]), (1, [0, 0]), (2, [0, 0]), (3, [2, 1])]:
        s = no_failure(Seed()).byte(0)
        text_shape(s, 150, 120, 2.0, max_side=320)
        s.byte(0).flag(False).byte(operation)
        if operation == 0:
            s.range(1, 3, extra[0]).flag(True)
        elif operation == 1:
            s.byte(0).byte(extra[0]).flag(extra[1])
        else:
            s.byte(extra[0]).byte(extra[1])
        seeds.append(s)
    return seeds


def skew_seeds():
    seeds = []
    for operation, angle in [(0, 1.0), (1, 0.0), (2, 2.5), (3, -4.0), (1, 0.5)]:
        s = no_failure(Seed()).byte(operation).byte(0)
        text_shape(s, 400, 400, angle, x_height=10, extra_pitch=10, vertical=operation == 1 and angle == 0.5,
                   max_side=480)
        s.byte(0).byte(0)
        if operation == 0:
            s.byte(0).byte(1).flag(True)
        elif operation == 1:
            s.flag(False).byte(0).byte(0)
        else:
            s.byte(0).byte(0).byte(0).byte(0).flag(True)
        seeds.append(s)
    return seeds


TARGETS = {
    'fuzz_tilta': tilta_seeds,
    'fuzz_rotate': rotate_seeds,
    'fuzz_warp_engines': engine_seeds,
    'fuzz_warp_rows': row_seeds,
    'fuzz_bilevel': bilevel_seeds,
    'fuzz_skew': skew_seeds,
}


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_seeds.py DIR')
    for target, make in TARGETS.items():
        folder = os.path.join(sys.argv[1], target)
        os.makedirs(folder, exist_ok=True)
        for i, seed in enumerate(make()):
            with open(os.path.join(folder, 'seed-%02d' % i), 'wb') as f:
                f.write(seed.data)


if __name__ == '__main__':
    main()
