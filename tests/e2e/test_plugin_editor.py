"""A song holding real Debian plug-ins: the LV2 build of an equaliser with an
X11 user interface opens its editor, and that editor draws the plug-in's own
window inside ours; loading the song calls none of its plug-ins out of their
format's order (the VST2 build of the same equaliser says so on its standard
error when it is)."""
import os
import re
import shutil
import subprocess
import uuid
import xml.etree.ElementTree as ElementTree

from harness import wait_until
from pictures import read_png
from songs import SongCase, project_file

import numpy

LV2_EQ = "http://distrho.sf.net/plugins/3BandEQ"
VST2_EQ = "/usr/lib/vst/3BandEQ-vst.so"
FIXTURE = os.path.join(os.path.dirname(__file__), "..", "fixtures", "songs", "Fixture.vyr")
# A point on the first lane (the audio track "Vocals") of a 1024 x 768 window.
FIRST_LANE = (600, 90)


def known_plugin(desktop, fmt, identifier):
    """The scan's description of a plug-in, as the stored known list holds it."""
    values = ElementTree.parse(desktop.settings_file()).getroot().iter("VALUE")
    stored = next(value for value in values if value.get("name") == "pluginList")
    for plugin in stored.iter("PLUGIN"):
        if plugin.get("format") == fmt and plugin.get("file") == identifier:
            return plugin
    raise AssertionError(f"the scan did not find {fmt} {identifier}")


def song_with_inserts(desktop, plugins):
    """A copy of the fixture song whose first track holds these plug-ins as inserts."""
    package = os.path.join(desktop.home, "Plugins.vyr")
    shutil.copytree(FIXTURE, package)
    os.rename(os.path.join(package, "Fixture project.vyr"), project_file(package))
    tree = ElementTree.parse(project_file(package))
    inserts = next(a for a in tree.getroot().iter("array")
                   if a.get("name") == "inserts" and a.get("parent") == "1e0a9e5c0fb44757b6f2e9e737dfe958")
    for plugin in plugins:
        insert = ElementTree.SubElement(inserts, "insert", {
            "name": plugin.get("name"), "id": uuid.uuid4().hex, "parent": inserts.get("id"),
            "inputs": plugin.get("numInputs"), "outputs": plugin.get("numOutputs"), "fxState": ""})
        insert.append(plugin)
    tree.write(project_file(package), encoding="UTF-8", xml_declaration=True)
    return package


def child_windows(desktop, window):
    """The X windows below a window, as xwininfo lists them."""
    tree = desktop.run("xwininfo", "-children", "-id", window, check=False).stdout
    return re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.MULTILINE)


class PluginEditor(SongCase):
    def test_an_lv2_plugin_draws_its_own_editor_and_no_plugin_is_called_out_of_order(self):
        app = self.start(title="New Song")
        self.quit_without_question(app)
        package = song_with_inserts(self.desktop, [known_plugin(self.desktop, "LV2", LV2_EQ),
                                                   known_plugin(self.desktop, "VST", VST2_EQ)])

        app = self.start(package, title="Plugins")
        app.hover(*FIRST_LANE)
        app.key("t", "i", "i")
        # The editor floats above the main window without taking the focus.
        editor = wait_until("the plug-in's editor window", lambda: next(
            (w for w in app.windows() if app.title(w) == "Vocals: 3 Band EQ"), None), timeout=30)
        shot = os.path.join(self.desktop.root, "lv2-editor.png")
        shots = os.environ.get("VYR_E2E_SHOTS")

        def drawn():
            app.screenshot(shot, editor)
            pixels = read_png(shot)
            # The equaliser's own face: many colours, far from a flat fill.
            return len(numpy.unique(pixels.reshape(-1, 3), axis=0)) > 64

        try:
            wait_until("the plug-in's own drawing in its editor", drawn, timeout=30)
        finally:
            if shots:
                shutil.copyfile(shot, os.path.join(shots, "lv2-editor.png"))
                self.desktop.run("import", "-window", "root", os.path.join(shots, "lv2-screen.png"), check=False)
        self.assertTrue(child_windows(self.desktop, editor), "the editor embeds no window of the plug-in")
        app.check_alive()
        self.assertEqual([line for line in app.output().splitlines() if "assertion failure" in line], [])
        self.quit_without_question(app)
