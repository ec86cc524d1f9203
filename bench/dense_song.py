#!/usr/bin/env python3
"""The bench's dense song as a Standard MIDI File: 24 tracks of sixteenth notes (a note-on and a
note-off each) at 140 beats per minute, 32 bars; track t plays on channel t mod 16."""
import struct
import sys

PPQ = 96
BARS = 32


def var(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


tracks = []
tempo = var(0) + bytes([0xFF, 0x51, 3]) + (60_000_000 // 140).to_bytes(3, 'big') + var(0) + bytes([0xFF, 0x2F, 0])
tracks.append(tempo)
for t in range(24):
    channel = t % 16
    data = b''
    now = 0
    for step in range(BARS * 16):
        start = step * PPQ // 4
        key = 36 + (t * 3 + step) % 48
        data += var(start - now) + bytes([0x90 | channel, key, 90])
        data += var(PPQ // 4 - 6) + bytes([0x80 | channel, key, 64])
        now = start + PPQ // 4 - 6
    data += var(0) + bytes([0xFF, 0x2F, 0])
    tracks.append(data)
with open(sys.argv[1], 'wb') as f:
    f.write(b'MThd' + struct.pack('>IHHH', 6, 1, len(tracks), PPQ))
    for data in tracks:
        f.write(b'MTrk' + struct.pack('>I', len(data)) + data)
