#!/usr/bin/env python3
"""Draws the plain artwork of the base screens: bar items, badge, toasts, the
network-error view, the pull-to-refresh frames, the white toast's frames and the
empty-list picture.

Standard library only (zlib + struct). Shapes are drawn by distance with one pixel of
antialiasing, so the output is deterministic. Writes @2x PNGs into app/Resources.
Run from anywhere: python3 tools/artwork/uikitA.py
"""
import math
import os
import struct
import zlib

SCALE = 2
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "Resources")

GOLD = 0xFFC8A556
BROWN = 0xFF412F07
MAIN = 0xFF976A01
GREY = 0xFFBBBBBB


def rgba(value, alpha=None):
    a = (value >> 24) & 0xFF if alpha is None else alpha
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, a)


class Canvas:
    """A width × height point canvas at SCALE, straight-alpha RGBA."""

    def __init__(self, width, height):
        self.w = int(round(width * SCALE))
        self.h = int(round(height * SCALE))
        self.px = [[(0, 0, 0, 0)] * self.w for _ in range(self.h)]

    def blend(self, x, y, color, cov):
        if cov <= 0:
            return
        r, g, b, a = color
        sa = a / 255.0 * min(cov, 1.0)
        dr, dg, db, da = self.px[y][x]
        da /= 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return

        def mix(s, d):
            return int(round((s * sa + d * da * (1 - sa)) / oa))

        self.px[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), int(round(oa * 255)))

    def shape(self, dist, color, bbox=None):
        """dist(x, y) in points: negative inside. One device pixel of antialiasing."""
        x0, y0, x1, y1 = (0, 0, self.w, self.h) if bbox is None else [
            int(v * SCALE) for v in bbox]
        for py in range(max(0, y0 - 2), min(self.h, y1 + 2)):
            for px in range(max(0, x0 - 2), min(self.w, x1 + 2)):
                d = dist((px + 0.5) / SCALE, (py + 0.5) / SCALE) * SCALE
                self.blend(px, py, color, 0.5 - d)

    def circle(self, cx, cy, r, color):
        self.shape(lambda x, y: math.hypot(x - cx, y - cy) - r, color)

    def ring(self, cx, cy, r, width, color):
        self.shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2, color)

    def arc(self, cx, cy, r, width, start, end, color):
        """Clockwise from `start` to `end` (radians, 0 = right, y down), round caps."""
        span = (end - start) % (2 * math.pi) or 2 * math.pi

        def dist(x, y):
            ang = (math.atan2(y - cy, x - cx) - start) % (2 * math.pi)
            if ang <= span:
                return abs(math.hypot(x - cx, y - cy) - r) - width / 2
            ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (start, start + span)]
            return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2

        self.shape(dist, color)

    def line(self, ax, ay, bx, by, width, color):
        def dist(x, y):
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            return math.hypot(x - (ax + t * vx), y - (ay + t * vy)) - width / 2

        self.shape(dist, color)

    def polyline(self, points, width, color):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            self.line(ax, ay, bx, by, width, color)

    def round_rect(self, x, y, w, h, r, color):
        def dist(px, py):
            qx = abs(px - (x + w / 2)) - (w / 2 - r)
            qy = abs(py - (y + h / 2)) - (h / 2 - r)
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

        self.shape(dist, color)

    def save(self, name):
        path = os.path.join(ROOT, name + "@2x.png")
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for p in row:
                raw += bytes(p)

        def chunk(tag, data):
            c = struct.pack(">I", len(data)) + tag + data
            return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png)


def back_arrow(name, color):
    c = Canvas(24, 24)
    c.polyline([(15, 4), (7, 12), (15, 20)], 2.2, rgba(color))
    c.save(name)


def close_cross(name, color, side=24, inset=6, width=2.0):
    c = Canvas(side, side)
    c.line(inset, inset, side - inset, side - inset, width, rgba(color))
    c.line(side - inset, inset, inset, side - inset, width, rgba(color))
    c.save(name)


def bar_items():
    back_arrow("navigationbar_back_normal", GOLD)
    back_arrow("navigationbar_back_highlight", 0x99C8A556)
    close_cross("navigationbar_close_normal", GOLD)
    close_cross("navigationbar_close_highlight", 0x99C8A556)
    back_arrow("currentBaby_back_default", BROWN)
    back_arrow("currentBaby_back_selected", 0x99412F07)
    c = Canvas(8, 8)
    c.circle(4, 4, 4, rgba(0xFFF25A4A))
    c.save("red_tip")


def toast_items():
    c = Canvas(20, 20)
    c.circle(10, 10, 9, rgba(0xFF333333))
    c.line(6.5, 6.5, 13.5, 13.5, 1.6, rgba(0xFFCCCCCC))
    c.line(13.5, 6.5, 6.5, 13.5, 1.6, rgba(0xFFCCCCCC))
    c.save("icon_cancel_new")
    # The check-mark toast's failure picture: a cross in a ring.
    c = Canvas(40, 40)
    c.ring(20, 20, 18.5, 1.0, rgba(0xFFF25A4A))
    c.line(13, 13, 27, 27, 2.0, rgba(0xFFF25A4A))
    c.line(27, 13, 13, 27, 2.0, rgba(0xFFF25A4A))
    c.save("icon_mark_toast_failure")


def network_bad():
    # A cloud whose signal waves blink between the two frames.
    for frame in (1, 2):
        c = Canvas(180, 180)
        cloud = rgba(0xFFE8E1CC)
        for cx, cy, r in ((70, 100, 28), (100, 88, 36), (128, 104, 24)):
            c.circle(cx, cy, r, cloud)
        c.round_rect(44, 100, 108, 30, 15, cloud)
        c.line(84, 100, 116, 100, 3, rgba(GOLD))
        waves = 2 if frame == 1 else 3
        for i in range(waves):
            c.arc(100, 74, 10 + 10 * i, 3, math.radians(225), math.radians(315), rgba(GOLD))
        c.line(64, 150, 136, 150, 2, rgba(0xFFDDDDDD))
        c.save("networkBadBgImage%d" % frame)


def trade_buttons():
    for name, fill in (("trade_result_button_background_normal", 0xFFFFFFFF),
                       ("trade_result_button_background_press", 0xFFF7F0DD)):
        c = Canvas(159, 45)
        c.round_rect(0.5, 0.5, 158, 44, 22, rgba(MAIN))
        c.round_rect(1.5, 1.5, 156, 42, 21, rgba(fill))
        c.save(name)


def refresh_frames():
    # The white toast's 16 frames: three dots, one of them gold, moving left to right.
    for i in range(1, 17):
        c = Canvas(56, 20)
        lead = (i - 1) * 3 // 16
        for k in range(3):
            color = rgba(0xFFBB9B53) if k == lead else rgba(0xFFE6DCC3)
            c.circle(16 + 12 * k, 10, 4 if k == lead else 3, color)
        c.save("refresh_animation_%d" % i)


def dropdown_frames():
    # Pulling: a ring that closes as the pull grows. Loading: a turning gold arc.
    for i in range(1, 29):
        c = Canvas(30, 30)
        c.ring(15, 15, 10, 1.5, rgba(0xFFEEE7D5))
        sweep = 2 * math.pi * i / 28
        c.arc(15, 15, 10, 2, -math.pi / 2, -math.pi / 2 + sweep, rgba(GOLD))
        c.save("dropdown_pulling__000%d" % i)
    for i in range(1, 30):
        c = Canvas(30, 30)
        c.ring(15, 15, 10, 1.5, rgba(0xFFEEE7D5))
        start = -math.pi / 2 + 2 * math.pi * (i - 1) / 29
        c.arc(15, 15, 10, 2, start, start + math.radians(100), rgba(GOLD))
        c.save("dropdown_loading_0%d" % i)


def no_records():
    c = Canvas(120, 120)
    c.round_rect(30, 22, 60, 76, 6, rgba(0xFFF2EDDD))
    for k in range(4):
        c.line(40, 38 + 12 * k, 80 - (k % 2) * 14, 38 + 12 * k, 3, rgba(0xFFE0D5B8))
    c.save("no_records_background")
    # The magnifier circles over the sheet.
    for i in range(1, 7):
        c = Canvas(120, 120)
        ang = 2 * math.pi * (i - 1) / 6
        cx, cy = 62 + 8 * math.cos(ang), 58 + 8 * math.sin(ang)
        c.ring(cx, cy, 13, 3, rgba(GOLD))
        c.line(cx + 9.5, cy + 9.5, cx + 20, cy + 20, 4, rgba(GOLD))
        c.save("no_records_magnifier-%d" % i)


if __name__ == "__main__":
    bar_items()
    toast_items()
    network_bad()
    trade_buttons()
    refresh_frames()
    dropdown_frames()
    no_records()
