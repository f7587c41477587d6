#!/usr/bin/env python3
"""Draws the pop-up layers' plain artwork: the loading spinner's centre logo (a gold coin
with a white "Q") and the picture placeholder of the notification card (a pale card with a
mountain-and-sun picture mark).

Standard library only; deterministic. Writes @2x PNGs into app/Resources (pngcanvas.py).
Run from anywhere: python3 tools/artwork/layers.py
"""
import math

from pngcanvas import write

CLEAR = (0, 0, 0, 0)
GOLD = (200, 165, 86, 255)
WHITE = (255, 255, 255, 255)
PALE = (245, 241, 232, 255)
MARK = (222, 211, 186, 255)


def loading_logo(x, y):
    # 36-point coin in the middle of the spinner's 53-point centre.
    cx, cy, r = 26.5, 26.5, 18
    d = math.hypot(x - cx, y - cy)
    if d > r:
        return CLEAR
    # The "Q": a ring with a short tail to the lower right.
    ring = 7.5 <= d <= 11
    tx, ty = x - cx, y - cy
    tail = 4 <= tx <= 12 and abs(ty - tx) <= 1.8 and ty > 3
    return WHITE if ring or tail else GOLD


def default_image(x, y):
    # Sized as the notification card (280 × 360): pale ground, a sun and two hills.
    w, h = 280, 360
    if math.hypot(x - 170, y - 140) <= 16:
        return MARK
    base = h / 2 + 40
    hill1 = y >= base - (60 - abs(x - 115) * 0.9) and y <= base and abs(x - 115) <= 66
    hill2 = y >= base - (40 - abs(x - 175) * 0.8) and y <= base and abs(x - 175) <= 50
    return MARK if hill1 or hill2 else PALE


def main():
    write("addrate_loading_logo", 53, 53, loading_logo, samples=3)
    write("versionupdate_default_image", 280, 360, default_image)


if __name__ == "__main__":
    main()
