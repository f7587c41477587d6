#!/usr/bin/env python3
"""Draws the plans tab's artwork: the bar's title mark, the financial row's picture
placeholder, the improve-earnings row's icon placeholder and its corner tag placeholder.

Standard library only; deterministic. Writes @2x PNGs into app/Resources (pngcanvas.py).
Run from anywhere: python3 tools/artwork/plansList.py
"""
import math

from pngcanvas import write

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
GOLD = (200, 165, 86, 255)
PALE_GOLD = (246, 236, 212, 255)
RED = (233, 84, 68, 255)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4))


def title_mark(x, y):
    # 72 × 20: three rising gold bars and a rising line over them, the tab's sign of plans.
    for i, top in enumerate((12, 8, 4)):
        left = 4 + i * 9
        if left <= x <= left + 6 and top <= y <= 18:
            return GOLD
    # The line from (2, 10) to (30, 1), 1.5 points thick.
    t = max(0.0, min(1.0, (x - 2) / 28))
    lx, ly = 2 + 28 * t, 10 - 9 * t
    if math.hypot(x - lx, y - ly) <= 0.9:
        return (151, 106, 1, 255)
    # A gold rule to the right that ends in a dot.
    if 36 <= x <= 64 and 9 <= y <= 11:
        return mix(GOLD, PALE_GOLD, (x - 36) / 28)
    if math.hypot(x - 67, y - 10) <= 3:
        return GOLD
    return CLEAR


def financial_default(x, y):
    # 335 × 120: a pale gold ground with a soft diagonal sheen and a faint coin in the middle.
    ground = mix(PALE_GOLD, (236, 222, 190, 255), (x / 335 + y / 120) / 2)
    d = math.hypot(x - 167.5, y - 60)
    if d <= 26:
        rim = d > 22
        return mix(ground, GOLD, 0.55 if rim else 0.25)
    return ground


def top_left(x, y):
    # 20 × 20: a gold disc with a white five-pointed star.
    d = math.hypot(x - 10, y - 10)
    if d > 10:
        return CLEAR
    angle = math.atan2(y - 10, x - 10) + math.pi / 2
    k = (angle % (2 * math.pi / 5)) / (2 * math.pi / 5)
    star = 5.5 - 3.2 * abs(k - 0.5) * 2
    return WHITE if d <= 2.3 + (star - 2.3) * (1 - abs(k - 0.5) * 2) else GOLD


def new_index(x, y):
    # 44 × 44: a red corner triangle in the top right with a white band across it.
    if x - y < 0:
        return CLEAR
    band = abs((x - y) - 22) < 3
    return WHITE if band and x - y < 40 else RED


def main():
    write("planlist_navigationtbartitle", 72, 20, title_mark, samples=4)
    write("planList_financial_default", 335, 120, financial_default)
    write("planlist_topLeft", 20, 20, top_left, samples=4)
    write("planlist_newIndex", 44, 44, new_index, samples=4)


if __name__ == "__main__":
    main()
