"""The game screen's visual language: category colours, pictograms, stars and the shared SVG pieces."""
import math
import re
from xml.sax.saxutils import escape

# Category colours by Common::Color (0-5), then grey (6): fill, dark edge, light tone.
COLOURS = [
    ("verde", "#3FA34D", "#23662C", "#8FD69A"),
    ("amarilla", "#F2C12E", "#A37D0E", "#FBE39A"),
    ("azul", "#3BA7E0", "#1E6A94", "#A3D8F4"),
    ("fucsia", "#E2539B", "#96275F", "#F4A9CD"),
    ("marron", "#8C5A3C", "#55341F", "#C9A186"),
    ("naranja", "#F07F22", "#A24E0B", "#F9C08F"),
    ("gris", "#9AA0A6", "#5F6368", "#D2D5D8"),
]
CATEGORY_SLUGS = ["deportes", "naturaleza", "geografia", "espectaculos", "artes", "cambalache"]
CATEGORY_NAMES = [
    "DEPORTES Y JUEGOS",
    "NATURALEZA Y CIENCIAS",
    "HISTORIA Y GEOGRAFÍA",
    "ENTRETENIMIENTOS Y ESPECTÁCULOS",
    "LAS ARTES",
    "CAMBALACHE",
]
# Two-line forms for narrow places.
CATEGORY_LINES = [
    ("DEPORTES", "Y JUEGOS"),
    ("NATURALEZA", "Y CIENCIAS"),
    ("HISTORIA Y", "GEOGRAFÍA"),
    ("ENTRETENIMIENTOS", "Y ESPECTÁCULOS"),
    ("LAS ARTES", ""),
    ("CAMBALACHE", ""),
]
PICTOS = ["ball", "leaf", "globe", "masks", "palette", "question", "ring"]

FELT = "#1F4D3A"
CARD = "#FFF6E5"
CARD_EDGE = "#4A2E1C"
INK = "#2B2220"

# Fonts as fontconfig names them (assets/fonts.json): titles and buttons, numbers, body text.
TITLE_FONT = "font-family=\"Roboto Condensed\" font-weight=\"700\""
BLACK_FONT = "font-family=\"Roboto\" font-weight=\"900\""
BODY_FONT = "font-family=\"Open Sans\" font-weight=\"600\""

SVG_HEAD = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')


def star_points(cx, cy, r_out, r_in=None, points=5, rot=-90.0):
    r_in = r_out * 0.5 if r_in is None else r_in
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / points)
        pts.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " ".join(pts)


PICTO_DEFS = """
<symbol id="picto-ball" viewBox="-50 -50 100 100">
  <circle r="40" fill="none" stroke="currentColor" stroke-width="8"/>
  <path d="M0,-15 L14.3,-4.6 L8.8,12.1 L-8.8,12.1 L-14.3,-4.6Z" fill="currentColor"/>
  <path d="M0,-15 L0,-38 M14.3,-4.6 L36,-12 M8.8,12.1 L22,31 M-8.8,12.1 L-22,31 M-14.3,-4.6 L-36,-12"
        stroke="currentColor" stroke-width="6" fill="none"/>
</symbol>
<symbol id="picto-leaf" viewBox="-50 -50 100 100">
  <path fill-rule="evenodd" fill="currentColor"
        d="M-30,36 C-42,-2 -20,-38 40,-42 C42,8 12,40 -30,36Z M-24,28 C-6,8 10,-12 30,-32 C16,-8 0,14 -20,32Z"/>
  <path d="M-28,34 L-44,48" stroke="currentColor" stroke-width="7" stroke-linecap="round"/>
</symbol>
<symbol id="picto-globe" viewBox="-50 -50 100 100">
  <circle r="40" fill="none" stroke="currentColor" stroke-width="7"/>
  <ellipse rx="16" ry="40" fill="none" stroke="currentColor" stroke-width="6"/>
  <path d="M-40,0 H40 M-34,-21 H34 M-34,21 H34" stroke="currentColor" stroke-width="5" fill="none"/>
</symbol>
<symbol id="picto-masks" viewBox="-50 -50 100 100">
  <path fill-rule="evenodd" fill="currentColor" fill-opacity="0.7"
        d="M-6,-22 C14,-30 36,-30 46,-22 C48,6 38,30 20,36 C2,30 -8,6 -6,-22Z
           M6,-8 a6,5 0 1,0 12,0 a6,5 0 1,0 -12,0Z M26,-8 a6,5 0 1,0 12,0 a6,5 0 1,0 -12,0Z
           M8,22 Q20,10 34,22 Q20,16 8,22Z"/>
  <path fill-rule="evenodd" fill="currentColor"
        d="M-46,-40 C-26,-48 -4,-48 6,-40 C8,-12 -2,12 -20,18 C-38,12 -48,-12 -46,-40Z
           M-36,-26 a6,5 0 1,0 12,0 a6,5 0 1,0 -12,0Z M-16,-26 a6,5 0 1,0 12,0 a6,5 0 1,0 -12,0Z
           M-34,-6 Q-20,8 -6,-6 Q-20,2 -34,-6Z"/>
</symbol>
<symbol id="picto-palette" viewBox="-50 -50 100 100">
  <path fill-rule="evenodd" fill="currentColor"
        d="M0,-40 C28,-40 46,-20 44,4 C42,22 24,20 16,30 C8,40 -4,44 -18,40 C-40,32 -48,8 -40,-14 C-32,-32 -18,-40 0,-40Z
           M6,12 a8,8 0 1,0 16,0 a8,8 0 1,0 -16,0Z M-27,-16 a7,7 0 1,0 14,0 a7,7 0 1,0 -14,0Z
           M-7,-27 a7,7 0 1,0 14,0 a7,7 0 1,0 -14,0Z M16,-18 a6,6 0 1,0 12,0 a6,6 0 1,0 -12,0Z
           M-32,8 a6,6 0 1,0 12,0 a6,6 0 1,0 -12,0Z"/>
</symbol>
<symbol id="picto-question" viewBox="-50 -50 100 100">
  <path fill="currentColor"
        d="M-26,-18 C-26,-36 -12,-44 2,-44 C20,-44 30,-32 30,-18 C30,-4 20,2 12,8 C6,12 6,16 6,22 L-8,22 C-8,12 -6,4 4,-4
           C12,-10 14,-14 14,-18 C14,-26 8,-30 2,-30 C-6,-30 -10,-24 -10,-18Z M-10,30 H8 V46 H-10Z"/>
</symbol>
<symbol id="picto-ring" viewBox="-50 -50 100 100">
  <circle r="44" fill="none" stroke="currentColor" stroke-width="5"/>
  <use xlink:href="#picto-ball" x="-38" y="-38" width="36" height="36"/>
  <use xlink:href="#picto-leaf" x="2" y="-38" width="36" height="36"/>
  <use xlink:href="#picto-globe" x="-38" y="2" width="36" height="36"/>
  <use xlink:href="#picto-masks" x="2" y="2" width="36" height="36"/>
</symbol>
"""


def picto(name, cx, cy, size, colour, extra=""):
    """A pictogram centred at (cx, cy), size x size units, drawn in one colour."""
    return ('<use xlink:href="#picto-%s" x="%.2f" y="%.2f" width="%.2f" height="%.2f" color="%s" %s/>'
            % (name, cx - size / 2, cy - size / 2, size, size, colour, extra))


def boxed_picto(name, cx, cy, size, colour, opacity, extra=""):
    """A translucent pictogram in a viewport of its own size: the layer librsvg needs for its opacity
    is then the size of the pictogram, not of the whole picture."""
    return ('<svg %s x="%.2f" y="%.2f" width="%.2f" height="%.2f" viewBox="-50 -50 100 100">'
            '<use xlink:href="#picto-%s" x="-50" y="-50" width="100" height="100" color="%s" opacity="%g"/></svg>'
            % (extra, cx - size / 2, cy - size / 2, size, size, name, colour, opacity))


def text(x, y, s, size, font=TITLE_FONT, fill="#FFFFFF", anchor="middle", stroke=None, stroke_w=0, extra=""):
    # The outline is painted first (paint-order), so it stays outside the letters; one <text> costs
    # one text layout.
    if stroke:
        return ('<text x="%.2f" y="%.2f" %s font-size="%g" text-anchor="%s" fill="%s" stroke="%s" stroke-width="%g" '
                'stroke-linejoin="round" paint-order="stroke" %s>%s</text>'
                % (x, y, font, size, anchor, fill, stroke, stroke_w, extra, escape(s)))
    return ('<text x="%.2f" y="%.2f" %s font-size="%g" text-anchor="%s" fill="%s" %s>%s</text>'
            % (x, y, font, size, anchor, fill, extra, escape(s)))


def shadow_filter(fid="shadow", dy=4, blur=4, opacity=0.45):
    return ('<filter id="%s" x="-20%%" y="-20%%" width="140%%" height="150%%">'
            '<feGaussianBlur in="SourceAlpha" stdDeviation="%g"/><feOffset dy="%g" result="b"/>'
            '<feComponentTransfer><feFuncA type="linear" slope="%g"/></feComponentTransfer>'
            '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>' % (fid, blur, dy, opacity))


def drop_shadow(x, y, w, h, r, dy=7, opacity=0.35):
    """A cheap drop shadow (an offset translucent copy): a blur filter over a whole-screen picture
    costs more to rasterise than everything else on it."""
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#000" opacity="%g"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#000" opacity="%g"/>'
            % (x - 2, y + dy - 2, w + 4, h + 4, r + 2, opacity * 0.5, x, y + dy, w, h, r, opacity * 0.6))


def card(x, y, w, h, r=24, fill=CARD, edge=CARD_EDGE, edge_w=6):
    return drop_shadow(x, y, w, h, r) + (
        '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" stroke-width="%g"/>'
        % (x, y, w, h, r, fill, edge, edge_w))

ICON_DEFS = """
<symbol id="picto-tick" viewBox="-50 -50 100 100">
  <path d="M-30,2 L-8,24 L32,-22" fill="none" stroke="currentColor" stroke-width="16" stroke-linecap="round" stroke-linejoin="round"/>
</symbol>
<symbol id="picto-cross" viewBox="-50 -50 100 100">
  <path d="M-24,-24 L24,24 M24,-24 L-24,24" fill="none" stroke="currentColor" stroke-width="16" stroke-linecap="round"/>
</symbol>
<symbol id="picto-clock" viewBox="-50 -50 100 100">
  <circle r="36" fill="none" stroke="currentColor" stroke-width="9"/>
  <path d="M0,-22 V0 L16,12" fill="none" stroke="currentColor" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>
  <path d="M-14,-46 H14" stroke="currentColor" stroke-width="8" stroke-linecap="round"/>
</symbol>
<symbol id="picto-computer" viewBox="-50 -50 100 100">
  <rect x="-40" y="-36" width="80" height="54" rx="6" fill="none" stroke="currentColor" stroke-width="8"/>
  <path d="M-10,20 L-14,34 H14 L10,20 M-24,36 H24" fill="none" stroke="currentColor" stroke-width="7" stroke-linejoin="round" stroke-linecap="round"/>
  <circle cx="-12" cy="-10" r="5" fill="currentColor"/><circle cx="12" cy="-10" r="5" fill="currentColor"/>
</symbol>
<symbol id="picto-hand" viewBox="-50 -50 100 100">
  <path fill="currentColor" d="M-8,-44 C-2,-44 2,-40 2,-34 V-6 C4,-10 14,-10 16,-4 C20,-8 30,-6 30,2 C34,-2 44,0 44,8 V22
     C44,36 34,46 20,46 H2 C-8,46 -14,42 -20,34 L-38,10 C-42,4 -36,-4 -28,0 L-18,8 V-34 C-18,-40 -14,-44 -8,-44Z"/>
</symbol>
"""


def desaturate(hex_colour, amount=0.75):
    """Mixes a colour towards its own grey, for the disabled ("_off") variants."""
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    y = 0.299 * r + 0.587 * g + 0.114 * b
    mix = lambda c: int(round(c + (y - c) * amount))
    return "#%02X%02X%02X" % (mix(r), mix(g), mix(b))


def mix(colour, over, alpha):
    """The opaque colour of `colour` painted at `alpha` over the opaque colour `over`: the same pixels
    as a translucent shape on a plain background, without the extra layer."""
    a = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(over[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02X%02X%02X" % tuple(int(round(x * alpha + y * (1 - alpha))) for x, y in zip(a, b))


_SHAPE = re.compile(r'<(rect|circle|ellipse|path|polygon|polyline|line)(\s[^>]*?)(/?)>')
_ATTR = re.compile(r'([\w:-]+)="([^"]*)"')


def cheapen(svg_text):
    """Moves `opacity` on a shape painted only by its fill (or only by its stroke) to fill-opacity
    (stroke-opacity). The pixels are the same, but librsvg draws an element with `opacity` through a
    layer the size of the whole picture, which on a full-screen picture costs about half a
    millisecond each. Shapes with both paints keep their opacity (their overlap would show)."""
    def one(m):
        attrs = dict(_ATTR.findall(m.group(2)))
        if "opacity" not in attrs or any(k in attrs for k in ("filter", "mask", "clip-path", "style")):
            return m.group(0)
        fill = attrs.get("fill", "#000") != "none"
        stroke = attrs.get("stroke", "none") != "none"
        if fill == stroke:
            return m.group(0)
        key = "fill-opacity" if fill else "stroke-opacity"
        if key in attrs:
            return m.group(0)
        rest = re.sub(r'(\s)opacity="', r'\1%s="' % key, m.group(2), count=1)
        return "<%s%s%s>" % (m.group(1), rest, m.group(3))
    return _SHAPE.sub(one, svg_text)


def sector(cx, cy, r, a0, a1, attrs):
    """A circular sector from angle a0 to a1 (degrees, y down): a ray cut off by a circle round its tip
    without a clip path."""
    x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
    large = 1 if (a1 - a0) % 360 > 180 else 0
    return '<path d="M%g,%g L%.2f,%.2f A%g,%g 0 %d,1 %.2f,%.2f Z" %s/>' % (cx, cy, x0, y0, r, r, large, x1, y1, attrs)


def round_outset(points, r):
    """Path data of a polygon ("x,y x,y ...") grown by r with round corners: the area its fill and a
    round-joined stroke 2r wide cover together, so one translucent fill can stand for both."""
    pts = [tuple(float(v) for v in p.split(",")) for p in points.split()]
    n = len(pts)
    area = sum(pts[i][0] * pts[(i + 1) % n][1] - pts[(i + 1) % n][0] * pts[i][1] for i in range(n))
    side = 1 if area > 0 else -1

    def normal(a, b):
        dx, dy = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dy)
        return (side * dy / ln, -side * dx / ln)

    d = ""
    for i in range(n):
        prev, v, nxt = pts[i - 1], pts[i], pts[(i + 1) % n]
        n1, n2 = normal(prev, v), normal(v, nxt)
        cross = (v[0] - prev[0]) * (nxt[1] - v[1]) - (v[1] - prev[1]) * (nxt[0] - v[0])
        if cross * side > 0:  # convex corner: an arc round it
            p1 = (v[0] + r * n1[0], v[1] + r * n1[1])
            p2 = (v[0] + r * n2[0], v[1] + r * n2[1])
            d += "%s%.3f,%.3f A%g,%g 0 0,%d %.3f,%.3f " % ("M" if not d else "L", p1[0], p1[1], r, r,
                                                           1 if cross > 0 else 0, p2[0], p2[1])
        else:  # reflex corner: where the two offset edges meet
            k = r / (1 + n1[0] * n2[0] + n1[1] * n2[1])
            d += "%s%.3f,%.3f " % ("M" if not d else "L", v[0] + k * (n1[0] + n2[0]), v[1] + k * (n1[1] + n2[1]))
    return d + "Z"
