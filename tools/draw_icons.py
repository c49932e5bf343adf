#!/usr/bin/env python3
"""Draws the application's sprites as SVG files, one per sprite name.

    tools/draw_icons.py resources/icons

The build renders every SVG at one and two pixels per point with rsvg-convert
and packs the results into the image atlas. Each picture is simple geometry
(no text, so no font is needed to render it); button states share one
drawing in different tones. The about view's logo, "brevant-logo-blue.svg",
is the product name in the display font, outlined by tools/outline_text.cpp.
"""
import os
import sys

# Tones of the interface: dark panels with a blue accent.
PANEL = "#3a3d42"
PANEL_HOVER = "#4b4f56"
PANEL_PRESSED = "#2a2c30"
EDGE = "#5c6169"
GLYPH = "#d8dadd"
BLUE = "#2f8fe8"
RED = "#e5484d"
GREEN = "#3fbf6a"
YELLOW = "#f2c23a"

STATES = {
    "normal": (PANEL, GLYPH),
    "hover": (PANEL_HOVER, "#ffffff"),
    "pressed": (PANEL_PRESSED, "#a9adb3"),
    "active": (BLUE, "#ffffff"),
}


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}\n</svg>\n')


def plate(w, h, fill, radius=8):
    return (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="{radius}" '
            f'fill="{fill}" stroke="{EDGE}" stroke-width="1"/>')


def transport(symbol, accent):
    """The 55 x 55 transport buttons: a plate with a symbol."""
    def draw(state):
        fill, ink = STATES[state]
        if state == "active":
            fill, ink = accent, "#ffffff"
        shapes = {
            "start": f'<rect x="17" y="17" width="4" height="21" fill="{ink}"/>'
                     f'<path d="M38 17 L22 27.5 L38 38 Z" fill="{ink}"/>',
            "play": f'<path d="M21 16 L40 27.5 L21 39 Z" fill="{ink}"/>',
            "rec": f'<circle cx="27.5" cy="27.5" r="10" fill="{RED if state != "active" else ink}"/>',
        }
        return svg(55, 55, plate(55, 55, fill, 10) + shapes[symbol])
    return draw


def small_switch(symbol):
    """The 55 x 20 panel switches (kill, visual metronome flash)."""
    def draw(state):
        fills = {"dark": PANEL_PRESSED, "hover": PANEL_HOVER, "pressed": PANEL, "mid": YELLOW}
        fill = fills[state]
        ink = "#202225" if state == "mid" else GLYPH
        shapes = {
            "kill": f'<path d="M21 5 L34 15 M34 5 L21 15" stroke="{RED}" stroke-width="2.5" stroke-linecap="round"/>',
            "flash": f'<path d="M29 3 L22 11 L27 11 L25 17 L33 8 L28 8 Z" fill="{ink}"/>',
        }
        return svg(55, 20, plate(55, 20, fill, 5) + shapes[symbol])
    return draw


def tool(symbol):
    """The 55 x 55 edit-mode tools."""
    def draw(state):
        fill, ink = STATES[state]
        shapes = {
            "arrow": f'<path d="M20 13 L20 40 L27 33 L32 43 L36 41 L31 31 L40 31 Z" fill="{ink}"/>',
            "redpen": pen(RED, 1.0, 14, 14),
            "greenpen": pen(GREEN, 1.0, 14, 14),
            "zoom": f'<circle cx="25" cy="25" r="9" fill="none" stroke="{ink}" stroke-width="3"/>'
                    f'<path d="M31.5 31.5 L41 41" stroke="{ink}" stroke-width="4" stroke-linecap="round"/>',
        }
        return svg(55, 55, plate(55, 55, fill, 10) + shapes[symbol])
    return draw


def pen(colour, scale, dx, dy):
    """A pen whose tip is at the bottom left."""
    return (f'<g transform="translate({dx} {dy}) scale({scale})">'
            f'<path d="M2 25 L5 16 L20 1 L26 7 L11 22 Z" fill="{colour}" stroke="#101114" stroke-width="1"/>'
            f'<path d="M2 25 L5 16 L11 22 Z" fill="#f4e3c1" stroke="#101114" stroke-width="1"/></g>')


def add_button(state):
    fill, ink = STATES[state]
    return svg(40, 40, f'<circle cx="20" cy="20" r="19" fill="{fill}" stroke="{EDGE}"/>'
                       f'<path d="M20 11 V29 M11 20 H29" stroke="{ink}" stroke-width="3.5" stroke-linecap="round"/>')


TRACK_TYPE_COLOURS = {"audio": BLUE, "instrument": "#a26cf0", "midi": GREEN, "command": YELLOW, "control": "#f08c3a"}

# The track header draws its sprites in its own tint, which replaces their colour
# and keeps only their coverage: these pictures tell their states apart by shape
# and opacity alone, and a filled plate shows its glyph as a hole.


def knocked_out(w, h, radius, colour, glyph):
    """A filled rounded plate with the glyph (drawn in black) cut out of it."""
    mask_id = "cut"
    return (f'<defs><mask id="{mask_id}"><rect x="0" y="0" width="{w}" height="{h}" fill="#fff"/>{glyph}</mask></defs>'
            f'<rect x="0" y="0" width="{w}" height="{h}" rx="{radius}" fill="{colour}" mask="url(#{mask_id})"/>')


def outlined(w, h, radius, colour, opacity):
    return (f'<rect x="0.75" y="0.75" width="{w - 1.5}" height="{h - 1.5}" rx="{radius}" fill="none" '
            f'stroke="{colour}" stroke-opacity="{opacity}" stroke-width="1.5"/>')


def track_type_glyph(kind, ink, back):
    return {
        "audio": f'<path d="M2 10 L5 10 L7 4 L10 16 L13 7 L15 10 L18 10" fill="none" stroke="{ink}" stroke-width="1.8"'
                 ' stroke-linejoin="round"/>',
        "instrument": f'<rect x="3" y="5" width="14" height="10" fill="{ink}"/>'
                      f'<path d="M7 5 V11 M10 5 V11 M13 5 V11" stroke="{back}" stroke-width="1.5"/>',
        "midi": f'<circle cx="10" cy="10" r="6" fill="none" stroke="{ink}" stroke-width="1.6"/>'
                f'<circle cx="7" cy="9" r="1" fill="{ink}"/><circle cx="10" cy="7" r="1" fill="{ink}"/>'
                f'<circle cx="13" cy="9" r="1" fill="{ink}"/>',
        "command": f'<path d="M5 6 L10 10 L5 14 M11 14 H16" fill="none" stroke="{ink}" stroke-width="1.8"'
                   ' stroke-linecap="round"/>',
        "control": f'<path d="M3 15 C7 15 8 5 12 5 S15 9 17 9" fill="none" stroke="{ink}" stroke-width="1.8"/>',
    }[kind]


def track_type_icon(kind):
    return svg(20, 20, knocked_out(20, 20, 4, TRACK_TYPE_COLOURS[kind], track_type_glyph(kind, "#000", "#fff")))


def track_toggle_glyph(symbol, ink):
    return {
        "onoff": f'<path d="M7 6.5 A5 5 0 1 0 13 6.5" fill="none" stroke="{ink}" stroke-width="1.8"'
                 f' stroke-linecap="round"/><path d="M10 4 V10" stroke="{ink}" stroke-width="1.8"'
                 f' stroke-linecap="round"/>',
        "solo": f'<path d="M13.5 6.5 C12 4.5 7 4.5 7 7.5 C7 10 13 9.5 13 12.5 C13 15.5 8 15.5 6.5 13.5"'
                f' fill="none" stroke="{ink}" stroke-width="1.8" stroke-linecap="round"/>',
        "audition": f'<path d="M5 8 H8 L12 5 V15 L8 12 H5 Z" fill="{ink}"/>'
                    f'<path d="M14 8 Q15.5 10 14 12" fill="none" stroke="{ink}" stroke-width="1.4"/>',
    }[symbol]


def track_toggle(symbol, on_colour):
    """The 20 x 20 toggles of a track header: an outline when off, a plate with the glyph cut out when on."""
    def draw(state):
        if state == "active":
            return svg(20, 20, knocked_out(20, 20, 4, on_colour, track_toggle_glyph(symbol, "#000")))
        # "pressed" shows while the pointer hovers, "hover" while the button is held.
        outline, glyph, wash = {"inactive": (0.45, 0.75, 0), "pressed": (0.9, 1.0, 0), "hover": (0.9, 1.0, 0.3)}[state]
        body = outlined(20, 20, 4, GLYPH, outline)
        if wash:
            body += f'<rect x="0" y="0" width="20" height="20" rx="4" fill="{GLYPH}" fill-opacity="{wash}"/>'
        body += f'<g opacity="{glyph}">{track_toggle_glyph(symbol, GLYPH)}</g>'
        return svg(20, 20, body)
    return draw


def track_menu(state):
    opacity = 1.0 if state == "hover" else 0.75
    dots = "".join(f'<circle cx="{x}" cy="10" r="1.8" fill="{GLYPH}" fill-opacity="{opacity}"/>' for x in (5.5, 10, 14.5))
    ring = outlined(20, 20, 4, GLYPH, 0.9) if state == "hover" else ""
    return svg(20, 20, ring + dots)


def hover_audition(state):
    fill = BLUE if state == "on" else "none"
    return svg(10, 10, f'<circle cx="5" cy="5" r="4" fill="{fill}" stroke="{BLUE}" stroke-width="1.2"/>')


def format_badge(colour, bars):
    """16 x 16 plug-in format badges."""
    body = f'<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="{colour}"/>'
    for i in range(bars):
        body += f'<rect x="{3 + i * 4}" y="{11 - i * 3}" width="2.5" height="{2 + i * 3}" fill="#fff"/>'
    return svg(16, 16, body)


def document_icon(size):
    s = size / 16.0
    return svg(size, size,
               f'<g transform="scale({s})"><path d="M3 0.5 H10 L13.5 4 V15.5 H3 Z" fill="#f4f5f7" stroke="{EDGE}"'
               f' stroke-width="0.6"/><path d="M10 0.5 V4 H13.5" fill="#d6d9de" stroke="{EDGE}" stroke-width="0.6"/>'
               f'<circle cx="8.2" cy="10" r="3" fill="{BLUE}"/><path d="M7 8.3 L10 10 L7 11.7 Z" fill="#fff"/></g>')


def vyr2_logo():
    return svg(200, 60, f'<rect x="0" y="0" width="200" height="60" rx="12" fill="#16181b"/>'
                        f'<path d="M20 14 L34 46 L48 14" fill="none" stroke="{BLUE}" stroke-width="7"'
                        f' stroke-linejoin="round"/>'
                        f'<path d="M60 14 L72 30 L84 14 M72 30 V46" fill="none" stroke="{GLYPH}" stroke-width="7"'
                        f' stroke-linejoin="round"/>'
                        f'<path d="M98 46 V14 H112 A8 8 0 0 1 112 30 H98 M108 30 L120 46" fill="none"'
                        f' stroke="{GLYPH}" stroke-width="7" stroke-linejoin="round"/>'
                        f'<path d="M140 20 A10 8 0 0 1 160 22 C160 30 140 36 140 46 H162" fill="none"'
                        f' stroke="{BLUE}" stroke-width="7" stroke-linejoin="round"/>')


def volume_slider_chrome():
    ticks = "".join(f'<rect x="{8 if i % 4 else 4}" y="{12 + i * 9.5:.1f}" width="{8 if i % 4 else 12}" height="1"'
                    f' fill="{EDGE}"/>' for i in range(25))
    return svg(55, 250, f'<rect x="22" y="8" width="11" height="234" rx="5.5" fill="#1b1d20" stroke="{EDGE}"/>'
                        + ticks)


def cursor_pen(colour):
    # Hot spot (2, 21): the pen's tip.
    return svg(24, 24, pen(colour, 0.8, 0.4, 1.0))


def zoom_cursor():
    # Hot spot (12, 12): the lens's centre.
    return svg(24, 24, '<circle cx="12" cy="12" r="7" fill="rgba(255,255,255,0.25)" stroke="#101114"'
                       ' stroke-width="3"/><circle cx="12" cy="12" r="7" fill="none" stroke="#ffffff" stroke-width="1.5"/>'
                       '<path d="M17 17 L22 22" stroke="#101114" stroke-width="4" stroke-linecap="round"/>')


def sprites():
    out = {}
    for name, accent in (("start", BLUE), ("play", GREEN), ("rec", RED)):
        draw = transport(name, accent)
        out[name] = draw("normal")
        out[name + "-hover"] = draw("hover")
        out[name + "-pressed"] = draw("pressed")
        if name != "start":
            out[name + "-active"] = draw("active")
    kill = small_switch("kill")
    out["kill-dark"], out["kill-hover"], out["kill-pressed"] = kill("dark"), kill("hover"), kill("pressed")
    flash = small_switch("flash")
    for state in ("dark", "hover", "pressed", "mid"):
        out["flash-" + state] = flash(state)
    for name in ("arrow", "redpen", "greenpen", "zoom"):
        draw = tool(name)
        out[name] = draw("normal")
        for state in ("hover", "pressed", "active"):
            out[f"{name}-{state}"] = draw(state)
    out["add"], out["add-hover"], out["add-pressed"] = add_button("normal"), add_button("hover"), add_button("pressed")
    for kind in TRACK_TYPE_COLOURS:
        out["track-type-icon-" + kind] = track_type_icon(kind)
    for symbol, colour in (("onoff", GREEN), ("solo", YELLOW), ("audition", BLUE)):
        draw = track_toggle(symbol, colour)
        for state in ("inactive", "pressed", "hover", "active"):
            out[f"track-{symbol}-{state}"] = draw(state)
    out["track-menu-normal"], out["track-menu-hover"] = track_menu("normal"), track_menu("hover")
    out["track-hoveraudition-off"], out["track-hoveraudition-on"] = hover_audition("off"), hover_audition("on")
    out["au_icon"] = format_badge("#8a5cd6", 2)
    out["vst_icon"] = format_badge("#d6653a", 1)
    out["vst3_icon"] = format_badge("#d6a13a", 3)
    out["qv_icon"] = format_badge(BLUE, 3)
    out["vantor-doc-icon_16x16"] = document_icon(16)
    out["vantor-doc-icon_512x512"] = document_icon(512)
    out["vyr2logo"] = vyr2_logo()
    out["volume_slider_chrome"] = volume_slider_chrome()
    out["redcursor"] = cursor_pen(RED)
    out["greencursor"] = cursor_pen(GREEN)
    out["zoom-cursor"] = zoom_cursor()
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, text in sorted(sprites().items()):
        with open(os.path.join(folder, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
