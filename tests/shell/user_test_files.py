#!/usr/bin/env python3
"""Files for the user-level test: a settings file choosing output device INDEX for port A (no
input, no click, zoom program 2, the window at the screen's top-left) and a tune as a Standard
MIDI File: four bars of held chords under running eighths, 120 BPM."""
import struct
import sys

index = int(sys.argv[1])
folder = sys.argv[2]

TAG = 0x00C26A9E
s = struct.pack('<I', TAG)
s += struct.pack('<4h', index, 0, 0, 10)               # deviceA, deviceB, deviceIn, memory
s += struct.pack('<16h', *[0 if c == 9 else 1 for c in range(16)])  # General MIDI, port A
s += struct.pack('<16h', *[0] * 16)                    # port B
s += struct.pack('<2h', 6, 0)                          # timer interval, zero
s += struct.pack('<4h', 0, 0, 1024, 768)               # window
s += bytes([0, 0, 0, 0, 0, 0, 0, 0, 7])                # simple bars .. resetOnStop, ccVolume
s += bytes(8)                                          # no recent files
s += struct.pack('<h', 2) + bytes([0, 1, 1]) + bytes(195)
s += bytes(4)                                          # four empty directories
s += struct.pack('<I', TAG)
with open(f'{folder}/VELMORA.SET', 'wb') as f:
    f.write(s)


def var(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


events = []  # (tick, bytes)
PPQ = 96
for bar in range(4):
    start = bar * 4 * PPQ
    for note in (48, 55, 64):                          # a chord held for the whole bar
        events.append((start, bytes([0x90, note, 80])))
        events.append((start + 4 * PPQ - 1, bytes([0x80, note, 64])))
    for step in range(8):                              # eighths above it
        t = start + step * PPQ // 2
        events.append((t, bytes([0x91, 72 + (step % 4) * 2, 90])))
        events.append((t + PPQ // 2 - 4, bytes([0x81, 72 + (step % 4) * 2, 64])))
events.sort(key=lambda e: (e[0], e[1][0] & 0xF0 == 0x90))
track = var(0) + bytes([0xFF, 0x51, 3]) + (500000).to_bytes(3, 'big')
now = 0
for t, b in events:
    track += var(t - now) + b
    now = t
track += var(0) + bytes([0xFF, 0x2F, 0])
with open(f'{folder}/tune.mid', 'wb') as f:
    f.write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, PPQ))
    f.write(b'MTrk' + struct.pack('>I', len(track)) + track)
