#!/usr/bin/env python3
"""Draws the current product's chart and statistics artwork: the rate chart's ball and the
bubble of its last rate, the three medals of the leaderboard, the gold header ground of the
statistics pages and the highlighted bar's gradient.

Standard library only; deterministic. Writes @2x PNGs into app/Resources (pngcanvas.py).
Run from anywhere: python3 tools/artwork/secondDetails.py
"""
import math

from pngcanvas import write

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
GOLD = (200, 165, 87, 255)
DEEP_GOLD = (151, 106, 1, 255)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4))


def ball(x, y):
    # A 12-point gold disc with a white ring, as a point on the chart.
    d = math.hypot(x - 6, y - 6)
    if d > 6:
        return CLEAR
    if d > 4.5:
        return GOLD
    if d > 3:
        return WHITE
    return DEEP_GOLD


def bubble(x, y):
    # 60 × 30: a white rounded box (25 high) with a gold rim and a tip under x = 54.
    r = 5
    inside_box = 0 <= y <= 25
    cx = min(max(x, r), 60 - r)
    cy = min(max(y, r), 25 - r)
    corner = math.hypot(x - cx, y - cy)
    in_box = inside_box and 0 <= x <= 60 and corner <= r
    in_tip = 25 <= y <= 30 and abs(x - 54) <= (30 - y) * 0.9
    if not (in_box or in_tip):
        return CLEAR
    if in_tip:
        return GOLD if y < 26 or abs(x - 54) > (30 - y) * 0.9 - 1 else WHITE
    edge = min(x, 60 - x, y, 25 - y)
    if corner > r - 1 or edge < 1:
        return GOLD
    return WHITE


def medal(face, rim):
    def paint(x, y):
        # 24 × 28: a ribbon on top, a disc below.
        if y < 10 and (abs(x - 8 - y * 0.2) < 3 or abs(x - 16 + y * 0.2) < 3):
            return (214, 76, 60, 255)
        d = math.hypot(x - 12, y - 17)
        if d > 10:
            return CLEAR
        if d > 8.5:
            return rim
        if d > 6.5:
            return face
        return mix(face, WHITE, 0.25)
    return paint


def header_ground(x, y):
    # The statistics headers' gold: lighter at the top.
    return mix((214, 181, 106, 255), (196, 155, 72, 255), y / 10)


def bar_gradient(x, y):
    # The highlighted bar: pale gold to gold from left to right.
    return mix((246, 232, 196, 255), (226, 201, 143, 255), x / 10)


def main():
    write("currentBaby_bigBall", 12, 12, ball, samples=4)
    write("currentBaby_colorfulPolygonBg", 60, 30, bubble, samples=4)
    write("ranking_00", 24, 28, medal((242, 196, 72, 255), (208, 158, 40, 255)), samples=4)
    write("ranking_01", 24, 28, medal((204, 208, 214, 255), (160, 166, 174, 255)), samples=4)
    write("ranking_02", 24, 28, medal((214, 150, 96, 255), (170, 108, 58, 255)), samples=4)
    write("graduallyChangeImage", 10, 10, header_ground)
    write("gradualchangeother", 10, 10, bar_gradient)


if __name__ == "__main__":
    main()
