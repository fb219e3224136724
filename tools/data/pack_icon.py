#!/usr/bin/python3
"""Packs PNG images into one .ico file whose entries all stay PNG (32-bit RGBA).

Usage: pack_icon.py OUT.ico IMAGE.png...
Each image must be a square 8-bit RGBA PNG of at most 256 pixels.
"""

import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(data, path):
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        raise ValueError("%s is not a PNG" % path)
    width, height, depth, colour_type = struct.unpack(">IIBB", data[16:26])
    if width != height or not 1 <= width <= 256:
        raise ValueError("%s: %d x %d is not a square of at most 256 pixels" % (path, width, height))
    if depth != 8 or colour_type != 6:
        raise ValueError("%s: not 8-bit RGBA (depth %d, colour type %d)" % (path, depth, colour_type))
    return width


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out, paths = argv[0], argv[1:]
    images = []
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        try:
            images.append((png_size(data, path), data))
        except ValueError as error:
            print("pack_icon: %s" % error, file=sys.stderr)
            return 1
    images.sort(key=lambda image: image[0])
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b""
    for size, data in images:
        side = size % 256  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + directory + b"".join(data for _, data in images))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
