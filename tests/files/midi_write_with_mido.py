#!/usr/bin/python3
"""Writes a format 1 Standard MIDI File with python3-mido: division 480, a conductor track with
tempo changes and a time signature, and two music tracks with every kind of channel message,
system exclusive and text events."""
import sys

import mido

midi = mido.MidiFile(type=1, ticks_per_beat=480)
conductor = mido.MidiTrack()
conductor.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
conductor.append(mido.MetaMessage('time_signature', numerator=6, denominator=8, time=0))
conductor.append(mido.MetaMessage('set_tempo', tempo=400000, time=1920))
conductor.append(mido.MetaMessage('set_tempo', tempo=750000, time=1000))
conductor.append(mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(90), time=500))  # 666667
midi.tracks.append(conductor)

lead = mido.MidiTrack()
lead.append(mido.MetaMessage('track_name', name='Lead line', time=0))
lead.append(mido.Message('program_change', channel=2, program=81, time=0))
lead.append(mido.Message('control_change', channel=2, control=7, value=100, time=0))
lead.append(mido.Message('sysex', data=[0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F], time=0))
for i, note in enumerate([60, 62, 64, 65, 67, 69, 71, 72]):
    lead.append(mido.Message('note_on', channel=2, note=note, velocity=90 + i, time=0 if i == 0 else 17))
    lead.append(mido.Message('note_off', channel=2, note=note, velocity=64, time=223))
lead.append(mido.MetaMessage('lyrics', text='la', time=5))
lead.append(mido.Message('pitchwheel', channel=2, pitch=-2000, time=7))
lead.append(mido.Message('aftertouch', channel=2, value=33, time=1))
lead.append(mido.Message('polytouch', channel=2, note=60, value=44, time=1))
midi.tracks.append(lead)

drums = mido.MidiTrack()
drums.append(mido.MetaMessage('track_name', name='Drums', time=0))
for i in range(16):
    drums.append(mido.Message('note_on', channel=9, note=36 + i % 3, velocity=100, time=0 if i == 0 else 120))
    drums.append(mido.Message('note_on', channel=9, note=36 + i % 3, velocity=0, time=0))
drums.append(mido.MetaMessage('marker', text='end', time=240))
midi.tracks.append(drums)

midi.save(sys.argv[1])
