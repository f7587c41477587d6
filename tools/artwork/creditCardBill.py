#!/usr/bin/env python3
"""Draws the bill-import artwork: the mailbox page's delete button (a bin, plain and pressed),
the imported bills page's two states (a green disc with a tick, an orange disc with "!") and
the round tick marks of the mailbox management rows.

Standard library only; deterministic. Writes @2x PNGs into app/Resources (pngcanvas.py).
Run from anywhere: python3 tools/artwork/creditCardBill.py
"""
import math

from pngcanvas import write

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
GOLD = (200, 165, 86, 255)
GOLD_DARK = (150, 120, 60, 255)
GREEN = (67, 188, 35, 255)
ORANGE = (255, 138, 0, 255)
RED = (240, 80, 80, 255)
GREY = (190, 192, 196, 255)


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2


def bin_icon(colour):
    def paint(x, y):
        # Lid, handle and a body with three slots.
        if 4 <= x <= 18 and 5 <= y <= 6.6:
            return colour
        if 9 <= x <= 13 and 3 <= y <= 5 and not (10 <= x <= 12 and y > 3.8):
            return colour
        if 6 <= x <= 16 and 7.5 <= y <= 19:
            inside = 7.4 <= x <= 14.6 and 7.5 <= y <= 17.6
            slot = any(abs(x - sx) <= 0.6 for sx in (9, 11, 13)) and 9.5 <= y <= 16
            return colour if (not inside or slot) else CLEAR
        return CLEAR
    return paint


def disc(colour, mark, size):
    c = size / 2

    def paint(x, y):
        if math.hypot(x - c, y - c) > c - 1:
            return CLEAR
        return WHITE if mark(x / size, y / size) else colour
    return paint


def tick(u, v):
    return near_segment(u, v, 0.27, 0.52, 0.44, 0.68, 0.08) or \
        near_segment(u, v, 0.44, 0.68, 0.74, 0.36, 0.08)


def bang(u, v):
    return (abs(u - 0.5) <= 0.045 and 0.24 <= v <= 0.6) or math.hypot(u - 0.5, v - 0.72) <= 0.055


def ring(selected):
    def paint(x, y):
        d = math.hypot(x - 10, y - 10)
        if selected:
            if d > 9:
                return CLEAR
            return WHITE if tick(x / 20, y / 20) else RED
        return GREY if 8 <= d <= 9 else CLEAR
    return paint


write("creditCardBill_mailDelete", 22, 22, bin_icon(GOLD), samples=3)
write("creditCardBill_mailDelete_highlight", 22, 22, bin_icon(GOLD_DARK), samples=3)
write("changeCard_bindCardSuccess", 80, 80, disc(GREEN, tick, 80), samples=2)
write("trade_result_warning", 80, 80, disc(ORANGE, bang, 80), samples=2)
write("addRate_experienceGold_selected", 20, 20, ring(True), samples=3)
write("addRate_experienceGold_unselected", 20, 20, ring(False), samples=3)
