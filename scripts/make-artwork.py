#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws Zirvo's pi sign and writes every picture made from it.

    scripts/make-artwork.py          rewrite the committed pictures
    scripts/make-artwork.py --check  fail if a committed picture differs from what this draws

Written:
  src/ui/resources/pi-picture.png  128x128 RGB: the sign in dark blue on a white ground, drawn a
                                   little bolder than the mask so masked edges stay pure blue
  src/ui/resources/pi-mask.png     128x128 8-bit grey: black where the picture is opaque, white
                                   where it is transparent, greys for the antialiased edge
  packaging/icons/hicolor/<n>x<n>/apps/zirvo.png   the program's icon, RGBA, n = 16 ... 256
  packaging/icons/hicolor/scalable/apps/zirvo.svg  the same icon as vectors

Only the standard library: the sign is three round-capped strokes (a bar with a hooked left end,
a left leg that sweeps out, a right leg that curls up), rendered by distance to the stroke centre
lines, which gives a one-pixel antialiased edge at every size. The output is deterministic.
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SIGN = (0x1B, 0x3F, 0x8B)   # dark blue
GROUND = (0xFF, 0xFF, 0xFF)  # the picture's ground; unlike the window background on purpose
TILE_EDGE = (0xB8, 0xC4, 0xDC)

# The glyph in design units: each stroke is a list of cubic Bezier segments (p0, p1, p2, p3).
STROKES = [
    # bar: rises from a small hook on the left, then runs straight to the right
    [((10, 46), (14, 34), (24, 30), (38, 30)), ((38, 30), (60, 30), (90, 30), (114, 29))],
    # left leg: straight at first, then sweeping out to the left
    [((46, 31), (46, 62), (42, 88), (28, 108))],
    # right leg: straight down, then curling up to the right
    [((84, 31), (84, 60), (84, 80), (84, 92)), ((84, 92), (84, 106), (94, 110), (106, 102))],
]
STROKE_WIDTH = 13.0


def bezier_points(seg, steps=48):
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = seg
    pts = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        a, b, c, d = u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t
        pts.append((a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3))
    return pts


def polylines():
    lines = []
    for stroke in STROKES:
        pts = []
        for seg in stroke:
            p = bezier_points(seg)
            pts.extend(p if not pts else p[1:])
        lines.append(pts)
    return lines


def glyph_bounds():
    """Bounds of the stroked glyph in design units."""
    r = STROKE_WIDTH / 2
    xs = [x for line in polylines() for x, _ in line]
    ys = [y for line in polylines() for _, y in line]
    return min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r


def fit(box, size):
    """Scale and offset that centre the glyph in a size x size square filling `box` of it."""
    x0, y0, x1, y1 = glyph_bounds()
    scale = box * size / max(x1 - x0, y1 - y0)
    ox = size / 2 - scale * (x0 + x1) / 2
    oy = size / 2 - scale * (y0 + y1) / 2
    return scale, ox, oy


def distance_field(size, scale, ox, oy, reach):
    """Distance from each pixel centre to the nearest stroke centre line, in pixels (capped)."""
    far = float(reach + 1)
    field = [far] * (size * size)
    for line in polylines():
        pts = [(ox + scale * x, oy + scale * y) for x, y in line]
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            dx, dy = bx - ax, by - ay
            len2 = dx * dx + dy * dy or 1e-12
            xa = max(0, int(math.floor(min(ax, bx) - reach)))
            xb = min(size - 1, int(math.ceil(max(ax, bx) + reach)))
            ya = max(0, int(math.floor(min(ay, by) - reach)))
            yb = min(size - 1, int(math.ceil(max(ay, by) + reach)))
            for py in range(ya, yb + 1):
                cy = py + 0.5
                row = py * size
                for px in range(xa, xb + 1):
                    cx = px + 0.5
                    t = ((cx - ax) * dx + (cy - ay) * dy) / len2
                    t = 0.0 if t < 0 else 1.0 if t > 1 else t
                    ex, ey = cx - (ax + t * dx), cy - (ay + t * dy)
                    d = math.sqrt(ex * ex + ey * ey)
                    if d < field[row + px]:
                        field[row + px] = d
    return field


def coverage(field, half_width):
    return [min(1.0, max(0.0, half_width - d + 0.5)) for d in field]


def png(width, height, colour_type, rows):
    """A PNG of 8-bit samples; colour_type 0 grey, 2 RGB, 6 RGBA; rows are bytes objects."""
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def about_pictures():
    size = 128
    scale, ox, oy = fit(0.82, size)
    half = STROKE_WIDTH * scale / 2
    field = distance_field(size, scale, ox, oy, half + 3)
    opaque = coverage(field, half)
    bold = coverage(field, half + 1.5)
    picture = [bytes(c for i in range(y * size, (y + 1) * size) for c in mix(GROUND, SIGN, bold[i]))
               for y in range(size)]
    mask = [bytes(int(round(255 * (1 - opaque[i]))) for i in range(y * size, (y + 1) * size))
            for y in range(size)]
    return png(size, size, 2, picture), png(size, size, 0, mask)


def rounded_square_distance(size, radius, inset):
    """Signed distance (negative inside) from pixel centres to a rounded square inset from the edges."""
    half = size / 2 - inset
    out = []
    for py in range(size):
        for px in range(size):
            qx = abs(px + 0.5 - size / 2) - (half - radius)
            qy = abs(py + 0.5 - size / 2) - (half - radius)
            outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
            out.append(outside + min(max(qx, qy), 0.0) - radius)
    return out


def icon(size):
    # Small icons get a larger, slightly bolder sign so its strokes stay about two pixels wide.
    scale, ox, oy = fit(0.84 if size <= 32 else 0.74, size)
    half = max(STROKE_WIDTH * scale / 2, 1.0 if size <= 16 else 0.0)
    glyph = coverage(distance_field(size, scale, ox, oy, half + 2), half)
    inset = max(0.5, size / 64)
    tile = rounded_square_distance(size, size * 0.18, inset)
    edge_width = max(1.0, size / 64)
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            i = y * size + x
            d = tile[i]
            a_tile = min(1.0, max(0.0, 0.5 - d))
            # a thin edge just inside the tile keeps the white tile visible on light panels
            a_edge = min(1.0, max(0.0, 0.5 - abs(d + edge_width / 2) + edge_width / 2))
            colour = mix(GROUND, TILE_EDGE, a_edge)
            colour = mix(colour, SIGN, glyph[i])
            row += bytes(colour) + bytes([int(round(255 * a_tile))])
        rows.append(bytes(row))
    return png(size, size, 6, rows)


def svg():
    scale, ox, oy = fit(0.74, 256)
    def p(pt):
        return "%.2f %.2f" % (ox + scale * pt[0], oy + scale * pt[1])
    paths = []
    for stroke in STROKES:
        d = "M" + p(stroke[0][0]) + "".join(" C" + p(s[1]) + " " + p(s[2]) + " " + p(s[3]) for s in stroke)
        paths.append('  <path d="%s"/>' % d)
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
            "  <rect x=\"4.5\" y=\"4.5\" width=\"247\" height=\"247\" rx=\"45\" fill=\"#ffffff\" "
            "stroke=\"#%02x%02x%02x\" stroke-width=\"4\"/>\n" % TILE_EDGE
            + "  <g fill=\"none\" stroke=\"#%02x%02x%02x\" stroke-width=\"%.2f\" stroke-linecap=\"round\" "
              "stroke-linejoin=\"round\">\n" % (SIGN + (STROKE_WIDTH * scale,))
            + "\n".join(paths) + "\n  </g>\n</svg>\n").encode()


def outputs():
    picture, mask = about_pictures()
    yield "src/ui/resources/pi-picture.png", picture
    yield "src/ui/resources/pi-mask.png", mask
    for n in (16, 32, 48, 64, 128, 256):
        yield "packaging/icons/hicolor/%dx%d/apps/zirvo.png" % (n, n), icon(n)
    yield "packaging/icons/hicolor/scalable/apps/zirvo.svg", svg()


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for rel, data in outputs():
        path = os.path.join(ROOT, rel)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() == data:
                        continue
            except OSError:
                pass
            stale.append(rel)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("out of date (run scripts/make-artwork.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
