#!/usr/bin/env python3
"""Writes the menus' and panels' art: assets/art/menus/*.svg, the templates in
assets/art/menus/templates/ and the catalogue part assets/art/menus.json.

It shares the game screen's visual language (game_style.py: colours, pictograms, cards, type) and
places every picture's parts from the same design points as foundation/Layout.cpp (copied below as
the layout code names them). Run it after changing either; labels are sized with the real fonts.
"""
import json
import os

from catalogue_writer import CatalogueWriter, flip, write

import font_metrics as fm
from game_style import (CARD, CARD_EDGE, COLOURS, FELT, INK, PICTO_DEFS, PICTOS, SVG_HEAD, TITLE_FONT, BLACK_FONT,
                        BODY_FONT, card, desaturate, drop_shadow, picto)
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "assets", "art")
OUT = os.path.join(ART, "menus")
TPL = os.path.join(OUT, "templates")

# Design points of foundation/Layout.cpp (x, y with y upwards) that the pictures are drawn around.
PAUSE_BUTTON_YS = [240, 310, 380, 450]          # continue, sounds, rules, leave (at x 480)
HOME_BUTTON = (917, 600)
COIN_BUTTON = (43, 600)
CONFIRM_BUTTONS = [(290, 240), (686, 240)]      # leave / stay, new / resume
MESSAGE_Y = 420                                  # message box text centre
MODE_BUTTONS = [(310, 360), (630, 360)]          # drawn at 1.3 x the sprite scale
MODE_PANEL_BOTTOM = 72                           # the mode menu's panel, grown for its third choice
OPTIONS_PLATE = (230, 85, 730, 465)              # x0, y0, x1, y1: round the options column (480, 275)
SOUND_MUSIC_Y, SOUND_MUSIC_GAP = 380, 10
SOUND_FX_Y, SOUND_BAR_Y, SOUND_BACK_Y = 270, 472, 165
SLIDER_MIN_X, SLIDER_LENGTH = 354, 252
NAME_FIELD_SINGLE_Y, NAME_FIELD_MULTI_Y, NAME_FIELD_WIDTH = 508, 467, 455
PLAYER_LABEL_Y = 400
LEVEL_ROW_Y, PINS_MULTI_Y, PINS_SINGLE_Y = 180, 240, 355
OK_BUTTON = (855, 154)
# Where the setup screens put the confirm button (screens/menus/flow/PlayerNameScene.cpp): inside the
# panel's right edge, and in the one-player form under the level row, which fills the panel's width.
OK_BUTTON_SINGLE, OK_BUTTON_MULTI = (790, 86), (790, 154)
TEXT_TITLE_Y = 545
TEXT_AREA = (130, 500, 700, 240)                 # top left x, y, width, height
SHOP_VC = (120, 75)
SHOP_CONTINUE = (928, 75)                         # right end of the continue button
SHOP_TAB_RECTS = [(48, 544, 168, 45), (450, 544, 230, 45), (248, 544, 168, 45)]
SHOP_HELP_AREA = (60, 570, 780, 420)
SHOP_CLOSE = (885, 558)
SHOP_LIST = (42, 526, 876, 376)
SHOP_LIST_OFFSET = 6
LOGIN_FIELD_WIDTH = 485
LOGIN = {
    "fb": (264, 255), "tg": (543, 255), "cancel": (359, 146),
    "pass": (120, 276), "pass_cancel": (608, 276), "pass_new": (128, 175), "pass_existent": (473, 175),
    "create": (191, 197), "create_cancel": (524, 197), "create_existent": (77, 102), "create_forgot": (459, 102),
    "login": (201, 218), "login_cancel": (524, 218), "login_new": (102, 115), "login_forgot": (432, 115),
    "create_pass": (596, 404), "create_pass2": (596, 329), "create_mail": (541, 481),
    "login_mail": (552, 434), "login_pass": (610, 354), "pass_mail": (559, 413),
}
# Sizes the layout depends on: pack pictures overlap by 20 units in the list, and four of them
# exactly fill the list's width, so the difficulty tab does not scroll and the themes tab does.
PACK_SIZE = (234, 370)
PIN_SIZE, PIN_SELECT_SCALE = (48, 96), 0.7

# Button tones by role: (top, bottom, edge) of the normal look. The blue and red-brown ones are the
# game screen's (its "button" template); pressed is one tone darker.
GO = ("#5DB8F0", "#1F7BC0", "#134C78")
GO_PRESSED = ("#3F9AD4", "#17609A", "#0D3A5E")
LEAVE = ("#C96A4A", "#8E3B22", "#5A2412")
LEAVE_PRESSED = ("#A9553A", "#6E2C18", "#461B0C")
PLAY = ("#6CCB5F", "#2E8B3A", "#1B5424")
SETTINGS = ("#FFB347", "#E0701A", "#8A420A")
RING = "#FFE35A"
PLATE = "#4A2E1C"   # dark plates under the texts the screens draw (white labels)
PAPER = "#FFFDF7"   # light recess under the scrolling texts (grey paragraphs)
TAN = "#EFE4CF"
TAN_EDGE = "#D9C8A8"


def darker(tone, k=0.8):
    def d(c):
        r, g, b = (int(c[i:i + 2], 16) for i in (1, 3, 5))
        return "#%02X%02X%02X" % (int(r * k), int(g * k), int(b * k))
    return tuple(d(c) for c in tone)


def pressed(tone):
    return {GO: GO_PRESSED, LEAVE: LEAVE_PRESSED}.get(tone) or darker(tone)


def disabled(tone):
    return tuple(desaturate(c) for c in tone)


def svg(w, h, body, defs=""):
    return SVG_HEAD.format(w=w, h=h) + "<defs>" + defs + "</defs>\n" + body + "\n</svg>\n"


# One writer for this part of the catalogue; the rest of the script uses its names.
_catalogue = CatalogueWriter(ART, "menus", svg, unique=True)
pictures, templates, sheets = _catalogue.pictures, _catalogue.templates, _catalogue.sheets
add_template, add_svg, use_template = _catalogue.add_template, _catalogue.add_svg, _catalogue.use_template


def tone_params(tone, state):
    """Parameters of a button state: normal, pressed (darker, 2 units lower), off (desaturated,
    half transparent) or glow (normal with a bright ring)."""
    if state == "pressed":
        tone = pressed(tone)
    elif state == "off":
        tone = disabled(tone)
    top, bottom, edge = tone
    return {"top": top, "bottom": bottom, "edge": edge, "dy": 2 if state == "pressed" else 0,
            "opacity": 0.5 if state == "off" else 1, "ring": 1 if state == "glow" else 0}


TONE_DEFS = ('<linearGradient id="tone" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="{{top}}"/>'
             '<stop offset="1" stop-color="{{bottom}}"/></linearGradient>')


def pill(w, h, m, inner=""):
    """A rounded pill of the button tone inside a w x h picture with margin m (room for the
    ring, the shadow and the pressed shift)."""
    bw, bh = w - 2 * m, h - 2 * m - 6
    r = bh / 2
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="none" stroke="%s" stroke-width="%g" opacity="{{ring}}"/>'
            % (m / 2, m / 2, w - m, bh + m, r + m / 2, RING, m * 0.9) +
            '<g opacity="{{opacity}}"><g transform="translate(0 {{dy}})">'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#000" opacity="0.3"/>' % (m, m + 4, bw, bh, r) +
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#tone)" stroke="{{edge}}" stroke-width="4"/>'
            % (m, m, bw, bh, r) +
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#FFFFFF" opacity="0.25"/>'
            % (m + r * 0.5, m + 6, bw - r, bh * 0.32, bh * 0.16) + inner + "</g></g>")


def num(v):
    return "%.2f" % v if isinstance(v, (int, float)) else str(v)


def text(x, y, s, size, font=TITLE_FONT, fill="#FFFFFF", anchor="middle", stroke=None, stroke_w=0, extra=""):
    """game_style's text, also for coordinates and sizes that are template parameters; the
    outline is a copy drawn first, so it stays outside the letters."""
    common = 'x="%s" y="%s" %s font-size="%s" text-anchor="%s"' % (num(x), num(y), font, num(size) if not isinstance(size, int) else size, anchor)
    s = escape(s)
    out = ""
    if stroke:
        out = ('<text %s fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" %s>%s</text>'
               % (common, stroke, stroke, stroke_w, extra, s))
    return out + '<text %s fill="%s" %s>%s</text>' % (common, fill, extra, s)


def label_text(x, y, size_param, s="{{label}}", anchor="middle"):
    return text(x, y, s, size_param, TITLE_FONT, "#FFFFFF", anchor, "{{edge}}", 5)


def button_family(name, w, h, m=6, lines=1, icon_w=0):
    """A template for labelled pills of one size; the label's size is a parameter (fitted to the
    words), so every button of the family shares one small source."""
    bh = h - 2 * m - 6
    cy = m + bh / 2
    cx = m + icon_w + (w - 2 * m - icon_w) / 2
    inner = ""
    if icon_w:
        inner += picto("{{icon}}", m + 12 + icon_w / 2, cy, min(icon_w, bh - 12), "#FFFFFF")
    if lines == 1:
        inner += label_text(cx, "{{ty}}", "{{fs}}")
    else:
        inner += label_text(cx, "{{ty}}", "{{fs}}", "{{label}}") + label_text(cx, "{{ty2}}", "{{fs}}", "{{label2}}")
    add_template(name, w, h, pill(w, h, m, inner), TONE_DEFS + (ICONS if icon_w else ""))
    return {"w": w, "h": h, "m": m, "lines": lines, "icon_w": icon_w, "name": name}


def labelled(picture, family, tone, state, label, size=30):
    w, h, m = family["w"], family["h"], family["m"]
    bh = h - 2 * m - 6
    room = w - 2 * m - family["icon_w"] - bh * (0.45 if family["icon_w"] else 0.6) - (16 if family["icon_w"] else 0)
    if family["lines"] == 2:
        size = min(size, bh * 0.4)
    cy = m + bh / 2
    p = tone_params(tone, state)
    if family["lines"] == 1:
        s = fm.fit(label, fm.TITLE, room, size)
        p.update(label=label, fs=s, ty="%.1f" % (cy + s * 0.35))
    else:
        l1, l2 = label
        s = min(fm.fit(l1, fm.TITLE, room, size), fm.fit(l2, fm.TITLE, room, size))
        p.update(label=l1, label2=l2, fs=s, ty="%.1f" % (cy - s * 0.55 + s * 0.35), ty2="%.1f" % (cy + s * 0.55 + s * 0.35))
    if family["icon_w"]:
        p["icon"] = family["icon"] if "icon" in family else "none"
    use_template(picture, family["name"], (w, h), **p)
    return p


# Small white icons of the buttons (100 x 100 boxes, drawn in currentColor).
ICONS = """
<symbol id="picto-none" viewBox="-50 -50 100 100"/>
<symbol id="picto-home" viewBox="-50 -50 100 100">
  <path d="M-38,0 L0,-36 L38,0 M-26,-10 V36 H-8 V12 H8 V36 H26 V-10" fill="none" stroke="currentColor" stroke-width="10" stroke-linejoin="round" stroke-linecap="round"/>
</symbol>
<symbol id="picto-help" viewBox="-50 -50 100 100">
  <path fill="currentColor" d="M-22,-16 C-22,-34 -10,-42 2,-42 C18,-42 28,-32 28,-18 C28,-4 18,2 12,6 C6,10 6,14 6,20 L-8,20 C-8,10 -6,2 4,-6
     C10,-10 12,-14 12,-18 C12,-24 8,-28 2,-28 C-4,-28 -8,-22 -8,-16Z M-10,28 H8 V44 H-10Z"/>
</symbol>
<symbol id="picto-tick" viewBox="-50 -50 100 100">
  <path d="M-30,2 L-8,24 L32,-22" fill="none" stroke="currentColor" stroke-width="16" stroke-linecap="round" stroke-linejoin="round"/>
</symbol>
<symbol id="picto-speaker" viewBox="-50 -50 100 100">
  <path d="M-40,-14 H-22 L2,-36 V36 L-22,14 H-40Z" fill="currentColor" stroke="currentColor" stroke-width="4" stroke-linejoin="round"/>
  <path d="M14,-16 Q24,0 14,16 M24,-28 Q42,0 24,28" fill="none" stroke="currentColor" stroke-width="7" stroke-linecap="round"/>
</symbol>
<symbol id="picto-mute" viewBox="-50 -50 100 100">
  <path d="M-40,-14 H-22 L2,-36 V36 L-22,14 H-40Z" fill="currentColor" stroke="currentColor" stroke-width="4" stroke-linejoin="round"/>
  <path d="M14,-16 L42,16 M42,-16 L14,16" fill="none" stroke="currentColor" stroke-width="8" stroke-linecap="round"/>
</symbol>
<symbol id="picto-social" viewBox="-50 -50 100 100">
  <circle cx="-22" cy="0" r="13" fill="currentColor"/><circle cx="24" cy="-26" r="13" fill="currentColor"/>
  <circle cx="24" cy="26" r="13" fill="currentColor"/>
  <path d="M-22,0 L24,-26 M-22,0 L24,26" stroke="currentColor" stroke-width="7"/>
</symbol>
<symbol id="picto-mail" viewBox="-50 -50 100 100">
  <rect x="-42" y="-28" width="84" height="58" rx="6" fill="none" stroke="currentColor" stroke-width="8"/>
  <path d="M-38,-24 L0,8 L38,-24" fill="none" stroke="currentColor" stroke-width="8" stroke-linejoin="round"/>
</symbol>
"""


# ------------------------------------------------------------------------------------------- buttons
def buttons():
    pause = button_family("button_pause", 340, 66)
    wide = button_family("button_wide", 260, 66)
    small = button_family("button_small", 150, 78, lines=2)
    ok = button_family("button_ok", 120, 84)
    social = dict(button_family("button_icon", 268, 84, lines=2, icon_w=46))
    frames = []

    def family_pair(base, fam, tone, label, suffix=("", "_2"), size=30):
        labelled(base + suffix[0] + ".png", fam, tone, "normal", label, size)
        labelled(base + suffix[1] + ".png", fam, tone, "pressed", label, size)
        return [base + suffix[0] + ".png", base + suffix[1] + ".png"]

    # The pause menu's column (70 units apart) and the leave confirmation.
    frames += family_pair("ir_al_menu_principal", pause, LEAVE, "IR AL MENÚ PRINCIPAL")
    frames += family_pair("volver_al_juego", pause, PLAY, "VOLVER AL JUEGO")
    frames += family_pair("boton_sonidos", pause, SETTINGS, "SONIDOS")
    frames += family_pair("boton_reglamento", pause, SETTINGS, "REGLAMENTO")
    # The mode menu's resume question, the sound panel's back button, the message boxes' button.
    for base, tone, label in [("boton_nuevo", PLAY, "NUEVO"), ("boton_retomar", GO, "RETOMAR")]:
        for suffix, state in [("", "normal"), ("_2", "pressed")]:
            p = tone_params(tone, state)
            use_template(base + suffix + ".png", "button", (300, 84), label=label, top=p["top"], bottom=p["bottom"],
                         edge=p["edge"], dy=p["dy"])
            frames.append(base + suffix + ".png")
    frames += family_pair("volver", wide, LEAVE, "VOLVER")
    frames += family_pair("boton_continuar", wide, GO, "CONTINUAR")
    # The player setup's confirm button: normal, pressed ("_3") and disabled.
    labelled("boton_ok2_1.png", ok, PLAY, "normal", "OK", 40)
    labelled("boton_ok2_3.png", ok, PLAY, "pressed", "OK", 40)
    labelled("boton_ok2_off.png", ok, PLAY, "off", "OK", 40)
    frames += ["boton_ok2_1.png", "boton_ok2_3.png", "boton_ok2_off.png"]
    frames += round_buttons()
    frames += mode_buttons()
    sheets["buttons.plist"] = frames

    # The pack screen's play and back-to-game buttons match the game screen's 300 x 84 ones that
    # replace them (its "button" template), so the help button moves by the same width.
    for base, tone, label in [("boton_jugar", PLAY, "JUGAR"), ("boton_volver_al_juego", PLAY, "VOLVER AL JUEGO")]:
        for suffix, state in [("_1", "normal"), ("_2", "pressed")]:
            p = tone_params(tone, state)
            lab = label
            use_template(base + suffix + ".png", "button", (300, 84), label=lab, top=p["top"], bottom=p["bottom"],
                         edge=p["edge"], dy=p["dy"])

    # The log-in screens.
    login = []
    login += family_pair("boton_cancelar", wide, LEAVE, "CANCELAR", ("_1", "_2"))
    login += family_pair("btn_iniciar_sesion", wide, GO, "INICIAR SESIÓN", ("_1", "_2"))
    login += family_pair("btn_crear_usuario", wide, PLAY, "CREAR USUARIO", ("_1", "_2"))
    login += family_pair("btn_olvide_contrasena", wide, SETTINGS, "OLVIDÉ MI CONTRASEÑA", ("_1", "_2"))
    login += family_pair("btn_usuario_nuevo", small, SETTINGS, ("USUARIO", "NUEVO"), ("_1", "_2"))
    login += family_pair("btn_usuario_existente", small, SETTINGS, ("USUARIO", "EXISTENTE"), ("_1", "_2"))
    login += family_pair("btn_recuperar_contrasena", small, GO, ("RECUPERAR", "CONTRASEÑA"), ("_1", "_2"))
    # A neutral social sign-in (no other company's mark) and the e-mail method.
    login += family_pair("boton_facebook", dict(social, icon="social"), GO, ("CONTINUAR CON", "RED SOCIAL"), ("_1", "_2"))
    login += family_pair("boton_email", dict(social, icon="mail"), PLAY, ("CONTINUAR CON", "EMAIL"), ("_1", "_2"))
    sheets["botones_login.plist"] = login


def round_buttons():
    """Round icon buttons: home (pause), the pack screen's help and the help's close button."""
    d, m = 84, 6
    r = (d - 2 * m - 6) / 2
    cx, cy = d / 2, m + r
    body = ('<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="5" opacity="{{ring}}"/>' % (cx, cy, r + 3, RING) +
            '<g opacity="{{opacity}}"><g transform="translate(0 {{dy}})">'
            '<circle cx="%g" cy="%g" r="%g" fill="#000" opacity="0.3"/>' % (cx, cy + 4, r) +
            '<circle cx="%g" cy="%g" r="%g" fill="url(#tone)" stroke="{{edge}}" stroke-width="4"/>' % (cx, cy, r) +
            '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#FFFFFF" opacity="0.25"/>' % (cx, cy - r * 0.5, r * 0.6, r * 0.3) +
            picto("{{icon}}", cx, cy + 1, r * 1.1, "{{edge}}", 'transform="translate(1.5 2)"') +
            picto("{{icon}}", cx, cy + 1, r * 1.1, "#FFFFFF") + "</g></g>")
    add_template("button_round", d, d, body, TONE_DEFS + ICONS)
    out = []
    for name, tone, icon in [("boton_home", SETTINGS, "home"), ("boton_ayuda", SETTINGS, "help"),
                             ("boton_ayuda_ok", PLAY, "tick")]:
        names = {"boton_home": ("boton_home.png", "boton_home_presionado.png"),
                 "boton_ayuda": ("boton_ayuda_1.png", "boton_ayuda_2.png"),
                 "boton_ayuda_ok": ("boton_ayuda_ok1.png", "boton_ayuda_ok2.png")}[name]
        for pic, state in zip(names, ("normal", "pressed")):
            use_template(pic, "button_round", (d, d), icon=icon, **tone_params(tone, state))
        if name == "boton_home":
            out += list(names)
    return out


MODE_ICONS = """
<symbol id="picto-person" viewBox="-50 -50 100 100">
  <circle cx="0" cy="-22" r="20" fill="currentColor"/>
  <path d="M-34,46 C-34,10 -20,2 0,2 C20,2 34,10 34,46Z" fill="currentColor"/>
</symbol>
"""


def mode_buttons():
    """The mode menu's two picture buttons (their words are labels under them): a person against
    the computer, and a group of people around one device."""
    w, h, m = 180, 150, 6
    bw, bh = w - 2 * m, h - 2 * m - 6
    body = ('<g transform="translate(0 {{dy}})">'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="26" fill="#000" opacity="0.3"/>' % (m, m + 5, bw, bh) +
            '<rect x="%g" y="%g" width="%g" height="%g" rx="26" fill="url(#tone)" stroke="{{edge}}" stroke-width="4"/>'
            % (m, m, bw, bh) +
            '<rect x="%g" y="%g" width="%g" height="%g" rx="14" fill="#FFFFFF" opacity="0.2"/>' % (m + 14, m + 8, bw - 28, 34) +
            '<use xlink:href="#{{art}}"/></g>')
    single = ('<g id="single">' + picto("person", 50, 80, 60, "{{edge}}", 'transform="translate(2 3)"') +
              picto("person", 50, 80, 60, "#FFFFFF") + text(90, 88, "VS", 20, BLACK_FONT, "#FFFFFF", "middle", "{{edge}}", 5) +
              picto("computer", 132, 78, 56, "{{edge}}", 'transform="translate(2 3)"') +
              picto("computer", 132, 78, 56, "#FFFFFF") + "</g>")
    group = '<g id="group">'
    for x, y, s in [(52, 70, 50), (128, 70, 50), (90, 80, 66)]:
        group += picto("person", x, y, s, "{{edge}}", 'transform="translate(2 3)"') + picto("person", x, y, s, "#FFFFFF")
    group += "</g>"
    from game_style import ICON_DEFS
    add_template("button_mode", w, h, body, TONE_DEFS + MODE_ICONS + ICON_DEFS + single + group)
    # <use> of a group defined with template placeholders inside defs keeps them filled in.
    out = []
    for base, art, tone in [("btn_human_computer", "single", GO), ("btn_multiplayer", "group", PLAY)]:
        for suffix, state in [("_1", "normal"), ("_2", "pressed")]:
            p = tone_params(tone, state)
            use_template(base + suffix + ".png", "button_mode", (w, h), art=art, top=p["top"], bottom=p["bottom"],
                         edge=p["edge"], dy=p["dy"])
            out.append(base + suffix + ".png")
    return out


# ---------------------------------------------------------------------------------------- sound panel
MUSIC_ICONS = """
<symbol id="picto-jazz" viewBox="-50 -50 100 100">
  <path d="M-26,26 a12,10 0 1,1 0,-0.1Z M30,16 a12,10 0 1,1 0,-0.1Z" fill="currentColor" transform="translate(-10 4)"/>
  <path d="M-24,30 V-34 L32,-44 V20" fill="none" stroke="currentColor" stroke-width="7" stroke-linejoin="round" transform="translate(-10 0)"/>
  <path d="M-24,-20 L32,-30" stroke="currentColor" stroke-width="9" transform="translate(-10 0)"/>
</symbol>
<symbol id="picto-rock" viewBox="-50 -50 100 100">
  <path d="M8,-46 L-26,6 H-2 L-12,46 L28,-10 H4Z" fill="currentColor" stroke="currentColor" stroke-width="4" stroke-linejoin="round"/>
</symbol>
<symbol id="picto-chill" viewBox="-50 -50 100 100">
  <path d="M10,-40 A36,36 0 1,0 40,10 A28,28 0 1,1 10,-40Z" fill="currentColor"/>
  <path d="M-44,40 Q-30,30 -16,40 T12,40 T40,40" fill="none" stroke="currentColor" stroke-width="6" stroke-linecap="round"/>
</symbol>
<symbol id="picto-random" viewBox="-50 -50 100 100">
  <path d="M-44,-22 H-20 C4,-22 4,22 28,22 H36 M-44,22 H-20 C4,22 4,-22 28,-22 H36" fill="none" stroke="currentColor" stroke-width="8" stroke-linecap="round"/>
  <path d="M30,-36 L46,-22 L30,-8Z M30,8 L46,22 L30,36Z" fill="currentColor"/>
</symbol>
"""
MUSIC_STYLES = [("jazz", "JAZZ"), ("rock", "ROCK"), ("chillout", "CHILLOUT"), ("random", "AL AZAR")]
MUSIC_SIZE = (124, 84)
FX_SIZE = (300, 70)
THUMB_SIZE = (40, 56)
SLIDER_HEIGHT = 22


def sound_panel():
    frames = []
    # Music styles: the chosen one is lit in the settings tone with a ring, the others stay cream.
    w, h = MUSIC_SIZE
    m = 6
    body = ('<rect x="3" y="3" width="%g" height="%g" rx="18" fill="none" stroke="%s" stroke-width="5" opacity="{{ring}}"/>'
            % (w - 6, h - 12, RING) +
            '<rect x="%g" y="%g" width="%g" height="%g" rx="14" fill="#000" opacity="0.25"/>' % (m, m + 4, w - 2 * m, h - 2 * m - 6) +
            '<rect x="%g" y="%g" width="%g" height="%g" rx="14" fill="url(#tone)" stroke="{{edge}}" stroke-width="4"/>'
            % (m, m, w - 2 * m, h - 2 * m - 6) +
            picto("{{icon}}", w / 2, 32, 36, "{{ink}}") +
            text(w / 2, 64, "{{label}}", 18, TITLE_FONT, "{{ink}}"))
    add_template("music", w, h, body, TONE_DEFS + MUSIC_ICONS)
    on = SETTINGS
    off = ("#FFF6E5", "#E6D3B0", "#8C6A4F")
    for key, label in MUSIC_STYLES:
        icon = "chill" if key == "chillout" else key
        for state, tone, ink, ring in [("on", on, "#FFFFFF", 1), ("off", off, "#6B4A33", 0)]:
            name = "musica_%s_%s.png" % (key, state)
            use_template(name, "music", MUSIC_SIZE, icon=icon, label=label, ink=ink, ring=ring,
                         top=tone[0], bottom=tone[1], edge=tone[2])
            frames.append(name)
    # Effects switch: on in the settings tone with a speaker, off muted with a crossed speaker.
    fam = button_family("button_fx", FX_SIZE[0], FX_SIZE[1], icon_w=44)
    for base, icon, tone, label in [("fx_encendido", "speaker", SETTINGS, "EFECTOS: SÍ"),
                                    ("fx_apagado", "mute", ("#B9A592", "#7D6757", "#4A3A2E"), "EFECTOS: NO")]:
        f = dict(fam, icon=icon)
        labelled(base + ".png", f, tone, "normal", label, 30)
        labelled(base + "_2.png", f, tone, "pressed", label, 30)
        frames += [base + ".png", base + "_2.png"]
    # The volume bar is the filled part (a progress bar of it grows from the left); the empty
    # track lies under it in the panel picture, at the same place.
    bw, bh = SLIDER_LENGTH, SLIDER_HEIGHT
    add_svg("slider_bar.png", bw, bh,
            '<rect x="1.5" y="1.5" width="%g" height="%g" rx="%g" fill="url(#bar)" stroke="#8A420A" stroke-width="3"/>'
            '<rect x="8" y="5" width="%g" height="5" rx="2.5" fill="#FFFFFF" opacity="0.45"/>' % (bw - 3, bh - 3, (bh - 3) / 2, bw - 16),
            '<linearGradient id="bar" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#FFD27A"/>'
            '<stop offset="1" stop-color="#F07F22"/></linearGradient>')
    tw, th = THUMB_SIZE
    add_svg("slider_thumb.png", tw, th,
            '<rect x="6" y="8" width="%g" height="%g" rx="10" fill="#000" opacity="0.3"/>' % (tw - 10, th - 12) +
            '<rect x="4" y="4" width="%g" height="%g" rx="10" fill="url(#knob)" stroke="%s" stroke-width="4"/>' % (tw - 8, th - 12, CARD_EDGE) +
            ''.join('<path d="M%g,%g V%g" stroke="%s" stroke-width="3" stroke-linecap="round" opacity="0.6"/>'
                    % (tw / 2 + dx, 18, th - 22, CARD_EDGE) for dx in (-6, 0, 6)),
            '<linearGradient id="knob" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#FFFFFF"/>'
            '<stop offset="1" stop-color="#E6D3B0"/></linearGradient>')
    frames.append("slider_thumb.png")
    sheets["pantalla_sonido.plist"] = frames

    # The panel: title, the music row, the volume track and the effects switch, each with its
    # caption on the left; the buttons themselves are drawn over it by the screen.
    x0, x1, y0, y1 = 70, 890, 105, 600
    body = card(x0, flip(y1), x1 - x0, y1 - y0)
    body += title_band(flip(y1) + 50, "SONIDOS")
    row_w = 4 * MUSIC_SIZE[0] + 3 * SOUND_MUSIC_GAP
    row_left = 480 - row_w / 2
    caption_x = min(row_left, SLIDER_MIN_X, 480 - FX_SIZE[0] / 2) - 18
    for y, caption in [(SOUND_BAR_Y, "VOLUMEN"), (SOUND_MUSIC_Y, "MÚSICA"), (SOUND_FX_Y, "EFECTOS")]:
        s = fm.fit(caption, fm.TITLE, caption_x - x0 - 24, 28)
        body += text(caption_x, flip(y) + s * 0.35, caption, s, TITLE_FONT, CARD_EDGE, "end")
    # Volume track, exactly under the bar, with the ends marked.
    ty = flip(SOUND_BAR_Y) - bh / 2
    body += ('<rect id="volume-track" x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#D9C8A8" stroke="%s" stroke-width="3"/>'
             % (SLIDER_MIN_X, ty, bw, bh, bh / 2, CARD_EDGE))
    body += picto("speaker", SLIDER_MIN_X + bw + 34, flip(SOUND_BAR_Y), 34, CARD_EDGE)
    body += '<path d="M%g,%g L%g,%g" stroke="%s" stroke-width="3" opacity="0.4"/>' % (
        x0 + 40, flip((SOUND_MUSIC_Y + SOUND_BAR_Y) / 2 + 4), x1 - 40, flip((SOUND_MUSIC_Y + SOUND_BAR_Y) / 2 + 4), TAN_EDGE)
    body += '<path d="M%g,%g L%g,%g" stroke="%s" stroke-width="3" opacity="0.4"/>' % (
        x0 + 40, flip((SOUND_MUSIC_Y + SOUND_FX_Y) / 2 - 4), x1 - 40, flip((SOUND_MUSIC_Y + SOUND_FX_Y) / 2 - 4), TAN_EDGE)
    add_svg("sonidos.png", 960, 640, body, ICONS)


def title_band(y, title, width=None, size=40):
    """A panel title in the cards' dark ink, centred on x 480 with its baseline at y."""
    s = fm.fit(title, fm.TITLE, width or 700, size)
    return text(480, y, title, s, TITLE_FONT, CARD_EDGE)


def plate(cx, cy, w, h, colour=PLATE, opacity=1.0, eid="plate"):
    """A dark rounded plate under a text the screen draws (its labels are white)."""
    return ('<rect id="%s" x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" opacity="%g"/>'
            % (eid, cx - w / 2, flip(cy) - h / 2, w, h, min(h / 2, 18), colour, opacity))


# ------------------------------------------------------------------------------------ player setup
LEVEL_SIZE = (200, 84)
LEVELS = [("astuto", "ASTUTO", 1), ("culto", "CULTO", 2), ("sabio", "SABIO", 3)]
PLAYERS_SIZE = (124, 132)


def setup_buttons():
    # Opponent levels: a computer pictogram, the level's name and one to three stars of difficulty.
    w, h = LEVEL_SIZE
    m = 7
    bw, bh = w - 2 * m, h - 2 * m - 6
    from game_style import ICON_DEFS, star_points
    stars = ""
    for k in range(3):
        x = 112 + k * 24
        stars += '<polygon points="%s" fill="#FFFFFF" opacity="{{s%d}}" stroke="{{edge}}" stroke-width="2"/>' % (
            star_points(x, 55, 10, 4.5), k + 1)
        stars += '<polygon points="%s" fill="none" stroke="#FFFFFF" stroke-width="1.5" opacity="0.5"/>' % star_points(x, 55, 9, 4)
    inner = (picto("computer", m + 30, m + bh / 2, 40, "{{edge}}", 'transform="translate(1.5 2)"') +
             picto("computer", m + 30, m + bh / 2, 40, "#FFFFFF") +
             text(112 + 24, 38, "{{label}}", 26, TITLE_FONT, "#FFFFFF", "middle", "{{edge}}", 5) + stars)
    add_template("level", w, h, pill(w, h, m, inner), TONE_DEFS + ICON_DEFS)
    frames = []
    for key, label, n in LEVELS:
        for suffix, state in [("", "normal"), ("_glow", "glow")]:
            p = tone_params(GO, state)
            if state == "glow":  # the chosen level is lit as well as ringed
                p.update(top="#8FD3FF", bottom="#2F93DB")
            p.update({"s%d" % (k + 1): 1 if k < n else 0.25 for k in range(3)})
            use_template("%s%s.png" % (key, suffix), "level", LEVEL_SIZE, label=label, **p)
            frames.append("%s%s.png" % (key, suffix))
    sheets["difficulty.plist"] = frames

    # Number of players: a tile with the number and as many small figures.
    w, h = PLAYERS_SIZE
    m = 6
    bw, bh = w - 2 * m, h - 2 * m - 6
    body = ('<g transform="translate(0 {{dy}})">'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="24" fill="#000" opacity="0.3"/>' % (m, m + 5, bw, bh) +
            '<rect x="%g" y="%g" width="%g" height="%g" rx="24" fill="url(#tone)" stroke="{{edge}}" stroke-width="4"/>' % (m, m, bw, bh) +
            '<rect x="%g" y="%g" width="%g" height="%g" rx="12" fill="#FFFFFF" opacity="0.22"/>' % (m + 12, m + 7, bw - 24, 26) +
            text(w / 2, 80, "{{n}}", 72, BLACK_FONT, "#FFFFFF", "middle", "{{edge}}", 7) +
            '<use xlink:href="#people{{n}}"/></g>')
    people = ""
    for n in range(2, 7):
        g = '<g id="people%d">' % n
        for i in range(n):
            x = w / 2 + (i - (n - 1) / 2) * 15
            g += picto("person", x, 104, 16, "#FFFFFF")
        people += g + "</g>"
    add_template("players", w, h, body, TONE_DEFS + MODE_ICONS + people)
    frames = []
    for n in range(2, 7):
        for suffix, state in [("", "normal"), ("_b", "pressed")]:
            p = tone_params(PLAY, state)
            use_template("jugadores%d%s.png" % (n, suffix), "players", PLAYERS_SIZE, n=n, top=p["top"],
                         bottom=p["bottom"], edge=p["edge"], dy=p["dy"])
            frames.append("jugadores%d%s.png" % (n, suffix))
    sheets["numero_jugadores.plist"] = frames


# -------------------------------------------------------------------------------------------- packs
PACK_ICONS = """
<symbol id="picto-bulb" viewBox="-50 -50 100 100">
  <path d="M0,-44 C22,-44 34,-28 34,-10 C34,6 22,14 16,24 V30 H-16 V24 C-22,14 -34,6 -34,-10 C-34,-28 -22,-44 0,-44Z" fill="currentColor"/>
  <path d="M-14,36 H14 M-10,44 H10" stroke="currentColor" stroke-width="6" stroke-linecap="round"/>
</symbol>
<symbol id="picto-book" viewBox="-50 -50 100 100">
  <path d="M-2,-26 C-14,-36 -32,-38 -46,-34 V30 C-32,26 -14,28 -2,38Z M2,-26 C14,-36 32,-38 46,-34 V30 C32,26 14,28 2,38Z" fill="currentColor"/>
</symbol>
<symbol id="picto-cap" viewBox="-50 -50 100 100">
  <path d="M0,-34 L48,-12 L0,10 L-48,-12Z" fill="currentColor"/>
  <path d="M-28,0 V22 C-14,34 14,34 28,22 V0 L0,14Z" fill="currentColor"/>
  <path d="M40,-8 V26" stroke="currentColor" stroke-width="5"/><circle cx="40" cy="30" r="6" fill="currentColor"/>
</symbol>
<symbol id="picto-atom" viewBox="-50 -50 100 100">
  <g fill="none" stroke="currentColor" stroke-width="6">
    <ellipse rx="44" ry="16"/><ellipse rx="44" ry="16" transform="rotate(60)"/><ellipse rx="44" ry="16" transform="rotate(-60)"/>
  </g><circle r="9" fill="currentColor"/>
</symbol>
<symbol id="picto-tv" viewBox="-50 -50 100 100">
  <path d="M-16,-44 L0,-26 L16,-44" fill="none" stroke="currentColor" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>
  <rect x="-46" y="-26" width="92" height="64" rx="10" fill="currentColor"/>
  <rect x="-36" y="-17" width="60" height="46" rx="6" fill="#000" opacity="0.35"/>
  <circle cx="36" cy="-8" r="4" fill="#000" opacity="0.35"/><circle cx="36" cy="6" r="4" fill="#000" opacity="0.35"/>
  <path d="M-30,38 L-34,46 M30,38 L34,46" stroke="currentColor" stroke-width="6" stroke-linecap="round"/>
</symbol>
<symbol id="picto-sun" viewBox="-50 -50 100 100">
  <g stroke="currentColor" stroke-width="6" stroke-linecap="round">
    <path d="M0,-46 V-30 M0,30 V46 M-46,0 H-30 M30,0 H46 M-33,-33 L-22,-22 M22,22 L33,33 M-33,33 L-22,22 M22,-22 L33,-33"/>
  </g><circle r="22" fill="currentColor"/>
</symbol>
<symbol id="picto-clapper" viewBox="-50 -50 100 100">
  <rect x="-42" y="-12" width="84" height="52" rx="6" fill="currentColor"/>
  <path d="M-44,-18 L38,-40 L42,-26 L-40,-4Z" fill="currentColor"/>
  <path d="M-26,-22 L-18,-8 M-6,-28 L2,-14 M14,-33 L22,-19" stroke="#000" stroke-width="5" opacity="0.35"/>
</symbol>
<symbol id="picto-note" viewBox="-50 -50 100 100">
  <ellipse cx="-20" cy="28" rx="16" ry="12" fill="currentColor"/><ellipse cx="26" cy="18" rx="16" ry="12" fill="currentColor"/>
  <path d="M-6,28 V-32 L40,-44 V18" fill="none" stroke="currentColor" stroke-width="8" stroke-linejoin="round"/>
</symbol>
<symbol id="picto-castle" viewBox="-50 -50 100 100">
  <path fill="currentColor" d="M-40,44 V-10 H-40 V-30 H-28 V-20 H-18 V-30 H-6 V-20 H6 V-30 H18 V-20 H28 V-30 H40 V44 H10 V20 C10,8 -10,8 -10,20 V44Z"/>
  <path d="M-22,-44 H-14 V-30 M14,-44 H22 V-30" fill="none" stroke="currentColor" stroke-width="4"/>
</symbol>
<symbol id="picto-goal" viewBox="-50 -50 100 100">
  <path d="M-46,30 V-30 H46 V30" fill="none" stroke="currentColor" stroke-width="6" stroke-linejoin="round"/>
  <path d="M-38,-22 H38 M-38,-8 H38 M-38,6 H38 M-24,-30 V30 M0,-30 V30 M24,-30 V30" stroke="currentColor" stroke-width="2" opacity="0.6"/>
</symbol>
"""
# Pack table order: picture stem, name as the pack table writes it, pictogram, header tones, level.
PACKS = [
    ("astuto", "Pack Astuto", "bulb", ("#5DB8F0", "#1F7BC0"), 1),
    ("culto", "Pack Culto", "book", ("#6CCB5F", "#2E8B3A"), 2),
    ("sabio", "Pack Sabio", "cap", ("#FFB347", "#E0701A"), 3),
    ("genio", "Pack Genio", "atom", ("#E2539B", "#96275F"), 4),
    ("seriestv", "Pack Series TV", "tv", ("#8E6CD8", "#4E3497"), 0),
    ("argentina", "Pack Argentina", "sun", ("#74ACDF", "#3C7EB8"), 0),
    ("cine", "Pack Cine", "clapper", ("#5A5F6B", "#2C2F36"), 0),
    ("musica", "Pack Música", "note", ("#E2539B", "#96275F"), 0),
    ("espana", "Pack España", "castle", ("#D8372A", "#8E1C13"), 0),
    ("futbol", "Pack Fútbol", "ball", ("#3FA34D", "#23662C"), 0),
]
DIFFICULTY_WORDS = {1: "FÁCIL", 2: "MEDIO", 3: "DIFÍCIL", 4: "EXPERTO"}


def packs():
    """Pack cards, 234 x 370 with 14 units clear at the sides (neighbours overlap by 20) and at
    the top (the list clips its top 6 units). Selected: brighter, a green ring and a check."""
    w, h = PACK_SIZE
    x0, y0, x1, y1 = 14, 14, w - 14, h - 12
    cw, ch = x1 - x0, y1 - y0
    from game_style import star_points
    body = (
        '<rect x="%g" y="%g" width="%g" height="%g" rx="20" fill="none" stroke="#3FD160" stroke-width="10" opacity="{{sel}}"/>'
        % (x0 - 6, y0 - 6, cw + 12, ch + 12 - 4) +
        '<rect x="%g" y="%g" width="%g" height="%g" rx="18" fill="#000" opacity="0.3"/>' % (x0, y0 + 6, cw, ch - 6) +
        '<rect x="%g" y="%g" width="%g" height="%g" rx="18" fill="{{paper}}" stroke="%s" stroke-width="5"/>' % (x0, y0, cw, ch - 6, CARD_EDGE) +
        '<path d="M%g,%g h%g v%g h%g Z" fill="none"/>' % (x0, y0, cw, 0, 0) +
        '<rect x="%g" y="%g" width="%g" height="200" rx="14" fill="url(#head)"/>' % (x0 + 8, y0 + 8, cw - 16) +
        '<use xlink:href="#band-{{band}}"/>' +
        '<circle cx="%g" cy="%g" r="66" fill="#FFFFFF" opacity="0.22"/>' % (w / 2, y0 + 108) +
        picto("{{picto}}", w / 2, y0 + 108 + 3, 96, "#000", 'opacity="0.25"') +
        picto("{{picto}}", w / 2, y0 + 108, 96, "#FFFFFF") +
        text(w / 2, y0 + 250, "{{line1}}", "{{fs1}}", TITLE_FONT, CARD_EDGE) +
        text(w / 2, y0 + 284, "{{line2}}", "{{fs2}}", TITLE_FONT, CARD_EDGE) +
        '<use xlink:href="#level-{{level}}"/>' +
        '<g opacity="{{dim}}"><rect x="%g" y="%g" width="%g" height="%g" rx="18" fill="#4A2E1C" opacity="0.16"/></g>' % (x0, y0, cw, ch - 6) +
        '<g opacity="{{sel}}"><circle cx="%g" cy="%g" r="24" fill="#2E8B3A" stroke="#FFFFFF" stroke-width="4"/>' % (x1 - 18, y0 + 20) +
        picto("tick", x1 - 18, y0 + 21, 30, "#FFFFFF") + "</g>")
    # Difficulty: four stars, the pack's level lit; themes show the six category dots instead.
    levels = ""
    for n in range(0, 6):
        g = '<g id="level-%d">' % n
        if n == 0:
            g += text(w / 2, y0 + 316, "PACK TEMÁTICO", 16, TITLE_FONT, "#8C6A4F", extra='letter-spacing="1"')
        elif n == 5:
            g += text(w / 2, y0 + 316, "SIEMPRE EN JUEGO", 16, TITLE_FONT, "#2E8B3A", extra='letter-spacing="1"')
        else:
            for k in range(4):
                x = w / 2 + (k - 1.5) * 30
                g += '<polygon points="%s" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>' % (
                    star_points(x, y0 + 318, 12, 5.5), "#F2C12E" if k < n else "#E6D3B0", "#A37D0E" if k < n else "#C9B38F")
        levels += g + "</g>"
    bands = ('<g id="band-none"/>'
             # Argentina: the sky-blue and white bands behind the sun.
             '<g id="band-ar"><rect x="%g" y="%g" width="%g" height="66" fill="#FFFFFF" opacity="0.9"/></g>'
             '<g id="band-es"><rect x="%g" y="%g" width="%g" height="100" fill="#F2C12E"/></g>'
             % (x0 + 8, y0 + 75, cw - 16, x0 + 8, y0 + 58, cw - 16))
    defs = ('<linearGradient id="head" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="{{top}}"/>'
            '<stop offset="1" stop-color="{{bottom}}"/></linearGradient>' + PICTO_DEFS + PACK_ICONS + ICONS + levels + bands)
    add_template("pack", w, h, body, defs)

    for stem, name, icon, (top, bottom), level in PACKS:
        words = name.split(" ", 1)
        line1, line2 = words[0].upper(), words[1].upper()
        fs2 = fm.fit(line2, fm.TITLE, cw - 24, 34)
        band = {"argentina": "ar", "espana": "es"}.get(stem, "none")
        for state in ("normal", "selected"):
            sel = state == "selected"
            use_template("pack_%s_%s.png" % (stem, state), "pack", PACK_SIZE, line1=line1, fs1=22, line2=line2,
                         fs2=fs2, picto=icon, top=top, bottom=bottom, level=level, band=band,
                         paper="#FFFDF5" if sel else "#F3E6CC", sel=1 if sel else 0, dim=0 if sel else 1)
    # The full pack: always in play, drawn with every category around a question mark.
    use_template("pack_omnisaber.png", "pack", PACK_SIZE, line1="PACK", fs1=22, line2="OMNISABER",
                 fs2=fm.fit("OMNISABER", fm.TITLE, cw - 24, 34), picto="ring", top="#4A2E1C", bottom="#2B1A10",
                 level=5, band="none", paper="#FFFDF5", sel=0, dim=0)
    for group, stems in [("packs_dificultad", ["astuto", "culto", "sabio", "genio"]),
                         ("packs_temas", ["seriestv", "argentina", "cine"]),
                         ("packs_temas2", ["musica", "espana", "futbol"])]:
        for state in ("normal", "selected"):
            sheets["%s_%s.plist" % (group, state)] = ["pack_%s_%s.png" % (s, state) for s in stems]
    sheets["packs_dificultad_normal.plist"].append("pack_omnisaber.png")


# ------------------------------------------------------------------------------------------- panels
def panel(x0, y0, x1, y1, eid=None):
    """A cream card between design x0..x1 and y0..y1 (y upwards) of a full-screen picture. With an id,
    the card's rectangle carries it, so tests can check what must lie on it."""
    c = card(x0, flip(y1), x1 - x0, y1 - y0)
    if not eid:
        return c
    at = c.rfind('<rect x=')
    return c[:at] + '<rect id="%s" x=' % eid + c[at + len('<rect x='):]


def field(cx, cy, w, h=52, eid="name-field"):
    """A text field's box: dark, so the screen's white text reads on it, with a light inner edge."""
    return ('<rect id="%s" x="%g" y="%g" width="%g" height="%g" rx="12" fill="%s" stroke="#8C6A4F" stroke-width="3"/>'
            % (eid, cx - w / 2, flip(cy) - h / 2, w, h, PLATE) +
            '<rect x="%g" y="%g" width="%g" height="4" rx="2" fill="#000" opacity="0.3"/>' % (cx - w / 2 + 10, flip(cy) - h / 2 + 5, w - 20))


def caption(x, y, s, size=24, anchor="end", fill=CARD_EDGE):
    return text(x, flip(y) + size * 0.35, s, size, TITLE_FONT, fill, anchor)


def body_line(x, y, s, size=18, fill="#6B4A33", anchor="middle", width=760):
    size = fm.fit(s, fm.BODY, width, size)
    return text(x, flip(y) + size * 0.35, s, size, BODY_FONT, fill, anchor)


def panels():
    # Message box (leave confirmation, the mode menu, the log-in messages): the screens' white
    # texts (message, title, mode labels) and the buttons on one dark board.
    b = panel(50, 140, 910, 600)
    b += plate(480, 372, 808, 418, eid="message-board")
    b += '<rect x="%g" y="%g" width="%g" height="%g" rx="14" fill="none" stroke="#8C6A4F" stroke-width="2" opacity="0.6"/>' % (
        84, flip(577), 792, 410)
    add_svg("atencion.png", 960, 640, b)

    # Mode menu: the same box grown downwards, so a third choice ("En línea") fits on the board under
    # the labels of the two mode buttons.
    b = panel(50, MODE_PANEL_BOTTOM, 910, 600, eid="panel")
    b += plate(480, (MODE_PANEL_BOTTOM + 23 + 581) / 2, 808, 581 - MODE_PANEL_BOTTOM - 23, eid="message-board")
    b += '<rect x="%g" y="%g" width="%g" height="%g" rx="14" fill="none" stroke="#8C6A4F" stroke-width="2" opacity="0.6"/>' % (
        84, flip(577), 792, 577 - MODE_PANEL_BOTTOM - 27)
    add_svg("modo_juego.png", 960, 640, b)

    # Pause menu: the title over the column of four buttons (70 units apart).
    top = PAUSE_BUTTON_YS[-1] + 33
    b = panel(265, 135, 695, 595)
    b += title_band(flip(top + 58), "OPCIONES", 380, 44)
    b += '<path d="M330,%g H630" stroke="%s" stroke-width="3" opacity="0.5"/>' % (flip(top + 18), TAN_EDGE)
    b += body_line(480, 170, "Partida en pausa", 20)
    add_svg("opciones.png", 960, 640, b)

    # Number of players: five tiles in a row around the window centre.
    b = panel(50, 170, 910, 525)
    b += title_band(flip(462), "CANTIDAD DE JUGADORES", 760, 44)
    b += body_line(480, 212, "¿Cuántas personas juegan en este dispositivo?", 20)
    b += '<rect x="80" y="%g" width="800" height="160" rx="22" fill="%s" stroke="%s" stroke-width="3"/>' % (flip(400), TAN, TAN_EDGE)
    add_svg("cantidad_jugadores.png", 960, 640, b)

    pin_row = 6 * PIN_SIZE[0] * PIN_SELECT_SCALE + 5 * 20
    pin_h = PIN_SIZE[1] * PIN_SELECT_SCALE

    def pin_tray(y):
        return ('<rect x="%g" y="%g" width="%g" height="%g" rx="20" fill="%s" stroke="%s" stroke-width="3"/>'
                % (480 - pin_row / 2 - 34, flip(y) - pin_h / 2 - 16, pin_row + 68, pin_h + 32, TAN, TAN_EDGE) +
                '<ellipse cx="480" cy="%g" rx="%g" ry="8" fill="#000" opacity="0.08"/>' % (flip(y) + pin_h * 0.3, pin_row / 2 + 10))

    # One player: name, pin colour and the computer's level.
    b = panel(90, 28, 870, 615, eid="panel")
    b += title_band(flip(566), "ELIGE COLOR Y DIFICULTAD", 740, 38)
    b += field(480, NAME_FIELD_SINGLE_Y, NAME_FIELD_WIDTH + 10, 58)
    b += caption(480 - NAME_FIELD_WIDTH / 2 - 14, NAME_FIELD_SINGLE_Y, "NOMBRE", 22)
    b += pin_tray(PINS_SINGLE_Y)
    b += caption(480, PINS_SINGLE_Y + pin_h / 2 + 34, "TU COLOR", 24, "middle")
    b += caption(480, LEVEL_ROW_Y + LEVEL_SIZE[1] / 2 + 24, "NIVEL DE LA COMPUTADORA", 24, "middle")
    add_svg("elige_color_dificultad.png", 960, 640, b)

    # Several players: the player's heading, name and pin colour, one player after the other.
    b = panel(90, 92, 870, 615, eid="panel")
    b += title_band(flip(560), "INGRESA TU NOMBRE", 740, 40)
    b += field(480, NAME_FIELD_MULTI_Y, NAME_FIELD_WIDTH + 10, 58)
    b += plate(480, PLAYER_LABEL_Y, 300, 50, eid="heading-plate")
    b += pin_tray(PINS_MULTI_Y)
    b += caption(480, PINS_MULTI_Y + pin_h / 2 + 34, "ELIGE TU COLOR", 24, "middle")
    add_svg("ingreso_nombre.png", 960, 640, b)

    # Scrolling text panel: the title on a dark ribbon, the text on paper exactly around the
    # clipped area, and the way to close it.
    ax, ay, aw, ah = TEXT_AREA
    b = panel(100, 185, 860, 598)
    b += plate(480, TEXT_TITLE_Y, 440, 58, eid="title-plate")
    b += ('<rect id="text-area" x="%g" y="%g" width="%g" height="%g" rx="10" fill="%s" stroke="%s" stroke-width="3"/>'
          % (ax - 12, flip(ay) - 10, aw + 24, ah + 20, PAPER, TAN_EDGE))
    b += body_line(480, 215, "Toca fuera del texto para cerrar", 17, "#8C6A4F")
    add_svg("recuadro_texto.png", 960, 640, b)

    # Pack screen help: a veil over the screen (the continue button stays above it), then the
    # panel with the text on paper and the close button in the right-hand column.
    add_svg("tab_ayuda_part1.png", 960, 640, '<rect width="960" height="640" fill="#10281E" opacity="0.55"/>')
    hx, hy, hw, hh = SHOP_HELP_AREA
    b = panel(30, 125, 932, 598)
    b += ('<rect id="help-area" x="%g" y="%g" width="%g" height="%g" rx="12" fill="%s" stroke="%s" stroke-width="3"/>'
          % (hx - 12, flip(hy) - 10, hw + 24, hh + 20, PAPER, TAN_EDGE))
    b += ('<text x="0" y="0" %s font-size="40" text-anchor="middle" fill="%s" transform="translate(%g %g) rotate(90)" '
          'letter-spacing="6">AYUDA</text>' % (TITLE_FONT, CARD_EDGE, SHOP_CLOSE[0] - 12, flip(330)))
    b += picto("help", SHOP_CLOSE[0], flip(190), 44, CARD_EDGE)
    add_svg("tab_ayuda_part2.png", 960, 640, b, ICONS)

    login_panels()


def login_panels():
    L = LOGIN
    W = LOGIN_FIELD_WIDTH

    def fields(entries):
        out = ""
        for key, label in entries:
            x, y = L[key]
            out += field(x, y, W + 10, eid="field-" + key) + caption(x - W / 2 - 16, y, label, 22)
        return out

    # The buttons stand on their bottom-left corners at the layout's points; each card is centred on
    # the screen and wide enough for its buttons, fields and captions, and its rule runs between the
    # two rows of buttons.
    b = panel(109, 92, 851, 572, eid="panel-method")
    b += text(480, flip(430), "INICIAR SESIÓN", 40, TITLE_FONT, CARD_EDGE)
    b += body_line(480, 385, "Guarda tus Quenales y tus packs en tu cuenta", 19, width=540)
    add_svg("seleccion_metodo.png", 960, 640, b)

    b = panel(72, 64, 888, 588, eid="panel-login")
    b += text(480, flip(532), "INICIAR SESIÓN", 40, TITLE_FONT, CARD_EDGE)
    b += fields([("login_mail", "EMAIL"), ("login_pass", "CONTRASEÑA")])
    b += '<path d="M104,%g H856" stroke="%s" stroke-width="3" opacity="0.5"/>' % (flip(205), TAN_EDGE)
    add_svg("login.png", 960, 640, b)

    b = panel(47, 50, 913, 606, eid="panel-new-user")
    b += text(480, flip(552), "USUARIO NUEVO", 40, TITLE_FONT, CARD_EDGE)
    b += fields([("create_mail", "EMAIL"), ("create_pass", "CONTRASEÑA"), ("create_pass2", "REPITE LA CONTRASEÑA")])
    b += '<path d="M79,%g H881" stroke="%s" stroke-width="3" opacity="0.5"/>' % (flip(188), TAN_EDGE)
    add_svg("usuario_nuevo.png", 960, 640, b)

    b = panel(62, 115, 898, 560, eid="panel-recover")
    b += text(480, flip(500), "RECUPERAR CONTRASEÑA", 40, TITLE_FONT, CARD_EDGE)
    b += fields([("pass_mail", "EMAIL")])
    b += body_line(480, 370, "Te enviaremos un email para elegir una contraseña nueva.", 17, width=760)
    add_svg("recuperar_contrasena.png", 960, 640, b)


# --------------------------------------------------------------------------------------- shop tabs
COIN_SYMBOL = """
<symbol id="picto-coin" viewBox="-50 -50 100 100">
  <circle r="46" fill="#B97F00"/><circle r="40" fill="#F2B824"/><circle r="32" fill="none" stroke="#FFE27A" stroke-width="4"/>
  <text y="20" font-family="Roboto" font-weight="900" font-size="56" text-anchor="middle" fill="#8A5A00">Q</text>
</symbol>"""
TAB_LABELS = ["TIENDA", "DIFICULTAD", "TEMAS"]
FEATURED_NAMES = ["Deportes y Juegos", "Naturaleza y Ciencias", "Historia y Geografía",
                  "Entretenimientos y Espectáculos", "Las Artes", "Cambalache"]
SHOP_CARD = (26, 124, 934, 544)   # x0, y0, x1, y1: the tabs stand on its top edge


def tabs():
    """The pack screen's three tab pictures (full screen): the card with the tab row on its top
    edge, the tab on show joined to the card, and the coin plate under the balance label."""
    x0, y0, x1, y1 = SHOP_CARD
    for current, picture in enumerate(["tab_tienda.png", "tab_dificultad.png", "tab_temas.png"]):
        b = ""
        # Tabs not on show sit behind the card, darker.
        for t, (tx, ty, tw, th) in enumerate(SHOP_TAB_RECTS):
            if t == current:
                continue
            b += ('<rect id="tab-%d" x="%g" y="%g" width="%g" height="%g" rx="14" fill="#D9C29A" stroke="%s" stroke-width="5"/>'
                  % (t, tx, flip(ty + th), tw, th + 16, CARD_EDGE))
            b += text(tx + tw / 2, flip(ty + th / 2) + 9, TAB_LABELS[t], 26, TITLE_FONT, "#6B4A33")
        b += panel(x0, y0, x1, y1)
        tx, ty, tw, th = SHOP_TAB_RECTS[current]
        b += ('<rect id="tab-%d" x="%g" y="%g" width="%g" height="%g" rx="14" fill="%s" stroke="%s" stroke-width="6"/>'
              % (current, tx, flip(ty + th), tw, th + 10, CARD, CARD_EDGE))
        b += '<rect x="%g" y="%g" width="%g" height="14" fill="%s"/>' % (tx + 3, flip(y1) - 4, tw - 6, CARD)
        b += text(tx + tw / 2, flip(ty + th / 2) + 6, TAB_LABELS[current], 30, TITLE_FONT, CARD_EDGE)
        if current == 0:
            b += featured()
        else:
            lx, ly, lw, lh = SHOP_LIST
            b += ('<rect id="pack-list" x="%g" y="%g" width="%g" height="%g" rx="14" fill="%s" stroke="%s" stroke-width="3"/>'
                  % (lx - 6, flip(ly) - 6, lw + 12, lh + 12, TAN, TAN_EDGE))
        # Coin plate: the coin, then the balance label from x 120 (white on dark).
        cx, cy = SHOP_VC
        b += ('<rect x="%g" y="%g" width="250" height="56" rx="28" fill="#000" opacity="0.25"/>'
              '<rect id="coin-plate" x="%g" y="%g" width="250" height="56" rx="28" fill="%s" stroke="#8C6A4F" stroke-width="3"/>'
              % (cx - 78, flip(cy) - 24, cx - 78, flip(cy) - 28, PLATE))
        b += picto("coin", cx - 44, flip(cy), 50, "#000")
        add_svg(picture, 960, 640, b, COIN_SYMBOL + PICTO_DEFS)


def featured():
    """The featured tab: the full pack, always in play, with the six categories it asks about."""
    b = '<rect x="70" y="%g" width="260" height="360" rx="20" fill="#000" opacity="0.25"/>' % flip(512)
    b += '<rect x="64" y="%g" width="260" height="360" rx="20" fill="url(#omni)" stroke="%s" stroke-width="5"/>' % (flip(518), CARD_EDGE)
    b += '<circle cx="194" cy="%g" r="92" fill="#FFFFFF" opacity="0.15"/>' % flip(380)
    b += picto("ring", 194, flip(380), 150, "#FFF6E5")
    b += text(194, flip(248), "PACK", 26, TITLE_FONT, "#FFF6E5")
    b += text(194, flip(206), "OMNISABER", 44, TITLE_FONT, "#FFF6E5")
    b += text(610, flip(488), "Pack Omnisaber", 44, TITLE_FONT, CARD_EDGE)
    b += body_line(610, 446, "Preguntas de los seis temas del juego.", 20, "#4A2E1C", width=520)
    b += body_line(610, 416, "Está siempre en juego: no hace falta elegirlo.", 20, "#4A2E1C", width=520)
    for c in range(6):
        col, row = c % 2, c // 2
        x, y = 380 + col * 270, 352 - row * 62
        b += '<circle cx="%g" cy="%g" r="22" fill="%s" stroke="%s" stroke-width="3"/>' % (x, flip(y), COLOURS[c][1], COLOURS[c][2])
        b += picto(PICTOS[c], x, flip(y), 28, "#FFFFFF")
        name = FEATURED_NAMES[c]
        b += text(x + 32, flip(y) + 6, name, fm.fit(name, fm.TITLE, 220, 19), TITLE_FONT, CARD_EDGE, "start")
    b += body_line(610, 166, "Elige más packs en las pestañas DIFICULTAD y TEMAS.", 18, "#8C6A4F", width=520)
    b = b.replace("<defs>", "")
    return ('<defs><linearGradient id="omni" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#6B4A33"/>'
            '<stop offset="1" stop-color="#2B1A10"/></linearGradient></defs>' + b)


# ------------------------------------------------------------------------------------ menu screens
def felt(logo):
    """The menus' table: felt with a soft vignette, a faint ring of board squares, and a dark plate
    behind the column of white text entries."""
    import math
    b = '<rect width="960" height="640" fill="url(#felt)"/>'
    ring = ""
    for i in range(42):
        a = 2 * math.pi * i / 42
        x, y = 480 + 430 * math.cos(a), 320 + 290 * math.sin(a)
        ring += '<rect x="%.1f" y="%.1f" width="34" height="34" rx="6" fill="%s" transform="rotate(%.1f %.1f %.1f)"/>' % (
            x - 17, y - 17, COLOURS[i % 7][1], math.degrees(a) + 90, x, y)
    b += '<g opacity="0.16">%s</g>' % ring
    if logo:
        b += ('<rect x="330" y="%g" width="300" height="%g" rx="30" fill="#0C2118" opacity="0.5" stroke="#2F7357" stroke-width="3"/>'
              % (flip(440), 440 - 112))
    else:
        # The options menu's plate: room for five entries and a long one (the log-out with the user's
        # name), round the column's point (480, 275); see OPTIONS_COLUMN.
        x0, y0, x1, y1 = OPTIONS_PLATE
        b += ('<rect id="column-plate" x="%g" y="%g" width="%g" height="%g" rx="30" fill="#0C2118" opacity="0.5" '
              'stroke="#2F7357" stroke-width="3"/>' % (x0, flip(y1), x1 - x0, y1 - y0))
    if logo:
        b += text(480, flip(512), "BRIVANTA", 104, BLACK_FONT, "#FFF6E5", "middle", "#0C2118", 12, 'letter-spacing="5"')
        for c in range(6):
            x = 480 + (c - 2.5) * 46
            b += '<circle cx="%g" cy="%g" r="17" fill="%s" stroke="%s" stroke-width="2.5"/>' % (x, flip(468), COLOURS[c][1], COLOURS[c][2])
            b += picto(PICTOS[c], x, flip(468), 23, "#FFFFFF")
    else:
        for c in range(6):
            x = 480 + (c - 2.5) * 46
            b += '<circle cx="%g" cy="%g" r="12" fill="%s" stroke="%s" stroke-width="2"/>' % (
                x, flip(OPTIONS_PLATE[3] + 26), COLOURS[c][1], COLOURS[c][2])
    defs = ('<radialGradient id="felt" cx="0.5" cy="0.45" r="0.75"><stop offset="0" stop-color="#2B6A4F"/>'
            '<stop offset="0.7" stop-color="%s"/><stop offset="1" stop-color="#11291F"/></radialGradient>' % FELT + PICTO_DEFS)
    return b, defs


def backgrounds():
    b, d = felt(True)
    add_svg("menu_principal.png", 960, 640, b, d)
    b, d = felt(False)
    add_svg("menu_principal_sinlogo.png", 960, 640, b, d)


# ------------------------------------------------------------------------------------------ splash
# First splash (white): the studio's figure at (0.25, 0.5) of the design area and its eyes at
# (0.27, 0.71), the game's logo at (0.65, 0.5); pictures are centred on those points.
FIGURE_AT, EYES_AT, LOGO_AT = (240, 320), (259.2, 454.4), (624, 320)
FIGURE_SIZE, EYES_SIZE, LOGO_SIZE = (300, 420), (120, 64), (520, 300)


def splash():
    fw, fh = FIGURE_SIZE
    ox, oy = FIGURE_AT[0] - fw / 2, FIGURE_AT[1] + fh / 2     # design point of the picture's top left
    ex, ey = EYES_AT[0] - ox, oy - EYES_AT[1]                 # the eyes in the figure's own units
    head = (ex, ey + 8, 74)
    b = ('<ellipse cx="%g" cy="322" rx="96" ry="14" fill="#000" opacity="0.12"/>' % ex +
         # A game-piece figure: a cone body with a big round head, in the orange of the board.
         '<path d="M%g,%g L%g,318 Q%g,332 %g,318 L%g,%g Z" fill="url(#fig)" stroke="#A24E0B" stroke-width="6" stroke-linejoin="round"/>'
         % (ex - 40, head[1] + 50, ex - 92, ex, ex + 92, ex + 40, head[1] + 50) +
         '<circle cx="%g" cy="%g" r="%g" fill="url(#figHead)" stroke="#A24E0B" stroke-width="6"/>' % head +
         '<ellipse cx="%g" cy="%g" rx="22" ry="12" fill="#FFFFFF" opacity="0.45"/>' % (ex - 34, head[1] - 40) +
         '<path d="M%g,%g Q%g,%g %g,%g" fill="none" stroke="#6B2F05" stroke-width="6" stroke-linecap="round"/>'
         % (ex - 22, head[1] + 34, ex, head[1] + 48, ex + 22, head[1] + 34) +
         '<circle cx="%g" cy="%g" r="10" fill="#F9A98F" opacity="0.8"/><circle cx="%g" cy="%g" r="10" fill="#F9A98F" opacity="0.8"/>'
         % (ex - 50, head[1] + 22, ex + 50, head[1] + 22) +
         text(fw / 2, 374, "MESA VERDE", 40, BLACK_FONT, FELT, extra='letter-spacing="3"') +
         text(fw / 2, 402, "ESTUDIO DE JUEGOS", 20, TITLE_FONT, "#3FA34D", extra='letter-spacing="4"'))
    defs = ('<linearGradient id="fig" x1="0" x2="1" y1="0" y2="0"><stop offset="0" stop-color="#F9C08F"/>'
            '<stop offset="0.45" stop-color="#F07F22"/><stop offset="1" stop-color="#C8620F"/></linearGradient>'
            '<radialGradient id="figHead" cx="0.35" cy="0.3" r="0.8"><stop offset="0" stop-color="#FFD2A6"/>'
            '<stop offset="0.55" stop-color="#F07F22"/><stop offset="1" stop-color="#C8620F"/></radialGradient>')
    add_svg("tamber_landscape.png", fw, fh, b, defs)
    w, h = EYES_SIZE
    eye = ""
    for dx in (-26, 26):
        eye += ('<ellipse cx="%g" cy="%g" rx="18" ry="23" fill="#FFFFFF" stroke="#6B2F05" stroke-width="4"/>'
                '<circle cx="%g" cy="%g" r="9" fill="#2B2220"/><circle cx="%g" cy="%g" r="3" fill="#FFFFFF"/>'
                % (w / 2 + dx, h / 2, w / 2 + dx + 3, h / 2 + 3, w / 2 + dx + 6, h / 2 - 1))
    add_svg("opened_eyes_landscape.png", w, h, eye)
    closed = ""
    for dx in (-26, 26):
        closed += ('<path d="M%g,%g Q%g,%g %g,%g" fill="none" stroke="#6B2F05" stroke-width="6" stroke-linecap="round"/>'
                   % (w / 2 + dx - 18, h / 2 + 2, w / 2 + dx, h / 2 + 14, w / 2 + dx + 18, h / 2 + 2))
    add_svg("closed_eyes_landscape.png", w, h, closed)

    # The game's logo on white: the name over the six categories.
    w, h = LOGO_SIZE
    b = text(w / 2, 150, "BRIVANTA", fm.fit("BRIVANTA", fm.BLACK, w - 60, 112, 4), BLACK_FONT, FELT, extra='letter-spacing="4"')
    for c in range(6):
        x = w / 2 + (c - 2.5) * 62
        b += '<circle cx="%g" cy="200" r="25" fill="%s" stroke="%s" stroke-width="3"/>' % (x, COLOURS[c][1], COLOURS[c][2])
        b += picto(PICTOS[c], x, 200, 34, "#FFFFFF")
    b += text(w / 2, 266, "EL JUEGO DE PREGUNTAS", 30, TITLE_FONT, "#8C5A3C", extra='letter-spacing="6"')
    add_svg("logo_landscape.png", w, h, b, PICTO_DEFS)

    # Second splash: the Quenales, the game's coins.
    b = '<rect width="960" height="640" fill="url(#warm)"/>'
    for i in range(12):
        import math
        a = 2 * math.pi * i / 12
        b += '<path d="M480,270 L%.1f,%.1f L%.1f,%.1f Z" fill="#FFFFFF" opacity="0.12"/>' % (
            480 + 700 * math.cos(a), 270 + 700 * math.sin(a), 480 + 700 * math.cos(a + 0.18), 270 + 700 * math.sin(a + 0.18))
    b += '<ellipse cx="480" cy="392" rx="120" ry="18" fill="#000" opacity="0.18"/>'
    b += '<circle cx="480" cy="262" r="128" fill="#8A5A00"/>'
    b += picto("coin", 480, 256, 256, "#000")
    b += text(480, 500, "QUENALES", 84, BLACK_FONT, "#FFF6E5", "middle", "#8A420A", 10, 'letter-spacing="4"')
    b += text(480, 560, "¡Gana Quenales con cada respuesta correcta!", 30, BODY_FONT, "#5A2412")
    add_svg("splash_quenal.png", 960, 640, b,
            '<radialGradient id="warm" cx="0.5" cy="0.42" r="0.7"><stop offset="0" stop-color="#FFE3A0"/>'
            '<stop offset="1" stop-color="#F07F22"/></radialGradient>' + COIN_SYMBOL)


# ---------------------------------------------------------------------------------------------- write
# What each screen shows when it is built (both looks of its buttons: a button makes both at once),
# for the art check's cold rasterising time. Pictures of the game screen's share are included.
PAUSE_MENU = ["boton_home.png", "boton_home_presionado.png", "opciones.png", "ir_al_menu_principal.png",
              "ir_al_menu_principal_2.png", "volver_al_juego.png", "volver_al_juego_2.png", "boton_sonidos.png",
              "boton_sonidos_2.png", "boton_reglamento.png", "boton_reglamento_2.png", "atencion.png", "recuadro_texto.png"]
SCREENS = {
    # The launch warms the first splash up, then the main menu (a skip goes there), then the second splash.
    "splash": ["tamber_landscape.png", "opened_eyes_landscape.png", "closed_eyes_landscape.png", "logo_landscape.png"],
    "second_splash": ["splash_quenal.png"],
    "main_menu": ["menu_principal.png"],
    "mode_menu": ["menu_principal.png", "modo_juego.png", "atencion.png", "btn_human_computer_1.png", "btn_human_computer_2.png",
                  "btn_multiplayer_1.png", "btn_multiplayer_2.png", "boton_nuevo.png", "boton_nuevo_2.png",
                  "boton_retomar.png", "boton_retomar_2.png"],
    "player_setup": ["menu_principal.png", "cantidad_jugadores.png"] + ["jugadores%d%s.png" % (n, s) for n in range(2, 7)
                                                                         for s in ("", "_b")] +
                    ["tablero_vacio.png", "moneda_quenal_0.png", "elige_color_dificultad.png", "ingreso_nombre.png",
                     "boton_ok2_1.png", "boton_ok2_3.png", "boton_ok2_off.png", "boton_home.png", "boton_home_presionado.png"] +
                    ["clavija_%s%s.png" % (c[0], s) for c in COLOURS[:6] for s in ("", "_glow", "_off")] +
                    ["%s%s.png" % (k, s) for k, _, _ in LEVELS for s in ("", "_glow")],
    "packs": ["tablero_vacio.png", "menu_principal_sinlogo.png", "tab_tienda.png", "tab_dificultad.png", "tab_temas.png",
              "boton_jugar_1.png", "boton_jugar_2.png", "boton_ayuda_1.png", "boton_ayuda_2.png", "tab_ayuda_part1.png",
              "tab_ayuda_part2.png", "boton_ayuda_ok1.png", "boton_ayuda_ok2.png", "pack_omnisaber.png"] +
             ["pack_%s_%s.png" % (p[0], s) for p in PACKS for s in ("normal", "selected")],
    "options": ["menu_principal_sinlogo.png", "recuadro_texto.png"],
    "in_game_menu": PAUSE_MENU,
    "sound_panel": ["sonidos.png", "slider_bar.png", "slider_thumb.png", "volver.png", "volver_2.png", "fx_encendido.png",
                    "fx_encendido_2.png", "fx_apagado.png", "fx_apagado_2.png"] +
                   ["musica_%s_%s.png" % (k, s) for k, _ in MUSIC_STYLES for s in ("on", "off")],
    "login": ["tablero_vacio.png", "seleccion_metodo.png", "login.png", "usuario_nuevo.png", "recuperar_contrasena.png",
              "atencion.png", "boton_continuar.png", "boton_continuar_2.png"],
}


def main():
    buttons()
    sound_panel()
    setup_buttons()
    packs()
    panels()
    tabs()
    backgrounds()
    splash()
    SCREENS["login"] += sheets["botones_login.plist"]
    catalogue = {
        "templates": dict(sorted(templates.items())),
        "pictures": dict(sorted(pictures.items())),
        "sheets": dict(sorted(sheets.items())),
        "screens": SCREENS,
    }
    write(os.path.join(ART, "menus.json"), json.dumps(catalogue, indent=1, ensure_ascii=False) + "\n")
    print("%d pictures, %d templates, %d sheets" % (len(pictures), len(templates), len(sheets)))


if __name__ == "__main__":
    main()
