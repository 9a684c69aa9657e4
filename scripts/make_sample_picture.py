#!/usr/bin/env python3
"""Draws the sample picture shipped in resources/beside/Samples: a small landscape
(sky, sun, hills, a house) written as an 8-bit RGB PNG with the standard library only.

    python3 scripts/make_sample_picture.py resources/beside/Samples/"Sample Picture.png"
"""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 128, 96


def pixel(x, y):
    # The sun, then the house, then the hills, then the sky behind them.
    if (x - 98) ** 2 + (y - 22) ** 2 <= 11 ** 2:
        return (255, 214, 64)
    if 22 <= x < 50 and 52 <= y < 74:
        if 31 <= x < 40 and 62 <= y < 74:
            return (110, 70, 40)  # door
        return (200, 60, 50)  # walls
    if 18 <= x < 54 and 40 <= y < 52 and abs(x - 36) <= (y - 40) * 1.5:
        return (120, 40, 30)  # roof
    hill = 66 + 8 * math.sin(x / 14.0) + 4 * math.sin(x / 5.0 + 1.0)
    if y >= hill:
        shade = int(150 - (y - hill) * 1.2)
        return (40, max(shade, 90), 50)
    blue = 255 - y
    return (120 + y // 2, 180 + y // 3, blue)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path):
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)  # filter: none
        for x in range(WIDTH):
            rows.extend(pixel(x, y))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1])
