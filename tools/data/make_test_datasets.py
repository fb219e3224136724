#!/usr/bin/python3
"""Writes the test datasets of known content (the code is in test_pattern.h) and their
broken variants:

  test_relief.bin            8192 x 4096 RGB, 100,663,296 bytes
  test_elevation.bin         5760 x 2880 uint16 LE, 33,177,600 bytes
  test_relief_short.bin      the relief without its last byte
  test_elevation_long.bin    the elevation with one zero byte more

Usage: make_test_datasets.py OUTDIR
Standard library only; whole rows are assembled with slice assignments.
"""

import array
import os
import sys

RELIEF_COLUMNS, RELIEF_ROWS = 8192, 4096
ELEVATION_COLUMNS, ELEVATION_ROWS = 5760, 2880
# The colours the overlay draws on the map and the background pixel (see test_pattern.h).
EXCLUDED = (0xFFE182, 0x71F2D4, 0xF6F4DB, 0x14393C, 0x153E41)


def relief_bytes():
    out = bytearray(RELIEF_COLUMNS * RELIEF_ROWS * 3)
    stride = RELIEF_COLUMNS * 3
    # code = (pair << 13) | col: red = pair >> 3, green = ((pair & 7) << 5) | (col >> 8),
    # blue = col & 255.
    blue = bytes(c & 255 for c in range(RELIEF_COLUMNS))
    greens = [bytes(((k << 5) | (c >> 8)) for c in range(RELIEF_COLUMNS)) for k in range(8)]
    for pair in range(RELIEF_ROWS // 2):
        row = bytearray(stride)
        row[0::3] = bytes([pair >> 3]) * RELIEF_COLUMNS
        row[1::3] = greens[pair & 7]
        row[2::3] = blue
        for code in EXCLUDED:
            if code >> 13 == pair:
                col = code & 0x1FFF
                stand_in = code + 1
                row[col * 3:col * 3 + 3] = bytes([stand_in >> 16, (stand_in >> 8) & 255, stand_in & 255])
        start = 2 * pair * stride
        out[start:start + stride] = row
        out[start + stride:start + 2 * stride] = row
    return out


def elevation_bytes():
    values = array.array("H")
    for row in range(ELEVATION_ROWS):
        first = 20000 + 4 * (0 - 2880) + 2 * (1440 - row)
        values.extend(range(first, first + 4 * ELEVATION_COLUMNS, 4))
    if sys.byteorder != "little":
        values.byteswap()
    return values.tobytes()


def write(path, data):
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    outdir = argv[0]
    os.makedirs(outdir, exist_ok=True)
    relief = relief_bytes()
    write(os.path.join(outdir, "test_relief.bin"), relief)
    write(os.path.join(outdir, "test_relief_short.bin"), memoryview(relief)[:-1])
    del relief
    elevation = elevation_bytes()
    write(os.path.join(outdir, "test_elevation.bin"), elevation)
    write(os.path.join(outdir, "test_elevation_long.bin"), elevation + b"\0")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
