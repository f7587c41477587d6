#!/usr/bin/env python3
"""Draws the plain artwork of the kit's small helpers: the back chevron of the bar's back
item (normal and pressed) and the camera watermark (a card-shaped guide frame).

Standard library only (zlib + struct). Shapes are drawn by distance with one pixel of
antialiasing, so the output is deterministic. Writes @2x PNGs into app/Resources.
Run from anywhere: python3 tools/artwork/uikitB.py
"""
import os
import struct
import zlib

SCALE = 2
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "Resources")


def rgba(value):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, (value >> 24) & 0xFF)


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = int(width * SCALE), int(height * SCALE)
        self.px = [[(0, 0, 0, 0)] * self.w for _ in range(self.h)]

    def put(self, x, y, color, cov):
        if cov <= 0:
            return
        r, g, b, a = color
        alpha = int(round(a * min(cov, 1.0)))
        if alpha > self.px[y][x][3]:
            self.px[y][x] = (r, g, b, alpha)

    def segment(self, ax, ay, bx, by, width, color):
        """A stroke with round caps, in points."""
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        for py in range(self.h):
            for px in range(self.w):
                x, y = (px + 0.5) / SCALE, (py + 0.5) / SCALE
                t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
                cx, cy = ax + t * dx, ay + t * dy
                d = (((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - width / 2) * SCALE
                self.put(px, py, color, 0.5 - d)

    def save(self, name):
        raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in self.px)

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        png = (b"\x89PNG\r\n\x1a\n" +
               chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        with open(os.path.join(ROOT, name + "@2x.png"), "wb") as f:
            f.write(png)


def back_chevron(name, color):
    c = Canvas(10, 17)
    c.segment(8.5, 1.5, 1.5, 8.5, 1.6, rgba(color))
    c.segment(1.5, 8.5, 8.5, 15.5, 1.6, rgba(color))
    c.save(name)


def watermark():
    # A card-sized guide: corner brackets and a faint outline, white on clear.
    w, h = 300, 190
    c = Canvas(w, h)
    faint, strong = rgba(0x66FFFFFF), rgba(0xE6FFFFFF)
    m, arm = 4, 24
    for ax, ay, bx, by in ((m, m, w - m, m), (w - m, m, w - m, h - m),
                           (w - m, h - m, m, h - m), (m, h - m, m, m)):
        c.segment(ax, ay, bx, by, 1, faint)
    for x, y, sx, sy in ((m, m, 1, 1), (w - m, m, -1, 1), (w - m, h - m, -1, -1), (m, h - m, 1, -1)):
        c.segment(x, y, x + sx * arm, y, 3, strong)
        c.segment(x, y, x, y + sy * arm, 3, strong)
    c.save("warterMarkImage")


if __name__ == "__main__":
    back_chevron("back_default", 0xFF373737)
    back_chevron("back_press", 0x80373737)
    watermark()
