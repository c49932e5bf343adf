#!/usr/bin/env python3
"""Checks the arrows between the source folders against the layer rules.

Every `#include "<folder>/..."` of a source folder is an arrow from the
including file's folder to the included file's folder. The folders stand in
layers, bottom to top, as LAYERS lists them: a folder may include any folder
below its own. An arrow upwards is allowed only where UPWARD lists it, with
its reason; a new one fails the check, and so does an entry of UPWARD that no
include uses any more (the table then claims an arrow the tree no longer has).
GTK and GDK headers may be included only in GTK_FOLDERS.

The rooms of arrangement/ (surface, lanes, loops, automation, panel) are one
folder here: they build one view together and reach each other both ways.

Usage: check_layers.py [source root]   (default: the checkout holding this script)
"""

import os
import re
import sys

# Bottom to top. views/native/ sits above views/: its panes use the views'
# preference models, and nothing below reaches the panes.
LAYERS = [
    "base",
    "model",
    "audio",
    "ui_toolkit",
    "platform",
    "application",
    "arrangement",
    "views",
    "views/native",
]

# Upward arrows that stay, each with its reason: (from, to, reason). A path
# names one file, or every file of a folder when it names a folder.
UPWARD = [
    ("model/audio_clip.cpp", "application/document.h",
     "a clip reaches the song document it belongs to for the song's tempo"),
    ("model/midi_clip.cpp", "application/document.h",
     "a MIDI clip reaches the song document it belongs to"),
    ("model/loop.cpp", "application/document.h",
     "a loop reaches the song document it belongs to for the transport's state while it records"),
    ("model/clip_registry.cpp", "application/document.h",
     "the clip registry reaches the song document that owns it"),
    ("model/audio_clip.cpp", "audio/transport.h",
     "an audio clip reads the song's tempo and the device's sample rate from the transport"),
    ("model/loop.cpp", "audio/transport.h",
     "a recording loop reads the transport's state and position"),
    ("model/automation_curve.h", "ui_toolkit/geometry.h",
     "an automation curve's control points are the toolkit's points"),
    ("model/automation_curve.cpp", "ui_toolkit/curve_helpers.h",
     "the engine and the curve editor evaluate a curve with the same code, so what is drawn is what plays"),
    ("audio", "application/document.h",
     "the engine's tracks, processors, transport and recording reach the song document they play"),
    ("audio/context.cpp", "application/settings.h",
     "the engine keeps the audio device chosen in the user's settings"),
    ("audio/patchbay.cpp", "application/settings.h",
     "the patchbay keeps its connections in the user's settings"),
    ("audio/plugin_scanning.cpp", "application/settings.h",
     "the plug-in scan keeps the list of known plug-ins in the user's settings"),
    ("audio/transport_processor.cpp", "application/application.h",
     "the transport's visual metronome finds the stage of the application the song belongs to"),
    ("audio/transport_processor.cpp", "ui_toolkit",
     "the transport's visual metronome flashes on the stage"),
    ("ui_toolkit/alert.cpp", "platform/native_dialogs.h",
     "the toolkit's alerts and file dialogs are the desktop's own, shown by the GTK back end"),
    ("ui_toolkit/native_menu.cpp", "platform/gtk_menus.h",
     "the toolkit's main menu and popup menus are the desktop's own, shown by the GTK back end"),
    ("ui_toolkit/stage_impl.cpp", "platform/stage_window.h",
     "the stage opens its window through the GTK back end"),
    ("application/app_root.cpp", "arrangement/arrangement_view.h",
     "the application's root builds the song's window around the arrangement view"),
    ("application/arrangement_access.cpp", "arrangement",
     "the application's commands reach the song's view (its song, undo mark, playback, import and export) through this one file"),
    ("application/song_switch.cpp", "arrangement/arrangement_view.h",
     "switching songs replaces the arrangement view of the song"),
    ("application/app_root.cpp", "views/about_view.h",
     "the application's root opens the about view"),
    ("application/app_root.cpp", "views/preferences_view.h",
     "the application's root opens the preferences view"),
]

# The only folders that may include GTK or GDK: the back end, and the
# preference panes, which are GTK widgets.
GTK_FOLDERS = ["platform", "views/native"]

QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
GTK_INCLUDE = re.compile(r'^\s*#\s*include\s*<((?:gtk|gdk)/[^>]*)>')


def folder_of(path):
    """The layer folder a source path belongs to, or None."""
    for folder in sorted(LAYERS, key=len, reverse=True):
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def names(spec, path):
    """Whether an UPWARD path (a file or a folder) names `path`."""
    return path == spec or path.startswith(spec.rstrip("/") + "/")


def source_files(root):
    for top in sorted({layer.split("/")[0] for layer in LAYERS}):
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    full = os.path.join(folder, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/")


def check(root, upward=UPWARD):
    """The problems of the tree at `root`, one message each."""
    rank = {layer: i for i, layer in enumerate(LAYERS)}
    problems = []
    used = set()
    for path in source_files(root):
        source = folder_of(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            where = f"{path}:{number}"
            gtk = GTK_INCLUDE.match(line)
            if gtk and not any(names(folder, path) for folder in GTK_FOLDERS):
                problems.append(
                    f"{where}: includes <{gtk.group(1)}>, but only {' and '.join(f + '/' for f in GTK_FOLDERS)} "
                    f"may use GTK; put the GTK code in platform/ behind a header of plain types "
                    f"and include that header instead")
            quoted = QUOTED.match(line)
            if not quoted:
                continue
            header = quoted.group(1)
            target = folder_of(header)
            if target is None or target == source or rank[target] < rank[source]:
                continue
            allowed = [i for i, (src, dst, _) in enumerate(upward) if names(src, path) and names(dst, header)]
            if allowed:
                used.update(allowed)
                continue
            problems.append(
                f"{where}: includes \"{header}\": {source}/ may include only the folders below it "
                f"({', '.join(f + '/' for f in LAYERS[:rank[source]]) or 'none'}), and {target}/ is above it; "
                f"move what the file needs down to {source}/ or below, reach it through a hook that "
                f"{target}/ installs, or, when the arrow belongs, list it with its reason in UPWARD "
                f"in tools/check_layers.py")
    for i, (src, dst, reason) in enumerate(upward):
        if i not in used:
            problems.append(
                f"tools/check_layers.py: the allowed arrow {src} -> {dst} ({reason}) is no longer "
                f"in the tree; remove it from UPWARD")
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not os.path.isdir(os.path.join(root, LAYERS[0])):
        print(f"check_layers: {root} holds no {LAYERS[0]}/ folder", file=sys.stderr)
        return 2
    problems = check(root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} problem(s); the layers, bottom to top: "
              f"{', '.join(LAYERS)}", file=sys.stderr)
        return 1
    print("check_layers: every arrow between the source folders keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
