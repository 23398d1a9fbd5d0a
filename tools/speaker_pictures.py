#!/usr/bin/env python3
"""Draws the speaker pictures of sound objects (19 x 20 pixels, RGBA PNG).

Ids 5000 + 4n (n from 0 to 7) are the eight speaker colours, chosen by a
sound file named "c<n>..."; +1 is the picture while the sound is pressed
(playing), +2 while the pointer is over it. Run it to refresh
src/editing/ui/images/ after changing the drawing:

    tools/speaker_pictures.py src/editing/ui/images
"""
import os
import struct
import sys
import zlib

W, H = 19, 20

# Body colours of the eight speakers: grey, blue, green, red, orange,
# purple, teal, brown.
COLOURS = [(90, 90, 100), (40, 90, 200), (30, 140, 60), (200, 40, 40),
           (220, 130, 20), (130, 60, 170), (20, 140, 140), (130, 80, 40)]


def png(pixels):
    rows = b"".join(b"\0" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def speaker(colour, state):
    clear = (0, 0, 0, 0)
    pixels = [[clear] * W for _ in range(H)]
    if state == 1:  # pressed: a sunken pale square behind the speaker
        for y in range(H):
            for x in range(W):
                edge = x == 0 or y == 0
                pixels[y][x] = (120, 120, 120, 255) if edge else (225, 228, 240, 255)
    body = colour + (255,)
    dark = tuple(max(0, c - 60) for c in colour) + (255,)
    # The magnet: a box from x 2 to 5, y 7 to 12.
    for y in range(7, 13):
        for x in range(2, 6):
            pixels[y][x] = dark if x in (2, 5) or y in (7, 12) else body
    # The cone: widening from x 6 to 10, y 7..12 growing to 3..16.
    for x in range(6, 11):
        spread = x - 6
        for y in range(7 - spread, 13 + spread):
            pixels[y][x] = dark if y in (7 - spread, 12 + spread) or x == 10 else body
    # The waves: two arcs, brighter while the pointer is over it.
    wave = (255, 170, 0, 255) if state == 2 else (colour if state == 1 else (110, 110, 110)) + (255,)
    for radius in (3, 6):
        for y in range(H):
            for x in range(11, W):
                d2 = (x - 10) ** 2 + (y - 9.5) ** 2
                if (radius - 0.5) ** 2 <= d2 <= (radius + 0.6) ** 2 and abs(y - 9.5) <= radius - 0.5:
                    pixels[y][x] = wave
    return pixels


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "src/editing/ui/images"
    os.makedirs(out, exist_ok=True)
    for n, colour in enumerate(COLOURS):
        for state in range(3):
            with open(os.path.join(out, "%d.png" % (5000 + 4 * n + state)), "wb") as f:
                f.write(png(speaker(colour, state)))


if __name__ == "__main__":
    main()
