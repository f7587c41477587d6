#!/usr/bin/env python3
"""Draws the plain artwork of the kit's buttons, action-sheet rows and cell arrow.

Standard library only (zlib + struct). Writes @2x PNGs into app/Resources (and its
commonButtonImage.bundle). Run from anywhere: python3 tools/artwork/uikitC.py
"""
import math
import os
import struct
import zlib

SCALE = 2
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "Resources")


def argb(value):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, (value >> 24) & 0xFF)


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def over(dst, src):
    sr, sg, sb, sa = src
    dr, dg, db, da = dst
    a = sa / 255.0
    oa = a + da / 255.0 * (1 - a)
    if oa <= 0:
        return (0, 0, 0, 0)

    def mix(s, d):
        return int(round((s * a + d * (da / 255.0) * (1 - a)) / oa))

    return (mix(sr, dr), mix(sg, dg), mix(sb, db), int(round(oa * 255)))


def rounded_rect_coverage(x, y, w, h, r, inset=0.0):
    """Coverage of the point (x, y) by a rounded rectangle inset by `inset`."""
    x0, y0, x1, y1 = inset, inset, w - inset, h - inset
    rr = max(0.0, r - inset)
    cx = min(max(x, x0 + rr), x1 - rr)
    cy = min(max(y, y0 + rr), y1 - rr)
    d = math.hypot(x - cx, y - cy) - rr
    inside = x0 <= x <= x1 and y0 <= y <= y1
    if rr == 0:
        return 1.0 if inside else 0.0
    return 1.0 if d <= 0 and inside else 0.0


class Canvas:
    def __init__(self, width_pt, height_pt):
        self.w = int(round(width_pt * SCALE))
        self.h = int(round(height_pt * SCALE))
        self.px = [[(0, 0, 0, 0)] * self.w for _ in range(self.h)]

    def fill(self, color, coverage, samples=4):
        """coverage(x_pt, y_pt) -> 0..1, supersampled."""
        for j in range(self.h):
            row = self.px[j]
            for i in range(self.w):
                total = 0.0
                for sy in range(samples):
                    for sx in range(samples):
                        x = (i + (sx + 0.5) / samples) / SCALE
                        y = (j + (sy + 0.5) / samples) / SCALE
                        total += coverage(x, y)
                c = total / (samples * samples)
                if c > 0:
                    r, g, b, a = color
                    row[i] = over(row[i], (r, g, b, int(round(a * c))))

    def save(self, name):
        path = os.path.join(ROOT, name + "@2x.png")
        write_png(path, self.w, self.h, self.px)
        return path


def button(name, w, h, radius, fill, border=None, border_width=1.0, bottom_shade=None):
    """A rounded button face: fill, optional darker bottom band (a pressed depth), border."""
    c = Canvas(w, h)
    c.fill(argb(fill), lambda x, y: rounded_rect_coverage(x, y, w, h, radius))
    if bottom_shade is not None:
        c.fill(argb(bottom_shade),
               lambda x, y: rounded_rect_coverage(x, y, w, h, radius) if y > h - 2 else 0.0)
    if border is not None:
        c.fill(argb(border),
               lambda x, y: rounded_rect_coverage(x, y, w, h, radius)
               - rounded_rect_coverage(x, y, w, h, radius, border_width))
    c.save(name)


# A 5-row pixel font for the "new" marker (glyphs of their own widths).
GLYPHS = {
    "N": ["1001", "1101", "1011", "1001", "1001"],
    "E": ["111", "100", "110", "100", "111"],
    "W": ["10001", "10001", "10101", "10101", "01010"],
}


def icon_new():
    w, h = 24, 12
    c = Canvas(w, h)
    c.fill(argb(0xFFF25A3C), lambda x, y: rounded_rect_coverage(x, y, w, h, 6))
    unit = 1.2
    text = "NEW"
    columns = []  # (glyph, column) per unit column, None for the gaps
    for k, ch in enumerate(text):
        if k:
            columns.append(None)
        columns += [(ch, col) for col in range(len(GLYPHS[ch][0]))]
    left = (w - len(columns) * unit) / 2
    top = (h - 5 * unit) / 2

    def letters(x, y):
        gx = int((x - left) // unit)
        gy = int((y - top) // unit)
        if x < left or y < top or gx >= len(columns) or gy >= 5 or columns[gx] is None:
            return 0.0
        ch, col = columns[gx]
        return 1.0 if GLYPHS[ch][gy][col] == "1" else 0.0

    c.fill(argb(0xFFFFFFFF), letters)
    c.save("icon_new")


def arrow():
    w, h = 8, 13
    c = Canvas(w, h)

    def chevron(x, y):
        # Distance to the two strokes (1, 1)-(6.5, 6.5) and (6.5, 6.5)-(1, 12).
        def seg(px, py, ax, ay, bx, by):
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
            return math.hypot(px - (ax + t * vx), py - (ay + t * vy))

        d = min(seg(x, y, 1.2, 1.2, 6.5, 6.5), seg(x, y, 6.5, 6.5, 1.2, 11.8))
        return 1.0 if d <= 0.75 else 0.0

    c.fill(argb(0xFFC7C7CC), chevron)
    c.save("common_arrow")


def solid(name, w, h, color):
    c = Canvas(w, h)
    c.fill(argb(color), lambda x, y: 1.0, samples=1)
    c.save(name)


def main(only=None):
    if only == "icon_new":
        icon_new()
        return
    # Action-sheet rows and cells.
    solid("line_width", 1, 1, 0xFFE5E5E5)
    solid("button_dot", 1, 1, 0xFFEDEDED)
    icon_new()
    arrow()

    b = "commonButtonImage.bundle/"
    gold, gold_dark, grey = 0xFFE3BE6E, 0xFFC8A556, 0xFFD2D2D2
    # Full-width primary looks, used at their own size.
    button(b + "button_style1_normal", 345, 44, 4, gold, bottom_shade=0xFFCFA652)
    button(b + "button_style1_highlight", 345, 44, 4, gold_dark, bottom_shade=0xFFB08E44)
    button(b + "button_style1_disable", 345, 44, 4, grey)
    button(b + "button_style6_normal", 345, 44, 4, 0xFFF2D08A, bottom_shade=0xFFDDB565)
    button(b + "button_style6_highlight", 345, 44, 4, 0xFFDDB565, bottom_shade=0xFFC49C4E)
    button(b + "button_style7_normal", 345, 44, 4, 0xFFFFFFFF, border=gold_dark)
    button(b + "button_style7_highlight", 345, 44, 4, 0xFFF6EEDB, border=gold_dark)
    # Stretched looks: small faces whose centre stretches.
    button(b + "button_style2_normal", 12, 12, 4, 0xFFFFFFFF, border=gold_dark)
    button(b + "button_style2_highlight", 12, 12, 4, 0xFFF6EEDB, border=gold_dark)
    button(b + "button_style3_normal", 12, 12, 4, gold)
    button(b + "button_style3_highlight", 12, 12, 4, gold_dark)
    button(b + "button_style5_normal", 12, 12, 4, 0xFFFFFFFF, border=0xFFCCCCCC)
    button(b + "button_style5_highlight", 12, 12, 4, 0xFFEEEEEE, border=0xFFCCCCCC)
    button(b + "button_style9_normal", 12, 12, 4, 0xFFFFFFFF, border=0xFFDDDDDD)
    button(b + "button_style9_selected", 12, 12, 4, 0xFFFBF5E8, border=gold_dark)
    # Smaller looks used at their own size.
    button(b + "button_style4_normal", 100, 33, 4, gold, bottom_shade=0xFFCFA652)
    button(b + "button_style4_highlight", 100, 33, 4, gold_dark, bottom_shade=0xFFB08E44)
    button(b + "button_style8_normal", 160, 40, 20, 0xFFFFFFFF, border=gold_dark)
    button(b + "button_style8_highlight", 160, 40, 20, 0xFFF6EEDB, border=gold_dark)
    button(b + "button_style10_normal", 80, 26, 13, 0xFFF2D08A)
    button(b + "button_style10_selected", 80, 26, 13, 0xFFDDB565)


if __name__ == "__main__":
    import sys
    main(sys.argv[1] if len(sys.argv) > 1 else None)
