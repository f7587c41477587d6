#!/usr/bin/env python3
"""Draws the gesture lock screen's pictures: the night-blue background, the grid's node
rings (normal and pressed), and the shake hint (its rounded plate and nine frames of a
phone rocking from side to side).

Standard library only; deterministic. Writes @2x PNGs into app/Resources (pngcanvas.py).
Run from anywhere: python3 tools/artwork/gesture.py
"""
import math

from pngcanvas import write

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
GOLD = (231, 223, 192, 255)


def background(w, h):
    top, bottom = (28, 44, 78), (12, 20, 38)

    def paint(x, y):
        t = y / h
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
    return paint


def ring(side, pressed):
    r_outer, r_inner = side / 2 - 1, side / 2 - 3
    c = side / 2

    def paint(x, y):
        d = math.hypot(x - c, y - c)
        if r_inner <= d <= r_outer:
            return GOLD if pressed else (255, 255, 255, 200)
        if pressed and d <= side / 6:
            return GOLD
        if pressed and d < r_inner:
            return (231, 223, 192, 60)
        return CLEAR
    return paint


def plate(w, h):
    radius = 10

    def paint(x, y):
        cx = min(max(x, radius), w - radius)
        cy = min(max(y, radius), h - radius)
        return (0, 0, 0, 110) if math.hypot(x - cx, y - cy) <= radius else CLEAR
    return paint


def phone(w, h, angle):
    # A phone outline turned by `angle` degrees around the picture's middle.
    a = math.radians(angle)
    cx, cy = w / 2, h / 2
    pw, ph = 14, 24

    def paint(x, y):
        dx, dy = x - cx, y - cy
        u = dx * math.cos(a) + dy * math.sin(a)
        v = -dx * math.sin(a) + dy * math.cos(a)
        inside = abs(u) <= pw / 2 and abs(v) <= ph / 2
        screen = abs(u) <= pw / 2 - 2 and -ph / 2 + 3 <= v <= ph / 2 - 5
        if inside and not screen:
            return WHITE
        return CLEAR
    return paint


def main():
    write("gestureBackground", 94, 167, background(94, 167))
    write("Gesture", 64, 64, ring(64, False), samples=3)
    write("Gesture_press", 64, 64, ring(64, True), samples=3)
    write("shakeBgImage", 120, 50, plate(120, 50), samples=2)
    for frame in range(1, 10):
        angle = 20 * math.sin((frame - 1) / 8 * 2 * math.pi)
        write("shake_animation_%d" % frame, 40, 40, phone(40, 40, angle), samples=2)


if __name__ == "__main__":
    main()
