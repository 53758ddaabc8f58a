#!/usr/bin/env python3
"""Writes the game screen's art: assets/art/game/*.svg, the templates in assets/art/game/templates/
and the catalogue part assets/art/game.json.

The board is drawn from the pin-place table of foundation/BoardPlaces.h (board_geometry.py); the
category panel, the start panel and the results panel from the same design points as the layout
code. tests/layout checks the written SVGs against the layout globals. Run it after changing either.
"""
import json
import math
import os

from catalogue_writer import CatalogueWriter, flip, write
import re

import board_geometry as bg
from game_style import *  # noqa: F401,F403 (the shared style vocabulary)

ART = os.path.join(bg.ROOT, "assets", "art")
OUT = os.path.join(ART, "game")
TPL = os.path.join(OUT, "templates")

# Design points the pictures must match (the same numbers as foundation/Layout.cpp).
QUESTION_ANY_RECTS = [(88, 192), (623, 350), (622, 192), (357, 350), (356, 192), (90, 350)]
QUESTION_ANY_SIZE = (250, 136)
RESULTS_ROWS = [534, 478, 422, 366, 310]
RESULTS_LABEL_X, RESULTS_VALUE_X = 110, 844
WHO_NAMES = [(350, 472), (602, 472)]
WHO_DICE = [(350, 350), (602, 350)]
WHO_WIN_Y = 190
STARS_SELECT = [(200, 170), (760, 350), (760, 170), (480, 350), (480, 170), (200, 350)]
PLAYER_NAMES = [(311, 35), (653, 35)]
PLAYER_PINS = [(67, 85), (893, 85)]
ANSWER_ROWS = [324, 224, 124]
# A two-answer question's cards: the pair centred where the three stand (the middle row's y).
TWO_ANSWER_ROWS = [274, 174]

# Board colours by square (the rules' board table), star squares and the start square.
SQUARE_COLOURS = [2, 1, 0, 6, 2, 3, 4, 6, 1, 0, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 2,
                  1, 5, 4, 3, 2, 1, 0, 6, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 5, 4, 3]
STAR_SQUARES = {0, 8, 19, 24, 31, 36}
START_SQUARE = 11


def unblur(body):
    """Swaps the blurred shadow of rectangles for the cheap offset one (see drop_shadow)."""
    pat = re.compile(r'<rect x="([-0-9.]+)" y="([-0-9.]+)" width="([-0-9.]+)" height="([-0-9.]+)" rx="([-0-9.]+)"'
                     r'([^>]*?) filter="url\(#shadow\)"/>')
    return pat.sub(lambda m: drop_shadow(*(float(m.group(i)) for i in range(1, 6)), dy=5) +
                   '<rect x="%s" y="%s" width="%s" height="%s" rx="%s"%s/>' % m.groups(), body)


def svg(w, h, body, defs=""):
    return (SVG_HEAD.format(w=w, h=h) + "<defs>" + defs + "</defs>\n" + cheapen(unblur(body)) + "\n</svg>\n")


# One writer for this part of the catalogue; the rest of the script uses its names.
_catalogue = CatalogueWriter(ART, "game", svg, unique=False)
pictures, templates, sheets = _catalogue.pictures, _catalogue.templates, _catalogue.sheets
add_template, add_svg, use_template = _catalogue.add_template, _catalogue.add_svg, _catalogue.use_template


def colour_params(c, off=False):
    _, fill, edge, light = COLOURS[c]
    if off:
        fill, edge, light = desaturate(fill), desaturate(edge), desaturate(light)
    return {"fill": fill, "edge": edge, "light": light}


# ---------------------------------------------------------------------------------------------- pins
def pins():
    # 48 x 96; the foot (centre of the base) is at 20 % of the height from the bottom: y = 76.8.
    body = """
<g opacity="{{opacity}}">
  <ellipse cx="24" cy="80" rx="20" ry="7" fill="#000" opacity="0.35"/>
  <g display="{{glow}}" filter="url(#glow)">
    <path d="M24,4 a17,17 0 0,1 10,30.6 L40,74 a16,6 0 0,1 -32,0 L14,34.6 A17,17 0 0,1 24,4Z" fill="#FFF3A0" stroke="#FFF3A0" stroke-width="9"/>
  </g>
  <path d="M24,4 a17,17 0 0,1 10,30.6 L40,74 a16,6 0 0,1 -32,0 L14,34.6 A17,17 0 0,1 24,4Z" fill="url(#body)" stroke="{{edge}}" stroke-width="3" stroke-linejoin="round"/>
  <ellipse cx="24" cy="74" rx="16" ry="6" fill="{{edge}}" opacity="0.35"/>
  <circle cx="24" cy="21" r="14.5" fill="url(#head)"/>
  <ellipse cx="19" cy="15" rx="5" ry="3.5" fill="#FFFFFF" opacity="0.75"/>
  <path d="M16,40 L13,70" fill="none" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" opacity="0.45"/>
</g>"""
    defs = """
<linearGradient id="body" x1="0" x2="1" y1="0" y2="0"><stop offset="0" stop-color="{{light}}"/><stop offset="0.45" stop-color="{{fill}}"/><stop offset="1" stop-color="{{edge}}"/></linearGradient>
<radialGradient id="head" cx="0.35" cy="0.3" r="0.8"><stop offset="0" stop-color="{{light}}"/><stop offset="0.5" stop-color="{{fill}}"/><stop offset="1" stop-color="{{edge}}"/></radialGradient>
<filter id="glow" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="2.5"/></filter>"""
    add_template("pin", 48, 96, body, defs)
    frames = []
    for c in range(6):
        name = COLOURS[c][0]
        base = "clavija_%s" % name
        use_template(base + ".png", "pin", (48, 96), glow="none", opacity=1, **colour_params(c))
        use_template(base + "_glow.png", "pin", (48, 96), glow="inline", opacity=1, **colour_params(c))
        use_template(base + "_off.png", "pin", (48, 96), glow="none", opacity=0.5, **colour_params(c, off=True))
        frames += [base + ".png", base + "_glow.png", base + "_off.png"]
    sheets["pins.plist"] = frames


# --------------------------------------------------------------------------------------------- stars
def stars():
    big = star_points(75, 78, 68, 32)
    body = """
<g opacity="{{opacity}}">
  <g display="{{glow}}"><polygon points="%s" fill="#FFF7B0" stroke="#FFF7B0" stroke-width="16" stroke-linejoin="round" filter="url(#glow)"/></g>
  <path d="%s" fill="#000" fill-opacity="0.3" transform="translate(0 5)"/>
  <polygon points="%s" fill="url(#fill)" stroke="{{edge}}" stroke-width="6" stroke-linejoin="round"/>
  <circle cx="75" cy="80" r="27" fill="{{edge}}" opacity="0.35"/>
  %s
</g>""" % (big, round_outset(big, 3), big, picto("{{picto}}", 75, 80, 44, "#FFFFFF"))
    defs = """
<radialGradient id="fill" cx="0.4" cy="0.35" r="0.75"><stop offset="0" stop-color="{{light}}"/><stop offset="0.55" stop-color="{{fill}}"/><stop offset="1" stop-color="{{edge}}"/></radialGradient>
<filter id="glow" x="-30%" y="-30%" width="160%" height="160%"><feGaussianBlur stdDeviation="5"/></filter>""" + PICTO_DEFS
    add_template("star", 150, 150, body, defs)
    frames = []
    for c in range(6):
        base = "estrella_%s" % CATEGORY_SLUGS[c]
        use_template(base + ".png", "star", (150, 150), glow="none", opacity=1, picto=PICTOS[c], **colour_params(c))
        use_template(base + "_glow.png", "star", (150, 150), glow="inline", opacity=1, picto=PICTOS[c], **colour_params(c))
        use_template(base + "_off.png", "star", (150, 150), glow="none", opacity=0.5, picto=PICTOS[c], **colour_params(c, off=True))
        frames += [base + ".png", base + "_glow.png", base + "_off.png"]
    sheets["stars.plist"] = frames

    # The small stars stacked on a player's pin.
    small = star_points(17, 17, 16, 8)
    body = """
<polygon points="%s" fill="url(#fill)" stroke="{{edge}}" stroke-width="2" stroke-linejoin="round"/>
%s""" % (small, picto("{{picto}}", 17, 17.5, 11, "#FFFFFF"))
    add_template("chip", 34, 34, body, defs)
    for c in range(6):
        use_template("ficha_%s.png" % COLOURS[c][0], "chip", (34, 34), picto=PICTOS[c], **colour_params(c))


# ------------------------------------------------------------------------------------------- the quiz
def quiz():
    # Question background: 960 x 640, the text box is centred at design (480, 440), answers at
    # (480, 324/224/124), 780 wide; the timer bar runs at y 551 over a track.
    # The cards move down together and the third hides for a two-answer question.
    boxes = '<g transform="translate(0 {{cards_dy}})">'
    for i, y in enumerate(ANSWER_ROWS):
        top = flip(y) - 38
        if i == 2:
            boxes += '<g display="{{third_card}}">'
        boxes += '<rect x="90" y="%g" width="780" height="76" rx="18" fill="#000" opacity="0.12"/>' % (top + 3)
        boxes += ('<rect x="90" y="%g" width="780" height="76" rx="18" fill="{{box_fill}}" stroke="{{box_edge}}" '
                  'stroke-width="4" stroke-dasharray="{{box_dash}}"/>' % top)
        boxes += ('<circle cx="122" cy="%g" r="17" fill="{{fill}}" stroke="{{edge}}" stroke-width="3"/>' % flip(y))
        boxes += text(122, flip(y) + 8, "ABC"[i], 24, BLACK_FONT, "#FFFFFF")
    boxes += '</g></g>'
    body = """
%s
<rect x="60" y="14" width="840" height="616" rx="30" fill="{{edge}}"/>
<rect x="70" y="24" width="820" height="596" rx="24" fill="%s"/>
<path d="M70,48 a24,24 0 0,1 24,-24 H866 a24,24 0 0,1 24,24 V66 H70Z" fill="url(#band)"/>
%s
%s
<g display="{{badge}}">
  <rect x="604" y="29" width="276" height="32" rx="16" fill="#FFFFFF" opacity="0.92"/>
  %s
  %s
</g>
<rect x="86" y="124" width="788" height="144" rx="20" fill="#FFFFFF" stroke="{{light}}" stroke-width="4"/>
%s
<rect x="94" y="77" width="772" height="24" rx="12" fill="%s" stroke="{{track_edge}}" stroke-width="2"/>
%s""" % (drop_shadow(60, 14, 840, 616, 30), CARD, picto("{{picto}}", 102, 45, 34, "#FFFFFF"),
         text(128, 56, "{{title}}", 28, TITLE_FONT, "#FFFFFF", "start", "{{edge}}", 4),
         picto("computer", 626, 45, 26, INK),
         text(866, 54, "TURNO DEL COMPUTADOR", 19, TITLE_FONT, INK, "end"),
         picto("{{picto}}", 806, 197, 110, "{{watermark}}"),
         mix("#EFE4CF", CARD, 0.9), boxes)
    defs = ("""
<linearGradient id="band" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="{{fill}}"/><stop offset="1" stop-color="{{edge}}"/></linearGradient>
<filter id="soft" x="-5%" y="-20%" width="110%" height="150%"><feGaussianBlur in="SourceAlpha" stdDeviation="2"/><feOffset dy="3"/><feComponentTransfer><feFuncA type="linear" slope="0.25"/></feComponentTransfer><feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>"""
            + shadow_filter() + PICTO_DEFS + ICON_DEFS)
    add_template("question", 960, 640, body, defs)
    for c in range(6):
        name = COLOURS[c][0]
        common = dict(picto=PICTOS[c], title=CATEGORY_NAMES[c], track_edge=mix(COLOURS[c][2], CARD, 0.9),
                      watermark=mix(COLOURS[c][3], "#FFFFFF", 0.35), **colour_params(c))
        for suffix, cards in [("", dict(cards_dy=0, third_card="inline")),
                              ("_dos", dict(cards_dy=ANSWER_ROWS[0] - TWO_ANSWER_ROWS[0], third_card="none"))]:
            use_template("pregunta_%s%s.png" % (name, suffix), "question", (960, 640), box_fill="#FFFFFF",
                         box_edge=COLOURS[c][2], box_dash="none", badge="none", **cards, **common)
            use_template("pregunta_%s_computador%s.png" % (name, suffix), "question", (960, 640), box_fill="#ECEFF1",
                         box_edge="#8A9399", box_dash="10 8", badge="inline", **cards, **common)

    # The 30-second bar: 772 x 24, laid over the track of the question background.
    body = """
<rect x="1" y="1" width="770" height="22" rx="11" fill="url(#bar)" stroke="{{edge}}" stroke-width="2"/>
<rect x="12" y="4" width="748" height="6" rx="3" fill="#FFFFFF" opacity="0.45"/>"""
    defs = """<linearGradient id="bar" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="{{light}}"/><stop offset="0.5" stop-color="{{fill}}"/><stop offset="1" stop-color="{{edge}}"/></linearGradient>"""
    add_template("bar", 772, 24, body, defs)
    for c in range(6):
        use_template("barra_%s.png" % COLOURS[c][0], "bar", (772, 24), **colour_params(c))

    # A star won: the big star with rays, the words and the category.
    rays = "".join(sector(360, 250, 250, a - 6, a + 6, 'fill="{{light}}" fill-opacity="0.55"') for a in range(0, 360, 24))
    star = star_points(360, 262, 150, 70)
    body = """
%s
<polygon points="%s" fill="#000" opacity="0.3" transform="translate(0 8)"/>
<polygon points="%s" fill="url(#fill)" stroke="{{edge}}" stroke-width="10" stroke-linejoin="round"/>
%s
<rect x="60" y="400" width="600" height="110" rx="26" fill="%s" stroke="%s" stroke-width="6" filter="url(#shadow)"/>
%s
%s""" % (rays, star, star, picto("{{picto}}", 360, 268, 110, "#FFFFFF"), CARD, CARD_EDGE,
         text(360, 452, "¡GANASTE UNA ESTRELLA!", 40, TITLE_FONT, "{{edge}}"),
         text(360, 490, "{{title}}", 26, TITLE_FONT, INK))
    defs = ("""<radialGradient id="fill" cx="0.4" cy="0.35" r="0.75"><stop offset="0" stop-color="{{light}}"/><stop offset="0.55" stop-color="{{fill}}"/><stop offset="1" stop-color="{{edge}}"/></radialGradient>"""
            + shadow_filter() + PICTO_DEFS)
    add_template("star_won", 720, 520, body, defs)
    for c in range(6):
        use_template("ganaste_%s.png" % COLOURS[c][0], "star_won", (720, 520), picto=PICTOS[c],
                     title=CATEGORY_NAMES[c], **colour_params(c))


# ---------------------------------------------------------------------------------- feedback pictures
def feedback():
    body = """
<rect x="8" y="8" width="624" height="204" rx="40" fill="{{edge}}" filter="url(#shadow)"/>
<rect x="16" y="16" width="608" height="188" rx="34" fill="url(#fill)"/>
<rect x="30" y="24" width="580" height="60" rx="30" fill="#FFFFFF" opacity="0.18"/>
<circle cx="112" cy="110" r="66" fill="#FFFFFF" stroke="{{edge}}" stroke-width="6"/>
%s
%s
%s""" % (picto("{{icon}}", 112, 110, 100, "{{edge}}"),
         text(392, 108, "{{line1}}", 46, TITLE_FONT, "#FFFFFF", "middle", "{{edge}}", 6),
         text(392, 160, "{{line2}}", 46, TITLE_FONT, "#FFFFFF", "middle", "{{edge}}", 6))
    defs = ("""<linearGradient id="fill" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="{{light}}"/><stop offset="1" stop-color="{{fill}}"/></linearGradient>"""
            + shadow_filter() + ICON_DEFS)
    add_template("banner", 640, 220, body, defs)
    right = dict(fill="#2E9E5B", edge="#1B5E36", light="#7FD4A0", icon="tick")
    wrong = dict(fill="#D23B3B", edge="#7E1E1E", light="#F08A8A", icon="cross")
    late = dict(fill="#5A6FD6", edge="#2D3A86", light="#A7B4F2", icon="clock")
    use_template("respuesta_correcta.png", "banner", (640, 220), line1="¡RESPUESTA", line2="CORRECTA!", **right)
    use_template("respuesta_incorrecta.png", "banner", (640, 220), line1="RESPUESTA", line2="INCORRECTA", **wrong)
    use_template("fuera_de_tiempo.png", "banner", (640, 220), line1="¡FUERA DE", line2="TIEMPO!", **late)

    # The computer's outcome, a slim strip shown over its question.
    body = """
<rect x="5" y="5" width="510" height="100" rx="50" fill="{{edge}}" filter="url(#shadow)"/>
<rect x="11" y="11" width="498" height="88" rx="44" fill="url(#fill)"/>
<circle cx="58" cy="55" r="36" fill="#FFFFFF"/>
%s
%s
%s
%s""" % (picto("computer", 58, 55, 50, INK), picto("{{icon}}", 462, 55, 56, "#FFFFFF"),
         text(265, 52, "EL COMPUTADOR RESPONDIÓ", 20, TITLE_FONT, "#FFFFFF", "middle"),
         text(265, 84, "{{line1}}", 32, TITLE_FONT, "#FFFFFF", "middle", "{{edge}}", 4))
    add_template("banner_npc", 520, 110, body, defs)
    use_template("respuesta_correcta_computador.png", "banner_npc", (520, 110), line1="RESPUESTA CORRECTA", **right)
    use_template("respuesta_incorrecta_computador.png", "banner_npc", (520, 110), line1="RESPUESTA INCORRECTA", **wrong)

    # Marks beside an answer.
    body = """
<circle cx="28" cy="30" r="25" fill="#000" opacity="0.25"/>
<circle cx="28" cy="28" r="25" fill="{{fill}}" stroke="{{edge}}" stroke-width="3"/>
%s""" % picto("{{icon}}", 28, 28, 38, "#FFFFFF")
    add_template("mark", 56, 56, body, ICON_DEFS)
    use_template("tilde_verde.png", "mark", (56, 56), fill=right["fill"], edge=right["edge"], icon="tick")
    use_template("cruz_roja.png", "mark", (56, 56), fill=wrong["fill"], edge=wrong["edge"], icon="cross")
    sheets["correct_incorrect.plist"] = ["tilde_verde.png", "cruz_roja.png"]


# ---------------------------------------------------------------------------------- panels and prompts
def category_panel():
    w, h = QUESTION_ANY_SIZE
    body = card(60, 70, 840, 420)
    body += text(480, 130, "ELIGE UNA CATEGORÍA", 46, TITLE_FONT, CARD_EDGE, "middle")
    for c, (x, y) in enumerate(QUESTION_ANY_RECTS):
        _, fill, edge, light = COLOURS[c]
        top = flip(y + h)
        body += ('<rect id="category-%d" x="%g" y="%g" width="%g" height="%g" rx="18" fill="%s" stroke="%s" '
                 'stroke-width="5"/>' % (c, x, top, w, h, fill, edge))
        body += '<rect x="%g" y="%g" width="%g" height="%g" rx="14" fill="%s" opacity="0.35"/>' % (
            x + 8, top + 6, w - 16, 40, light)
        body += '<circle cx="%g" cy="%g" r="32" fill="%s" opacity="0.45"/>' % (x + w / 2, top + 42, edge)
        body += picto(PICTOS[c], x + w / 2, top + 42, 48, "#FFFFFF")
        l1, l2 = CATEGORY_LINES[c]
        size = 22 if max(len(l1), len(l2)) > 11 else 26
        if l2:
            body += text(x + w / 2, top + 100, l1, size, TITLE_FONT, "#FFFFFF", "middle", edge, 4)
            body += text(x + w / 2, top + 100 + size + 2, l2, size, TITLE_FONT, "#FFFFFF", "middle", edge, 4)
        else:
            body += text(x + w / 2, top + 112, l1, size + 2, TITLE_FONT, "#FFFFFF", "middle", edge, 4)
    add_svg("elige_categoria.png", 960, 640, body, shadow_filter() + PICTO_DEFS)


def star_panels():
    slots = ""
    for (x, y) in STARS_SELECT:
        slots += '<circle cx="%g" cy="%g" r="72" fill="#EFE4CF" stroke="#D9C8A8" stroke-width="4"/>' % (x, flip(y))
    # Laurel-like flags for the lap, a sack-and-arrow feeling for the robbery: kept to a pictogram each.
    for picture, title, sub, icon in [
            ("cruzaste_la_meta.png", "¡CRUZASTE LA META!", "Elige la estrella que quieres ganar", "flag"),
            ("roba_estrella.png", "ROBA UNA ESTRELLA", "Elige la estrella que quieres robar", "hand")]:
        body = card(60, 20, 840, 560)
        body += '<rect x="60" y="20" width="840" height="110" rx="24" fill="%s"/>' % CARD_EDGE
        body += '<rect x="60" y="100" width="840" height="30" fill="%s"/>' % CARD_EDGE
        body += text(480, 88, title, 50, TITLE_FONT, "#FFD54A", "middle")
        body += text(480, 122, sub, 22, BODY_FONT, "#FFF6E5", "middle")
        if icon == "flag":
            for fx in (110, 850):
                body += '<path d="M%g,44 V112" stroke="#FFF6E5" stroke-width="5" stroke-linecap="round"/>' % fx
                for i in range(4):
                    for j in range(3):
                        col = "#FFFFFF" if (i + j) % 2 == 0 else INK
                        body += '<rect x="%g" y="%g" width="9" height="9" fill="%s"/>' % (fx + 2 + i * 9, 46 + j * 9, col)
        else:
            for fx in (110, 850):
                body += picto("hand", fx, 78, 56, "#FFD54A")
        body += slots
        add_svg(picture, 960, 640, body, shadow_filter() + ICON_DEFS)


def start_panel():
    body = card(180, 60, 600, 460)
    body += text(480, 116, "¿QUIÉN COMIENZA?", 44, TITLE_FONT, CARD_EDGE, "middle")
    for i in range(2):
        (nx, ny), (dx, dy) = WHO_NAMES[i], WHO_DICE[i]
        body += '<rect x="%g" y="%g" width="220" height="240" rx="20" fill="#EFE4CF" stroke="#D9C8A8" stroke-width="4"/>' % (
            nx - 110, flip(ny) - 32)
        body += '<rect id="who-name-%d" x="%g" y="%g" width="200" height="44" rx="22" fill="%s"/>' % (
            i, nx - 100, flip(ny) - 22, CARD_EDGE)
        body += '<circle id="who-die-%d" cx="%g" cy="%g" r="74" fill="#E2D3B5"/>' % (i, dx, flip(dy))
        body += '<ellipse cx="%g" cy="%g" rx="56" ry="12" fill="#000" opacity="0.15"/>' % (dx, flip(dy) + 56)
    body += text(476, flip(400), "VS", 40, BLACK_FONT, CARD_EDGE, "middle")
    body += '<rect id="who-result" x="230" y="%g" width="500" height="56" rx="28" fill="%s"/>' % (flip(WHO_WIN_Y) - 28, CARD_EDGE)
    body += text(480, 403, "Cada jugador tira el dado: empieza el número más alto", 19, BODY_FONT, INK, "middle")
    add_svg("quien_comienza.png", 960, 640, body, shadow_filter())

    # The lights put behind each die once the starter is known.
    body = """
<circle cx="85" cy="85" r="80" fill="url(#halo)"/>
<circle cx="85" cy="85" r="70" fill="none" stroke="{{fill}}" stroke-width="10"/>
<circle cx="85" cy="85" r="70" fill="none" stroke="#FFFFFF" stroke-width="3" opacity="0.7"/>"""
    defs = """<radialGradient id="halo"><stop offset="0.55" stop-color="{{fill}}" stop-opacity="0.9"/><stop offset="1" stop-color="{{fill}}" stop-opacity="0"/></radialGradient>"""
    add_template("light", 170, 170, body, defs)
    use_template("luz_verde.png", "light", (170, 170), fill="#39D353")
    use_template("luz_roja.png", "light", (170, 170), fill="#F0443A")


def prompt():
    body = """
<rect x="6" y="6" width="448" height="138" rx="69" fill="%s" opacity="0.92" filter="url(#shadow)"/>
<rect x="14" y="14" width="432" height="122" rx="61" fill="none" stroke="#FFD54A" stroke-width="4"/>
%s
%s
%s""" % (CARD_EDGE, picto("hand", 78, 78, 80, "#FFD54A"),
         text(288, 80, "HAZ CLIC o pulsa ESPACIO", 27, TITLE_FONT, "#FFFFFF"),
         text(284, 112, "para tirar el dado", 22, BODY_FONT, "#FFF6E5"))
    add_svg("toca_la_pantalla.png", 460, 150, body, shadow_filter() + ICON_DEFS)


def winner():
    # The winner's name is written at design (480, 504), on the plate at the top.
    rays = "".join(sector(360, 300, 300, a - 7, a + 7, 'fill="#FFE27A" fill-opacity="0.35"') for a in range(0, 360, 30))
    confetti = ""
    for i in range(36):
        c = COLOURS[i % 6][1]
        x = 40 + (i * 97) % 640
        y = 140 + (i * 53) % 330
        confetti += '<rect x="%d" y="%d" width="12" height="7" rx="2" fill="%s" transform="rotate(%d %d %d)"/>' % (
            x, y, c, (i * 37) % 180, x, y)
    body = """
%s
%s
<rect x="150" y="44" width="420" height="64" rx="32" id="winner-name" fill="%s" stroke="#FFD54A" stroke-width="5" filter="url(#shadow)"/>
<path d="M270,160 H450 V230 C450,290 410,320 360,320 C310,320 270,290 270,230Z" fill="url(#gold)" stroke="#8A5A00" stroke-width="6"/>
<path d="M270,180 C220,180 220,250 285,262 M450,180 C500,180 500,250 435,262" fill="none" stroke="#C98E0A" stroke-width="12" stroke-linecap="round"/>
<path d="M345,318 H375 V360 H345Z" fill="#C98E0A"/>
<rect x="300" y="356" width="120" height="26" rx="6" fill="url(#gold)" stroke="#8A5A00" stroke-width="4"/>
<polygon points="%s" fill="#FFFFFF" opacity="0.9"/>
%s""" % (rays, confetti, CARD_EDGE, star_points(360, 228, 34, 15),
         text(360, 460, "¡VICTORIA!", 84, BLACK_FONT, "#FFD54A", "middle", CARD_EDGE, 10))
    defs = ("""<linearGradient id="gold" x1="0" x2="1"><stop offset="0" stop-color="#FFE27A"/><stop offset="0.5" stop-color="#F2B824"/><stop offset="1" stop-color="#B97F00"/></linearGradient>"""
            + shadow_filter())
    add_svg("ganaste.png", 720, 520, body, defs)


def results():
    body = card(40, 20, 880, 600)
    body += '<rect x="40" y="20" width="880" height="60" rx="24" fill="%s"/>' % CARD_EDGE
    body += '<rect x="40" y="56" width="880" height="24" fill="%s"/>' % CARD_EDGE
    body += text(480, 66, "RESUMEN DE LA PARTIDA", 40, TITLE_FONT, "#FFD54A")
    for i, y in enumerate(RESULTS_ROWS):
        fill = "#F3E6CC" if i % 2 == 0 else "#FBF1DE"
        if i == 4:
            fill = "#FFE3A3"
        body += ('<rect id="results-row-%d" x="90" y="%g" width="780" height="48" rx="14" fill="%s"/>'
                 % (i, flip(y) - 24, fill))
    body += '<path d="M100,%g H860" stroke="%s" stroke-width="3" stroke-dasharray="10 6"/>' % (flip(338), CARD_EDGE)
    body += '<rect id="results-summary" x="90" y="%g" width="780" height="110" rx="20" fill="%s"/>' % (
        flip(263), "#2E9E5B")
    body += picto("coin", 820, flip(208), 70, "#000")
    add_svg("resumen_partida.png", 960, 640, body, shadow_filter() + COIN_SYMBOL)


COIN_SYMBOL = """
<symbol id="picto-coin" viewBox="-50 -50 100 100">
  <circle r="46" fill="#B97F00"/><circle r="40" fill="#F2B824"/><circle r="32" fill="none" stroke="#FFE27A" stroke-width="4"/>
  <text y="20" font-family="Roboto" font-weight="900" font-size="56" text-anchor="middle" fill="#8A5A00">Q</text>
</symbol>"""


def buttons():
    body = """
<g transform="translate(0 {{dy}})">
  <rect x="4" y="8" width="292" height="68" rx="34" fill="#000" opacity="0.3"/>
  <rect x="4" y="4" width="292" height="68" rx="34" fill="url(#tone)" stroke="{{edge}}" stroke-width="4"/>
  <rect x="22" y="10" width="256" height="22" rx="11" fill="#FFFFFF" opacity="0.25"/>
  %s
</g>""" % text(150, 50, "{{label}}", 32, TITLE_FONT, "#FFFFFF", "middle", "{{edge}}", 5)
    defs = """<linearGradient id="tone" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="{{top}}"/><stop offset="1" stop-color="{{bottom}}"/></linearGradient>"""
    add_template("button", 300, 84, body, defs)
    leave = ("#C96A4A", "#8E3B22", "#5A2412")
    leave2 = ("#A9553A", "#6E2C18", "#461B0C")
    go = ("#5DB8F0", "#1F7BC0", "#134C78")
    go2 = ("#3F9AD4", "#17609A", "#0D3A5E")
    for name, label, n, p in [("boton_menu_principal", "MENÚ PRINCIPAL", leave, leave2),
                              ("boton_tienda", "TIENDA", go, go2)]:
        use_template(name + "_1.png", "button", (300, 84), label=label, top=n[0], bottom=n[1], edge=n[2], dy=0)
        use_template(name + "_2.png", "button", (300, 84), label=label, top=p[0], bottom=p[1], edge=p[2], dy=2)
    # The pack screen loads this sheet too: its buttons (drawn with the menus' art) belong to it.
    sheets["botones_packs.plist"] = ["boton_menu_principal_1.png", "boton_menu_principal_2.png",
                                     "boton_tienda_1.png", "boton_tienda_2.png",
                                     "boton_jugar_1.png", "boton_jugar_2.png", "boton_ayuda_1.png", "boton_ayuda_2.png",
                                     "boton_ayuda_ok1.png", "boton_ayuda_ok2.png",
                                     "boton_volver_al_juego_1.png", "boton_volver_al_juego_2.png"]


# ------------------------------------------------------------------------------------------------ die
PIPS = {
    "1": [(0, 0)],
    "2a": [(-1, 1), (1, -1)],
    "2b": [(-1, -1), (1, 1)],
    "3a": [(-1, 1), (0, 0), (1, -1)],
    "3b": [(-1, -1), (0, 0), (1, 1)],
    "4": [(-1, -1), (1, -1), (-1, 1), (1, 1)],
    "5": [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)],
    "6a": [(-1, -1), (-1, 0), (-1, 1), (1, -1), (1, 0), (1, 1)],
    "6b": [(-1, -1), (0, -1), (1, -1), (-1, 1), (0, 1), (1, 1)],
}
# The face seen on the side of the cube while a face turns up (a neighbour on a real die).
SIDE_FACE = {"1": "2a", "2a": "3a", "2b": "6b", "3a": "5", "3b": "1", "4": "6a", "5": "4", "6a": "3b", "6b": "2b"}
DIE_SIDE = 66.0


def pips_path(face):
    """The pips of a face as one path of circles (r 6.2, 19 units apart): a frame carries the two faces
    it shows, not a library of all nine."""
    r = 6.2
    return " ".join("M%g,%g a%g,%g 0 1,0 %g,0 a%g,%g 0 1,0 %g,0Z" % (px * 19 - r, py * 19, r, r, 2 * r, r, r, -2 * r)
                    for (px, py) in PIPS[face])


def die():
    # One cube tipped towards the viewer by `tilt` about the horizontal axis, turned by `spin` in the
    # picture plane and lifted by `lift` (the bounce). The top face shows `face`, the front `side`
    # (the same drawing, darker).
    h = DIE_SIDE / 2
    face = ('<rect x="%g" y="%g" width="%g" height="%g" rx="14" fill="%%s" stroke="#3A2E25" stroke-width="4"/>'
            '<path d="%%s" fill="%s"/>' % (-h, -h, DIE_SIDE, DIE_SIDE, INK))
    body = """
<ellipse cx="60" cy="104" rx="{{shadow_rx}}" ry="9" fill="#000" opacity="0.3"/>
<g transform="translate(60 {{cy}}) rotate({{spin}}) scale({{zoom}})">
  <g transform="translate(0 {{side_y}}) scale(1 {{sin}})">%s</g>
  <g transform="translate(0 {{top_y}}) scale(1 {{cos}})">%s</g>
</g>""" % (face % ("#CFC3A8", "{{side_pips}}"), face % ("url(#top)", "{{face_pips}}"))
    defs = """
<linearGradient id="top" x1="0" x2="1" y1="0" y2="1"><stop offset="0" stop-color="#FFFDF6"/><stop offset="1" stop-color="#EFE6D2"/></linearGradient>
"""
    add_template("die", 120, 120, body, defs)


def die_frame(face, step):
    """Parameters of the die showing `face` at tumble step 13 (in the air, tipped) .. 0 (at rest)."""
    t = step / 13.0
    tilt = math.radians(78 * t)
    spin = 23.0 * step
    lift = 26 * abs(math.sin(step * math.pi / 6.5))
    size = 1.0 + 0.12 * t
    height = DIE_SIDE * (math.cos(tilt) + math.sin(tilt))
    return dict(face_pips=pips_path(face), side_pips=pips_path(SIDE_FACE[face]), spin="%.1f" % spin, zoom="%.3f" % size,
                cos="%.4f" % max(math.cos(tilt), 0.001), sin="%.4f" % max(math.sin(tilt), 0.001),
                top_y="%.2f" % (-(height / 2) + DIE_SIDE * math.cos(tilt) / 2),
                side_y="%.2f" % (height / 2 - DIE_SIDE * math.sin(tilt) / 2),
                cy="%.1f" % (58 - lift), shadow_rx="%.1f" % (40 - lift * 0.6))


def dice():
    die()
    groups = {
        "dado1.plist": [("dado1", "1", range(14))],
        "dado2.plist": [("dado2a", "2a", range(14)), ("dado2b", "2b", (5, 7, 9, 11, 13))],
        "dado3.plist": [("dado3a", "3a", range(14)), ("dado3b", "3b", (5, 7, 9, 11, 13))],
        "dado4.plist": [("dado4", "4", range(14))],
        "dado5.plist": [("dado5", "5", range(14))],
        "dado6.plist": [("dado6a", "6a", range(14)), ("dado6b", "6b", (5,))],
    }
    for sheet, families in groups.items():
        frames = []
        for prefix, face, steps in families:
            for step in steps:
                name = "%s_%02d.png" % (prefix, step)
                use_template(name, "die", (120, 120), **die_frame(face, step))
                frames.append(name)
        sheets[sheet] = frames


def coin():
    # A gold disc turning about its vertical axis: `sx` squeezes the face, `rim` shows the edge.
    body = """
<g transform="translate(28 28)">
  <ellipse cx="{{rim}}" cy="1.5" rx="{{rx}}" ry="25" fill="#8A5A00"/>
  <g transform="scale({{sx}} 1)">
    <circle r="25" fill="#B97F00"/>
    <circle r="21.5" fill="url(#gold)"/>
    <circle r="17" fill="none" stroke="#FFE27A" stroke-width="2.2"/>
    %s
  </g>
</g>""" % text(0, 10.5, "Q", 29, BLACK_FONT, "#8A5A00")
    defs = """<linearGradient id="gold" x1="0" x2="1" y1="0" y2="1"><stop offset="0" stop-color="#FFE890"/><stop offset="0.5" stop-color="#F2B824"/><stop offset="1" stop-color="#C98E0A"/></linearGradient>"""
    add_template("coin", 56, 56, body, defs)
    frames = []
    for k in range(7):
        a = math.radians(k * 180.0 / 7)
        sx = max(abs(math.cos(a)), 0.06)
        rim = 3.0 * math.sin(a) * (1 if math.cos(a) >= 0 else -1)
        name = "moneda_quenal_%d.png" % k
        use_template(name, "coin", (56, 56), sx="%.3f" % sx, rx="%.2f" % (25 * sx + 0.01), rim="%.2f" % rim)
        frames.append(name)
    sheets["moneda_quenal.plist"] = frames


# ---------------------------------------------------------------------------------------------- board
def pts_svg(poly):
    return " ".join("%.2f,%.2f" % (x, flip(y)) for x, y in poly)


def board():
    places = bg.read_places()
    tiles = bg.tiles(places)
    outer = bg.contour(places, "outer")
    inner = bg.contour(places, "inner")
    body = '<rect width="960" height="640" fill="url(#felt)"/>\n'
    # The ring's wooden frame and its shadow.
    ring = "M%s Z M%s Z" % (pts_svg(outer).replace(" ", " L"), pts_svg(inner).replace(" ", " L"))
    body += '<path d="%s" fill="#000" opacity="0.3" fill-rule="evenodd" transform="translate(0 7)"/>\n' % ring
    body += '<path d="%s" fill="#3B2A1E" fill-rule="evenodd" stroke="#3B2A1E" stroke-width="14" stroke-linejoin="round"/>\n' % ring
    for q in range(bg.SQUARES):
        c = SQUARE_COLOURS[q]
        _, fill, edge, light = COLOURS[c]
        d = "M" + pts_svg(tiles[q]).replace(" ", " L") + " Z"
        body += '<path id="square-%d" class="square" d="%s" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>\n' % (
            q, d, fill, edge)
        body += '<path d="%s" fill="url(#sheen)"/>\n' % d
    for q in range(bg.SQUARES):
        c = SQUARE_COLOURS[q]
        _, fill, edge, light = COLOURS[c]
        x, y = places[q][0]
        k = bg.pin_scale(q)
        if q in STAR_SQUARES:
            body += '<polygon points="%s" fill="#FFFFFF" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>\n' % (
                star_points(x, flip(y), 27 * k, 13 * k), edge)
            body += picto(PICTOS[c], x, flip(y) + 1.5 * k, 17 * k, edge, 'id="mark-%d"' % q) + "\n"
        else:
            body += boxed_picto(PICTOS[c], x, flip(y), 28 * k, "#FFFFFF", 0.9, 'id="mark-%d"' % q) + "\n"
    body += start_line(places, tiles)
    body += travel_arrows(places)
    body += centre_and_panels()
    defs = ("""
%s
<linearGradient id="sheen" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#FFFFFF" stop-opacity="0.28"/><stop offset="0.55" stop-color="#FFFFFF" stop-opacity="0"/><stop offset="1" stop-color="#000" stop-opacity="0.12"/></linearGradient>
<filter id="blur" x="-5%%" y="-5%%" width="110%%" height="110%%"><feGaussianBlur stdDeviation="5"/></filter>
""" % felt_gradient()) + shadow_filter() + PICTO_DEFS + COIN_SYMBOL
    write(os.path.join(OUT, "tablero_vacio.svg"), svg(960, 640, body, defs))
    pictures["tablero_vacio.png"] = {"svg": "game/tablero_vacio.svg", "size": [960, 640]}


def felt_gradient():
    """The felt (a radial gradient, radius 0.7) darkened by the vignette (black from 0.6 to 1 of radius
    0.75, up to 45 %), folded into one gradient: two full-screen gradients cost twice one."""
    felt = [(0.0, "#2A664C"), (0.6, FELT), (1.0, "#143326")]
    rgb = lambda c: [int(c[i:i + 2], 16) for i in (1, 3, 5)]

    def felt_at(t):
        t = min(max(t, 0.0), 1.0)
        for (t0, c0), (t1, c1) in zip(felt, felt[1:]):
            if t <= t1:
                f = (t - t0) / (t1 - t0)
                return [a + (b - a) * f for a, b in zip(rgb(c0), rgb(c1))]
        return rgb(felt[-1][1])

    def vignette_at(t):
        return 0.45 * min(max((t - 0.6) / 0.4, 0.0), 1.0)

    # Offsets along the vignette's radius; dense where the product of the two ramps curves.
    offsets = sorted(set([round(i / 40.0, 4) for i in range(41)] + [0.56, 0.6, 0.9333]))
    stops = ""
    for u in offsets:
        c = felt_at(u * 0.75 / 0.7)
        a = vignette_at(u)
        stops += '<stop offset="%g" stop-color="#%02X%02X%02X"/>' % ((u,) + tuple(int(round(v * (1 - a))) for v in c))
    return '<radialGradient id="felt" cx="0.5" cy="0.5" r="0.75">%s</radialGradient>' % stops


def start_line(places, tiles):
    """A chequered line across the track where a lap ends (the far edge of the start square), and
    the word SALIDA beside it."""
    q = START_SQUARE
    poly = tiles[q]
    # The boundary towards square 12 is the tile's third and fourth point (outer, then inner).
    a, b = poly[1], poly[2]
    out = ""
    n = 8
    dx, dy = (b[0] - a[0]) / n, (b[1] - a[1]) / n
    ln = math.hypot(dx, dy)
    # Step back along the track by the checker size for the second row.
    bx, by = places[q - 1][0][0] - places[q + 1][0][0], places[q - 1][0][1] - places[q + 1][0][1]
    lb = math.hypot(bx, by)
    bx, by = bx / lb * ln, by / lb * ln
    for row in range(2):
        for i in range(n):
            col = "#FFFFFF" if (i + row) % 2 == 0 else INK
            p0 = (a[0] + dx * i + bx * row, a[1] + dy * i + by * row)
            quad = [p0, (p0[0] + dx, p0[1] + dy), (p0[0] + dx + bx, p0[1] + dy + by), (p0[0] + bx, p0[1] + by)]
            out += '<polygon points="%s" fill="%s"/>' % (pts_svg(quad), col)
    x, y = places[q][0]
    out += '\n<g transform="translate(%g %g)">' % (x - 95, flip(y) + 4)
    out += '<rect x="-42" y="-20" width="84" height="34" rx="10" fill="%s" stroke="#FFFFFF" stroke-width="2.5"/>' % INK
    out += text(0, 5, "SALIDA", 20, TITLE_FONT, "#FFFFFF")
    out += '<path d="M44,-3 L58,-3 L58,-10 L70,0 L58,10 L58,3 L44,3Z" fill="#FFFFFF"/></g>\n'
    return out


def travel_arrows(places):
    """Chevrons inside the ring, one pair per side, pointing the way the pins travel."""
    out = ""
    sides = bg.sides(places)
    for i in range(6):
        sq = bg.side_squares(i)
        first, last = places[sq[0]][0], places[sq[-1]][0]
        tx, ty = last[0] - first[0], last[1] - first[1]
        lt = math.hypot(tx, ty)
        tx, ty = tx / lt, ty / lt
        c, d, n = sides[i]
        mid = ((first[0] + last[0]) / 2, (first[1] + last[1]) / 2)
        depth = bg.SIDE_DEPTH[i][1] + 22
        for offset in (-24, 24):
            cx = mid[0] - n[0] * depth + tx * offset
            cy = mid[1] - n[1] * depth + ty * offset
            ang = math.degrees(math.atan2(-ty, tx))
            out += ('<path d="M-8,-9 L4,0 L-8,9" fill="none" stroke="#F5E9C8" stroke-width="5" stroke-linecap="round" '
                    'stroke-linejoin="round" opacity="0.6" transform="translate(%.2f %.2f) rotate(%.1f)"/>\n'
                    % (cx, flip(cy), ang))
    return out


def centre_and_panels():
    out = ""
    # The centre: the game's name over the six pictograms; the die lands just below it.
    out += '<ellipse cx="480" cy="320" rx="250" ry="150" fill="#000" opacity="0.12"/>\n'
    out += text(480, flip(430), "BRIVANTA", 72, BLACK_FONT, "#FFF6E5", "middle", "#143326", 10, 'letter-spacing="4"')
    for c in range(6):
        x = 480 + (c - 2.5) * 52
        out += '<circle cx="%g" cy="%g" r="21" fill="%s" stroke="%s" stroke-width="2.5"/>' % (
            x, flip(378), COLOURS[c][1], COLOURS[c][2])
        out += picto(PICTOS[c], x, flip(378), 28, "#FFFFFF")
    out += '\n<ellipse cx="480" cy="%g" rx="86" ry="64" fill="#183D2E" stroke="#2F7357" stroke-width="3"/>\n' % flip(300)
    # Coin counter at the top left: the coin (43, 600) and its balance from x 86.
    out += '<rect x="14" y="%g" width="200" height="46" rx="23" fill="#000" opacity="0.35"/>\n' % (flip(600) - 23)
    # The two player panels: the large pin stands on a pedestal, the name on a plate.
    for (x, y) in PLAYER_PINS:
        out += '<ellipse cx="%g" cy="%g" rx="34" ry="11" fill="#000" opacity="0.35"/>' % (x, flip(y) + 2)
        out += '<ellipse cx="%g" cy="%g" rx="30" ry="9" fill="none" stroke="#F5E9C8" stroke-width="2" opacity="0.6"/>\n' % (
            x, flip(y))
    for (x, y) in PLAYER_NAMES:
        out += ('<rect x="%g" y="%g" width="250" height="36" rx="18" fill="#5E8C74" stroke="#2F5A45" stroke-width="3"/>\n'
                % (x - 125, flip(y) - 18))
    return out


# ---------------------------------------------------------------------------------------------- write
GAME_SCREEN = [
    "tablero_vacio.png", "quien_comienza.png", "luz_verde.png", "luz_roja.png", "toca_la_pantalla.png",
    "elige_categoria.png", "cruzaste_la_meta.png", "roba_estrella.png", "ganaste.png", "resumen_partida.png",
    "respuesta_correcta.png", "respuesta_incorrecta.png", "fuera_de_tiempo.png",
    "respuesta_correcta_computador.png", "respuesta_incorrecta_computador.png",
] + ["pregunta_%s%s.png" % (c[0], k) for c in COLOURS[:6] for k in ("", "_dos")] \
  + ["pregunta_%s_computador%s.png" % (c[0], k) for c in COLOURS[:6] for k in ("", "_dos")] \
  + ["barra_%s.png" % c[0] for c in COLOURS[:6]] + ["ganaste_%s.png" % c[0] for c in COLOURS[:6]] \
  + ["ficha_%s.png" % c[0] for c in COLOURS[:6]] \
  + ["pins.plist", "stars.plist", "correct_incorrect.plist", "moneda_quenal.plist", "botones_packs.plist",
     "dado1.plist", "dado2.plist", "dado3.plist", "dado4.plist", "dado5.plist", "dado6.plist"]


def main():
    pins()
    stars()
    quiz()
    feedback()
    category_panel()
    star_panels()
    start_panel()
    prompt()
    winner()
    results()
    buttons()
    dice()
    coin()
    board()
    catalogue = {
        "templates": dict(sorted(templates.items())),
        "pictures": dict(sorted(pictures.items())),
        "sheets": dict(sorted(sheets.items())),
        "screens": {"game": GAME_SCREEN},
    }
    write(os.path.join(ART, "game.json"), json.dumps(catalogue, indent=1, ensure_ascii=False) + "\n")
    print("%d pictures, %d templates, %d sheets" % (len(pictures), len(templates), len(sheets)))


if __name__ == "__main__":
    main()
