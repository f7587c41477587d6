#!/usr/bin/env python3
"""Draws the rent-or-mortgage plan page's fold button: a gold chevron pointing down (unfold the
periods) and one pointing up (fold them back).

Standard library only; deterministic. Writes @2x PNGs into app/Resources (pngcanvas.py).
Run from anywhere: python3 tools/artwork/rentPlan.py
"""
import math

from pngcanvas import write

CLEAR = (0, 0, 0, 0)
GOLD = (200, 165, 86, 255)


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2


def chevron(down):
    # 40 x 24 points, the chevron 16 wide in the middle.
    top, bottom = (9, 15) if down else (15, 9)

    def paint(x, y):
        if near_segment(x, y, 12, top, 20, bottom, 2) or near_segment(x, y, 20, bottom, 28, top, 2):
            return GOLD
        return CLEAR

    return paint


write("RentOrMortgagePlan_detail_spreadout", 40, 24, chevron(True), samples=3)
write("RentOrMortgagePlan_detail_recover", 40, 24, chevron(False), samples=3)
