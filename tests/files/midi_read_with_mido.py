#!/usr/bin/python3
"""Prints what python3-mido reads from a Standard MIDI File, one line an event, times absolute:

    header FORMAT DIVISION
    track INDEX
    TICK ch STATUS DATA1 [DATA2]       channel messages, as their bytes
    TICK sysex BYTE...                 the data after F0, with the closing F7
    TICK text TYPE BYTE...             text-like meta events (types 1 to 7), raw bytes
    TICK tempo MICROSECONDS
    TICK sig NUMERATOR EXPONENT
"""
import sys

import mido

TEXT_TYPES = {'text': 1, 'copyright': 2, 'track_name': 3, 'instrument_name': 4,
              'lyrics': 5, 'marker': 6, 'cue_marker': 7}

midi = mido.MidiFile(sys.argv[1])
print('header', midi.type, midi.ticks_per_beat)
for index, track in enumerate(midi.tracks):
    print('track', index)
    tick = 0
    for msg in track:
        tick += msg.time
        if msg.is_meta:
            if msg.type in TEXT_TYPES:
                data = msg.name if msg.type in ('track_name', 'instrument_name') else msg.text
                raw = data.encode('latin-1')
                print(tick, 'text', TEXT_TYPES[msg.type], *raw)
            elif msg.type == 'set_tempo':
                print(tick, 'tempo', msg.tempo)
            elif msg.type == 'time_signature':
                print(tick, 'sig', msg.numerator, msg.denominator.bit_length() - 1)
        elif msg.type == 'sysex':
            print(tick, 'sysex', *msg.data, 0xF7)
        else:
            print(tick, 'ch', *msg.bytes())
