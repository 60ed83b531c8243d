#!/usr/bin/env python3
"""Writes the SVG source of every Parlance picture into this folder.

One file holds the whole visual family so that palette, shapes and type stay in step:
change a colour here, run tools/render-art, and every picture follows.
Coordinates are whole pixels (hairlines sit on half pixels) so the pictures stay crisp at 100 %.
"""
import functools
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIR = "/usr/share/fonts/truetype/dejavu"

# Palette. The navy is the MiniBoard text panel's colour (14, 31, 66); everything dark derives from it.
NAVY = "#0E1F42"
NAVY_DEEP = "#0A1733"
NAVY_TOP = "#15295A"  # top of the navy gradients
NAVY_LIFT = "#1A3366"  # raised surfaces on navy
NAVY_LIFT_TOP = "#21407A"
NAVY_LINE = "#2A4A85"  # hairlines on navy
NAVY_MUTED = "#8FA3C7"  # secondary text on navy
ACCENT_TOP = "#3DB2F0"
ACCENT = "#2BB3EE"
ACCENT_BOTTOM = "#1673CA"
ACCENT_DEEP = "#1677C4"
ACCENT_PALE = "#E4F5FD"
CORAL = "#FF6B5E"
CORAL_DEEP = "#E0493D"
MIST_TOP = "#F5F7FB"
MIST_BOTTOM = "#EAEFF6"
MIST_LINE = "#D3DBE7"
INK = "#13284F"
SLATE = "#5C6C88"
CARD_LINE = "#C7D1E0"
WHITE = "#FFFFFF"

SANS = "DejaVu Sans"


@functools.lru_cache(maxsize=None)
def text_width(text, size, bold=False, condensed=False):
    """Advance width in pixels of a text in DejaVu Sans, for centring icon-and-word groups."""
    name = "DejaVuSans" + ("Condensed" if condensed else "") + ("-Bold" if bold else "")
    path = os.path.join(FONT_DIR, name + ".ttf")
    out = subprocess.run(
        ["convert", "-debug", "annotate", "xc:", "-font", path, "-pointsize", str(size),
         "-annotate", "0", text, "null:"], capture_output=True, text=True).stderr
    m = re.search(r"Metrics: text: .*?; width: ([0-9.]+);", out)
    return float(m.group(1)) if m else len(text) * size * 0.6


def font(size, bold=False, condensed=False):
    family = SANS + (" Condensed" if condensed else "")
    weight = "bold" if bold else "normal"
    stretch = ' font-stretch="condensed"' if condensed else ""
    return f'font-family="{family}" font-size="{size}px" font-weight="{weight}"{stretch}'


def text(x, y, s, size, fill, bold=False, anchor="start", condensed=False, extra=""):
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<text x="{x}" y="{y}" {font(size, bold, condensed)} fill="{fill}" '
            f'text-anchor="{anchor}"{extra}>{s}</text>')


class Pic:
    def __init__(self, name, w, h):
        self.name, self.w, self.h = name, w, h
        self.defs = []
        self.body = []

    def add(self, *parts):
        self.body.extend(parts)
        return self

    def grad(self, gid, stops, vertical=True):
        x2, y2 = ("0", "1") if vertical else ("1", "0")
        s = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
        self.defs.append(f'<linearGradient id="{gid}" x1="0" y1="0" x2="{x2}" y2="{y2}">{s}</linearGradient>')
        return f"url(#{gid})"

    def svg(self):
        defs = f"<defs>{''.join(self.defs)}</defs>" if self.defs else ""
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}">{defs}{"".join(self.body)}</svg>\n')


PICS = []


def pic(name, w, h):
    p = Pic(name, w, h)
    PICS.append(p)
    return p


# ---------------------------------------------------------------- glyphs (drawn in a local box)

def g_play(x, y, s, fill):
    """Triangle pointing right inside an s x s box at x, y."""
    return (f'<path d="M{x + s * 0.2:.2f} {y:.2f} L{x + s:.2f} {y + s / 2:.2f} '
            f'L{x + s * 0.2:.2f} {y + s:.2f} Z" fill="{fill}" stroke="{fill}" '
            f'stroke-width="1.2" stroke-linejoin="round"/>')


def g_pause(x, y, s, fill):
    bw = round(s * 0.32)
    return (f'<rect x="{x + s * 0.12:.2f}" y="{y}" width="{bw}" height="{s}" rx="1" fill="{fill}"/>'
            f'<rect x="{x + s * 0.88 - bw:.2f}" y="{y}" width="{bw}" height="{s}" rx="1" fill="{fill}"/>')


def g_stop(x, y, s, fill):
    return f'<rect x="{x}" y="{y}" width="{s}" height="{s}" rx="{max(1.5, s * 0.18):.1f}" fill="{fill}"/>'


def g_wave(x, y, s, fill, bars=(0.45, 0.8, 1.0, 0.6, 0.35)):
    """Sound bars (the brand's voice motif) centred vertically in an s-high box."""
    n = len(bars)
    step = s / n
    bw = max(1.5, step * 0.55)
    out = []
    for i, b in enumerate(bars):
        h = max(bw, s * b)
        cx = x + step * i + step / 2
        out.append(f'<rect x="{cx - bw / 2:.2f}" y="{y + (s - h) / 2:.2f}" width="{bw:.2f}" '
                   f'height="{h:.2f}" rx="{bw / 2:.2f}" fill="{fill}"/>')
    return "".join(out)


def g_save_audio(x, y, s, color):
    """Arrow down into a tray: saving the speech as a file."""
    sw = max(1.5, s / 7)
    cx = x + s / 2
    return (f'<g fill="none" stroke="{color}" stroke-width="{sw:.2f}" stroke-linecap="round" '
            f'stroke-linejoin="round">'
            f'<path d="M{cx:.2f} {y + 0.5:.2f} V{y + s * 0.62:.2f}"/>'
            f'<path d="M{cx - s * 0.27:.2f} {y + s * 0.36:.2f} L{cx:.2f} {y + s * 0.63:.2f} '
            f'L{cx + s * 0.27:.2f} {y + s * 0.36:.2f}"/>'
            f'<path d="M{x + 0.8:.2f} {y + s * 0.7:.2f} V{y + s - 0.8:.2f} H{x + s - 0.8:.2f} '
            f'V{y + s * 0.7:.2f}"/></g>')


def g_speaker(x, y, s, color, waves=2):
    """Loudspeaker with sound waves, in an s x s box."""
    sw = max(1.2, s / 9)
    body = (f'<path d="M{x:.2f} {y + s * 0.36:.2f} H{x + s * 0.22:.2f} L{x + s * 0.5:.2f} '
            f'{y + s * 0.1:.2f} V{y + s * 0.9:.2f} L{x + s * 0.22:.2f} {y + s * 0.64:.2f} '
            f'H{x:.2f} Z" fill="{color}" stroke="{color}" stroke-width="{sw * 0.6:.2f}" '
            f'stroke-linejoin="round"/>')
    arcs = []
    for i in range(waves):
        r = s * (0.2 + 0.2 * i)
        cx, cy = x + s * 0.5, y + s / 2
        arcs.append(f'<path d="M{cx + r * 0.62:.2f} {cy - r * 0.78:.2f} A{r:.2f} {r:.2f} 0 0 1 '
                    f'{cx + r * 0.62:.2f} {cy + r * 0.78:.2f}" fill="none" stroke="{color}" '
                    f'stroke-width="{sw:.2f}" stroke-linecap="round"/>')
    return body + "".join(arcs)


def small_speaker(x, y, color):
    """A 10 x 11 loudspeaker with one sound wave, drawn on whole pixels."""
    return (f'<path d="M{x} {y + 3.5} H{x + 2.5} L{x + 5.5} {y + 0.5} V{y + 10.5} L{x + 2.5} {y + 7.5} '
            f'H{x} Z" fill="{color}"/>'
            f'<path d="M{x + 7.5} {y + 2.5} Q{x + 10} {y + 5.5} {x + 7.5} {y + 8.5}" fill="none" '
            f'stroke="{color}" stroke-width="1.4" stroke-linecap="round"/>')


def g_plus(cx, cy, r, color, sw=2):
    return (f'<path d="M{cx - r} {cy} H{cx + r} M{cx} {cy - r} V{cy + r}" stroke="{color}" '
            f'stroke-width="{sw}" stroke-linecap="round"/>')


def wave_in_bubble(x, y, s, bubble, bars):
    """The Parlance mark: a speech bubble carrying five sound bars, snapped to the pixel grid."""
    x, y, s = round(x), round(y), round(s)
    r = s * 0.24
    h = round(s * 0.78)
    tail = (f'M{x + s * 0.22:.2f} {y + h - 1:.2f} L{x + s * 0.16:.2f} {y + s:.2f} '
            f'L{x + s * 0.48:.2f} {y + h - 1:.2f} Z')
    out = [f'<rect x="{x}" y="{y}" width="{s}" height="{h}" rx="{r:.2f}" fill="{bubble}"/>',
           f'<path d="{tail}" fill="{bubble}" stroke="{bubble}" stroke-width="0.8" '
           f'stroke-linejoin="round"/>']
    bw = max(1, round(s / 12))
    gap = max(1, round(s / 22))
    total = 5 * bw + 4 * gap
    bx = x + (s - total) // 2
    inner = h * 0.72
    for i, b in enumerate((0.38, 0.72, 1.0, 0.6, 0.34)):
        bh = max(bw + 1, round(inner * b))
        if (h - bh) % 2:
            bh += 1
        by = y + (h - bh) // 2
        out.append(f'<rect x="{bx}" y="{by}" width="{bw}" height="{bh}" '
                   f'rx="{bw / 2 if bw > 1 else 0}" fill="{bars}"/>')
        bx += bw + gap
    return "".join(out)


# ---------------------------------------------------------------- main window: left column

def navy_column(p, top_glow=False):
    if top_glow:
        fill = p.grad("col", [(0, NAVY_TOP), (round(72 / p.h, 3), NAVY), (1, NAVY)])
    else:
        fill = NAVY
    p.add(f'<rect width="{p.w}" height="{p.h}" fill="{fill}"/>')


l1 = pic("l1", 152, 206)
navy_column(l1, top_glow=True)
l1.add(wave_in_bubble(22, 17, 24, ACCENT, WHITE))
l1.add(text(54, 36, "Parlance", 17, WHITE, bold=True))
# Hairline between the reading buttons and Save Audio.
l1.add(f'<rect x="26" y="130" width="104" height="1" fill="{NAVY_LINE}"/>')

l2 = pic("l2", 152, 1)
navy_column(l2)

l3 = pic("l3", 152, 130)
navy_column(l3)
l3.add(f'<rect x="20" y="2" width="110" height="1" fill="{NAVY_LINE}"/>')

# ---------------------------------------------------------------- main window: reading buttons

BTN_W = 104  # drawn width inside the 120 x 28 picture; the column's right margin matches its left


def reading_button(name, label, glyph, primary, pressed):
    p = pic(name, 120, 28)
    h = 27 if not pressed else 27
    dy = 1 if pressed else 0
    if primary:
        fill = p.grad("f", [(0, ACCENT_TOP), (1, ACCENT_BOTTOM)]) if not pressed else \
            p.grad("f", [(0, ACCENT_DEEP), (1, ACCENT_BOTTOM)])
        edge = "#1580CF" if not pressed else "#0F63A8"
        ink = WHITE
        gcol = WHITE
    else:
        fill = p.grad("f", [(0, NAVY_LIFT_TOP), (1, NAVY_LIFT)]) if not pressed else NAVY_DEEP
        edge = NAVY_LINE if not pressed else "#21406F"
        ink = WHITE
        gcol = glyph[1]
    if not pressed:
        # Soft drop shadow under the raised button.
        p.add(f'<rect x="0" y="1" width="{BTN_W}" height="{h}" rx="6" fill="#050C1C" opacity="0.45"/>')
        p.add(f'<rect x="0.5" y="0.5" width="{BTN_W - 1}" height="{h - 1}" rx="5.5" fill="{fill}" '
              f'stroke="{edge}"/>')
        if primary:
            p.add(f'<rect x="6" y="1" width="{BTN_W - 12}" height="1" fill="#FFFFFF" opacity="0.18"/>')
    else:
        p.add(f'<rect x="0.5" y="1.5" width="{BTN_W - 1}" height="{h - 1}" rx="5.5" fill="{fill}" '
              f'stroke="{edge}"/>')
        p.add(f'<rect x="5" y="2" width="{BTN_W - 10}" height="2" fill="#000000" opacity="0.18"/>')
    size = 12
    tw = text_width(label, size, bold=True)
    gs = 10
    gap = 7
    x0 = round((BTN_W - (gs + gap + tw)) / 2)
    p.add(glyph[0](x0, 9 + dy, gs, gcol))
    p.add(text(x0 + gs + gap, 18 + dy, label, size, ink, bold=True))
    return p


for pressed in (False, True):
    suffix = "press" if pressed else "normal"
    reading_button(f"mainplay_{suffix}", "Play", (g_play, WHITE), True, pressed)
    reading_button(f"pause_{suffix}", "Pause", (g_pause, WHITE), True, pressed)
    reading_button(f"mainstop1_{suffix}", "Stop", (g_stop, CORAL), False, pressed)
    reading_button(f"saveaudio_{suffix}", "Save Audio", (g_save_audio, ACCENT_TOP), False, pressed)

# ---------------------------------------------------------------- main window: frame around the editor

BAND_Y = 50  # the bottom strip's navy footer band starts here


def mist_top_strip(p, line_to=None):
    """Top strip: soft vertical gradient with a hairline along the bottom (to x=line_to)."""
    p.add(f'<rect width="{p.w}" height="{p.h}" fill="{p.grad("m", [(0, MIST_TOP), (1, MIST_BOTTOM)])}"/>')
    end = p.w if line_to is None else line_to
    p.add(f'<rect x="0" y="{p.h - 1}" width="{end}" height="1" fill="{MIST_LINE}"/>')


def doc_glyph(x, y, color):
    return (f'<path d="M{x + 0.5} {y + 0.5} H{x + 6.5} L{x + 9.5} {y + 3.5} V{y + 11.5} H{x + 0.5} Z" '
            f'fill="none" stroke="{color}" stroke-linejoin="round"/>'
            f'<path d="M{x + 2.5} {y + 5.5} H{x + 7.5} M{x + 2.5} {y + 8.5} H{x + 7.5}" stroke="{color}"/>')


r_top1 = pic("r_top1", 349, 33)
mist_top_strip(r_top1)
r_top1.add(doc_glyph(14, 11, SLATE))
r_top1.add(text(30, 21, "Document", 11, SLATE, bold=True))

r_top2 = pic("r_top2", 1, 33)
mist_top_strip(r_top2)

r_top3 = pic("r_top3", 34, 33)
mist_top_strip(r_top3, line_to=16)  # the right strip's edge takes over at x = 15


def mist_right(p):
    p.add(f'<rect width="{p.w}" height="{p.h}" fill="{MIST_BOTTOM}"/>')
    p.add(f'<rect x="0" y="0" width="1" height="{p.h}" fill="{MIST_LINE}"/>')


r_mid1 = pic("r_mid1", 19, 173)
mist_right(r_mid1)
r_mid2 = pic("r_mid2", 19, 1)
mist_right(r_mid2)


def bottom_strip(p, line_from=0, line_to=None):
    p.add(f'<rect width="{p.w}" height="{p.h}" fill="{p.grad("m", [(0, MIST_TOP), (1, MIST_BOTTOM)])}"/>')
    end = p.w if line_to is None else line_to
    p.add(f'<rect x="{line_from}" y="0" width="{end - line_from}" height="1" fill="{MIST_LINE}"/>')
    p.add(f'<rect x="0" y="{BAND_Y}" width="{p.w}" height="{p.h - BAND_Y}" fill="{NAVY}"/>')


r_bot0 = pic("r_bot0", 296, 66)
bottom_strip(r_bot0)
r_bot0.add(g_speaker(8, 54, 8, NAVY_MUTED, waves=1))
# The words beside the loudspeaker name the chosen voice's engine: the main window writes them
# (ui/main/footer_caption.cpp) at x 21, baseline 62, 9 px, NAVY_MUTED.

r_bot1 = pic("r_bot1", 19, 66)
bottom_strip(r_bot1)

r_bot2 = pic("r_bot2", 34, 66)
bottom_strip(r_bot2, line_to=16)
# The right strip runs down into this corner.
r_bot2.add(f'<rect x="15" y="0" width="19" height="{BAND_Y}" fill="{MIST_BOTTOM}"/>')
r_bot2.add(f'<rect x="15" y="0" width="1" height="{BAND_Y}" fill="{MIST_LINE}"/>')
r_bot2.add(f'<rect x="0" y="0" width="16" height="1" fill="{MIST_LINE}"/>')


def card_button(p, x, y, w, h, lit):
    fill = ACCENT_PALE if lit else WHITE
    edge = ACCENT if lit else CARD_LINE
    p.add(f'<rect x="{x}" y="{y + 1}" width="{w}" height="{h}" rx="7" fill="{INK}" opacity="0.10"/>')
    p.add(f'<rect x="{x + 0.5}" y="{y + 0.5}" width="{w - 1}" height="{h - 1}" rx="6.5" fill="{fill}" '
          f'stroke="{edge}"/>')


def voice_button(name, code, lit):
    p = pic(name, 60, 34)
    card_button(p, 0, 0, 60, 33, lit)
    ink = ACCENT_DEEP if lit else INK
    sub = ACCENT_DEEP if lit else SLATE
    tw = text_width(code, 12, bold=True)
    gs = 10
    x0 = round((60 - (gs + 4 + tw)) / 2)
    p.add(small_speaker(x0, 5, ACCENT if not lit else ACCENT_DEEP))
    p.add(text(x0 + gs + 4, 15, code, 12, ink, bold=True))
    p.add(text(30, 27, "English", 9, sub, anchor="middle"))


for lit in (False, True):
    suffix = "light" if lit else "normal"
    voice_button(f"paul_{suffix}", "US", lit)
    voice_button(f"kate_{suffix}", "UK", lit)
    p = pic(f"morevoices_{suffix}", 119, 34)
    card_button(p, 0, 0, 119, 33, lit)
    label = "More Voices"
    tw = text_width(label, 12, bold=True)
    x0 = round((119 - (14 + 6 + tw)) / 2)
    ring = ACCENT if not lit else ACCENT_DEEP
    p.add(f'<circle cx="{x0 + 7}" cy="16.5" r="7" fill="{ring}"/>')
    p.add(g_plus(x0 + 7, 16.5, 3.5, WHITE, sw=1.8))
    p.add(text(x0 + 20, 21, label, 12, ACCENT_DEEP if lit else INK, bold=True))

mb = pic("miniboard_normal", 134, 66)
bottom_strip(mb)
mb.add(f'<rect x="7" y="8" width="120" height="34" rx="7" fill="#050C1C" opacity="0.25"/>')
mb.add(f'<rect x="7.5" y="7.5" width="119" height="33" rx="6.5" '
       f'fill="{mb.grad("b", [(0, NAVY_LIFT_TOP), (1, NAVY)])}" stroke="{NAVY}"/>')
mb_label = "MiniBoard"
tw = text_width(mb_label, 12, bold=True)
x0 = round(7 + (120 - (18 + 7 + tw)) / 2)
mb.add(f'<rect x="{x0 + 0.5}" y="17.5" width="17" height="13" rx="2.5" fill="none" stroke="{ACCENT_TOP}"/>')
mb.add(f'<rect x="{x0 + 1}" y="18" width="16" height="3" fill="{ACCENT_TOP}"/>')
mb.add(g_wave(x0 + 4, 22.5, 10, WHITE, (0.4, 0.8, 1.0, 0.6, 0.3)).replace('height="10.00"', 'height="6"'))
mb.add(text(x0 + 25, 29, mb_label, 12, WHITE, bold=True))

# ---------------------------------------------------------------- MiniBoard

minibg = pic("minibg", 299, 70)
minibg.add(f'<rect width="299" height="70" fill="{minibg.grad("g", [(0, NAVY_TOP), (1, NAVY_DEEP)])}"/>')
minibg.add(wave_in_bubble(214, 9, 16, ACCENT, WHITE))
minibg.add(text(235, 22, "Parlance", 12, WHITE, bold=True))

minibg_down = pic("minibg_down", 300, 158)
minibg_down.add(f'<rect width="300" height="158" fill="{NAVY_DEEP}"/>')
minibg_down.add(text(13, 17, "SELECTED TEXT", 9, NAVY_MUTED, bold=True, extra=' letter-spacing="1"'))
minibg_down.add(f'<rect x="6.5" y="21.5" width="287" height="131" rx="8" fill="{NAVY}" stroke="{NAVY_LINE}"/>')


def round_button(name, kind, state):
    """44 x 42 MiniBoard button: a 36-pixel disc on the navy panel."""
    p = pic(name, 44, 42)
    cx, cy, r = 22, 21, 18
    pressed = state == "press"
    if kind == "primary":
        fill = p.grad("d", [(0, ACCENT_TOP), (1, ACCENT_BOTTOM)])
        edge = "#1580CF"
    else:
        fill = p.grad("d", [(0, NAVY_LIFT_TOP), (1, NAVY_LIFT)]) if not pressed else NAVY_DEEP
        edge = NAVY_LINE
    if not pressed:
        p.add(f'<circle cx="{cx}" cy="{cy + 1}" r="{r}" fill="#02060F" opacity="0.5"/>')
    p.add(f'<circle cx="{cx}" cy="{cy}" r="{r - 0.5}" fill="{fill}" stroke="{edge}"/>')
    if state == "on":
        p.add(f'<circle cx="{cx}" cy="{cy}" r="{r - 1.5}" fill="none" stroke="{ACCENT}" stroke-width="2"/>')
    return p


def g_select(color, pointer_fill, pointer_edge):
    """Text lines, one of them highlighted, and the mouse pointer that selected it: the switch
    that reads whatever the user selects."""
    return (f'<rect x="12" y="12" width="17" height="2" rx="1" fill="{color}" opacity="0.6"/>'
            f'<rect x="12" y="17" width="14" height="6" rx="1.5" fill="{color}"/>'
            f'<rect x="12" y="26" width="9" height="2" rx="1" fill="{color}" opacity="0.6"/>'
            f'<path d="M24.5 18.5 V31.5 L27.5 28.7 L29.6 33.4 L31.6 32.5 L29.5 27.9 H33.5 Z" '
            f'fill="{pointer_fill}" stroke="{pointer_edge}" stroke-width="1.2" stroke-linejoin="round"/>')


p = round_button("miniplay_normal", "primary", "normal")
p.add(g_play(16, 13, 16, WHITE))
p = round_button("minipause_normal", "primary", "normal")
p.add(g_pause(14, 13, 16, WHITE))
p = round_button("ministop_normal", "secondary", "normal")
p.add(g_stop(16, 15, 12, CORAL))
p = round_button("ministop_press", "secondary", "press")
p.add(g_stop(16, 16, 12, CORAL_DEEP))
p = round_button("select_on", "secondary", "on")
p.add(g_select(ACCENT_TOP, WHITE, NAVY))
p = round_button("select_off", "secondary", "normal")
p.add(g_select("#6E82A8", "#8FA3C7", NAVY))
p = round_button("minimp3_normal", "secondary", "normal")
p.add(g_save_audio(14, 13, 16, WHITE))


def small_button(name):
    p = pic(name, 33, 24)
    p.add(f'<rect x="1" y="2" width="31" height="22" rx="6" fill="#02060F" opacity="0.45"/>')
    p.add(f'<rect x="1.5" y="1.5" width="30" height="21" rx="5.5" '
          f'fill="{p.grad("s", [(0, NAVY_LIFT_TOP), (1, NAVY_LIFT)])}" stroke="{NAVY_LINE}"/>')
    return p


p = small_button("minigoto_normal")
# Back to the main window: a window with an arrow leaving the MiniBoard for it.
p.add(f'<rect x="9.5" y="6.5" width="14" height="11" rx="1.5" fill="none" stroke="{WHITE}"/>'
      f'<rect x="10" y="7" width="13" height="2" fill="{WHITE}"/>'
      f'<path d="M13.5 15.5 L19 10.5 M15.5 10.5 H19.5 V14.5" fill="none" stroke="{ACCENT_TOP}" '
      f'stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>')


def gear(cx, cy, r_out, r_in, teeth, color, hole_fill):
    import math
    pts = []
    for i in range(teeth * 2):
        a0 = math.pi * 2 * i / (teeth * 2)
        a1 = math.pi * 2 * (i + 1) / (teeth * 2)
        r = r_out if i % 2 == 0 else r_in
        for a in (a0 + 0.08, a1 - 0.08):
            pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return (f'<polygon points="{" ".join(pts)}" fill="{color}" stroke="{color}" stroke-width="0.6" '
            f'stroke-linejoin="round"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r_in * 0.45:.2f}" fill="{hole_fill}"/>')


def gear_outline(cx, cy, r_out, r_in, teeth, color, fill):
    import math
    pts = []
    for i in range(teeth * 2):
        a0 = math.pi * 2 * i / (teeth * 2)
        a1 = math.pi * 2 * (i + 1) / (teeth * 2)
        r = r_out if i % 2 == 0 else r_in
        for a in (a0 + 0.1, a1 - 0.1):
            pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return (f'<polygon points="{" ".join(pts)}" fill="{fill}" stroke="{color}" stroke-width="1.5" '
            f'stroke-linejoin="round"/>')


p = small_button("minisetting_normal")
p.add(gear(16.5, 12, 6.5, 4.8, 8, WHITE, NAVY_LIFT))
p = small_button("minimize_normal")
p.add(f'<rect x="11" y="11" width="11" height="2" rx="1" fill="{WHITE}"/>')
p = small_button("miniclose_normal")
p.add(f'<path d="M12.5 8 L20.5 16 M20.5 8 L12.5 16" stroke="{WHITE}" stroke-width="1.8" '
      f'stroke-linecap="round"/>')



def step_button(name, back, twice):
    # The steps of a reading, in the small buttons' look at the text panel's head: one chevron
    # for a sentence, two for a paragraph, pointing the way the reading goes.
    p = pic(name, 28, 18)
    p.add(f'<rect x="1" y="1.5" width="26" height="16" rx="5" fill="#02060F" opacity="0.45"/>')
    p.add(f'<rect x="1.5" y="1" width="25" height="15.5" rx="4.5" '
          f'fill="{p.grad("s", [(0, NAVY_LIFT_TOP), (1, NAVY_LIFT)])}" stroke="{NAVY_LINE}"/>')
    offsets = (-2.5, 2.5) if twice else (0,)
    for dx in offsets:
        cx = 14 + dx
        d = (f"M{cx + 2:.1f} 5 L{cx - 2:.1f} 8.75 L{cx + 2:.1f} 12.5" if back else
             f"M{cx - 2:.1f} 5 L{cx + 2:.1f} 8.75 L{cx - 2:.1f} 12.5")
        p.add(f'<path d="{d}" fill="none" stroke="{WHITE}" stroke-width="1.7" '
              f'stroke-linecap="round" stroke-linejoin="round"/>')
    return p


step_button("ministep_paraback_normal", True, True)
step_button("ministep_sentback_normal", True, False)
step_button("ministep_senton_normal", False, False)
step_button("ministep_paraon_normal", False, True)

def slide(name, up, pressed):
    p = pic(name, 60, 11)
    fill = ACCENT if pressed else NAVY_LIFT
    edge = ACCENT_DEEP if pressed else NAVY_LINE
    p.add(f'<rect x="10.5" y="0.5" width="39" height="10" rx="5" fill="{fill}" stroke="{edge}"/>')
    col = WHITE if pressed else NAVY_MUTED
    if up:
        d = "M25.5 7 L30 3.5 L34.5 7"
    else:
        d = "M25.5 4 L30 7.5 L34.5 4"
    p.add(f'<path d="{d}" fill="none" stroke="{col}" stroke-width="1.6" stroke-linecap="round" '
          f'stroke-linejoin="round"/>')


slide("slideup_normal", True, False)
slide("slideup_press", True, True)
slide("slidedown_normal", False, False)
slide("slidedown_press", False, True)

# ---------------------------------------------------------------- toolbar (24 x 24)

LINE = "#24406F"
FILL_SOFT = "#DCEFFB"
TB_ACCENT = "#1C95E0"


def tool(name):
    return pic(name, 24, 24)


def stroke(d, color=LINE, w=1.5, fill="none"):
    return (f'<path d="{d}" fill="{fill}" stroke="{color}" stroke-width="{w}" stroke-linecap="round" '
            f'stroke-linejoin="round"/>')


# Two-pixel outlines on whole-pixel coordinates stay crisp at 24 x 24; details in the accent.
t = tool("new")
t.add(stroke("M5 3 H14 L19 8 V21 H5 Z", w=2, fill=WHITE))
t.add(stroke("M14 3 V8 H19", w=2))
t.add(f'<circle cx="18" cy="18" r="5.5" fill="{TB_ACCENT}" stroke="#F6F5F4" stroke-width="1"/>')
t.add(f'<path d="M18 15 V21 M15 18 H21" stroke="{WHITE}" stroke-width="2"/>')

t = tool("open")
t.add(stroke("M3 19 V5 H9 L11 7 H18 V10", w=2, fill=FILL_SOFT))
t.add(stroke("M3 19 L6.5 10 H21.5 L18 19 Z", w=2, fill=TB_ACCENT))

t = tool("save")
t.add(stroke("M4 4 H16 L20 8 V20 H4 Z", w=2, fill=WHITE))
t.add(stroke("M8 4 V9 H15 V4", w=2, fill=FILL_SOFT))
t.add(f'<rect x="7" y="12" width="10" height="7" fill="{TB_ACCENT}"/>')
t.add(f'<rect x="9" y="14" width="6" height="1" fill="{WHITE}"/>')

t = tool("cut")
t.add(stroke("M8.5 3 L16 14.5", w=2))
t.add(stroke("M15.5 3 L8 14.5", w=2))
t.add(f'<circle cx="7" cy="18" r="3" fill="{FILL_SOFT}" stroke="{TB_ACCENT}" stroke-width="2"/>')
t.add(f'<circle cx="17" cy="18" r="3" fill="{FILL_SOFT}" stroke="{TB_ACCENT}" stroke-width="2"/>')

t = tool("copy")
t.add(stroke("M5 16 V4 H14", w=2))
t.add(stroke("M9 8 H20 V21 H9 Z", w=2, fill=WHITE))
t.add(f'<path d="M12 12.5 H17 M12 15.5 H17 M12 18.5 H15" stroke="{TB_ACCENT}" stroke-width="1"/>')

t = tool("paste")
t.add(stroke("M5 5 H19 V21 H5 Z", w=2, fill=FILL_SOFT))
t.add(f'<rect x="8" y="2" width="8" height="5" rx="1" fill="{TB_ACCENT}" stroke="{LINE}" stroke-width="2"/>')
t.add(f'<path d="M8 11.5 H16 M8 14.5 H16 M8 17.5 H13" stroke="{LINE}" stroke-width="1"/>')

t = tool("undo")
t.add(stroke("M5 9 H15 A5 5 0 0 1 15 19 H9", w=2))
t.add(stroke("M9 5 L5 9 L9 13", w=2, color=TB_ACCENT))

t = tool("setting")
t.add(gear_outline(12, 12, 9.5, 7, 8, LINE, WHITE).replace('stroke-width="1.5"', 'stroke-width="2"'))
t.add(f'<circle cx="12" cy="12" r="3" fill="{FILL_SOFT}" stroke="{TB_ACCENT}" stroke-width="2"/>')

# ---------------------------------------------------------------- dialogs

t = pic("laba_normal", 24, 24)
t.add(f'<circle cx="12" cy="12" r="11" fill="{ACCENT_PALE}" stroke="{ACCENT}" stroke-width="1"/>')
t.add(g_speaker(6, 6, 12, ACCENT_DEEP, waves=2))

t = pic("addfile_normal", 19, 18)
t.add(f'<circle cx="9.5" cy="9" r="8" fill="{ACCENT}"/>')
t.add(g_plus(9.5, 9, 4, WHITE, sw=2))
t = pic("delfile_normal", 19, 18)
t.add(f'<circle cx="9.5" cy="9" r="8" fill="{CORAL}"/>')
t.add(f'<path d="M5.5 9 H13.5" stroke="{WHITE}" stroke-width="2" stroke-linecap="round"/>')


def banner(p, mark, title_size, tagline_size, tag_y, mark_x, mark_y, title_x, title_y, wave_cy, wave_h):
    p.add(f'<rect width="{p.w}" height="{p.h}" fill="{p.grad("bg", [(0, NAVY_TOP), (1, NAVY_DEEP)])}"/>')
    # Faint sound bars across the right side: the voice motif at large scale.
    bars = []
    n = 22
    import math
    for i in range(n):
        h = (0.25 + 0.75 * abs(math.sin(i * 0.55 + 0.6)) * (0.55 + 0.45 * math.sin(i * 0.21))) * wave_h
        x = p.w * 0.5 + i * (p.w * 0.5 / n)
        bars.append(f'<rect x="{x:.1f}" y="{wave_cy - h / 2:.1f}" width="{p.w * 0.5 / n * 0.5:.1f}" '
                    f'height="{h:.1f}" rx="{p.w * 0.5 / n * 0.25:.1f}" fill="{ACCENT}" opacity="0.10"/>')
    p.add("".join(bars))
    p.add(wave_in_bubble(mark_x, mark_y, mark, ACCENT, WHITE))
    p.add(text(title_x, title_y, "Parlance", title_size, WHITE, bold=True))
    p.add(text(title_x + 1, tag_y, "Text to speech reader", tagline_size, NAVY_MUTED))


sp = pic("splash", 482, 228)
banner(sp, 64, 40, 15, 142, 48, 84, 130, 118, 104, 124)
sp.add(f'<rect x="48" y="176" width="386" height="1" fill="{NAVY_LINE}"/>')
sp.add(text(48, 199, "Starting\u2026", 11, NAVY_MUTED))
sp.add(text(434, 199, "Version 2.0", 11, NAVY_MUTED, anchor="end"))

ab = pic("about", 360, 160)
banner(ab, 48, 30, 13, 106, 28, 46, 92, 82, 76, 96)
ab.add(text(29, 138, "Reads your text aloud with eSpeak NG voices", 10, NAVY_MUTED))

# ---------------------------------------------------------------- application icon


def app_icon(size):
    p = Pic(f"parlance-{size}", size, size)
    s = size
    r = s * 0.22
    p.add(f'<rect x="0" y="0" width="{s}" height="{s}" rx="{r:.2f}" '
          f'fill="{p.grad("bg", [(0, NAVY_LIFT_TOP), (1, NAVY)])}"/>')
    m = round(s * 0.66)
    p.add(wave_in_bubble((s - m) // 2, (s - m) // 2 + round(s * 0.04), m, ACCENT, WHITE))
    return p


def write_all():
    os.makedirs(os.path.join(HERE, "icon"), exist_ok=True)
    names = set()
    for p in PICS:
        assert p.name not in names, p.name
        names.add(p.name)
        with open(os.path.join(HERE, p.name + ".svg"), "w") as f:
            f.write(p.svg())
    for size in (16, 24, 32, 48, 64, 128, 256):
        with open(os.path.join(HERE, "icon", f"parlance-{size}.svg"), "w") as f:
            f.write(app_icon(size).svg())
    print(f"{len(PICS)} pictures, 7 icon sizes", file=sys.stderr)


if __name__ == "__main__":
    write_all()
