#!/usr/bin/env python3
"""The event list and the tempo track editor as a user meets them: the real velmora on an Xvfb
server of its own, driven with xdotool, a screenshot of each step saved in the build tree.

A song of six quarter notes (a Standard MIDI File written with csvmidi, imported by vlmtool) is
opened; the "Event" button shows its track as a list; the first note gets a new velocity and
the second a new position, both typed into the entry box; "Insert Other" and "Change Event" make
a text event, whose text is typed into its dialog; Shift+T opens the tempo track editor, where
"Insert Tempo" adds a tempo change that gets a new tempo and bar, and "Process..." makes every
tempo 10 % slower; "Tempo T" puts the tempo track in force and the song is saved. `vlmtool
dump` of the saved song shows each change, and `vlmtool play` of it to a JACK port (a JACK
server of the test's own) plays the notes before and after the tempo change at their tempos.

Usage: event_list_user_test.py VELMORA VLMTOOL WINDOW_PROBE OUTPUT_DIR
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_user_session import Session, check, exit_status, print_program_errors  # noqa: E402

VELMORA, VLMTOOL, PROBE, OUT = map(os.path.abspath, sys.argv[1:5])

NOTES = 6  # quarter notes from bar 1, pitches 60, 62, ...


def write_song(work):
    """The notes as a format 0 Standard MIDI File (192 ticks a quarter), imported as a song."""
    rows = ["0, 0, Header, 0, 1, 192", "1, 0, Start_track"]
    for i in range(NOTES):
        rows += [f"1, {192 * i}, Note_on_c, 0, {60 + 2 * i}, 64", f"1, {192 * i + 96}, Note_off_c, 0, {60 + 2 * i}, 0"]
    rows += [f"1, {192 * NOTES}, End_track", "0, 0, End_of_file"]
    with open(os.path.join(work, "notes.csv"), "w") as f:
        f.write("\n".join(rows) + "\n")
    mid = os.path.join(work, "notes.mid")
    subprocess.run(["csvmidi", os.path.join(work, "notes.csv"), mid], check=True, capture_output=True)
    song = os.path.join(work, "notes.sng")
    subprocess.run([VLMTOOL, "import", mid, song], check=True, capture_output=True)
    return song


def edit_in_velmora(work, song, saved):
    s = Session(work, VELMORA, PROBE, OUT, "event_list")
    try:
        W, H = s.W, s.H
        s.start(song)
        s.pass_start_boxes()
        s.shot("song_loaded")

        # "Event": 5W..12W on the push buttons' third row.
        s.press(1, 8 * W, 25 * H + H // 4 + H // 2)
        time.sleep(0.5)
        s.shot("event_list_open")

        # The rows: 16 lines from 3H, 52 characters of unitW from 3W.
        left = 3 * W
        def cell(char, row):
            return left + char * W + W // 2, 3 * H + row * H + H // 2

        def type_into(char, row, text):
            x, y = cell(char, row)
            s.xdo("mousemove", *s.at(x, y))
            time.sleep(0.05)
            s.xdo("click", "--repeat", "2", "--delay", "60", "1")
            time.sleep(0.5)
            s.xdo("key", "ctrl+a")
            s.xdo("type", "--delay", "20", text)
            s.xdo("key", "Return")
            time.sleep(0.5)

        # Row 0 is the first note: its velocity ("-2-", characters 31..33) typed as 100.
        type_into(32, 0, "100")
        s.shot("velocity_typed")
        # Row 1, the second note (bar 1, beat 2): selected, then its position typed as beat 2,
        # second sixteenth (tick 3072 + 192 + 48).
        s.press(1, *cell(5, 1))
        type_into(11, 1, "1.2.2.1")
        s.shot("position_typed")

        # "Insert Other" (62W, 15.5H): a pressure event behind the current note; "Change Event"
        # (62W, 17H) six times: controller, program, channel pressure, pitch wheel, system
        # exclusive, text.
        s.press(1, 68 * W, 15 * H + H // 2 + H // 2)
        for _ in range(6):
            s.press(1, 68 * W, 17 * H + H // 2)
        s.shot("text_event_made")
        # A right click on its kind opens the text box.
        current = current_row(s)
        s.press(3, *cell(16, current))
        found = s.wait_window("^Velmora$", 3)
        check(found is not None, "the text event's dialog opens")
        time.sleep(0.3)
        s.shot("text_dialog")
        s.xdo("key", "ctrl+a")
        s.xdo("type", "--delay", "20", "Verse one")
        s.xdo("key", "Return")
        time.sleep(0.5)
        s.shot("text_typed")

        # The tempo track editor: "Insert Tempo" copies the tempo event at the start; the copy
        # gets 60 beats per minute and bar 2.
        s.xdo("key", "shift+t")
        time.sleep(0.6)
        s.shot("tempo_editor_open")
        s.press(1, 68 * W, 15 * H + H // 2 + H // 2)
        time.sleep(0.3)
        row = current_row(s)
        type_into(28, row, "60")
        type_into(11, row, "2")
        s.shot("tempo_change_inserted")
        # "Process..." (62W, 17H) opens Process Tempo Track: ten clicks of the right button on the
        # percentage make it -10 %, and the OK beside it scales every tempo event.
        s.press(1, 68 * W, 17 * H + H // 2)
        dialog = s.wait_window("^Process Tempo Track$", 3)
        check(dialog is not None, "Process... opens the Process Tempo Track dialog")
        if dialog is not None:
            time.sleep(0.3)
            s.shot("process_dialog")
            geometry = s.xdo("getwindowgeometry", "--shell", dialog).stdout
            g = dict(line.split("=", 1) for line in geometry.split())
            # The template is 220 x 94 dialog units; the percentage field lies at (108, 8, 32, 12)
            # and its OK at (170, 7, 40, 14).
            sx, sy = int(g["WIDTH"]) / 220, int(g["HEIGHT"]) / 94
            def in_dialog(ux, uy):
                return int(g["X"]) + int(ux * sx), int(g["Y"]) + int(uy * sy)
            s.xdo("mousemove", *in_dialog(124, 14))
            for _ in range(10):
                s.xdo("mousedown", 3)
                time.sleep(0.08)
                s.xdo("mouseup", 3)
                time.sleep(0.5)  # never a double click
            s.shot("process_minus_ten_percent")
            s.xdo("mousemove", *in_dialog(190, 14))
            time.sleep(0.05)
            s.xdo("click", 1)
            time.sleep(0.5)
            s.shot("tempo_track_processed")
        # "Tempo T" (66W..74W, the third row of push buttons): the tempo track plays.
        s.press(1, 70 * W, 25 * H + H // 4 + H // 2)
        time.sleep(0.3)
        s.shot("tempo_track_on")

        s.quit_saving(saved)
    finally:
        print_program_errors(work)
        s.close()


def current_row(s):
    """The inverted row of the list in a screenshot: the first of the 16 rows whose middle line
    is mostly dark."""
    path = s.shot("find_current_row")
    W, H = s.W, s.H
    left = s.client_x + 3 * W
    for row in range(16):
        y = s.client_y + 3 * H + row * H + H // 2
        crop = subprocess.run(["convert", path, "-crop", f"{40 * W}x1+{left}+{y}", "-colorspace", "gray",
                               "-format", "%[fx:mean]", "info:"], capture_output=True, text=True).stdout
        if crop and float(crop) < 0.5:
            return row
    return 0


def check_dump(saved):
    dump = json.loads(subprocess.run([VLMTOOL, "dump", saved], check=True, capture_output=True, text=True).stdout)
    events = dump["patterns"][0]["tracks"][0]["events"]
    notes = [(e["time"], e["data1"], e["data2"]) for e in events if e["kind"] == 0x90]
    check((3072, 60, 100) in notes, f"the first note has velocity 100: {notes[:3]}")
    check((3312, 62, 64) in notes, f"the second note lies at tick 3312: {notes[:3]}")
    offs = [e["time"] for e in events if e["kind"] == 0x80 and e["data1"] == 62]
    check(offs == [3312 + 96], f"its note-off moved with it: {offs}")
    texts = [e for e in events if e["kind"] == 0xF3]
    check(len(texts) == 1 and "Verse one" in json.dumps(texts[0]), f"a text event 'Verse one': {texts}")
    tempo = dump["tempoTrack"]
    # Inserted as 120 at bar 1 and 60 at bar 2, both 10 % slower after Process.
    check({"time": 3840, "bpm": 54} in tempo, f"the tempo change at bar 2 (tick 3840), 60 less 10 %: {tempo}")
    check({"time": 0, "bpm": 108} in tempo, f"the song's first tempo, 120 less 10 %: {tempo}")
    check(dump["tempoTrackOn"] == 1, "the tempo track is on")


def check_playback(work, saved):
    """vlmtool play to a JACK port: the quarters before bar 2 come 60 / 108 s apart (108 BPM), those
    from bar 2 on 60 / 54 s apart (54 BPM)."""
    server = "vlm_events_%d" % (zlib.crc32(OUT.encode()) & 0xFFFF)
    env = dict(os.environ, JACK_DEFAULT_SERVER=server)
    jackd = subprocess.Popen(["jackd", "-n", server, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    monitor = None
    try:
        if subprocess.run(["jack_wait", "-w", "-t", "30"], env=env, capture_output=True).returncode != 0:
            check(False, "a JACK server starts")
            return
        dump_file = open(os.path.join(work, "dump.txt"), "w")
        monitor = subprocess.Popen(["jack_midi_dump", "-a"], env=env, stdout=dump_file, stderr=subprocess.DEVNULL)
        for _ in range(300):
            if "midi-monitor:input" in subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True).stdout:
                break
            time.sleep(0.1)
        devices = subprocess.run([VLMTOOL, "devices"], env=env, capture_output=True, text=True).stdout
        index = None
        for line in devices.splitlines():
            if line.startswith("Input devices:"):
                break
            fields = line.split()
            if len(fields) >= 3 and fields[1] == "JACK:" and fields[2] == "midi-monitor:input":
                index = fields[0].rstrip(":")
        check(index is not None, f"the monitor's port is a device: {devices}")
        if index is None:
            return
        run = subprocess.run([VLMTOOL, "play", saved, "--device", index], env=env, capture_output=True, text=True,
                             timeout=60)
        check(run.returncode == 0, f"vlmtool play: {run.stderr}")
        time.sleep(0.5)
        monitor.send_signal(signal.SIGINT)
        monitor.wait(5)
        dump_file.close()
        onsets = []
        for line in open(os.path.join(work, "dump.txt")):
            # "<frame>: 90 3c 64"
            head, _, data = line.partition(":")
            fields = data.split()
            if head.strip().isdigit() and len(fields) >= 3 and fields[0].lower().startswith("9") and fields[2] != "00":
                onsets.append((int(head), int(fields[1], 16)))
        pitches = [p for _, p in onsets]
        check(pitches == [60 + 2 * i for i in range(NOTES)], f"every note played once, in order: {pitches}")
        if not onsets:
            print("received:", open(os.path.join(work, "dump.txt")).read()[:600])
        if len(onsets) == NOTES:
            frames = [f for f, _ in onsets]
            # Notes 0 and 3 lie at ticks 3072 and 3648, three quarters at 108 BPM; notes 4 and 5
            # from 3840 on, one quarter at 54 BPM. The JACK server's dummy driver counts frames
            # by its own cycles, which can fall behind the clock on a busy machine (quarters a
            # tenth short were seen while other builds ran): the tempo change is judged by the
            # ratio of the two quarters, which such a lag leaves alone, and the tempos themselves
            # with a wider margin (the saved tempos are checked exactly in the dump).
            before = (frames[3] - frames[0]) / 3 / 48000
            after = (frames[5] - frames[4]) / 48000
            check(abs(after / before - 2.0) < 0.08,
                  f"the quarter after the tempo change lasts twice as long: {before:.3f}, {after:.3f}")
            check(abs(before - 60 / 108) < 0.06, f"a quarter lasts 0.556 s before the tempo change: {before:.3f}")
            check(abs(after - 60 / 54) < 0.12, f"a quarter lasts 1.111 s after it: {after:.3f}")
    finally:
        if monitor and monitor.poll() is None:
            monitor.kill()
        jackd.send_signal(signal.SIGINT)
        try:
            jackd.wait(5)
        except subprocess.TimeoutExpired:
            jackd.kill()


def main():
    work = tempfile.mkdtemp(prefix="vlm_events_user_")
    try:
        song = write_song(work)
        saved = os.path.join(work, "edited.sng")
        edit_in_velmora(work, song, saved)
        check(os.path.exists(saved), "the song is saved")
        if os.path.exists(saved):
            check_dump(saved)
            check_playback(work, saved)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(exit_status("event list user-level test"))


main()
