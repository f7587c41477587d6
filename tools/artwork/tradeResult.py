#!/usr/bin/env python3
"""Draws the result pages' plain artwork: the timeline icons of a finished trade (a coloured
disc with a white mark each), the activity card's picture placeholder, and the tick boxes of
the authorisation overlay and the remark switch.

Standard library only; deterministic. Writes @2x PNGs into app/Resources (pngcanvas.py).
Run from anywhere: python3 tools/artwork/tradeResult.py
"""
import math

from pngcanvas import write

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
GREEN = (67, 188, 35, 255)
ORANGE = (255, 138, 0, 255)
GOLD = (200, 165, 86, 255)
RED = (240, 80, 80, 255)
GREY = (190, 192, 196, 255)
PALE = (245, 241, 232, 255)
MARK = (222, 211, 186, 255)


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2


def disc(colour, mark):
    def paint(x, y):
        if math.hypot(x - 10, y - 10) > 10:
            return CLEAR
        return WHITE if mark(x, y) else colour
    return paint


def tick(x, y):
    return near_segment(x, y, 5.5, 10, 8.5, 13, 2) or near_segment(x, y, 8.5, 13, 14.5, 7, 2)


def cross(x, y):
    return near_segment(x, y, 6.5, 6.5, 13.5, 13.5, 2) or near_segment(x, y, 13.5, 6.5, 6.5, 13.5, 2)


def clock(x, y):
    d = math.hypot(x - 10, y - 10)
    return 5 <= d <= 6.6 or near_segment(x, y, 10, 10, 10, 6.5, 1.6) or near_segment(
        x, y, 10, 10, 12.5, 11.5, 1.6)


def star(x, y):
    a = math.atan2(y - 10, x - 10)
    r = math.hypot(x - 10, y - 10)
    return r <= 3 + 3.5 * (0.5 + 0.5 * math.cos(5 * (a + math.pi / 2)))


def coin(x, y):
    return 4.5 <= math.hypot(x - 10, y - 10) <= 6 or near_segment(x, y, 10, 6.5, 10, 13.5, 1.6)


def arrow(x, y):
    return near_segment(x, y, 10, 14, 10, 6, 1.8) or near_segment(x, y, 10, 6, 6.8, 9.2, 1.8) or \
        near_segment(x, y, 10, 6, 13.2, 9.2, 1.8)


def dots(x, y):
    return any(math.hypot(x - cx, y - 10) <= 1.4 for cx in (6, 10, 14))


def activity_placeholder(x, y):
    # A pale card with a mountain and a sun.
    if y > 150 - 40 + 0.6 * abs(x - 110) and y < 140:
        return MARK
    if math.hypot(x - 160, y - 50) <= 14:
        return MARK
    return PALE


def box(checked):
    def paint(x, y):
        inside = 1 <= x <= 15 and 1 <= y <= 15
        if not inside:
            return CLEAR
        edge = x < 2.2 or x > 13.8 or y < 2.2 or y > 13.8
        if checked:
            return WHITE if near_segment(x, y, 4.5, 8, 7, 10.5, 1.8) or near_segment(
                x, y, 7, 10.5, 11.5, 5.5, 1.8) else ORANGE
        return GREY if edge else WHITE
    return paint


def main():
    write("complete_success", 20, 20, disc(GREEN, tick), samples=3)
    write("complete_green_date", 20, 20, disc(GREEN, clock), samples=3)
    write("complete_reward", 20, 20, disc(ORANGE, star), samples=3)
    write("addrate_rmb", 20, 20, disc(GOLD, coin), samples=3)
    write("complete_withdral", 20, 20, disc(GREEN, arrow), samples=3)
    write("complete_failure", 20, 20, disc(RED, cross), samples=3)
    write("complete_acceped", 20, 20, disc(GREY, tick), samples=3)
    write("complete_dealWith", 20, 20, disc(ORANGE, dots), samples=3)
    write("traderesult_activity", 220, 150, activity_placeholder)
    write("buy_protocol_selected", 16, 16, box(True), samples=3)
    write("buy_protocol_unselected", 16, 16, box(False), samples=3)
    write("remark_selected", 16, 16, box(True), samples=3)
    write("remark_unselected", 16, 16, box(False), samples=3)


if __name__ == "__main__":
    main()
