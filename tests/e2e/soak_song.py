"""The soak test's song: the application's own new song with 32 audio
tracks added from the keyboard and saved, then given by the test, on a clip
of 660 Hz bursts whose tempo differs from the song's (so that every track is
stretched while it plays), either one play loop over the whole song or, on
every other track, loops laid end to end: a record loop of the first four
beats holding the clip and a play loop after it that repeats that take, so
that at each wrap of the global loop one loop ends and the next begins."""
import os
import subprocess
import uuid
import xml.etree.ElementTree as ElementTree

from songs import project_file, save_through_dialog, track_names

TRACKS = 32
SONG_TEMPO = 120.0
RATE = 48000
BEATS = 4
# 8 seconds at the song's tempo. A player's stretcher buffers are made in
# full when the song opens but written a part further at each of the first
# wraps it plays (about six), and that part only then becomes resident:
# some 60 MiB for the 32 tracks, after which resident memory stays flat
# wrap after wrap, at any tempo. A short song puts those wraps in the first
# minute, which the soak's memory check leaves out as start-up, and gives
# ten minutes some 70 wraps.
SONG_BEATS = 16


def clip_tempo(index):
    """90 to 153 bpm in steps of two, never the song's own tempo."""
    tempo = 90.0 + 2.0 * index
    return tempo + 1.0 if tempo == SONG_TEMPO else tempo


def write_bursts(path, tempo, index, tracks):
    """Four beats at `tempo` with a 30 ms burst of 660 Hz on each, the bursts of
    track `index` a little after those of the track before, so that 32 of
    them do not add up on the same sample."""
    beat = 60.0 / tempo
    burst, lead = 0.03, beat * index / (tracks * 2.0)
    subprocess.run(["sox", "-R", "-n", "-r", str(RATE), "-c", "1", "-b", "24", path,
                    "synth", f"{burst}", "sine", "660", "fade", "h", "0.003", f"{burst}", "0.01",
                    "gain", "-26", "pad", f"{lead}", f"{beat - burst - lead}", "repeat", str(BEATS - 1)],
                   check=True, capture_output=True)


def add_loop(regions, name, region_type, begin, end, record_loop_name="", clip_id=None):
    loop = ElementTree.SubElement(regions, "loop", {
        "name": name, "id": uuid.uuid4().hex, "parent": regions.get("id"), "regionType": str(region_type),
        "recordLoopName": record_loop_name, "playOffset": "0", "playLooped": "1", "locked": "0", "tempoAdjust": "1",
        "pitchChgSemis": "0", "retrigger": "0", "CCOrPgmValue": "-1"})
    ElementTree.SubElement(loop, "Doubleinterval", {"begin": f"{begin:g}", "end": f"{end:g}"})
    if clip_id is not None:
        ElementTree.SubElement(loop, "performance", {"id": clip_id})


def add_looping_clips(package, track_names_to_fill):
    """Makes the saved package's song SONG_BEATS long and gives each named
    track a new clip with its own media, played over the whole song: by one
    play loop repeating it (a record loop would play its take once and stay
    silent for the rest of its length), or on every other track by a record
    loop of BEATS beats holding it and a play loop after it repeating that take."""
    project = project_file(package)
    tree = ElementTree.parse(project)
    root = tree.getroot()
    registry = root.find("clipRegistry")
    song_end = f"{SONG_BEATS:g}"
    root.set("endBeats", song_end)
    tracks = [t for t in root.iter("track") if t.get("name") in track_names_to_fill]
    assert len(tracks) == len(track_names_to_fill), (len(tracks), track_names_to_fill)
    for index, track in enumerate(tracks):
        clip_id = uuid.uuid4().hex
        tempo = clip_tempo(index)
        ElementTree.SubElement(registry, "clip", {
            "name": f"Clip {index + 1}", "id": clip_id, "parent": registry.get("id"), "clipType": "0",
            "take": str(index + 1), "offset": "0", "tempo": f"{tempo:g}", "padSamples": "0",
            "beginSamples": "0", "endSamples": "0", "sample_rate": str(RATE)})
        write_bursts(os.path.join(package, "audio", clip_id + ".wav"), tempo, index, len(tracks))
        regions = track.find("sequence")
        if index % 2 == 0:
            add_loop(regions, f"Loop {index + 1}", 1, 0, SONG_BEATS, clip_id=clip_id)
        else:
            record_name = f"Groove {index + 1}"
            add_loop(regions, record_name, 0, 0, BEATS, clip_id=clip_id)
            add_loop(regions, f"Loop {index + 1}", 1, BEATS, SONG_BEATS, record_loop_name=record_name)
    tree.write(project, encoding="UTF-8", xml_declaration=True)


def make_soak_package(app, folder, tracks=TRACKS):
    """Adds `tracks` audio tracks to the new song of a started application,
    saves it as "Soak.vyr" in `folder` through the dialog, quits, and gives
    each added track its looping clip. Returns the package's path."""
    for _ in range(tracks):
        app.key("t", "n", "a")
    package = save_through_dialog(app, os.path.join(folder, "Soak.vyr"))
    app.key("ctrl+q")
    status = app.wait_exit()
    if status != 0:
        raise AssertionError(f"quitting ended with {status}:\n{app.output()[-2000:]}")
    names = track_names(project_file(package))
    added = [n for n in names if n == "Track" or n.startswith("Track ")]
    if len(added) != tracks:
        raise AssertionError(f"{len(added)} tracks added, not {tracks}: {names}")
    add_looping_clips(package, added)
    return package
