#!/usr/bin/env python3
"""Synthesises the two sounds of the logo intro as 16-bit stereo WAV files.

- sounds/intro-pieces.wav (144,000 samples at 44.1 kHz, 3.27 s): a soft pop
  for each of the fourteen word-mark pieces as it settles, rising in pitch.
- sounds/intro-tune.wav (258,048 samples, 5.85 s): a short, bright tune on a
  bell-like voice that ends on a chord.

Deterministic: no randomness. Usage: python3 tools/make_sounds.py
"""

import math
import os
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "assets", "sounds")
RATE = 44100


def note_hz(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def add_voice(buf, start_s, freq, length_s, gain, pan, partials=((1, 1.0), (2, 0.35), (3, 0.12)), decay=5.0):
    """Adds a plucked/bell tone: a few harmonics under a fast attack and exponential decay."""
    start = int(start_s * RATE)
    count = min(int(length_s * RATE), len(buf[0]) - start)
    left, right = gain * (1 - pan) / 2 * 2, gain * (1 + pan) / 2 * 2
    attack = int(0.006 * RATE)
    for i in range(count):
        t = i / RATE
        env = (i / attack if i < attack else 1.0) * math.exp(-decay * t)
        s = 0.0
        for mult, amp in partials:
            s += amp * math.sin(2 * math.pi * freq * mult * t)
        v = s * env
        buf[0][start + i] += v * left
        buf[1][start + i] += v * right


def write_wav(path, buf):
    # A short fade at the end, so a note cut by the sound's length does not click.
    fade = int(0.05 * RATE)
    for ch in buf:
        for i in range(fade):
            ch[len(ch) - 1 - i] *= i / fade
    peak = max(1e-9, max(max(abs(x) for x in ch) for ch in buf))
    scale = 0.8 * 32767 / peak
    frames = bytearray()
    for l, r in zip(buf[0], buf[1]):
        frames += struct.pack("<hh", int(l * scale), int(r * scale))
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def pieces():
    n = 144000
    buf = [[0.0] * n, [0.0] * n]
    # The pieces settle every 0.2 s from 0.56 s after the sound starts.
    scale = (0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 24)
    for k in range(14):
        t = 0.56 + 0.2 * k
        f = note_hz(scale[k] + 3 - 12)  # from C4 upwards
        pan = -0.7 + 1.4 * k / 13
        add_voice(buf, t, f, 0.35, 0.5, pan, partials=((1, 1.0), (2, 0.2)), decay=14.0)
        # A tiny pitch-dropping "pop" click on top.
        add_voice(buf, t, f * 4, 0.03, 0.15, pan, partials=((1, 1.0),), decay=60.0)
    write_wav(os.path.join(OUT, "intro-pieces.wav"), buf)


def tune():
    n = 258048
    buf = [[0.0] * n, [0.0] * n]
    # (beat, semitones from C5, beats long); a beat is 0.3 s.
    melody = [(0, 0, 1), (1, 4, 1), (2, 7, 1), (3, 12, 2), (5, 9, 1), (6, 7, 1), (7, 9, 1), (8, 11, 1),
              (9, 12, 2), (11, 7, 1), (12, 4, 1), (13, 7, 3)]
    beat = 0.3
    c5 = 3  # C5 is 3 semitones above A4
    for b, st, length in melody:
        add_voice(buf, b * beat, note_hz(c5 + st), length * beat + 0.6, 0.55, 0.15,
                  partials=((1, 1.0), (2.01, 0.4), (3.99, 0.15), (5.4, 0.05)), decay=3.5)
    for b, st in ((0, -12), (4, -7), (8, -5), (12, -12)):
        add_voice(buf, b * beat, note_hz(c5 + st), 4 * beat + 0.4, 0.35, -0.3, decay=2.5)
    # Final chord.
    for st in (0, 4, 7, 12):
        add_voice(buf, 16 * beat, note_hz(c5 + st), 1.0, 0.3, 0.0, decay=2.2)
    write_wav(os.path.join(OUT, "intro-tune.wav"), buf)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    pieces()
    tune()
