#!/usr/bin/python3
"""Draws every embedded image of Norlix Linvero into resources/images/.

Run from anywhere:  /usr/bin/python3 tools/draw_images.py [output-folder]

Needs only Pillow (Debian: python3-pil). Every shape is drawn on a canvas
several times larger than the target and box-filtered down, so edges are
anti-aliased and the result is crisp at the image's own pixel size.
The build does not run this script: the PNGs it writes are committed.
"""

import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

# --------------------------------------------------------------------------
# Palette of the product: one dark theme, a cool blue accent, and one colour
# per device state.

ACCENT = (0x3D, 0x9B, 0xFF)
ACCENT_LIGHT = (0x8F, 0xC6, 0xFF)
ROUTING_GREEN = (0x3C, 0xCB, 0x6E)
ROUTING_GREEN_DARK = (0x1B, 0x8E, 0x45)
WARNING_AMBER = (0xE8, 0xA3, 0x3A)
ABSENT_GREY = (0x6E, 0x6E, 0x6E)
GLYPH_LIGHT = (0xE2, 0xE2, 0xE2)
INNER_FILL = (0x0E, 0x0E, 0x0E)


def rgba(rgb, a=255):
    return (rgb[0], rgb[1], rgb[2], int(round(a)))


def grey(v, a=255):
    return (v, v, v, int(round(a)))


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(c0[i] + (c1[i] - c0[i]) * t)) for i in range(4))


def scaled(rgb, f):
    return tuple(max(0, min(255, int(round(v * f)))) for v in rgb[:3])


# --------------------------------------------------------------------------
# A supersampled RGBA canvas. Coordinates are in target pixels (floats);
# pixel (i, j) covers [i, i + 1) x [j, j + 1).

class Canvas:
    def __init__(self, w, h, ss=8):
        self.w, self.h, self.ss = w, h, ss
        self.size = (w * ss, h * ss)
        self.img = Image.new("RGBA", self.size, (0, 0, 0, 0))

    # masks ---------------------------------------------------------------
    def blank(self):
        return Image.new("L", self.size, 0)

    def _box(self, x, y, w, h):
        s = self.ss
        return [x * s, y * s, (x + w) * s - 1, (y + h) * s - 1]

    def rect(self, x, y, w, h):
        m = self.blank()
        if w > 0 and h > 0:
            ImageDraw.Draw(m).rectangle(self._box(x, y, w, h), fill=255)
        return m

    def rrect(self, x, y, w, h, r):
        m = self.blank()
        if w > 0 and h > 0:
            ImageDraw.Draw(m).rounded_rectangle(self._box(x, y, w, h), radius=r * self.ss, fill=255)
        return m

    def ellipse(self, x, y, w, h):
        m = self.blank()
        ImageDraw.Draw(m).ellipse(self._box(x, y, w, h), fill=255)
        return m

    def circle(self, cx, cy, r):
        return self.ellipse(cx - r, cy - r, 2 * r, 2 * r)

    def ring(self, cx, cy, r_out, r_in):
        return subtract(self.circle(cx, cy, r_out), self.circle(cx, cy, r_in))

    def polygon(self, points):
        m = self.blank()
        s = self.ss
        ImageDraw.Draw(m).polygon([(px * s, py * s) for px, py in points], fill=255)
        return m

    def stroke(self, points, width, round_caps=True, closed=False):
        m = self.blank()
        s = self.ss
        pts = [(px * s, py * s) for px, py in points]
        if closed:
            pts = pts + [pts[0], pts[1]]
        d = ImageDraw.Draw(m)
        d.line(pts, fill=255, width=max(1, int(round(width * s))), joint="curve")
        if round_caps and not closed:
            r = width / 2.0
            for px, py in (points[0], points[-1]):
                d.ellipse([(px - r) * s, (py - r) * s, (px + r) * s, (py + r) * s], fill=255)
        return m

    def arc(self, cx, cy, r, start, end, width, round_caps=False):
        """Arc of centre radius r (stroke centred on r); angles in degrees,
        clockwise from 3 o'clock."""
        m = self.blank()
        s = self.ss
        ro = r + width / 2.0
        ImageDraw.Draw(m).arc([(cx - ro) * s, (cy - ro) * s, (cx + ro) * s, (cy + ro) * s],
                              start, end, fill=255, width=max(1, int(round(width * s))))
        if round_caps:
            for a in (start, end):
                px = cx + r * math.cos(math.radians(a))
                py = cy + r * math.sin(math.radians(a))
                m = union(m, self.circle(px, py, width / 2.0))
        return m

    def blur(self, mask, radius):
        return mask.filter(ImageFilter.GaussianBlur(radius * self.ss))

    def shift(self, mask, dx, dy):
        return ImageChops.offset(mask, int(round(dx * self.ss)), int(round(dy * self.ss)))

    # paints --------------------------------------------------------------
    def vgradient(self, stops):
        """Vertical gradient; stops is a list of (y, rgba) in target pixels."""
        W, H = self.size
        col = Image.new("RGBA", (1, H))
        px = col.load()
        for yy in range(H):
            y = (yy + 0.5) / self.ss
            if y <= stops[0][0]:
                c = stops[0][1]
            elif y >= stops[-1][0]:
                c = stops[-1][1]
            else:
                for (y0, c0), (y1, c1) in zip(stops, stops[1:]):
                    if y0 <= y <= y1:
                        c = mix(c0, c1, (y - y0) / (y1 - y0) if y1 > y0 else 1.0)
                        break
            px[0, yy] = c
        return col.resize((W, H), Image.NEAREST)

    def hgradient(self, stops):
        W, H = self.size
        row = Image.new("RGBA", (W, 1))
        px = row.load()
        for xx in range(W):
            x = (xx + 0.5) / self.ss
            if x <= stops[0][0]:
                c = stops[0][1]
            elif x >= stops[-1][0]:
                c = stops[-1][1]
            else:
                for (x0, c0), (x1, c1) in zip(stops, stops[1:]):
                    if x0 <= x <= x1:
                        c = mix(c0, c1, (x - x0) / (x1 - x0) if x1 > x0 else 1.0)
                        break
            px[xx, 0] = c
        return row.resize((W, H), Image.NEAREST)

    def radial(self, cx, cy, r, c0, c1):
        """Radial gradient c0 at the centre to c1 at radius r."""
        sub = 2
        w, h = self.w * sub, self.h * sub
        small = Image.new("RGBA", (w, h))
        px = small.load()
        for j in range(h):
            for i in range(w):
                d = math.hypot((i + 0.5) / sub - cx, (j + 0.5) / sub - cy) / r
                px[i, j] = mix(c0, c1, d)
        return small.resize(self.size, Image.BILINEAR)

    def paint(self, mask, paint, opacity=1.0):
        src = Image.new("RGBA", self.size, paint) if isinstance(paint, tuple) else paint.copy()
        a = ImageChops.multiply(src.getchannel("A"), mask)
        if opacity < 1.0:
            a = a.point(lambda v: int(v * opacity + 0.5))
        src.putalpha(a)
        self.img.alpha_composite(src)

    def result(self):
        return self.img.resize((self.w, self.h), Image.BOX)


def union(*masks):
    out = masks[0]
    for m in masks[1:]:
        out = ImageChops.lighter(out, m)
    return out


def subtract(a, b):
    return ImageChops.subtract(a, b)


def intersect(a, b):
    return ImageChops.multiply(a, b)


# --------------------------------------------------------------------------
# Device and settings buttons: 41 x 41, a round pad with a state ring and a
# glyph. Over lifts the pad and the glyph, down presses the pad in.

BTN = 41
C = 20.5


def draw_pad(cv, variant):
    shadow = cv.blur(cv.circle(C, C + 0.8, 18.8), 0.9)
    cv.paint(shadow, (0, 0, 0, 200))

    body = cv.circle(C, C, 18.5)
    if variant == "down":
        cv.paint(body, cv.vgradient([(2, grey(0x17)), (39, grey(0x26))]))
    elif variant == "over":
        cv.paint(body, cv.vgradient([(2, grey(0x3B)), (39, grey(0x22))]))
    else:
        cv.paint(body, cv.vgradient([(2, grey(0x31)), (39, grey(0x1B))]))

    rim = cv.ring(C, C, 18.5, 17.5)
    if variant == "down":
        cv.paint(rim, cv.vgradient([(2, grey(0x0C)), (39, grey(0x38))]))
    else:
        top = 0x60 if variant == "over" else 0x52
        cv.paint(rim, cv.vgradient([(2, grey(top)), (20, grey(0x30)), (39, grey(0x14))]))


def glyph_offset(variant):
    return 0.6 if variant == "down" else 0.0


def draw_power_glyph(cv, colour, dy):
    m = union(cv.arc(C, C + 1 + dy, 7.2, -58, 238, 2.3, round_caps=True),
              cv.stroke([(C, 10.8 + dy), (C, 19.8 + dy)], 2.3))
    cv.paint(m, colour)


def draw_flat_pad(cv):
    """The pad of a state in which the button takes no click: flat, without
    the raised rim. The editor shows these pictures unfaded."""
    cv.paint(cv.circle(C, C, 18.5), grey(0x17))
    cv.paint(cv.ring(C, C, 18.5, 17.6), grey(0x2A))


def draw_device_no_device(cv, variant):
    draw_flat_pad(cv)
    ring_c = grey(0x74 if variant != "over" else 0x84)
    dashes = cv.blank()
    for k in range(16):
        a0 = k * 22.5 + 4
        dashes = union(dashes, cv.arc(C, C, 15.2, a0, a0 + 11, 1.4))
    cv.paint(dashes, ring_c)

    dy = glyph_offset(variant)
    g = {"normal": 0xA6, "over": 0xBC, "down": 0x96}[variant]
    ring = cv.ring(C, C + dy, 8.4, 6.0)
    slash = cv.stroke([(C - 5.3, C + 5.3 + dy), (C + 5.3, C - 5.3 + dy)], 2.4, round_caps=False)
    cv.paint(union(ring, intersect(slash, cv.circle(C, C + dy, 8.0))), grey(g))


def draw_device_unsupported(cv, variant):
    draw_flat_pad(cv)
    cv.paint(cv.ring(C, C, 15.9, 14.5), rgba(WARNING_AMBER, 170))

    tri = [(C, 10.6), (C + 9.4, 27.3), (C - 9.4, 27.3)]
    body = union(cv.polygon(tri), cv.stroke(tri, 2.2, closed=True))
    cv.paint(body, cv.vgradient([(10, rgba((0xF6, 0xBD, 0x5C))), (28, rgba((0xD8, 0x8A, 0x22)))]))
    mark = union(cv.stroke([(C, 15.6), (C, 21.4)], 2.3), cv.circle(C, 24.6, 1.3))
    cv.paint(mark, grey(0x1A))


def draw_device_routing_off(cv, variant):
    draw_pad(cv, variant)
    if variant == "over":
        ring_c = rgba(ROUTING_GREEN, 150)
    elif variant == "down":
        ring_c = rgba(ROUTING_GREEN, 110)
    else:
        ring_c = grey(0x8A)
    cv.paint(cv.ring(C, C, 15.6, 14.4), ring_c)

    dy = glyph_offset(variant)
    colour = {"normal": rgba(GLYPH_LIGHT), "over": grey(0xFF), "down": grey(0xB8)}[variant]
    draw_power_glyph(cv, colour, dy)


def draw_device_routing_on(cv, variant):
    draw_pad(cv, variant)
    glow = cv.blur(cv.circle(C, C, 16.0), 1.2)
    cv.paint(glow, rgba(ROUTING_GREEN, 90 if variant != "over" else 140))

    disc = cv.circle(C, C, 15.4)
    if variant == "down":
        fill = cv.vgradient([(5, rgba(ROUTING_GREEN_DARK)), (36, rgba((0x2E, 0xB0, 0x5C)))])
    elif variant == "over":
        fill = cv.vgradient([(5, rgba((0x6A, 0xE6, 0x95))), (36, rgba((0x22, 0xA3, 0x52)))])
    else:
        fill = cv.vgradient([(5, rgba((0x55, 0xDA, 0x85))), (36, rgba(ROUTING_GREEN_DARK))])
    cv.paint(disc, fill)
    cv.paint(cv.ring(C, C, 15.4, 14.6), cv.vgradient([(5, grey(0xFF, 110)), (20, grey(0xFF, 0)), (36, grey(0, 60))]))

    # Signal leaving a source point: a dot and two waves.
    dy = glyph_offset(variant)
    ox = C - 4.6
    waves = union(cv.circle(ox, C + dy, 2.3),
                  cv.arc(ox, C + dy, 5.6, -48, 48, 2.2, round_caps=True),
                  cv.arc(ox, C + dy, 9.8, -46, 46, 2.2, round_caps=True))
    cv.paint(waves, rgba((0x0B, 0x2E, 0x18)))


def draw_device_busy(cv, variant):
    draw_pad(cv, variant)
    # A spinner: a ring that fades in over 300 degrees and ends in a round head.
    steps = 60
    span = 300.0
    start = -90.0 - span
    for k in range(steps):
        a0 = start + k * span / steps
        seg = cv.arc(C, C, 15.0, a0, a0 + span / steps + 0.8, 2.6)
        cv.paint(seg, rgba(ACCENT, 255 * ((k + 1.0) / steps) ** 1.4))
    cv.paint(cv.circle(C, C - 15.0, 1.6), rgba(ACCENT_LIGHT))
    for i in (-1, 0, 1):
        cv.paint(cv.circle(C + 5.2 * i, C, 1.9), rgba(ACCENT_LIGHT, 150 + 50 * (i + 1)))


def gear_mask(cv, cx, cy, r_out, r_root, r_hole, teeth=8):
    pts = []
    step = 360.0 / teeth
    for i in range(teeth):
        a = i * step - 90
        for da, r in ((-step * 0.36, r_root), (-step * 0.20, r_out), (step * 0.20, r_out), (step * 0.36, r_root)):
            pts.append((cx + r * math.cos(math.radians(a + da)), cy + r * math.sin(math.radians(a + da))))
    body = union(cv.polygon(pts), cv.circle(cx, cy, r_root))
    return subtract(body, cv.circle(cx, cy, r_hole))


def draw_settings(cv, variant):
    draw_pad(cv, variant)
    if variant == "over":
        cv.paint(cv.ring(C, C, 15.6, 14.6), rgba(ACCENT, 170))
    dy = glyph_offset(variant)
    gear = gear_mask(cv, C, C + dy, 11.2, 8.4, 3.7)
    cv.paint(cv.shift(gear, 0, 0.7), (0, 0, 0, 150))
    top, bottom = {"normal": (0xE8, 0xB8), "over": (0xFF, 0xD2), "down": (0xB0, 0x8E)}[variant]
    cv.paint(gear, cv.vgradient([(9, grey(top)), (32, grey(bottom))]))


# --------------------------------------------------------------------------
# Tab icons: 21 x 21 glyphs that read on the dark front tab (0xff141414) and
# on the grey back tabs (0xff787878): a light glyph with a soft dark shadow.

TAB_COLOURS = {"normal": grey(0xD6), "over": grey(0xFF), "down": rgba((0x7C, 0xBE, 0xFF))}


def draw_tab_glyph(cv, mask, variant):
    shadow = cv.blur(cv.shift(mask, 0, 0.8), 0.6)
    cv.paint(shadow, (0, 0, 0, 170))
    cv.paint(mask, TAB_COLOURS[variant])


def draw_tab_system(cv, variant):
    screen = subtract(cv.rrect(2.0, 3.0, 17.0, 12.0, 2.0), cv.rrect(3.8, 4.8, 13.4, 8.4, 0.8))
    stand = cv.polygon([(9.0, 15.0), (12.0, 15.0), (12.8, 17.2), (8.2, 17.2)])
    base = cv.rrect(5.5, 17.0, 10.0, 1.8, 0.9)
    draw_tab_glyph(cv, union(screen, stand, base), variant)
    # a faint "lit" screen
    cv.paint(cv.rect(3.8, 4.8, 13.4, 8.4), cv.vgradient([(4.8, grey(0xFF, 70)), (13.2, grey(0xFF, 20))]))


def draw_tab_audio(cv, variant):
    body = cv.polygon([(2.4, 8.0), (5.6, 8.0), (10.2, 3.8), (10.2, 17.2), (5.6, 13.0), (2.4, 13.0)])
    body = union(body, cv.stroke([(2.4, 8.0), (5.6, 8.0), (10.2, 3.8), (10.2, 17.2), (5.6, 13.0), (2.4, 13.0)],
                                 1.0, closed=True))
    waves = union(cv.arc(10.6, 10.5, 3.8, -50, 50, 1.7, round_caps=True),
                  cv.arc(10.6, 10.5, 7.2, -52, 52, 1.7, round_caps=True))
    draw_tab_glyph(cv, union(body, waves), variant)


# --------------------------------------------------------------------------
# Document-window buttons: 21 x 25. JUCE lays white or grey overlays over
# the whole image, so the picture is a dark key with a light glyph.

def draw_window_key(cv):
    cv.paint(cv.blur(cv.rrect(1.0, 3.8, 19.0, 19.0, 4.5), 0.7), (0, 0, 0, 160))
    key = cv.rrect(1.0, 3.0, 19.0, 19.0, 4.5)
    cv.paint(key, cv.vgradient([(3, grey(0x3E)), (22, grey(0x25))]))
    edge = subtract(key, cv.rrect(2.0, 4.0, 17.0, 17.0, 3.5))
    cv.paint(edge, cv.vgradient([(3, grey(0x5C)), (12, grey(0x34)), (22, grey(0x18))]))


def draw_window_close(cv):
    draw_window_key(cv)
    x = union(cv.stroke([(6.6, 8.1), (14.4, 15.9)], 2.0), cv.stroke([(14.4, 8.1), (6.6, 15.9)], 2.0))
    cv.paint(x, rgba(GLYPH_LIGHT))


def draw_window_minimise(cv):
    draw_window_key(cv)
    cv.paint(cv.stroke([(6.5, 15.2), (14.5, 15.2)], 2.0), rgba(GLYPH_LIGHT))


# --------------------------------------------------------------------------
# Alert icons (on JUCE's light alert background) and the progress tile.

def draw_glyph_question(cv, cx, top, scale, colour):
    s = scale
    hook = cv.arc(cx, top + 9.0 * s, 7.0 * s, 180, 405, 5.0 * s, round_caps=True)
    stem = cv.stroke([(cx + 4.95 * s, top + 13.95 * s), (cx, top + 19.0 * s), (cx, top + 23.0 * s)], 5.0 * s)
    dot = cv.circle(cx, top + 31.0 * s, 3.1 * s)
    cv.paint(union(hook, stem, dot), colour)


def draw_alert_disc(cv):
    cv.paint(cv.blur(cv.circle(32, 33.2, 29.5), 1.2), (0, 0, 0, 110))
    disc = cv.circle(32, 32, 29.5)
    cv.paint(disc, cv.vgradient([(2, rgba((0x5B, 0xAE, 0xFF))), (62, rgba((0x1E, 0x6F, 0xD0)))]))
    cv.paint(cv.ring(32, 32, 29.5, 28.3), cv.vgradient([(2, grey(0xFF, 120)), (30, grey(0xFF, 0)), (62, grey(0, 70))]))


def draw_alert_question(cv):
    draw_alert_disc(cv)
    draw_glyph_question(cv, 32, 14.0, 1.0, grey(0xFF))


def draw_alert_info(cv):
    draw_alert_disc(cv)
    cv.paint(union(cv.circle(32, 17.5, 3.6), cv.rrect(29.4, 25.0, 5.2, 22.5, 1.2),
                   cv.rrect(25.5, 25.0, 8.0, 4.0, 1.0), cv.rrect(25.5, 44.5, 13.0, 4.0, 1.2)), grey(0xFF))


def draw_alert_warning(cv):
    tri = [(32, 5.0), (60.0, 54.0), (4.0, 54.0)]
    outline = union(cv.polygon(tri), cv.stroke(tri, 6.0, closed=True))
    cv.paint(cv.blur(cv.shift(outline, 0, 1.0), 1.0), (0, 0, 0, 110))
    cv.paint(outline, cv.vgradient([(2, rgba((0xFF, 0xC9, 0x66))), (57, rgba((0xE0, 0x8A, 0x1C)))]))
    edge = subtract(outline, cv.shift(outline, 0, 1.0))
    cv.paint(edge, grey(0xFF, 90))
    mark = union(cv.stroke([(32, 20.0), (32, 38.0)], 5.6), cv.circle(32, 46.0, 3.2))
    cv.paint(mark, grey(0x20))


def draw_progress_tile():
    """20 x 16 RGB, tiled across the filled part of a progress bar: accent
    blue with diagonal bands that repeat every 10 pixels, so the tile joins
    seamlessly to its neighbours."""
    img = Image.new("RGB", (20, 16))
    px = img.load()
    top = (0x7C, 0xBE, 0xFF)
    bottom = (0x22, 0x6E, 0xCC)
    for y in range(16):
        base = mix(rgba(top), rgba(bottom), y / 15.0)
        for x in range(20):
            # phase along the diagonal, anti-aliased by sub-sampling
            cover = 0.0
            for sy in range(4):
                for sx in range(4):
                    u = ((x + (sx + 0.5) / 4) + (y + (sy + 0.5) / 4)) % 10.0
                    cover += 1.0 if u < 4.0 else 0.0
            cover /= 16.0
            c = mix(base, (0xFF, 0xFF, 0xFF, 255), 0.16 * cover)
            if y == 0:
                c = mix(c, (0xFF, 0xFF, 0xFF, 255), 0.35)
            if y == 15:
                c = mix(c, (0, 0, 0, 255), 0.25)
            px[x, y] = c[:3]
    return img


# --------------------------------------------------------------------------
# Editor pieces: logo, bottom line and the four frames.

def draw_logo(cv):
    """66 x 27: the NORLIX word mark over a small level meter."""
    t = 2.0
    top, bottom = 4.0, 15.0
    h = bottom - top
    gap = 2.6
    widths = (8.0, h, 7.6, 6.8, t, 8.4)
    x = (cv.w - (sum(widths) + gap * (len(widths) - 1))) / 2.0
    letters = cv.blank()

    # N
    w = widths[0]
    letters = union(letters, cv.rect(x, top, t, h), cv.rect(x + w - t, top, t, h),
                    cv.polygon([(x, top), (x + 2.4, top), (x + w, bottom), (x + w - 2.4, bottom)]))
    x += w + gap
    # O: a ring whose upper right quarter is lit, like a dial
    r = h / 2.0
    ocx, ocy = x + r, top + r
    ring = cv.ring(ocx, ocy, r, r - t)
    accent_arc = intersect(ring, cv.polygon([(ocx, ocy), (ocx - 3.0, ocy - 20.0), (ocx + 20.0, ocy - 20.0),
                                             (ocx + 20.0, ocy + 2.0)]))
    letters = union(letters, subtract(ring, accent_arc))
    x += widths[1] + gap
    # R
    w = widths[2]
    bowl_h = 6.4
    bowl = subtract(union(cv.rrect(x, top, w, bowl_h, bowl_h / 2.0), cv.rect(x, top, w / 2.0, bowl_h)),
                    union(cv.rrect(x + t, top + t, w - 2 * t, bowl_h - 2 * t, (bowl_h - 2 * t) / 2.0),
                          cv.rect(x + t, top + t, (w - 2 * t) / 2.0, bowl_h - 2 * t)))
    leg = cv.polygon([(x + 3.0, top + bowl_h - t), (x + 5.3, top + bowl_h - t), (x + w + 0.2, bottom), (x + w - 2.1, bottom)])
    letters = union(letters, cv.rect(x, top, t, h), bowl, leg)
    x += w + gap
    # L
    w = widths[3]
    letters = union(letters, cv.rect(x, top, t, h), cv.rect(x, bottom - t, w, t))
    x += w + gap
    # I
    letters = union(letters, cv.rect(x, top, t, h))
    x += t + gap
    # X
    w = widths[5]
    letters = union(letters,
                    cv.polygon([(x, top), (x + 2.4, top), (x + w, bottom), (x + w - 2.4, bottom)]),
                    cv.polygon([(x + w - 2.4, top), (x + w, top), (x + 2.4, bottom), (x, bottom)]))

    cv.paint(cv.shift(letters, 0, 0.8), (0, 0, 0, 160))
    cv.paint(letters, cv.vgradient([(top, grey(0xF0)), (bottom, grey(0xBC))]))
    cv.paint(accent_arc, rgba(ACCENT))

    # Level meter under the word mark: 11 whole-pixel segments, 7 lit.
    n, seg_w, seg_gap = 11, 4, 1
    x0 = (cv.w - (n * seg_w + (n - 1) * seg_gap)) // 2
    for i in range(n):
        m = cv.rect(x0 + i * (seg_w + seg_gap), 19.0, seg_w, 2.0)
        if i < 7:
            cv.paint(m, rgba(mix(rgba(ACCENT), rgba(ACCENT_LIGHT), i / 6.0)))
        else:
            cv.paint(m, grey(0x46))


def draw_bottom_line():
    """62 x 2: a highlight that fades out at both ends."""
    img = Image.new("RGBA", (62, 2))
    px = img.load()
    for x in range(62):
        u = (x + 0.5) / 62.0
        fade = math.sin(math.pi * u) ** 1.6
        px[x, 0] = rgba(ACCENT_LIGHT, 230 * fade)
        px[x, 1] = rgba(scaled(ACCENT, 0.55), 200 * fade)
    return img


def draw_editor_frame(iw, ih):
    """A frame that the editor cuts into nine pieces: 16-pixel corners and
    edges at the top and sides, a 40-pixel band at the bottom that is
    stretched in two halves. Every edge piece is uniform along its length,
    so stretching keeps it crisp. The well's inner corner lies inside the
    corner pieces (the editor's own fill starts 13 pixels in)."""
    cv = Canvas(iw, ih, ss=4)
    outer = cv.rrect(0, 0, iw, ih, 8.0)
    cv.paint(outer, cv.vgradient([(0, grey(0x2E)), (16, grey(0x24)), (ih - 40, grey(0x21)), (ih, grey(0x1A))]))
    rim = subtract(outer, cv.rrect(1, 1, iw - 2, ih - 2, 7.0))
    cv.paint(rim, cv.vgradient([(0, grey(0x5A)), (16, grey(0x3A)), (ih - 40, grey(0x30)), (ih, grey(0x12))]))

    well = cv.rrect(13, 13, iw - 26, ih - 50, 3.0)
    lip_outer = cv.rrect(12, 12, iw - 24, ih - 48, 4.0)
    # a light lower lip and a dark upper lip make the well look recessed
    cv.paint(subtract(cv.shift(lip_outer, 0, 1.0), lip_outer), grey(0x38))
    cv.paint(lip_outer, grey(0x08))
    cv.paint(well, rgba(INNER_FILL))

    # a thin highlight along the bottom band, under the logo
    cv.paint(cv.rect(16, ih - 6, iw - 32, 1), grey(0x2A))
    return cv.result()


def draw_menu_frame(iw=400, ih=520):
    """The settings window's frame, cut in ten pieces: 19-pixel sides,
    a 49-pixel top band behind the tab bar, a 60-pixel bottom band around
    the OK button with an unstretched 70-pixel centre that carries a grip."""
    cv = Canvas(iw, ih, ss=4)
    outer = cv.rrect(0, 0, iw, ih, 9.0)
    cv.paint(outer, cv.vgradient([(0, grey(0x2F)), (49, grey(0x23)), (ih - 60, grey(0x20)), (ih, grey(0x19))]))
    rim = subtract(outer, cv.rrect(1, 1, iw - 2, ih - 2, 8.0))
    cv.paint(rim, cv.vgradient([(0, grey(0x60)), (49, grey(0x3A)), (ih - 60, grey(0x30)), (ih, grey(0x10))]))

    # behind the tab bar: a dark base strip that the tabs stand on
    cv.paint(cv.rect(14, 40, iw - 28, 6), grey(0x14))
    # the inner well, covered by the tabbed component
    cv.paint(cv.rrect(13, 39, iw - 26, ih - 93, 3.0), grey(0x0A))
    cv.paint(cv.rrect(14, 40, iw - 28, ih - 95, 2.0), grey(0x14))

    # grip dots in the unstretched bottom centre
    for i in range(-2, 3):
        cx, cy = iw // 2 + 5 * i, ih - 14.5
        cv.paint(cv.circle(cx, cy + 0.8, 1.4), grey(0x4C))
        cv.paint(cv.circle(cx, cy, 1.4), grey(0x08))
    return cv.result()


# --------------------------------------------------------------------------
# Output

def to_palette(img):
    """Palette PNG with alpha in tRNS; exact when the image has at most 256
    colours, otherwise quantised."""
    colours = img.getcolors(256)
    if colours is not None:
        palette = [c for _, c in colours]
        index = {c: i for i, c in enumerate(palette)}
        out = Image.new("P", img.size)
        out.putdata([index[c] for c in img.getdata()])
        flat = []
        for c in palette:
            flat.extend(c[:3])
        out.putpalette(flat + [0] * (768 - len(flat)))
        alphas = bytes(c[3] for c in palette)
        if any(a != 255 for a in alphas):
            out.info["transparency"] = alphas
        return out
    return img.quantize(colors=256, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)


def save(folder, name, img, mode):
    path = os.path.join(folder, name + ".png")
    if mode == "P":
        img = to_palette(img)
        img.save(path, optimize=True, transparency=img.info.get("transparency"))
    elif mode == "RGB":
        img.convert("RGB").save(path, optimize=True)
    else:
        img.convert("RGBA").save(path, optimize=True)
    print("%-32s %4d x %-4d %s" % (name + ".png", img.size[0], img.size[1], mode))


def canvas_image(w, h, fn, *args, ss=8):
    cv = Canvas(w, h, ss)
    fn(cv, *args)
    return cv.result()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)

    variants = ("normal", "over", "down")
    for v in variants:
        save(folder, "device_no_device_" + v, canvas_image(BTN, BTN, draw_device_no_device, v), "RGBA")
    save(folder, "device_format_not_supported", canvas_image(BTN, BTN, draw_device_unsupported, "normal"), "RGBA")
    for v in variants:
        save(folder, "device_routing_off_" + v, canvas_image(BTN, BTN, draw_device_routing_off, v), "RGBA")
    for v in variants:
        save(folder, "device_routing_on_" + v, canvas_image(BTN, BTN, draw_device_routing_on, v), "RGBA")
    save(folder, "device_busy", canvas_image(BTN, BTN, draw_device_busy, "normal"), "RGBA")
    for v in variants:
        save(folder, "settings_" + v, canvas_image(BTN, BTN, draw_settings, v), "RGBA")

    save(folder, "bottom_line", draw_bottom_line(), "RGBA")
    save(folder, "logo", canvas_image(66, 27, draw_logo), "RGBA")
    for name, (w, h) in (("frame_small_portrait", (292, 524)), ("frame_large_portrait", (500, 844)),
                         ("frame_small_landscape", (500, 316)), ("frame_large_landscape", (820, 524))):
        save(folder, name, draw_editor_frame(w, h), "P")
    save(folder, "menu_frame", draw_menu_frame(), "RGBA")

    for v in variants:
        save(folder, "tab_system_" + v, canvas_image(21, 21, draw_tab_system, v), "RGBA")
    for v in variants:
        save(folder, "tab_audio_" + v, canvas_image(21, 21, draw_tab_audio, v), "RGBA")
    save(folder, "window_close", canvas_image(21, 25, draw_window_close), "RGBA")
    save(folder, "window_minimise", canvas_image(21, 25, draw_window_minimise), "RGBA")

    save(folder, "alert_question", canvas_image(64, 64, draw_alert_question), "RGBA")
    save(folder, "alert_warning", canvas_image(64, 59, draw_alert_warning), "RGBA")
    save(folder, "alert_info", canvas_image(64, 64, draw_alert_info), "RGBA")
    save(folder, "progress_tile", draw_progress_tile(), "RGB")


if __name__ == "__main__":
    main()
