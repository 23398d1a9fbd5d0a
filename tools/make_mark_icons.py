#!/usr/bin/env python3
"""Draws the word list's two 16 x 16 mark icons as PNG files.

5100.png: the memory mark, a red ribbon with a notched end.
5101.png: the modified-word mark, a blue pencil.
White is the colour the list leaves out, so it is the background and is
used nowhere inside the shapes.

usage: make_mark_icons.py OUTPUT_FOLDER
"""
import os
import struct
import sys
import zlib

WHITE = (255, 255, 255)


def png(path, pixels):
    rows = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


def canvas():
    return [[WHITE] * 16 for _ in range(16)]


def memory_mark():
    red, dark = (214, 38, 38), (140, 16, 16)
    img = canvas()
    for y in range(1, 15):
        for x in range(4, 12):
            # The notch: a V cut into the last four rows.
            if y >= 11 and abs(x - 7.5) < (y - 10):
                continue
            edge = x in (4, 11) or y == 1
            img[y][x] = dark if edge else red
    for y in range(3, 7):
        img[y][6] = (240, 120, 120)
    return img


def modified_mark():
    blue, dark, tip, lead = (40, 96, 210), (16, 48, 120), (230, 196, 140), (60, 60, 60)
    img = canvas()
    # A pencil from the top right down to the bottom left, three pixels wide.
    for i in range(3, 14):
        x, y = i, 15 - i
        for dx, dy, c in ((0, 0, blue), (1, 0, dark), (0, -1, dark), (1, -1, blue)):
            px, py = x + dx, y + dy
            if 0 <= px < 16 and 0 <= py < 16:
                img[py][px] = c
    for (x, y) in ((2, 13), (3, 13), (2, 12), (1, 14), (2, 14), (3, 12)):
        img[y][x] = tip
    img[14][1] = lead
    img[15][0] = lead
    return img


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "5100.png"), memory_mark())
    png(os.path.join(out, "5101.png"), modified_mark())


if __name__ == "__main__":
    main()
