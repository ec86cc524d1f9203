#!/usr/bin/env python3
"""Turns an annotated hex fixture into the binary file it describes.

Grammar, token by token (whitespace separates tokens; '#' starts a comment up to the line end):
  3C          one byte, two hex digits
  00*996      the byte repeated (decimal count)
  " PATTERN " the ASCII characters between the quotes
  u16=12345   little-endian 16-bit value (decimal or 0x...); i16= for negative ones
  u32=0xFF001 little-endian 32-bit value; i32= likewise
  u16=100*16  a typed value repeated
  @577        asserts that exactly 577 bytes precede this point (annotates layout offsets)

Usage: hex_to_bin.py IN.hex OUT.bin
"""
import re
import struct
import sys

TOKEN = re.compile(r'"[^"]*"|\S+')
FORMATS = {"u16": "<H", "i16": "<h", "u32": "<I", "i32": "<i"}


def parse(text, name="fixture"):
    out = bytearray()
    for number, line in enumerate(text.splitlines(), 1):
        for token in TOKEN.findall(strip_comment(line)):
            where = f"{name}:{number}: {token}"
            if token.startswith('"'):
                out += token[1:-1].encode("ascii")
            elif token.startswith("@"):
                if len(out) != int(token[1:]):
                    raise ValueError(f"{where}: offset is {len(out)}")
            elif "=" in token:
                kind, value = token.split("=", 1)
                value, _, count = value.partition("*")
                out += struct.pack(FORMATS[kind], int(value, 0)) * int(count or 1)
            else:
                byte, _, count = token.partition("*")
                if len(byte) != 2:
                    raise ValueError(f"{where}: not a byte")
                out += bytes([int(byte, 16)]) * int(count or 1)
    return bytes(out)


def strip_comment(line):
    """Cuts a comment that starts outside quotes."""
    quoted = False
    for i, c in enumerate(line):
        if c == '"':
            quoted = not quoted
        elif c == "#" and not quoted:
            return line[:i]
    return line


if __name__ == "__main__":
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="ascii") as f:
        data = parse(f.read(), source)
    with open(target, "wb") as f:
        f.write(data)
