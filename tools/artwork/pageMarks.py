#!/usr/bin/env python3
"""Draws pictures two pages name and the resources lacked, so their buttons show:
the trade-list's date choice in the bar (a gold calendar; darker while pressed) and the
dream plan's "add a photo" tile (a pale plate with a plus).

Standard library only; deterministic. Writes @2x PNGs into app/Resources (pngcanvas.py).
Run from anywhere: python3 tools/artwork/pageMarks.py
"""
from pngcanvas import write

CLEAR = (0, 0, 0, 0)
GOLD = (200, 165, 86, 255)
GOLD_DARK = (151, 106, 1, 255)
PLATE = (238, 236, 230, 255)
PLUS = (176, 170, 156, 255)


def calendar(colour):
    # 24 x 24 points: a frame with two rings on top and a row of days.
    def paint(x, y):
        inside = 4 <= x <= 20 and 6 <= y <= 20
        frame = inside and not (5.5 <= x <= 18.5 and 10 <= y <= 18.5)
        rings = (7.5 <= x <= 9 or 15 <= x <= 16.5) and 3.5 <= y <= 7.5
        days = any(abs(x - cx) <= 1 and abs(y - 14.5) <= 1 for cx in (9, 12, 15))
        return colour if frame or rings or days else CLEAR

    return paint


def add_tile(x, y):
    # 110 x 90 points with a plus 30 points across in the middle.
    plus = (abs(x - 55) <= 1.5 and abs(y - 45) <= 15) or (abs(y - 45) <= 1.5 and abs(x - 55) <= 15)
    return PLUS if plus else PLATE


write("currentDayAssets_choose_date_gold_nomal", 24, 24, calendar(GOLD), samples=3)
write("currentDayAssets_choose_date_gold_highlight", 24, 24, calendar(GOLD_DARK), samples=3)
write("DreamPlanPhotos_add", 110, 90, add_tile, samples=2)
