#!/usr/bin/env python3
"""vlmtool as a command-line tool: help, options anywhere, "--", usage errors, the system's reason
for every file that cannot be opened or created, the --yes rule, and writes that fail part way
(a full disk, /dev/full) leaving the file that was there byte for byte.

Usage: vlmtool_command_line_test.py VLMTOOL FIXTURE_DIR [TEST_CLASS...]
"""
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest

VLMTOOL = FIXTURES = None
COMMANDS = ["devices", "position", "new", "resave", "dump", "info", "import", "export", "play", "render", "record"]
SOUNDFONT = "/usr/share/sounds/sf2/default-GM.sf2"


def run(*args, cwd=None, user=None):
    command = [VLMTOOL, *args]
    if user:
        command = ["setpriv", "--reuid", str(user), "--regid", str(user), "--clear-groups", *command]
    return subprocess.run(command, capture_output=True, text=True, timeout=120, cwd=cwd,
                          env={**os.environ, "JACK_NO_START_SERVER": "1"})


def fixture(name):
    return os.path.join(FIXTURES, name + ".bin")


def midi_file(path, tracks=1, notes=8):
    """A format 1 file: a conductor chunk, then `tracks` chunks of `notes` notes each."""
    def chunk(body):
        return b"MTrk" + struct.pack(">I", len(body)) + body
    data = b"MThd" + struct.pack(">IHHH", 6, 1, tracks + 1, 96)
    data += chunk(b"\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00")
    for t in range(tracks):
        body = b"".join(bytes([0x00, 0x90 | (t % 16), 40 + (k + t) % 40, 100, 0x30, 0x80 | (t % 16),
                               40 + (k + t) % 40, 0]) for k in range(notes))
        chunk_body = body + b"\x00\xff\x2f\x00"
        data += chunk(chunk_body)
    with open(path, "wb") as f:
        f.write(data)
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Case(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vlmcli")
        os.chmod(self.dir, 0o777)

    def tearDown(self):
        for root, dirs, _ in os.walk(self.dir):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o777)
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def check(self, result, status, *texts):
        self.assertEqual(result.returncode, status, result.stderr + result.stdout)
        for text in texts:
            self.assertIn(text, result.stderr + result.stdout)


class Help(Case):
    def test_every_command_explains_itself_with_status_0(self):
        for command in COMMANDS:
            with self.subTest(command):
                result = run(command, "--help")
                self.check(result, 0, "Usage: vlmtool " + command, "Example:\n  vlmtool " + command)
                self.assertEqual(result.stdout, run("help", command).stdout)
                self.assertEqual(result.stderr, "")
                # Options given elsewhere on the line change nothing: --help wins.
                self.assertEqual(run(command, "a", "--help", "b").stdout, result.stdout)
        # Every option a command takes is explained, with its default where it has one.
        import_help = run("help", "import").stdout
        for option in ("--pattern P", "--into", "--no-tempo", "--keep-old", "--yes", "--no", "--answer"):
            self.assertIn("  " + option, import_help)
        render_help = run("help", "render").stdout
        for option in ("--song", "--pattern P", "--from POSITION", "--cycle", "--seconds S", "--soundfont SF2"):
            self.assertIn("  " + option, render_help)
        self.assertIn("default:", render_help)
        overview = run("--help")
        self.check(overview, 0, *("  " + c + " " for c in COMMANDS))
        self.check(run("help"), 0, "vlmtool help COMMAND")

    def test_help_writes_no_file(self):
        for command in ("new", "resave", "import", "export", "render"):
            with self.subTest(command):
                self.assertEqual(run(command, "--help", cwd=self.dir).returncode, 0)
        self.assertEqual(os.listdir(self.dir), [])


class Arguments(Case):
    def test_options_are_taken_wherever_they_stand(self):
        song = self.path("in.mid")
        midi_file(song)
        for n, args in enumerate([["--pattern", "2", song, "OUT"], [song, "--pattern", "2", "OUT"],
                                  [song, "OUT", "--pattern", "2"], [song, "OUT", "--pattern=2"]]):
            with self.subTest(args):
                out = self.path(f"out{n}.sng")
                self.check(run("import", *[out if a == "OUT" else a for a in args]), 0)
                info = run("info", out).stdout
                self.assertIn("pattern 2 \"", info)
                self.assertNotIn("pattern 1 \"", info)
        expected = run("position", "--simple", "--note-length", "16", "4085").stdout
        self.assertEqual(run("position", "4085", "--simple", "--note-length", "16").stdout, expected)
        self.assertEqual(run("position", "--note-length", "16", "4085", "--simple").stdout, expected)

    def test_a_double_dash_ends_the_options(self):
        self.check(run("new", "--", "-song.sng", cwd=self.dir), 0)
        self.assertTrue(os.path.exists(self.path("-song.sng")))
        self.check(run("dump", "--", "-song.sng", cwd=self.dir), 0, '"kind":"song"')
        self.check(run("resave", "--yes", "--", "-song.sng", "--help", cwd=self.dir), 0)
        self.assertEqual(read(self.path("--help")), read(self.path("-song.sng")))

    def test_words_starting_with_a_dash_are_never_file_names(self):
        rows = [
            (["new", "--help-me"], "unknown option '--help-me'", "Usage: vlmtool new"),
            (["dump", "-x"], "unknown option '-x'", "Usage: vlmtool dump"),
            (["position", "--frobnicate", "3072"], "unknown option '--frobnicate'", "Usage: vlmtool position"),
            (["position", "-1"], "unknown option '-1'", "Usage: vlmtool position"),
            (["import", "--pattern"], "--pattern needs P", "Usage: vlmtool import"),
            (["play", "x.mid", "--seconds"], "--seconds needs S", "Usage: vlmtool play"),
            (["record", "x.sng", "--punch", "3072"], "--punch needs LEFT RIGHT", "Usage: vlmtool record"),
            (["new", "--cycle=2", "x"], "unknown option '--cycle=2'", "Usage: vlmtool new"),
            (["new", "--answer=maybe", "x"], "--answer takes yes or no", "Usage: vlmtool new"),
            (["new"], "missing OUT.sng", "Usage: vlmtool new"),
            (["new", "a.sng", "b.sng"], "unexpected argument 'b.sng'", "Usage: vlmtool new"),
            (["devices", "extra"], "unexpected argument 'extra'", "Usage: vlmtool devices"),
            (["frobnicate"], "unknown command 'frobnicate'", "vlmtool help COMMAND"),
        ]
        for args, *texts in rows:
            with self.subTest(args):
                result = run(*args, cwd=self.dir)
                self.check(result, 2, *texts)
                self.assertTrue(result.stderr.startswith("vlmtool: "), result.stderr)
        self.assertEqual(os.listdir(self.dir), [])

    def test_a_pattern_or_track_outside_the_song_is_refused_before_anything_is_read(self):
        song = shutil.copy(fixture("song_with_tracks"), self.path("song.sng"))
        before = read(song)
        rows = [
            (["save-pattern", "--pattern", "19", song, "out.pat"], "pattern 19: give a number from 1 to 18"),
            (["load-pattern", "--pattern", "0", song, song], "pattern 0: give a number from 1 to 18"),
            (["export", "--pattern", "2x", song, "out.mid"], "pattern 2x: give a number from 1 to 18"),
            (["save-track", "--pattern", "2", "--track", "25", song, "out.trk"], "track 25: give a number from 1 to 24"),
            (["load-track", "--track", "0", song, song], "track 0: give a number from 1 to 24"),
            # The number is looked at before the song: a song that is not there is not named.
            (["save-track", "--track", "-3", "missing.sng", "out.trk"], "track -3: give a number from 1 to 24"),
        ]
        for args, text in rows:
            with self.subTest(args):
                result = run(*args, cwd=self.dir)
                self.check(result, 2, "vlmtool: " + text)
                self.assertNotIn("missing.sng", result.stderr)
        self.assertEqual(os.listdir(self.dir), ["song.sng"])
        self.assertEqual(read(song), before)


class Paths(Case):
    """Every file that cannot be opened or created is named with the system's reason."""

    def setUp(self):
        super().setUp()
        self.song = self.path("song.sng")
        shutil.copy(fixture("song_with_tracks"), self.song)
        self.midi = midi_file(self.path("tune.mid"))
        self.missing = self.path("missing.sng")
        self.unreadable = self.path("secret.sng")
        shutil.copy(fixture("minimal_song"), self.unreadable)
        os.chmod(self.unreadable, 0)
        self.locked = self.path("locked")
        os.mkdir(self.locked)
        self.readonly_file = self.path("readonly.sng")
        shutil.copy(fixture("minimal_song"), self.readonly_file)
        os.chmod(self.readonly_file, 0o444)
        os.chmod(self.locked, 0o555)
        # Permissions do not hold for root: the commands meant to meet them run as nobody.
        self.user = 65534 if os.geteuid() == 0 else None

    def test_inputs_that_cannot_be_read(self):
        rows = []
        for reader in (["dump"], ["info"], ["resave", "--yes"], ["export", "--yes"], ["import", "--yes"],
                       ["position", "3072", "--song"], ["play", "--device", "1"], ["render", "--yes"]):
            outputs = [self.path("out.x")] if reader[0] in ("resave", "export", "import", "render") else []
            rows += [(reader + [self.missing] + outputs, "No such file or directory"),
                     (reader + [self.dir] + outputs, "Is a directory"),
                     (reader + [self.unreadable] + outputs, "Permission denied")]
        for args, reason in rows:
            with self.subTest(args):
                result = run(*args, user=self.user)
                self.check(result, 1)
                name = args[-2] if len(args) > 2 and args[-1].endswith("out.x") else args[-1]
                self.assertIn(f"vlmtool: {name}: {reason}\n", result.stderr)
                # A missing input is named before any device is opened.
                self.assertNotIn("output", result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
        self.assertFalse(os.path.exists(self.path("out.x")))

    def test_outputs_that_cannot_be_created(self):
        rows = [(self.path("no such directory/out"), "No such file or directory"),
                (self.dir, "Is a directory"),
                (os.path.join(self.locked, "out"), "Permission denied"),
                (self.readonly_file, "Permission denied")]
        before = read(self.readonly_file)
        for out, reason in rows:
            for writer in (["new", "--yes"], ["resave", "--yes", self.song], ["import", "--yes", self.midi],
                           ["export", "--yes", self.song]):
                with self.subTest(writer=writer[0], out=out):
                    result = run(*writer, out, user=self.user)
                    self.check(result, 1, f"vlmtool: {out}: {reason}\n")
                    self.assertNotIn("Velmora", result.stderr)
        self.assertEqual(read(self.readonly_file), before)
        self.assertEqual(os.listdir(self.locked), [])
        # record finds out before it records, so that nothing played is lost.
        for out, reason in rows[:3:2]:
            with self.subTest(writer="record", out=out):
                folder = os.path.dirname(out) + "/"
                result = run("record", out, "--seconds", "1", user=self.user)
                self.check(result, 1, f"vlmtool: {folder}: {reason}\n")
                self.assertNotIn("Recording", result.stdout)

    def test_a_bad_soundfont_is_named_and_nothing_else_reaches_the_terminal(self):
        bad = self.path("bad.sf2")
        with open(bad, "wb") as f:
            f.write(b"this is no SoundFont" * 10)
        result = run("render", self.midi, self.path("out.wav"), "--soundfont", bad)
        self.assertEqual((result.returncode, result.stderr), (1, f"vlmtool: {bad} is no SoundFont that can be loaded\n"))
        result = run("render", self.midi, self.path("out.wav"), "--soundfont", self.missing)
        self.assertEqual((result.returncode, result.stderr), (1, f"vlmtool: {self.missing}: No such file or directory\n"))


class Devices(Case):
    """Devices by number or name, with no JACK server and no sound server to be found."""

    def run_without_audio(self, *args):
        config = self.path("asound.conf")
        open(config, "w").close()  # ALSA without a device
        env = {**os.environ, "JACK_DEFAULT_SERVER": "vlm_no_server", "XDG_RUNTIME_DIR": self.dir,
               "PULSE_SERVER": "unix:" + self.path("none"), "PIPEWIRE_REMOTE": self.path("none"),
               "ALSA_CONFIG_PATH": config, "JACK_NO_START_SERVER": "1"}
        return subprocess.run([VLMTOOL, *args], capture_output=True, text=True, timeout=60, env=env)

    def test_devices_by_number_or_name_and_a_synth_without_audio(self):
        midi = midi_file(self.path("tune.mid"))
        listing = self.run_without_audio("devices").stdout
        if "Built-in GM Synth" not in listing:
            self.skipTest("no built-in synthesizer listed (no SoundFont)")
        outputs = listing.split("Input devices:")[0].splitlines()
        synth = next(line.split(":")[0] for line in outputs if line.endswith(": Built-in GM Synth"))
        last = len([line for line in outputs if line[:1].isdigit()]) - 1
        self.assertIn(f"Default output of play: {synth} (Built-in GM Synth)", listing)
        cannot = f"vlmtool: output {synth} (Built-in GM Synth) cannot be opened: no audio output"
        rows = [(["--device", "nothing-like-it"], 2, "vlmtool: --device nothing-like-it: no device has that name"),
                (["--device", "99"], 2, f"vlmtool: --device 99: there is no such device (see vlmtool devices: 0 to {last})"),
                (["--device", "0"], 2, 'vlmtool: --device 0 is "No device"'),
                (["--device", "SYNTH"], 1, cannot),
                (["--device", synth], 1, cannot),
                ([], 1, cannot)]
        for args, status, message in rows:
            with self.subTest(args):
                result = self.run_without_audio("play", midi, *args)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)


class Replacing(Case):
    @unittest.skipUnless(os.path.exists(SOUNDFONT), "no General MIDI SoundFont installed")
    def test_render_replaces_an_existing_file_only_with_yes(self):
        midi = midi_file(self.path("tune.mid"))
        out = self.path("tune.wav")
        with open(out, "wb") as f:
            f.write(b"an older render")
        result = run("render", midi, out)
        self.check(result, 1, "already exists", f"vlmtool: {out} was not replaced (give --yes to replace it)")
        self.assertEqual(read(out), b"an older render")
        self.check(run("render", midi, out, "--yes"), 0)
        self.assertEqual(read(out)[:4], b"RIFF")
        self.assertEqual(sorted(os.listdir(self.dir)), ["tune.mid", "tune.wav"])


def forty_track_file(path):
    """A format 1 file of 40 tracks, named "Track 1" to "Track 40", on channels 1 to 16 in turn
    (10, the drums, left out). Tracks 1 to 39 each play one note in the first five seconds, one
    after the other; track 40 plays its note alone, at 7.5 seconds (120 beats per minute)."""
    def chunk(body):
        return b"MTrk" + struct.pack(">I", len(body)) + body

    def delta(v):
        out = [v & 0x7F]
        v >>= 7
        while v:
            out.insert(0, 0x80 | (v & 0x7F))
            v >>= 7
        return bytes(out)
    data = b"MThd" + struct.pack(">IHHH", 6, 1, 41, 96) + chunk(b"\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00")
    for k in range(1, 41):
        channel = (k - 1) % 15
        channel += channel >= 9
        name = f"Track {k}".encode()
        at = 15 * 96 if k == 40 else k * 24
        data += chunk(b"\x00\xff\x03" + bytes([len(name)]) + name + delta(at) + bytes([0x90 | channel, 60, 110])
                      + delta(48) + bytes([0x80 | channel, 60, 0]) + b"\x00\xff\x2f\x00")
    with open(path, "wb") as f:
        f.write(data)
    return path


def info_tracks(text):
    """(pattern, track, name, channel, port, events) of every track line of vlmtool info."""
    import re
    tracks, pattern = [], None
    for line in text.splitlines():
        m = re.match(r'  pattern (\d+) "', line)
        if m:
            pattern = int(m.group(1))
        m = re.match(r'    track +(\d+)  "([^"]*)" +channel (\S+) +port ([AB]) +(\d+) events', line)
        if m:
            tracks.append((pattern, int(m.group(1)), m.group(2), m.group(3), m.group(4), int(m.group(5))))
    return tracks


def dump_tracks(song):
    return [(p["index"] + 1, t["index"] + 1, t["name"].strip(), "own" if t["channel"] >= 16 else str(t["channel"] + 1),
             "AB"[t["port"]], len(t["events"])) for p in song["patterns"] for t in p["tracks"]]


class Info(Case):
    def test_info_lists_what_the_files_hold_as_dump_does(self):
        import json
        midi = forty_track_file(self.path("forty.mid"))
        song = self.path("forty.sng")
        self.check(run("import", midi, song), 0)
        dumped = dump_tracks(json.loads(run("dump", song).stdout))
        self.assertEqual(len(dumped), 40)
        self.assertEqual([t[:3] for t in dumped[23:25]], [(1, 24, "Track 24"), (2, 1, "Track 25")])
        for path in (midi, song):
            with self.subTest(path):
                result = run("info", path)
                self.check(result, 0, "Tempo: 120.00 beats per minute", "Signature (the signature track is off):  bar 1: 4/4")
                self.assertEqual(info_tracks(result.stdout), dumped)
        self.check(run("info", midi), 0, "music tracks 1-24 of the file -> pattern 1, tracks 1-24",
                   "music tracks 25-40 of the file -> pattern 2, tracks 1-16", "Length in pattern mode (pattern 1)")
        # A song of our own: every track, the arrangement, the tempo track, the lengths.
        fixture_song = fixture("song_with_tracks")
        result = run("info", fixture_song)
        self.check(result, 0, "Arrangement (song mode):", "Tempo track (on):  bar 1: 120", "Length in song mode:")
        self.assertEqual(info_tracks(result.stdout), dump_tracks(json.loads(run("dump", fixture_song).stdout)))

    @unittest.skipUnless(os.path.exists(SOUNDFONT), "no General MIDI SoundFont installed")
    def test_a_forty_track_file_is_rendered_whole(self):
        midi = forty_track_file(self.path("forty.mid"))
        out = self.path("forty.wav")
        result = run("render", midi, out)
        self.check(result, 0, "tracks 25 to 40 play merged into tracks 1 to 16 of pattern 1")
        data = read(out)[44:]
        samples = struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])

        def peak(from_ms, to_ms):
            return max(abs(v) for v in samples[int(from_ms * 44.1) * 2:int(to_ms * 44.1) * 2])
        self.assertLess(peak(6500, 7450), 20, "the rest before the last track's note")
        self.assertGreater(peak(7500, 7700), 500, "the note of track 40")


def run_on_terminal(*args):
    """Runs vlmtool with a terminal (a pseudo-terminal) as standard error; returns the status and
    what it wrote there."""
    import pty
    main, side = pty.openpty()
    process = subprocess.Popen([VLMTOOL, *args], stdout=subprocess.DEVNULL, stderr=side)
    os.close(side)
    written = b""
    while True:
        try:
            chunk = os.read(main, 65536)
        except OSError:  # the terminal's other side closed
            break
        if not chunk:
            break
        written += chunk
    os.close(main)
    return process.wait(timeout=120), written.decode(errors="replace")


class Progress(Case):
    @unittest.skipUnless(os.path.exists(SOUNDFONT), "no General MIDI SoundFont installed")
    def test_render_shows_a_bar_on_a_terminal_only(self):
        midi = forty_track_file(self.path("forty.mid"))
        status, shown = run_on_terminal("render", midi, self.path("a.wav"))
        self.assertEqual(status, 0, shown)
        self.assertRegex(shown, r"\rrendering \[#* *\] +\d+%  0:0\d of 0:07")
        self.assertTrue(shown.endswith("\r\x1b[K"), "the bar is cleared at the end")
        result = run("render", midi, self.path("b.wav"))
        self.check(result, 0)
        self.assertNotIn("rendering", result.stderr)
        self.assertNotIn("\r", result.stderr)
        self.assertEqual(read(self.path("a.wav")), read(self.path("b.wav")))

    def test_import_of_a_large_file_shows_a_bar_on_a_terminal_only(self):
        body = bytes([0x00, 0x90, 60, 100, 0x01, 0x80, 60, 0]) * 140000 + b"\x00\xff\x2f\x00"
        big = self.path("big.mid")
        with open(big, "wb") as f:
            f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(body)) + body)
        status, shown = run_on_terminal("import", big, self.path("a.sng"))
        self.assertEqual(status, 0, shown)
        self.assertIn("\rimporting [", shown)
        self.assertTrue(shown.endswith("\r\x1b[K"), shown[-40:])
        result = run("import", big, self.path("b.sng"))
        self.check(result, 0)
        self.assertEqual(result.stderr, "")
        status, shown = run_on_terminal("import", forty_track_file(self.path("small.mid")), self.path("c.sng"))
        self.assertNotIn("importing", shown, "a small file shows no bar")


def private_tmpfs(directory, size):
    """The command that runs the rest of a command line with a tmpfs of `size` bytes mounted on
    `directory`, in a mount namespace of its own (nothing is left mounted), or None."""
    try:
        probe = subprocess.run(["unshare", "-r", "-m", "sh", "-c", f"mount -t tmpfs -o size={size} none {directory}"],
                               capture_output=True)
    except OSError:
        return None
    if probe.returncode != 0:
        return None
    return ["unshare", "-r", "-m", "sh", "-c", f'mount -t tmpfs -o size={size} none {directory} && exec "$@"', "sh"]


class FullDisk(Case):
    """Writes that fail part way leave the file that was there byte for byte, and nothing else."""

    def test_save_export_and_render_onto_a_full_file_system_keep_the_old_file(self):
        disk = self.path("disk")
        os.mkdir(disk)
        runner = private_tmpfs(disk, 64 * 1024)
        limit, reason = None, "No space left on device"
        if runner is None:
            # No namespace for a tmpfs here: a file size limit refuses the rest of a file part way
            # just as well (the old files and the filler are smaller than it).
            import resource
            import signal

            def limit():
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (24 * 1024, resource.RLIM_INFINITY))
            runner, reason = [], "File too large"
        big = midi_file(self.path("big.mid"), tracks=16, notes=400)  # a song file of about 80 KiB
        self.check(run("import", big, self.path("big.sng")), 0)
        script = f"""
set -u
cd {disk}
printf 'the old song' > OLD.SNG
printf 'the old tune' > OLD.MID
printf 'the old render' > OLD.WAV
{VLMTOOL} import --yes {big} OLD.SNG; echo "import=$?"
head -c 32768 /dev/zero > FILLER 2>/dev/null
{VLMTOOL} export --yes {self.path('big.sng')} OLD.MID; echo "export=$?"
{VLMTOOL} render --yes --seconds 2 {big} OLD.WAV; echo "render=$?"
for f in SNG:song MID:tune WAV:render; do
  [ "$(cat OLD.${{f%%:*}})" = "the old ${{f#*:}}" ] && echo "OLD.${{f%%:*}} kept" || echo "OLD.${{f%%:*}} changed"
done
ls -a
"""
        result = subprocess.run(runner + ["sh", "-c", script], capture_output=True, text=True, errors="replace",
                                timeout=120, preexec_fn=limit)
        out = result.stdout.splitlines()
        self.assertIn("import=1", out, result.stderr)
        self.assertIn("export=1", out, result.stderr)
        self.assertIn(f"vlmtool: OLD.SNG: {reason}", result.stderr)
        self.assertIn(f"vlmtool: OLD.MID: {reason}", result.stderr)
        self.assertIn("vlmtool: Can't save! File write error!", result.stderr)  # the program's own message first
        if os.path.exists(SOUNDFONT):
            self.assertIn("render=1", out, result.stderr)
            self.assertIn(f"vlmtool: OLD.WAV: {reason}", result.stderr)
        for name in ("OLD.SNG", "OLD.MID", "OLD.WAV"):
            self.assertIn(name + " kept", out)
        self.assertEqual(sorted(line for line in out if line.startswith(".") or line.isupper()),
                         [".", "..", "FILLER", "OLD.MID", "OLD.SNG", "OLD.WAV"], "no new file left behind")

    def test_dev_full_stays_a_device(self):
        before = os.stat("/dev/full")
        if not stat.S_ISCHR(before.st_mode):
            self.skipTest("/dev/full is no device on this machine")
        song = self.path("song.sng")
        shutil.copy(fixture("song_with_tracks"), song)
        midi = midi_file(self.path("tune.mid"))
        rows = [["new", "--yes", "/dev/full"], ["resave", "--yes", song, "/dev/full"],
                ["export", "--yes", song, "/dev/full"]]
        if os.path.exists(SOUNDFONT):
            rows.append(["render", "--yes", midi, "/dev/full"])
        for args in rows:
            with self.subTest(args[0]):
                self.check(run(*args), 1, "vlmtool: /dev/full: No space left on device")
                after = os.stat("/dev/full")
                self.assertTrue(stat.S_ISCHR(after.st_mode))
                self.assertEqual(after.st_rdev, before.st_rdev)


if __name__ == "__main__":
    VLMTOOL, FIXTURES = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    # The fixtures are read from a short directory: these tests are about the files' contents,
    # whatever the depth of the build folder.
    short = tempfile.mkdtemp(prefix="vlmfx")
    FIXTURES = shutil.copytree(FIXTURES, os.path.join(short, "f"))
    try:
        unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
    finally:
        shutil.rmtree(short, ignore_errors=True)
