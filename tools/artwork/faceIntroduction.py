#!/usr/bin/env python3
"""Draws the face-check screen's introduction picture: a head-and-shoulders outline inside the
gold corner marks of a scanning frame, on a clear ground (the screen is dark). One drawing for
every screen class, in each class's proportions.

Standard library only; deterministic. Writes @2x PNGs into app/Resources (pngcanvas.py).
Run from anywhere: python3 tools/artwork/faceIntroduction.py
"""
import math

from pngcanvas import write

CLEAR = (0, 0, 0, 0)
GOLD = (225, 190, 110, 255)
LINE = (200, 204, 214, 255)


def picture(width, height):
    cx, cy = width / 2, height / 2
    side = min(width, height) * 0.72
    left, top = cx - side / 2, cy - side / 2
    right, bottom = left + side, top + side
    arm, thick = side * 0.16, 3.0
    head_r = side * 0.2
    head_cy = top + side * 0.38

    def corner(x, y):
        for (ex, ey, dx, dy) in ((left, top, 1, 1), (right, top, -1, 1),
                                 (left, bottom, 1, -1), (right, bottom, -1, -1)):
            along_x = 0 <= (x - ex) * dx <= arm and abs(y - ey) <= thick / 2
            along_y = 0 <= (y - ey) * dy <= arm and abs(x - ex) <= thick / 2
            if along_x or along_y:
                return True
        return False

    def paint(x, y):
        if corner(x, y):
            return GOLD
        d = math.hypot(x - cx, y - head_cy)
        if abs(d - head_r) <= 1.2:
            return LINE
        # Shoulders: the upper half of an ellipse below the head, cut by the frame.
        sx, sy = side * 0.34, side * 0.26
        shoulders_cy = bottom - side * 0.02
        if y <= shoulders_cy:
            e = ((x - cx) / sx) ** 2 + ((y - shoulders_cy) / sy) ** 2
            if abs(math.sqrt(e) - 1) * min(sx, sy) <= 1.2:
                return LINE
        return CLEAR

    return paint


for name in ("faceIntroduction_1", "faceIntroduction_2", "faceIntroduction_3"):
    write(name, 375, 376, picture(375, 376))
write("faceIntroduction_750x1448", 375, 724, picture(375, 724))
