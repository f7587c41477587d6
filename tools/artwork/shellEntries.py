#!/usr/bin/env python3
"""Draws the four template icons of the home-screen quick actions (buy, turn out,
yesterday's earnings, invite friends): black shapes on transparent ground, as the system
tints template images itself.

Standard library only (zlib + struct); deterministic. Writes 35 x 35 point @2x PNGs into
app/Resources. Run from anywhere: python3 tools/artwork/shellEntries.py
"""
import math
import os
import struct
import zlib

SCALE = 2
SIZE = 35
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "Resources")


def coverage(distance):
    """Antialiased coverage of a pixel whose centre lies `distance` points inside a shape."""
    return max(0.0, min(1.0, distance * SCALE + 0.5))


def draw(name, inside):
    """`inside(x, y)` gives the signed distance (points) of a point into the shape."""
    n = SIZE * SCALE
    rows = []
    for py in range(n):
        row = bytearray([0])
        for px in range(n):
            x, y = (px + 0.5) / SCALE, (py + 0.5) / SCALE
            a = int(round(255 * coverage(inside(x, y))))
            row += bytes((0, 0, 0, a))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(ROOT, name + "@2x.png"), "wb") as f:
        f.write(png)


def ring(cx, cy, r, width):
    return lambda x, y: width / 2 - abs(math.hypot(x - cx, y - cy) - r)


def segment(x0, y0, x1, y1, width):
    def d(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return width / 2 - math.hypot(x - (x0 + t * dx), y - (y0 + t * dy))
    return d


def union(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def main():
    # Buy: a coin (ring) with a plus.
    draw("3dTouch_icon_buy", union(ring(17.5, 17.5, 14, 2.5),
                                   segment(17.5, 10, 17.5, 25, 2.5),
                                   segment(10, 17.5, 25, 17.5, 2.5)))
    # Turn out: an arrow leaving a tray.
    draw("3dTouch_icon_turnOut", union(segment(17.5, 24, 17.5, 6, 2.5),
                                       segment(17.5, 6, 11, 12.5, 2.5),
                                       segment(17.5, 6, 24, 12.5, 2.5),
                                       segment(6, 22, 6, 29, 2.5),
                                       segment(6, 29, 29, 29, 2.5),
                                       segment(29, 29, 29, 22, 2.5)))
    # Yesterday's earnings: a rising line over a base line.
    draw("3dTouch_icon_profit", union(segment(5, 29, 30, 29, 2.5),
                                      segment(6, 23, 13, 15, 2.5),
                                      segment(13, 15, 19, 20, 2.5),
                                      segment(19, 20, 29, 8, 2.5)))
    # Invite friends: two heads and shoulders.
    draw("3dTouch_icon_invitation", union(ring(13, 12, 5, 2.5),
                                          ring(24, 13, 4, 2.5),
                                          segment(4, 29, 8, 21, 2.5),
                                          segment(8, 21, 18, 21, 2.5),
                                          segment(18, 21, 22, 29, 2.5),
                                          segment(22, 21, 28, 21, 2.5),
                                          segment(28, 21, 31, 28, 2.5)))


if __name__ == "__main__":
    main()
