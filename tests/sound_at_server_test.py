#!/usr/bin/env python3
"""The checker of what reached the sound server (sound_at_server.py) on small made-up recordings:
it must fail on each fault it is there to catch, and pass what a healthy server gives (the same
sound later, cut at the game's exit, or resampled to another rate)."""

import math
import os
import subprocess
import sys
import tempfile
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 44100


def music(seconds, rate=RATE, holes=()):
    """A 440 Hz tone as (left, right) frames after 0.1 s of silence; each hole (at, seconds) is
    silent in the music itself."""
    frames = [(0, 0)] * int(0.1 * rate)
    for i in range(int(seconds * rate)):
        t = i / rate
        silent = any(at <= t < at + length for at, length in holes)
        v = 0 if silent else round(8000 * math.sin(2 * math.pi * 440 * t))
        frames.append((v, v))
    return frames


def at_server(frames, lead=0.3, tail=0.5, rate=RATE):
    """The server's recording: it started `lead` s before the sound and ran `tail` s after."""
    return [(0, 0)] * int(lead * rate) + frames + [(0, 0)] * int(tail * rate)


def gap(frames, at, seconds, rate=RATE):
    """Silence put in at `at` s of the sound, the rest coming later: an underrun."""
    i = int(0.1 * rate) + int(at * rate)
    return frames[:i] + [(0, 0)] * int(seconds * rate) + frames[i:]


def resampled(frames, rate):
    """The frames at another rate, by linear interpolation."""
    out = []
    for j in range(int(len(frames) * rate / RATE)):
        x = j * RATE / rate
        i = int(x)
        a, b = frames[i], frames[min(i + 1, len(frames) - 1)]
        v = round(a[0] + (b[0] - a[0]) * (x - i))
        out.append((v, v))
    return out


def write(path, frames, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(l.to_bytes(2, "little", signed=True) +
                               r.to_bytes(2, "little", signed=True) for l, r in frames))


MIX = music(2)
HOLEY_MIX = music(2, holes=[(1.0, 0.05)])
CLIPPED = list(MIX)
CLIPPED[30000] = (32767, 32767)

# name, the mix, the recording (and its rate), whether the checker must pass it
CASES = [
    ("the same sound later", MIX, at_server(MIX), RATE, True),
    ("the last 0.1 s not played when the game closed", MIX, at_server(MIX[:-4410]), RATE, True),
    ("a 20 ms dropout", MIX, at_server(gap(MIX, 1.0, 0.020)), RATE, False),
    ("an 8 ms dropout, under 10 ms", MIX, at_server(gap(MIX, 1.0, 0.008)), RATE, True),
    ("a dropout at the very start of the sound", MIX, at_server(gap(MIX, 0.001, 0.05)), RATE,
     False),
    ("a silent stretch the mix has too", HOLEY_MIX, at_server(HOLEY_MIX), RATE, True),
    ("a clipped sample", MIX, at_server(CLIPPED), RATE, False),
    ("nothing reached the server", MIX, [(0, 0)] * (3 * RATE), RATE, False),
    ("the sound stops half a second early", MIX, at_server(MIX[:-RATE // 2]), RATE, False),
    ("resampled to 48 kHz", MIX, at_server(resampled(MIX, 48000), rate=48000), 48000, True),
    ("resampled to 48 kHz with a 12 ms dropout", MIX,
     at_server(gap(resampled(MIX, 48000), 1.0, 0.012, rate=48000), rate=48000), 48000, False),
]


class SoundAtServerTest(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as work:
            mix_path, rec_path = os.path.join(work, "mix.wav"), os.path.join(work, "rec.wav")
            for name, mix, rec, rate, passes in CASES:
                with self.subTest(name):
                    write(mix_path, mix)
                    write(rec_path, rec, rate)
                    run = subprocess.run(
                        [sys.executable, os.path.join(HERE, "sound_at_server.py"), mix_path,
                         rec_path], capture_output=True, text=True)
                    self.assertEqual(run.returncode == 0, passes, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
