"""The manual's topic pages: file name -> (title, body HTML), and the contents page."""

CONTENTS = """
<p>Velmora is a pattern-based MIDI sequencer: you record what you play on a MIDI keyboard into
tracks, arrange patterns of tracks into a song, edit and mix it, and play it to synthesizers,
sound modules or the built-in synthesizer.</p>
<h2>Getting started</h2>
<ul>
<li><a href="tutorial.html">Tutorial: your first track</a>: hear a sound, record a track, play it back, save it</li>
<li><a href="setup.html">Setting up output and input</a>: the built-in synthesizer, JACK and ALSA ports, your MIDI keyboard</li>
</ul>
<h2>Working with Velmora</h2>
<ul>
<li><a href="window.html">The main window</a>: transport, counters, track list, arrangement list</li>
<li><a href="recording.html">Recording</a>: replace or overdub, punch, cycle, drop in, count-in, click</li>
<li><a href="arrange.html">Arranging a song</a>: patterns, the arrangement list, song mode</li>
<li><a href="edit.html">Editing</a>: the grid editor, the event list, the tempo and signature tracks, the track functions</li>
<li><a href="mix.html">Mixing</a>: the mixer, snapshots, solo and mute</li>
<li><a href="sync.html">Synchronisation</a>: internal and external clock, MIDI clock out</li>
<li><a href="files.html">Files</a>: songs, Standard MIDI Files, patterns and tracks, recent files, settings</li>
<li><a href="keys.html">Keys</a>: every key and shortcut</li>
</ul>
<h2>Menus: a page for every command</h2>
@MENUS@
<h2>This help</h2>
<ul><li><a href="using-help.html">Using Help</a></li></ul>
"""

TOPICS = {
    "tutorial.html": ("Tutorial: your first track", """
<p>This tutorial takes you from an empty song to a recorded track that plays back, in six steps.</p>
<h2>1. Hear a sound: the built-in synthesizer</h2>
<p>Velmora has a General MIDI synthesizer of its own, <b>Built-in GM Synth</b>. On the first start it
is port A's output, so everything plays through your computer's loudspeakers without any MIDI
hardware. To check it, or to choose it again later:</p>
<ol>
<li>Choose <b>Options &gt; MIDI / Memory Setup...</b> (key <kbd>Shift+S</kbd>).</li>
<li>In <b>Port A to:</b> choose <b>Built-in GM Synth</b>.</li>
<li>In <b>Input from:</b> choose your MIDI keyboard (see step 2).</li>
<li>Click <b>OK</b>. The devices change at once.</li>
</ol>
<p>More about outputs (JACK and ALSA ports, port B) in <a href="setup.html">Setting up output and input</a>.</p>
<h2>2. Connect your keyboard</h2>
<p>Plug in a USB MIDI keyboard (or a MIDI interface) before you start Velmora; it is listed in
<b>Input from:</b> of the MIDI / Memory Setup with its ALSA or JACK name. Play a few keys: with
MIDI thru on (the <b>MIDI Thru</b> field of the transport panel) you hear them on the current
track's channel and port, and the thru meter lights up.</p>
<h2>3. Choose a track</h2>
<p>The track list on the right shows the 24 tracks of the current pattern. Click a track's
number, or press <kbd>Up</kbd> and <kbd>Down</kbd>: the current track is shown inverted. Its
channel column (<b>Chn</b>) decides on which MIDI channel the track plays; channel 10 is drums on
a General MIDI synthesizer.</p>
<h2>4. Record</h2>
<p>Click the <b>Record</b> button of the transport panel (the right button of its lower row) with
the left mouse button, or press <kbd>*</kbd> on the numeric keypad. Velmora counts in (one bar,
or two with <b>Options &gt; Preferences &gt; 2 Bar count-in</b>) with the MIDI click and starts
recording into the current track from bar 1. Play your part. Click <b>Stop</b> (the left button
of the lower row), or press <kbd>Enter</kbd> on the numeric keypad. What you played is now the
track's content; the track takes a name and its row shows the data.</p>
<p>Recording with the right mouse button (or <kbd>/</kbd> on the numeric keypad) overdubs: what
you play is added to what the track holds. Not happy? The <b>Undo</b> button gives the track back
as it was before the recording.</p>
<h2>5. Play it back</h2>
<p>Click <b>Play</b> (the middle button of the lower row), or press <kbd>0</kbd> on the numeric
keypad: the song plays from the start, the song position counter runs and the track's meter
moves. <b>Stop</b> stops; pressed again while stopped it goes back to the start. The track
plays with its parameters: transpose (<b>Trsp</b>), velocity (<b>Vel</b>), delay (<b>Del</b>),
compression (<b>Comp</b>), quantize (<b>Qua</b>), port and channel. Click a value to step it
(left button up, right button down, both by ten), or double-click it to type it in.</p>
<h2>6. Save your song</h2>
<p>Choose <b>File &gt; Save Song...</b> (<kbd>Ctrl+S</kbd>), type a name and click <b>Save</b>.
The window title shows the song's name, and the song is listed at the end of the File menu, so
that the next time you open it with one click. <b>File &gt; Load Song...</b> (<kbd>Ctrl+O</kbd>)
opens a song; a song named DEFAULT.SNG in the folder you start Velmora in is loaded at the start.</p>
<h2>Where next</h2>
<ul><li><a href="recording.html">Recording</a> in cycles, with punch in and out</li>
<li><a href="arrange.html">Arranging a song</a> from patterns</li>
<li><a href="edit.html">Editing</a> notes in the grid editor</li></ul>
"""),

    "setup.html": ("Setting up output and input", """
<p>Velmora plays on two output ports, <b>A</b> and <b>B</b>, each with 16 MIDI channels, and
records from one input. Every track names its port (<b>Port</b> column, A or B) and its channel.
Choose the devices in <b>Options &gt; MIDI / Memory Setup...</b> (<kbd>Shift+S</kbd>).</p>
<h2>The built-in synthesizer</h2>
<p><b>Built-in GM Synth</b> is a General MIDI synthesizer inside Velmora (FluidSynth with the
system's General MIDI SoundFont). It sounds through the desktop's audio, or through JACK when a
JACK server runs. Choose it in <b>Port A to:</b> (or <b>Port B to:</b>) and click <b>OK</b>. On the
first start of Velmora it is already port A's output. In the <b>General MIDI Sound Set</b> lists,
mark the channels that play General MIDI sounds: the mixer then shows program names for them.</p>
<h2>JACK and ALSA ports</h2>
<p>The device lists show every MIDI port of the machine: <b>JACK: client:port</b> for the ports of
a running JACK server, and ALSA sequencer ports by their client and port names. A synthesizer
program (or a hardware synthesizer behind a MIDI interface) appears there once it runs or is
plugged in. Velmora remembers the devices by name, so it finds them again at the next start
even when the system lists them in another order; a device missing at the start is kept in
the settings and found again once it is back. <b>No device</b> leaves a port silent.</p>
<h2>Input</h2>
<p><b>Input from:</b> is the MIDI keyboard or interface you record from. What comes in is
recorded into the current track and, with MIDI thru on, passed on to the current track's port
and channel. The input filter and controller remap of <b>Options &gt; Overall Settings...</b>
decide what is recorded.</p>
<h2>Memory and timer</h2>
<p><b>Allocate memory for:</b> sets how many events the song memory holds (in thousands); it takes
effect at the next start. <b>Timer Resolution</b> is the engine's timer interval in
milliseconds: smaller values react faster to input, the timing of playback is exact either way.</p>
<h2>Without a window</h2>
<p><kbd>vlmtool devices</kbd> lists the devices with the numbers the setup uses;
<kbd>vlmtool play</kbd> plays a song from the command line (by default on the built-in
synthesizer) and <kbd>vlmtool render</kbd> writes it to a WAV file.</p>
"""),

    "window.html": ("The main window", """
<p>The main window shows the arrangement list (left) and the track list (right) in its upper
area, and the transport panel below. The upper area can also show the editor or the mixer
instead; <kbd>Enter</kbd> closes them.</p>
<h2>Transport</h2>
<table>
<tr><th>Button</th><th>What it does</th></tr>
<tr><td>Play</td><td>plays from the start (from the left locator with Cycle on)</td></tr>
<tr><td>Stop</td><td>stops; pressed while stopped, goes back to the start</td></tr>
<tr><td>Pause</td><td>stops and continues at the same place</td></tr>
<tr><td>Record</td><td>records into the current track: left button replaces, right button overdubs</td></tr>
<tr><td>Rewind, Fast forward</td><td>wind by bars (held: repeating; both mouse buttons: ten bars)</td></tr>
<tr><td>Drop in / drop out</td><td>starts and ends recording while the song plays</td></tr>
</table>
<p>The counters show the song position and the left and right locators; click a digit to step
it, double-click to type a position such as <kbd>3.2.1.1</kbd> (bar, beat, step, tick) or
<kbd>5</kbd>. The <b>Tempo</b> field takes values like <kbd>123.45</kbd>, <kbd>+5</kbd> or
<kbd>-0.25</kbd>; the signature field takes <kbd>7/8</kbd>. The push buttons switch
<b>Cycle</b>, <b>Punch</b>, <b>Solo</b>, the tempo track (<b>Tempo T</b>) and the signature
track (<b>Sign T</b>), undo the last track operation (<b>Undo</b>), and open the
<b>Grid</b> editor, the <b>Event</b> list and the <b>Mixer</b>.</p>
<h2>Track list</h2>
<p>Each row is a track of the current pattern: number, mute mark, <b>Trsp</b> (transpose),
name, <b>Loop</b>, <b>Del</b> (delay), <b>Comp</b> (compression), <b>Vel</b> (velocity),
<b>Qua</b> (quantize), <b>Port</b> and <b>Chn</b> (channel). A click on a value steps it (with
"Left button increases": left up, right down, both by ten; <kbd>Ctrl</kbd> sets it to 0,
<kbd>Shift</kbd> steps a transposition by octaves); a double click opens a box to type it in.
Double-click a name to rename the track. Drag a track's name onto another row to copy it
(<kbd>Ctrl</kbd> moves, <kbd>Shift</kbd> swaps, dropping it left of the list clears it). The
scroll bar shows tracks 17 to 24.</p>
<h2>Arrangement list</h2>
<p>See <a href="arrange.html">Arranging a song</a>.</p>
"""),

    "recording.html": ("Recording", """
<p>Recording goes into the current track of the current pattern, from the input chosen in
<a href="setup.html">MIDI / Memory Setup</a>.</p>
<ul>
<li><b>Replace or overdub.</b> The Record button with the left mouse button (numeric
<kbd>*</kbd>) replaces the track's content; with the right button (numeric <kbd>/</kbd>) the new
notes are added. In the mixer, Velmora asks whether to overdub. Undo gives back the old track.</li>
<li><b>Count-in and click.</b> Recording from stop counts in one bar (two with
<b>2 Bar count-in</b>) with the MIDI click (<b>Options &gt; Preferences &gt; MIDI Click</b>;
<b>Click Always</b> also clicks during playback). Its note, channel and port are set in
<b>Overall Settings</b>.</li>
<li><b>Punch.</b> With <b>Punch</b> on, only what is played between the left and right locator is
recorded.</li>
<li><b>Cycle.</b> With <b>Cycle</b> on, the song repeats between the locators; each pass is a
take. <kbd>B</kbd> mutes the most recent take.</li>
<li><b>Drop in / drop out.</b> While the song plays, the drop button (or <kbd>Space</kbd>) starts
recording and ends it again; with <kbd>Shift</kbd> the dropped range of the old track is
replaced.</li>
<li><b>Quantize.</b> A new recording is quantized with the track's <b>Qua</b> value. Quantize is
never destructive: change the value at any time, or choose NO for the played timing.</li>
<li><b>Internal recording</b> (<b>Options &gt; Internal Recording...</b>) records what Velmora
itself plays, for example to bounce several tracks into one.</li>
</ul>
<p>While recording, the commands that change song data are refused ("Can't do this while
recording!").</p>
"""),

    "arrange.html": ("Arranging a song", """
<p>A song has 18 patterns of 24 tracks each. Patterns 1 to 16 are the building blocks;
pattern 17 is the <b>parallel pattern</b>, which plays alongside the arrangement in song mode
(for a drum loop or a bass line that runs all through); pattern 18 holds the takes of cycle
recording.</p>
<h2>Pattern mode and song mode</h2>
<p>In pattern mode the current pattern plays (press <kbd>1</kbd> to <kbd>9</kbd>, <kbd>0</kbd>,
or with <kbd>Shift</kbd> 11 to 17, to choose it). In song mode (<kbd>A</kbd>, or the mode field
of the transport panel) the arrangement list plays: up to 31 song positions, each naming a
pattern.</p>
<h2>The arrangement list</h2>
<p>Each row shows a song position's start bar, its pattern (<b>Pat</b>) and name. For the
current position, <b>Position Length</b>, <b>Pre Start</b> (a lead-in that plays before the
position's first bar) and <b>Trsp</b> (transposition of the whole position) are shown below.
<b>Ins</b> (<kbd>Insert</kbd>) and <b>Del</b> (<kbd>Delete</kbd>) insert and delete positions;
the arrows (<kbd>Shift+Up</kbd>, <kbd>Shift+Down</kbd>) move between them. A position named
STOP ends the song there. <kbd>Escape</kbd> renames the current position, <kbd>N</kbd> the
current pattern. The narrow strip beside the list mutes tracks at the current position
(<b>M</b>: the parallel pattern).</p>
<h2>Moving material</h2>
<p><b>Functions &gt; Copy Track...</b> and <b>Copy Pattern...</b> copy between tracks and
patterns, <b>Copy Track Segment...</b> repeats a part; <b>File &gt; Save Pattern...</b> and
<b>Load Pattern...</b> move a pattern to another song. <b>Extra &gt; Insert Measures...</b> and
<b>Delete Measures...</b> open or close a gap in the time line.</p>
"""),

    "edit.html": ("Editing", """
<h2>The grid editor</h2>
<p>The <b>Grid</b> button (<kbd>G</kbd>) opens the current track in a piano roll: pitch runs left
to right under a keyboard strip, time runs downwards, and the lane on the right shows velocities
or the controller chosen in its header. A right click on empty space inserts a note of the
note value shown in the groove field (<b>Snap</b> puts it on that grid); a left click selects a
note (<kbd>Shift</kbd> adds or removes), a left drag from empty space selects an area; holding
the left button on a selected note moves the selection (sideways: transposes; <kbd>Alt</kbd>:
copies); holding the right button on a note changes its length; <kbd>Shift</kbd> + right drag
erases. <b>Qua</b> and <b>Deq</b> quantize and de-quantize the selection; <b>Edit &gt; Select</b>
selects by pitch and position. <b>Undo</b> takes back everything since the editor opened,
<b>OK</b> (or <kbd>Enter</kbd>) closes it. <b>Step Input</b> enters the chords you play on the
keyboard one note value at a time; <kbd>Tab</kbd> or the sustain pedal adds a step.</p>
<h2>The event list</h2>
<p>The <b>Event</b> button (<kbd>E</kbd>) shows the track as a list, one event per row: position,
kind, channel, data and length. Every cell can be changed; <kbd>Insert</kbd> inserts a note,
<kbd>Shift+Insert</kbd> another event.</p>
<h2>Tempo and signature</h2>
<p>A song has one fixed tempo and signature (the transport panel's fields), or a tempo track
and a signature track for changes along the song, switched on with <b>Tempo T</b> and
<b>Sign T</b> and edited with <b>Edit &gt; Tempo Track Editor</b> and <b>Signature Track
Editor</b>.</p>
<h2>Track functions</h2>
<p>The <a href="menu-functions.html">Functions</a> and <a href="menu-extra.html">Extra</a> menus
work on the current track or pattern: copy, push, modify, delete, keep and transform events,
mirror and reverse pitches, check tracks, change note lengths, freeze quantize and parameters,
mix down, remix and insert or delete measures. Each can be taken back with <b>Undo</b>.</p>
"""),

    "mix.html": ("Mixing", """
<p>The <b>Mixer</b> button (<kbd>J</kbd>) shows the 16 channels of one port side by side. Each
channel has a pan knob, reverb and chorus values, a fader (controller 7, volume, unless you
assign another controller), solo, mute and group switches, a bank number and a program. On a
General MIDI channel (marked in MIDI / Memory Setup) the program is chosen by name from a menu
of the 128 General MIDI programs.</p>
<p>Moving a control sends its message on that channel at once; during playback the mixer follows
the controller, program and bank messages the song sends. A muted channel, or one left out of
an active solo, does not sound. Four snapshots store and recall the whole mixer; they are saved
with the song. <b>Options &gt; Full Volume</b> sends volume 127 on every channel of both ports.</p>
"""),

    "sync.html": ("Synchronisation", """
<p><b>Options &gt; Synchronisation &gt; Internal</b>: Velmora runs on its own clock at the
song's tempo (or the tempo track).</p>
<p><b>Options &gt; Synchronisation &gt; External</b>: Velmora follows the MIDI clock, start,
continue, stop and song position pointer messages of its input, so that a drum machine or
another sequencer leads. The tempo track is switched off, and the tempo field shows the
incoming tempo.</p>
<p><b>Options &gt; Preferences &gt; Clock/SPP Out</b>: Velmora sends MIDI clock (24 per quarter
note), start, continue, stop and song position pointers on its outputs, so that other devices
follow it.</p>
"""),

    "files.html": ("Files", """
<table>
<tr><th>File</th><th>Holds</th><th>Commands</th></tr>
<tr><td>Song (.SNG)</td><td>the whole song: every track, the arrangement, tempo and signature
tracks, locators, the song's MIDI settings, mixer snapshots, note pad</td>
<td><a href="cmd-1101.html">Load Song</a>, <a href="cmd-1102.html">Save Song</a></td></tr>
<tr><td>Standard MIDI File (.MID, .KAR)</td><td>format 0 or 1, karaoke files too</td>
<td><a href="cmd-1105.html">Load MIDI / Karaoke File</a>, <a href="cmd-1106.html">Save MIDI File</a></td></tr>
<tr><td>Pattern (.PAT)</td><td>one pattern: its name and its 24 tracks</td>
<td><a href="cmd-1107.html">Load Pattern</a>, <a href="cmd-1108.html">Save Pattern</a></td></tr>
<tr><td>Track (.TRK)</td><td>one track: its parameters, name and events</td>
<td><a href="cmd-1109.html">Load Track</a>, <a href="cmd-1110.html">Save Track</a></td></tr>
</table>
<p>The last eight songs and MIDI files loaded or saved are listed at the end of the File menu,
newest first; choose one to load it again. Songs and MIDI files have a folder each for loading
and for saving, which the dialogs remember (<b>Options &gt; Preferences &gt; Remember File
Paths</b>); pattern and track dialogs open in the current folder. Names and folders may be as
long as the system allows.</p>
<p>The program's own settings (devices, window, preferences, recent files, folders) are kept in
<b>VELMORA.SET</b> in the folder Velmora was started in, written when you close the window.
<kbd>velmora FILE</kbd> starts with a song, or imports a MIDI file.</p>
"""),

    "keys.html": ("Keys", """
<h2>Shortcuts of the menus</h2>
<table>
<tr><td><kbd>Ctrl+O</kbd></td><td>Load Song</td><td><kbd>Ctrl+S</kbd></td><td>Save Song</td></tr>
<tr><td><kbd>Ctrl+Shift+O</kbd></td><td>Load MIDI / Karaoke File</td><td><kbd>Ctrl+Shift+S</kbd></td><td>Save MIDI File</td></tr>
<tr><td><kbd>Ctrl+N</kbd></td><td>Clear Song</td><td><kbd>Ctrl+Q</kbd></td><td>Quit</td></tr>
</table>
<p>The other shortcuts are given with each command in the menus and on the command pages.</p>
<h2>In every view</h2>
<table>
<tr><td><kbd>F1</kbd>-<kbd>F4</kbd></td><td>go to a stored position; with <kbd>Shift</kbd>: store the song position</td></tr>
<tr><td><kbd>F5</kbd>-<kbd>F8</kbd></td><td>recall a stored pair of locators; with <kbd>Shift</kbd>: store them</td></tr>
<tr><td>numeric <kbd>0</kbd></td><td>play from the start</td></tr>
<tr><td>numeric <kbd>Enter</kbd></td><td>stop (again: back to the start)</td></tr>
<tr><td>numeric <kbd>.</kbd></td><td>pause / continue</td></tr>
<tr><td>numeric <kbd>*</kbd>, <kbd>/</kbd></td><td>record, record overdub</td></tr>
<tr><td>numeric <kbd>+</kbd>, <kbd>-</kbd></td><td>wind a bar forward, back</td></tr>
<tr><td><kbd>Space</kbd></td><td>drop in / drop out</td></tr>
<tr><td><kbd>C</kbd>, <kbd>P</kbd>, <kbd>S</kbd>, <kbd>T</kbd>, <kbd>W</kbd></td><td>Cycle, Punch, Solo, Tempo T, Sign T</td></tr>
<tr><td><kbd>J</kbd></td><td>the mixer</td></tr>
<tr><td><kbd>Enter</kbd></td><td>close the editor or the mixer</td></tr>
<tr><td><kbd>F12</kbd></td><td>all notes off and controllers reset on both ports</td></tr>
</table>
<h2>In the main view</h2>
<table>
<tr><td><kbd>Up</kbd>, <kbd>Down</kbd></td><td>previous, next track</td></tr>
<tr><td><kbd>1</kbd>-<kbd>9</kbd>, <kbd>0</kbd>; with <kbd>Shift</kbd></td><td>pattern 1 to 10; 11 to 17</td></tr>
<tr><td><kbd>Shift+Up</kbd>, <kbd>Shift+Down</kbd></td><td>previous, next song position</td></tr>
<tr><td><kbd>Insert</kbd>, <kbd>Delete</kbd></td><td>insert, delete a song position</td></tr>
<tr><td><kbd>A</kbd></td><td>pattern mode / song mode</td></tr>
<tr><td><kbd>B</kbd></td><td>mute the latest cycle take</td></tr>
<tr><td><kbd>N</kbd>, <kbd>Escape</kbd></td><td>rename the pattern, the song position</td></tr>
<tr><td><kbd>Backspace</kbd></td><td>clear the current track</td></tr>
</table>
<h2>In the editor</h2>
<table>
<tr><td><kbd>Up</kbd>, <kbd>Down</kbd></td><td>previous, next event</td></tr>
<tr><td><kbd>Left</kbd>, <kbd>Right</kbd></td><td>grid editor: an octave lower, higher</td></tr>
<tr><td><kbd>1</kbd>-<kbd>8</kbd></td><td>note value: whole, half dotted, half, ... sixteenth triplet</td></tr>
<tr><td><kbd>L</kbd>, <kbd>R</kbd></td><td>part locators at the current event</td></tr>
<tr><td><kbd>P</kbd>, <kbd>Q</kbd>, <kbd>Shift+Q</kbd>, <kbd>U</kbd></td><td>Cue, Qua, Deq, Unlock</td></tr>
<tr><td><kbd>Tab</kbd></td><td>step input: a step further</td></tr>
</table>
"""),

    "using-help.html": ("Using Help", """
<p>This help opens in a window of its own beside the main window; you can keep it open while
you work.</p>
<ul>
<li>Click an underlined link to go to another page.</li>
<li><b>Back</b> and <b>Forward</b> go through the pages you have seen; <b>Contents</b> goes to
the list of all pages.</li>
<li><b>Help &gt; Index</b> opens the contents, <b>Help &gt; Tutorial</b> the tutorial, and
<b>Help &gt; Using Help</b> this page.</li>
<li>Every menu command has a page of its own: start from its menu in the contents.</li>
<li>The help window scrolls with the mouse wheel and the keys <kbd>Page Up</kbd>,
<kbd>Page Down</kbd>, <kbd>Home</kbd> and <kbd>End</kbd>; close it with its window's close
button.</li>
</ul>
"""),
}
