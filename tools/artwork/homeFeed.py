#!/usr/bin/env python3
"""Draws the home feed's plain artwork: the earnings row's background, eye and wallet
pictures (six frames of a wallet whose coin rises, the still wallet, the empty purse), the
scroll hint's two arrows, the yield bubble, the spacer rows' arcs, the banner, tile,
operation and award placeholders, and the add-rate entry's arrow.

Standard library only; deterministic. Writes @2x PNGs into app/Resources (pngcanvas.py).
Run from anywhere: python3 tools/artwork/homeFeed.py
"""
import math

from pngcanvas import write

CLEAR = (0, 0, 0, 0)
GOLD = (200, 165, 86, 255)
DEEP = (151, 106, 1, 255)
PALE = (249, 244, 232, 255)
SAND = (236, 224, 196, 255)
DARK = (55, 55, 55, 255)
INK = (43, 43, 43, 255)
WHITE = (255, 255, 255, 255)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4))


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2


def in_round_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return math.hypot(x - cx, y - cy) <= radius


def earnings_background(x, y):
    # A warm paper fading downwards, with a faint arc behind the figures.
    base = mix(PALE, SAND, y / 242)
    if abs(math.hypot(x - 187.5, y + 260) - 390) < 0.8:
        return mix(base, GOLD, 0.35)
    return base


def eye(open_eye):
    def paint(x, y):
        outline = abs(math.hypot((x - 8) / 8, (y - 5) / 4.2) - 1) < 0.14
        pupil = open_eye and math.hypot(x - 8, y - 5) < 2.2
        slash = not open_eye and near_segment(x, y, 2, 9, 14, 1, 1.2)
        return DEEP if outline or pupil or slash else CLEAR
    return paint


def wallet(coin_height, coin=True, empty=False):
    """A wallet 60 × 100 points; the coin rises out of its slot by coin_height."""
    def paint(x, y):
        if in_round_rect(x, y, 6, 46, 54, 90, 6):
            if in_round_rect(x, y, 38, 60, 56, 76, 3):
                return DEEP
            return GOLD if not empty else SAND
        if near_segment(x, y, 10, 46, 50, 46, 2):
            return DEEP
        if coin and math.hypot(x - 30, y - (34 - coin_height)) < 9:
            inner = math.hypot(x - 30, y - (34 - coin_height)) < 6
            return DEEP if inner else (255, 214, 102, 255)
        if empty and near_segment(x, y, 22, 30, 38, 30, 1.5):
            return DEEP
        return CLEAR
    return paint


def arrow(offset):
    def paint(x, y):
        return GOLD if (near_segment(x, y, 4, 9 - offset, 10, 3 - offset, 1.6) or
                        near_segment(x, y, 10, 3 - offset, 16, 9 - offset, 1.6)) else CLEAR
    return paint


def bubble(x, y):
    if in_round_rect(x, y, 0, 0, 65, 17, 8.5) or near_segment(x, y, 12, 16, 8, 22, 3):
        return (225, 75, 60, 255)
    return CLEAR


def arc_area(colour_top, colour_bottom):
    def paint(x, y):
        edge = 13 - 6 * (1 - ((x - 187.5) / 187.5) ** 2)
        return colour_top if y < edge else colour_bottom
    return paint


def banner(x, y):
    base = mix((58, 52, 44, 255), (36, 33, 29, 255), x / 375)
    if math.hypot(x - 300, y - 99) < 48:
        return mix(base, GOLD, 0.5)
    return base


def placeholder(width, height, colour):
    def paint(x, y):
        if in_round_rect(x, y, 0.5, 0.5, width - 0.5, height - 0.5, 4):
            return colour
        return CLEAR
    return paint


def right_arrow(x, y):
    return GOLD if (near_segment(x, y, 2, 2, 6, 6.5, 1.4) or
                    near_segment(x, y, 6, 6.5, 2, 11, 1.4)) else CLEAR


write("home_earnings_background", 375, 242, earnings_background)
write("home_show_amount", 16, 10, eye(True), samples=3)
write("home_hidden_amount", 16, 10, eye(False), samples=3)
for frame in range(1, 7):
    write("homeEarningStatus_wallet%d" % frame, 60, 100, wallet(3 * (frame - 1)), samples=2)
write("homeWallet", 60, 100, wallet(6), samples=2)
write("homeNoEarning", 60, 100, wallet(0, coin=False, empty=True), samples=2)
write("home_up_arrow01", 20, 12, arrow(0), samples=3)
write("home_up_arrow02", 20, 12, arrow(2), samples=3)
write("newInterest_sevenDayYield", 65, 22, bubble, samples=2)
write("home_circular_arc_area", 375, 13, arc_area((43, 43, 43, 255), (249, 244, 232, 255)))
write("home_unlogin_splite_area", 375, 13, arc_area(DARK, (43, 43, 43, 255)))
write("home_bannerDefault", 375, 198, banner)
write("home_security_placeholder", 60, 60, placeholder(60, 60, (70, 70, 70, 255)))
write("home_addRate_default", 60, 20, placeholder(60, 20, (90, 78, 56, 255)))
write("home_sendmoney_placeholder", 52, 26, placeholder(52, 26, (225, 75, 60, 255)))
write("home_arrow_right", 8, 13, right_arrow, samples=3)
