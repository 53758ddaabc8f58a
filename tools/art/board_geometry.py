"""Board geometry shared by the board picture generator and the pin-place table.

The main place (0) of each square comes from foundation/BoardPlaces.h; the track's sides, their
directions and the depth of each side are derived from it here, so the picture and the layout code
can never drift apart.
"""
import math
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PLACES_HEADER = os.path.join(ROOT, "foundation", "BoardPlaces.h")

SQUARES = 42
# Corner squares of the hexagonal ring; the six squares between two corners form one side.
CORNERS = [0, 7, 14, 21, 28, 35]

# Per side (starting at the corner that opens it): how far the tiles reach outwards and inwards of
# the centre line, in design units. The side towards the viewer gets the room for the near pin place.
SIDE_DEPTH = [
    (40, 37),  # bottom edge, squares 0-7
    (35, 35),  # lower left, 7-14
    (32, 32),  # upper left, 14-21
    (29, 29),  # top edge, 21-28
    (32, 32),  # upper right, 28-35
    (41, 35),  # lower right, 35-0
]
RING_CENTRE = (480.0, 360.0)
CORNER_BULGE = 5.0
# Distances of the near and far places across the track at full pin scale, and the shift of
# places 3-5 against the direction of travel.
NEAR_DIST = 32.0
FAR_DIST = 21.0
ALONG_SHIFT = 5.0
# Pin scale of each side relative to the bottom edge (the layout's SQUARE_SCALE runs, at s = 1).
SIDE_RUNS = [(0, 8, 0.60), (8, 15, 0.55), (15, 22, 0.50), (22, 29, 0.45), (29, 36, 0.50), (36, 42, 0.55)]


def read_places():
    """Returns places[q][k] = (x, y) in design units, parsed from the C++ table."""
    text = open(PLACES_HEADER, encoding="utf-8").read()
    body = text.split("BEGIN PLACES", 1)[1].split("END PLACES", 1)[0]
    rows = [line for line in body.splitlines() if line.strip().startswith("{")]
    places = []
    for row in rows:
        pts = re.findall(r"\{*\s*([-0-9.]+)\s*,\s*([-0-9.]+)\s*\}", row)
        places.append([(float(x), float(y)) for x, y in pts])
    assert len(places) == SQUARES and all(len(p) == 6 for p in places), "bad place table"
    return places


def side_of(q):
    """Side index 0-5 of a non-corner square; a corner square opens side CORNERS.index(q)."""
    for i in range(6):
        a, b = CORNERS[i], (CORNERS[(i + 1) % 6] or SQUARES)
        if a <= q < b:
            return i
    raise ValueError(q)


def side_squares(i):
    a = CORNERS[i]
    b = CORNERS[(i + 1) % 6] or SQUARES
    return list(range(a + 1, b))  # the squares strictly between two corners


def fit_line(points):
    """Least-squares line through points: (centroid, unit direction)."""
    n = len(points)
    cx = sum(p[0] for p in points) / n
    cy = sum(p[1] for p in points) / n
    sxx = sum((p[0] - cx) ** 2 for p in points)
    syy = sum((p[1] - cy) ** 2 for p in points)
    sxy = sum((p[0] - cx) * (p[1] - cy) for p in points)
    ang = 0.5 * math.atan2(2 * sxy, sxx - syy)
    return (cx, cy), (math.cos(ang), math.sin(ang))


def outward_normal(centre, direction):
    """Unit normal of a track direction pointing away from the ring's centre."""
    dx, dy = direction
    n = (-dy, dx)
    if (centre[0] - RING_CENTRE[0]) * n[0] + (centre[1] - RING_CENTRE[1]) * n[1] < 0:
        n = (dy, -dx)
    return n


def near_normal(n):
    """The one of n and -n that points towards the viewer (downwards on screen)."""
    return n if n[1] < 0 else (-n[0], -n[1])


def intersect(p, d, q, e):
    """Intersection of the lines p + t d and q + u e."""
    det = d[0] * (-e[1]) - d[1] * (-e[0])
    t = ((q[0] - p[0]) * (-e[1]) - (q[1] - p[1]) * (-e[0])) / det
    return (p[0] + t * d[0], p[1] + t * d[1])


def sides(places):
    """For each side: (point on the centre line, unit direction, outward normal)."""
    out = []
    for i in range(6):
        pts = [places[q][0] for q in side_squares(i)]
        c, d = fit_line(pts)
        out.append((c, d, outward_normal(c, d)))
    return out


def offset_line(side, dist):
    c, d, n = side
    return ((c[0] + n[0] * dist, c[1] + n[1] * dist), d)


def contour(places, which):
    """Outer or inner border of the ring: six corner points (corner square i's vertex)."""
    sd = sides(places)
    pts = []
    for i in range(6):
        prev = (i - 1) % 6
        k = 0 if which == "outer" else 1
        sign = 1 if which == "outer" else -1
        # Corners reach a little further out, so the corner squares have room for all six places.
        a = offset_line(sd[prev], sign * (SIDE_DEPTH[prev][k] + CORNER_BULGE))
        b = offset_line(sd[i], sign * (SIDE_DEPTH[i][k] + CORNER_BULGE))
        pts.append(intersect(a[0], a[1], b[0], b[1]))
    return pts


def spoke_side(q):
    """Side whose direction the boundary between q and q + 1 is perpendicular to."""
    nxt = (q + 1) % SQUARES
    if nxt in CORNERS:
        return side_of(q)
    return side_of(nxt) if q in CORNERS else side_of(q)


def tiles(places):
    """Polygon (list of points) of every square, in design units, y up."""
    sd = sides(places)
    near = contour(places, "outer")
    far = contour(places, "inner")

    def spoke(q):
        # Boundary between q and q + 1: through the midpoint of their main places, across the track.
        a = places[q][0]
        b = places[(q + 1) % SQUARES][0]
        m = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        i = spoke_side(q)
        c, d, n = sd[i]
        ln = offset_line(sd[i], SIDE_DEPTH[i][0])
        lf = offset_line(sd[i], -SIDE_DEPTH[i][1])
        return intersect(m, n, ln[0], ln[1]), intersect(m, n, lf[0], lf[1])

    polys = []
    for q in range(SQUARES):
        s_in = spoke((q - 1) % SQUARES)
        s_out = spoke(q)
        poly = [s_in[0]]
        if q in CORNERS:
            poly.append(near[CORNERS.index(q)])
        poly += [s_out[0], s_out[1]]
        if q in CORNERS:
            poly.append(far[CORNERS.index(q)])
        poly.append(s_in[1])
        polys.append(poly)
    return polys


def centroid(poly):
    a = cx = cy = 0.0
    for i in range(len(poly)):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % len(poly)]
        cr = x0 * y1 - x1 * y0
        a += cr
        cx += (x0 + x1) * cr
        cy += (y0 + y1) * cr
    a *= 0.5
    return (cx / (6 * a), cy / (6 * a))


def pin_scale(q):
    for a, b, k in SIDE_RUNS:
        if a <= q < b:
            return k / 0.60
    raise ValueError(q)


def derive_places(main):
    """Places 0-5 of every square from the main places: a near and a far place across the track,
    then the three again a little further back along it."""
    sd = None
    pts = [[(x, y)] for x, y in main]
    tmp = [[p] * 6 for p in main]
    sd = sides(tmp)
    out = []
    for q in range(SQUARES):
        p = main[q]
        if q in CORNERS:
            i = CORNERS.index(q)
            a, b = sd[(i - 1) % 6][2], sd[i][2]
            n = (a[0] + b[0], a[1] + b[1])
        else:
            n = sd[side_of(q)][2]
        ln = math.hypot(*n)
        n = (n[0] / ln, n[1] / ln)
        # The left and right corners point sideways: their room is on the outside.
        if not (q in CORNERS and abs(n[1]) < 0.5):
            n = near_normal(n)
        prv, nxt = main[(q - 1) % SQUARES], main[(q + 1) % SQUARES]
        t = (nxt[0] - prv[0], nxt[1] - prv[1])
        lt = math.hypot(*t)
        # Whole design units, at least ALONG_SHIFT long, so rounding never brings two places closer.
        length = ALONG_SHIFT
        while True:
            back = (round(-t[0] / lt * length), round(-t[1] / lt * length))
            if math.hypot(*back) >= ALONG_SHIFT:
                break
            length += 0.25
        k = pin_scale(q)
        p1 = (p[0] + n[0] * NEAR_DIST * k, p[1] + n[1] * NEAR_DIST * k)
        p2 = (p[0] - n[0] * FAR_DIST * k, p[1] - n[1] * FAR_DIST * k)
        row = [(round(x), round(y)) for x, y in (p, p1, p2)]
        row += [(r[0] + back[0], r[1] + back[1]) for r in row]
        out.append(row)
    return out
