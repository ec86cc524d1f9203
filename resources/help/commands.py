"""The menus and a page for every command: (menu page, menu title, introduction, items), each item
(command number, menu text as the menu holds it, body HTML)."""

REC = "<p>Refused while recording.</p>"

FILE = [
    (1101, "&Load Song...\tCtrl+O", """
<p>Opens a song file (.SNG) in the open dialog and loads it in place of the song in memory.
The transport stops first; after loading, the song position goes to the start. The dialog opens
in the folder songs were last loaded from (see Remember File Paths). The window title shows the
song's name and the song is added to the recent files at the end of the File menu.</p>
<p>A file that is no song file is refused ("No VELMORA file!"), and so is a damaged one ("Can't
load! File is damaged!"): the song in memory stays as it was. A song too large for the song
memory is refused too ("Can't load! File to big!"); raise the memory in MIDI / Memory Setup.</p>""" + REC),
    (1102, "&Save Song...\tCtrl+S", """
<p>Saves the whole song under a name chosen in the save dialog; the song's name is proposed,
in the folder songs were last saved to. Choosing an existing file asks before it is replaced.
The new file takes the old one's place only once it is written whole, so a full disk leaves the
old file as it was ("Can't save! File write error!"). The title shows the new name, which goes
to the top of the recent files.</p>""" + REC),
    (1105, "L&oad MIDI / Karaoke File...\tCtrl+Shift+O", """
<p>Imports a Standard MIDI File (format 0 or 1, .MID, or a karaoke file, .KAR). Velmora asks
"Erase old song before loading MIDI file?": <b>Yes</b> replaces the song; <b>No</b> keeps it and
puts the file's tracks into the free tracks from track 1 of the current pattern on, and then asks
whether to load the file's tempo and signature data, and whether to keep the old ones (the new
ones are then placed from the current song position on). Each track of the file becomes a track
named after the file's track name. A file that ends early keeps what was read and says so.</p>""" + REC),
    (1106, "S&ave MIDI File...\tCtrl+Shift+S", """
<p>Writes the current pattern as a Standard MIDI File: format 0 for a pattern with one track,
format 1 (a tempo track, then one track each) otherwise, with the song's tempo and
signatures. The song's name with the extension MID is proposed. An empty pattern is refused
("No data in this pattern!").</p>""" + REC),
    (1107, "Load &Pattern...", """
<p>Loads a pattern file (.PAT) into the current pattern, which must be empty ("Destination
pattern must be empty!"): its name and its tracks with their parameters and events. The dialog
opens in the current folder. A file that is no pattern file, or a damaged one, is refused before
anything changes. The title and the recent files stay as they are.</p>""" + REC),
    (1108, "Save Patt&ern...", """
<p>Saves the current pattern (its name and 24 tracks) as a pattern file, to load it into
another song. The first eight letters and digits of the pattern's name are proposed as the file
name (other characters become "_").</p>""" + REC),
    (1109, "Load &Track...", """
<p>Loads a track file (.TRK) into the current track, which must be empty ("Track not empty!"):
its parameters (channel, port, transpose, velocity, delay, compression, quantize, mute, loop),
its name and its events. When the current pattern is playing, the track plays from the song
position at once.</p>""" + REC),
    (1110, "Save T&rack...", """
<p>Saves the current track as a track file; its name is proposed as the file name. An empty
track is refused ("No data on this track!").</p>""" + REC),
    (1201, "&Clear Song...\tCtrl+N", """
<p>Asks "Erase all data in VELMORA?" and, on <b>OK</b>, stops the transport and clears the whole
song: every track of patterns 1 to 17, the arrangement, the tempo and signature tracks, the note
pad. The title becomes UNTITLED.SNG. <b>Cancel</b> is the default answer (the one <kbd>Enter</kbd>
gives): the song stays as it is.</p>""" + REC),
    (1120, "A&bout...", """
<p>Shows the program's name, its version and how many events the song memory still has
room for.</p>"""),
    (1, "&Quit...\tCtrl+Q", """
<p>Closes Velmora. It first asks "Do you want to save your song before closing?": <b>Yes</b>
saves (and stays open when the save is cancelled), <b>No</b> closes without saving,
<b>Cancel</b> keeps working. The settings are written when the window closes.</p>"""),
]

SELECT = [
    (3217, "&All", "<p>Grid editor: selects every note of the track.</p>"),
    (3218, "&Toggle", "<p>Grid editor: inverts the selection.</p>"),
    (3219, "&Following", "<p>Grid editor: selects the notes after the current position.</p>"),
    (3220, "&Equal Pitch", "<p>Grid editor: selects the notes of the current note's pitch.</p>"),
    (3221, "&Lower/Same Pitch", "<p>Grid editor: selects the notes at or below the current note's pitch.</p>"),
]

EDIT = [
    (3213, "&Event Editor\tE", """
<p>Opens the current track in the event list: one event per row, with position, kind, channel,
data and length, each cell editable. The same as the <b>Event</b> button. See
<a href="edit.html">Editing</a>.</p>"""),
    (3214, "&Grid Editor\tG", """
<p>Opens the current track in the grid editor, a piano roll. The same as the <b>Grid</b>
button. See <a href="edit.html">Editing</a>.</p>"""),
    (3203, "&Tempo Track Editor\tShift+T", """
<p>Opens the tempo track in the event list: one tempo change per row. Switch the tempo track on
with <b>Tempo T</b> to play it.</p>"""),
    (3204, "&Signature Track Editor\tShift+W", """
<p>Opens the signature track in the event list: one time signature per row. Switch it on with
<b>Sign T</b>.</p>"""),
] + SELECT

FUNCTIONS = [
    (2111, "Copy Track &Segment...\tShift+X", """
<p>Copies the part of the current track between the part locators to a target position, as many
times as asked; what is there already is merged with it.</p>""" + REC),
    (2112, "Copy Pattern S&egment...\tShift+H", """
<p>The same as Copy Track Segment for all 24 tracks of the current pattern.</p>""" + REC),
    (2102, "&Copy Track...\tShift+C", """
<p>Copies the current track to another track and pattern, whole, or only between the part
locators ("Part Copy"), or moving that part out of the source ("Extract"). Copying onto a track
that holds data merges the two.</p>""" + REC),
    (2103, "C&opy Pattern...\tShift+Y", """
<p>Copies every track of the current pattern to another pattern.</p>""" + REC),
    (2104, "&Push Track...\tShift+P", """
<p>Moves the whole current track forward or backward in time.</p>""" + REC),
    (2101, "&Modify Track...\tM", """
<p>Applies a channel, a transposition, a velocity offset, a velocity compression and a quantize
to the notes of the current track, the whole track or the part between the part locators
("Part Modify").</p>""" + REC),
    (2105, "&Delete Events...\tD", """
<p>Deletes the events of the current track that meet a condition: kind of event, channel, range
of the first and second data byte, note length; on the whole track or between the part
locators.</p>""" + REC),
    (2106, "&Keep Events...\tK", """
<p>Keeps only the events of the current track that meet the condition and deletes the rest.</p>""" + REC),
    (2107, "&Transform Events...\tH", """
<p>Changes the events that meet the condition into events of another kind, channel or value.</p>""" + REC),
    (2109, "&Mirror Pitches...\tShift+V", """
<p>Mirrors the pitch of every note of the current track around a note chosen in its dialog:
what lay above it lies as far below.</p>""" + REC),
    (2110, "&Reverse Pitches\tShift+Z", """
<p>Asks "Reverse pitches on track?" and reverses the order of the notes' pitches: the first note
takes the pitch and velocity of the last, and so on; rhythm and lengths stay.</p>""" + REC),
]

REMIX = [
    (3111, "By &Channel \tShift+R", """
<p>Splits the current track into tracks of one MIDI channel each.</p>""" + REC),
    (3110, "By &Note Number \tR", """
<p>Splits the current track into tracks of one note number each, as for a drum track.</p>""" + REC),
]

EXTRA = [
    (3102, "&Check Track\tX", """
<p>Asks "Check track?" and repairs the current track: a note without its end gets one, an end
without its note is removed, and a repeated event at the same moment (the same message and
first data byte) is removed.</p>""" + REC),
    (3103, "Check Note &Overlap\tO", """
<p>Asks "Check note overlap?" and shortens every note that lasts into the next note, so that it
ends just before the next start; notes that start together (a chord) keep their lengths to each
other.</p>""" + REC),
    (3104, "Change Note &Length...\tShift+L", """
<p>Sets, limits, extends or shortens the lengths of the notes of the current track, the whole
track or the part between the part locators ("Part Change").</p>""" + REC),
    (3105, "Freeze &Quantize\tF", """
<p>Makes the current track's quantized positions its played positions; the track's quantize
goes back to NO.</p>""" + REC),
    (3106, "Freeze &Track Parameters\tShift+F", """
<p>Writes the track's playback parameters (channel, compression, velocity, transposition,
delay) into its events and sets them back to neutral, so that the track sounds the same.</p>""" + REC),
    (3109, "&Mixdown 24 Tracks \tShift+M", """
<p>Asks "Mixdown will merge all tracks in this pattern!" and merges every track of the current
pattern into one.</p>""" + REC),
] + REMIX + [
    (3107, "&Insert Measures...\tShift+I", """
<p>Opens a gap as long as the distance between the part locators at the left locator: every
event from there on moves later. It works on the tracks of the current pattern (all of them or
the current track) and, by choice, on the tempo and signature tracks.</p>""" + REC),
    (3108, "&Delete Measures...\tShift+D", """
<p>Removes the events between the part locators and moves the later ones earlier by the same
amount, on the same tracks as Insert Measures.</p>""" + REC),
]

SYNC = [
    (3211, "&Internal", "<p>Velmora runs on its own clock. See <a href=\"sync.html\">Synchronisation</a>.</p>"),
    (3212, "&External", """
<p>Velmora follows the MIDI clock of its input; the tempo track is switched off. See
<a href="sync.html">Synchronisation</a>.</p>"""),
]

WINDOW = [
    (3210, "&Default Window Size / Position", "<p>Gives the main window the size of the chosen window size and centres it.</p>"),
] + [
    (3228 + i, f"&{i + 1}  {w}*{h}", f"<p>Lays the main window out for a {w} by {h} screen: the fields and the fonts grow with it.</p>")
    for i, (w, h) in enumerate([(640, 480), (800, 600), (1024, 768), (1152, 864), (1280, 1024), (1600, 1200)])
]

PREFERENCES = [
    (3301, "&MIDI Click", "<p>Plays the MIDI click while recording (its note, channel and port are in Overall Settings).</p>"),
    (3302, "&Click Always", "<p>Plays the click during playback too.</p>"),
    (3303, "C&lock/SPP Out", "<p>Sends MIDI clock and song position pointers, so that other devices follow Velmora.</p>"),
    (3305, "&Reset On Stop", "<p>Resets the controllers of every channel of both ports when Stop is pressed.</p>"),
    (3306, "&Actual Position", "<p>In song mode, the editors show positions in the song instead of in the pattern.</p>"),
    (3307, "&2 Bar count-in", "<p>Counts in two bars before recording instead of one.</p>"),
    (3308, "C&hase Events", "<p>When the song starts somewhere in its middle, first sends each channel's program, bank, volume, pan, reverb, chorus, expression and pitch wheel as they stand at that point.</p>"),
    (3309, "&Simple Bardisplay", "<p>Shows positions as bar, beat and tick, without the step of the note value between them (typed positions are read the same way).</p>"),
    (3310, "Sh&ow Real Time Clock", "<p>Shows the song position as minutes and seconds beside the counter.</p>"),
    (3311, "Allow &Double Clicks", "<p>A double click on a value opens a box to type the value in.</p>"),
    (3312, "R&emember File Paths", """
<p>The song and MIDI dialogs open in the folder last used (for loading and for saving each);
off, they open in the current folder. The folders are remembered either way.</p>"""),
]

OPTIONS = [
    (3201, "&Overall Settings...\tV", """
<p>The song's MIDI settings: the input filter (notes, pressure, programs, pitch wheel, system
exclusive, two controllers), the controller remap, the MIDI thru off channel, the MIDI click's
port, channel, note and velocity, the channels that song-mode transposition leaves alone, and
which mouse button increases values. They are saved with the song.</p>"""),
    (3101, "&MIDI / Memory Setup...\tShift+S", """
<p>Chooses the outputs of port A and port B (for example <b>Built-in GM Synth</b>, a JACK or an
ALSA port) and the input, the channels that follow the General MIDI sound set, the song
memory and the timer resolution. See <a href="setup.html">Setting up output and input</a>.</p>"""),
    (3202, "&Quantize Settings...\tShift+U", """
<p>The quantize method (tight or smart), the strength and the swing factor used by every
quantize.</p>"""),
    (3205, "&Internal Recording...\tI", """
<p>Switches internal recording on or off and chooses the port: while it is on, everything
Velmora plays on that port is recorded into the current track as if it came from the input.</p>"""),
    (3206, "&Full Volume", "<p>Sends volume 127 on every channel of both ports.</p>"),
] + SYNC + [
    (3207, "&Note Pad\tShift+N", "<p>A page of notes that is saved with the song.</p>"),
] + WINDOW + PREFERENCES

HELP = [
    (1112, "&Index", "<p>Opens the contents of this help.</p>"),
    (1113, "&Tutorial", '<p>Opens the <a href="tutorial.html">tutorial</a>.</p>'),
    (1111, "&Using Help", '<p>Opens the page on <a href="using-help.html">using the help window</a>.</p>'),
]

MENUS = [
    ("menu-file.html", "File", "Songs, Standard MIDI Files, patterns and tracks; the recent files are listed at the end of the menu.", FILE),
    ("menu-edit.html", "Edit", "The editors of the current track and of the tempo and signature tracks, and the grid editor's selection.", EDIT),
    ("menu-functions.html", "Functions", "Functions on the current track or pattern; each can be taken back with Undo.", FUNCTIONS),
    ("menu-extra.html", "Extra", "Checks and transformations of the current track or pattern, and the time line.", EXTRA),
    ("menu-options.html", "Options", "Settings of the song and of the program, synchronisation, window size and preferences.", OPTIONS),
    ("menu-help.html", "Help", "This help.", HELP),
]
