#!/usr/bin/env python3
"""Draws the birthday layer's envelope, letter, sparkles and button pictures and the
default avatar: flat shapes in the layer's reds and creams.

Standard library only; deterministic. Writes @2x PNGs into app/Resources (pngcanvas.py).
Run from anywhere: python3 tools/artwork/birthday.py
"""
import math

from pngcanvas import write

RED = (200, 40, 50, 255)
DARK_RED = (150, 20, 35, 255)
CREAM = (255, 246, 228, 255)
GOLD = (255, 205, 90, 255)
CLEAR = (0, 0, 0, 0)


def triangle_down(w, h, colour):
    """A flap hanging from the top edge, its tip at the bottom middle."""
    return lambda x, y: colour if abs(x - w / 2) <= (w / 2) * (1 - y / h) else CLEAR


def triangle_up(w, h, colour):
    """A flap standing on the bottom edge, its tip at the top middle."""
    return lambda x, y: colour if abs(x - w / 2) <= (w / 2) * (y / h) else CLEAR


def front(x, y):
    # The body's front: two side flaps meeting below the middle, on a red ground.
    w, h = 304, 204
    edge = abs(x - w / 2) / (w / 2)
    return DARK_RED if y > h * 0.45 + (1 - edge) * h * 0.2 else CLEAR


def letter(x, y):
    w, h = 280, 300
    if x < 6 or x > w - 6 or y < 6:
        return GOLD
    return CREAM if int(y) % 24 else (240, 220, 190, 255)


def sparkles(x, y):
    # Down the letter's two side margins only: the words start 28 points in from either
    # edge, and a sparkle on a letter would blot it.
    for i in range(14):
        cx = 12 + (i * 5) % 10 if i % 2 == 0 else 259 + (i * 3) % 10
        cy = 8 + (i * 37) % 86
        if abs(x - cx) + abs(y - cy) < 4:
            return GOLD
    return CLEAR


def button(colour):
    def paint(x, y):
        w, h, r = 200, 50, 25
        cx = min(max(x, r), w - r)
        return colour if math.hypot(x - cx, y - r) <= r else CLEAR
    return paint


def avatar(x, y):
    d = math.hypot(x - 21, y - 21)
    if d > 21:
        return CLEAR
    if math.hypot(x - 21, y - 16) < 7 or (y > 27 and math.hypot(x - 21, y - 38) < 13):
        return (255, 255, 255, 255)
    return (204, 204, 204, 255)


def main():
    write("birthday_envelope_lid_close", 304, 120, triangle_down(304, 120, RED))
    write("birthday_envelope_lid_open", 304, 120, triangle_up(304, 120, RED))
    write("birthday_envelope_before", 304, 204, front)
    write("birthday_envelope_behind", 304, 204, lambda x, y: RED)
    write("birthday_letter_paper", 280, 300, letter)
    write("birthday_blingbling", 280, 100, sparkles)
    write("birthday_btn_normal", 200, 50, button(GOLD))
    write("birthday_btn_press", 200, 50, button((230, 175, 60, 255)))
    write("defaultHeadPicture", 42, 42, avatar)


if __name__ == "__main__":
    main()
