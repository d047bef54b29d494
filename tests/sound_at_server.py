#!/usr/bin/env python3
"""Checks what reached a sound server against the game's own mix of the same run.

Usage: python3 tests/sound_at_server.py MIX.wav RECORDING.wav

MIX.wav is the game's --audio-out (what the mixer handed to the sound device), RECORDING.wav
what the server's sink played (its monitor, recorded with parec), both 16-bit PCM. The two are
lined up by their first sound: the recording started before the game, and the mix starts when the
game opened its file. Fails (exit 1) when

  - nothing reached the server, or its sound stops well before the mix's does;
  - after the first sound, the recording is silent (every channel exactly 0) for more than 10 ms
    where the mix has sound: a dropout, which the player hears as a click or a hole in the music;
  - any recorded sample is at full scale (32767 or -32768): clipped on the way.

The files may be at different rates (a server at 48 kHz resamples the game's 44.1 kHz): positions
are compared in seconds, and each file's 10 ms is counted in its own samples.
"""

import array
import re
import sys
import wave

GAP = 0.010  # s: a longer silent stretch is a dropout
# s: when the game closes its sound device, what SDL and the server still held is not played.
EXIT_TAIL = 0.25
# s: each end of a silent stretch left out when looking at the mix, for the lining up and a
# resampler's edges.
MARGIN = 0.002
FULL_SCALE = (32767, -32768)


class Sound:
    def __init__(self, path):
        with wave.open(path, "rb") as w:
            if w.getsampwidth() != 2:
                sys.exit(f"{path}: not 16-bit PCM")
            self.rate = w.getframerate()
            self.channels = w.getnchannels()
            self.data = w.readframes(w.getnframes())
        self.path = path
        self.width = 2 * self.channels
        self.frames = len(self.data) // self.width
        loud = re.search(rb"[^\x00]", self.data)
        self.first = loud.start() // self.width if loud else None
        self.last = (len(self.data.rstrip(b"\x00")) - 1) // self.width if loud else None

    def silences(self, longer_than):
        """(first, end) frames of each silent stretch of more than `longer_than` frames."""
        # A frame is silent when all its bytes are 0: the frames wholly inside a run of zero bytes.
        for run in re.finditer(rb"\x00{%d,}" % (longer_than * self.width), self.data):
            first = -(-run.start() // self.width)
            end = run.end() // self.width
            if end - first > longer_than:
                yield first, end

    def has_sound(self, first, end):
        part = self.data[max(first, 0) * self.width : max(end, 0) * self.width]
        return part.count(0) != len(part)

    def clipped(self):
        """How many samples are at full scale, and the frame of the first (None: none)."""
        samples = array.array("h", self.data)
        if sys.byteorder == "big":
            samples.byteswap()
        count = sum(samples.count(s) for s in FULL_SCALE)
        if not count:
            return 0, None
        return count, min(samples.index(s) for s in FULL_SCALE if s in samples) // self.channels

    def seconds(self, frame):
        return frame / self.rate


def check(mix, rec):
    problems = []
    if mix.first is None:
        return ["the mix itself is silent: nothing to compare"]
    if rec.first is None:
        return ["nothing reached the server: the recording is silent"]
    # Recording time = mix time + shift, from the first sound of each.
    shift = rec.seconds(rec.first) - mix.seconds(mix.first)
    to_mix = lambda frame: round((rec.seconds(frame) - shift) * mix.rate)

    heard_until = rec.seconds(rec.last) - shift
    mixed_until = mix.seconds(mix.last + 1)
    if mixed_until - heard_until > EXIT_TAIL:
        problems.append(
            f"the sound at the server stops at {heard_until:.3f} s of the mix, "
            f"which goes on to {mixed_until:.3f} s"
        )

    gap = round(GAP * rec.rate)
    margin = round(MARGIN * mix.rate)
    dropouts, longest = [], 0
    for first, end in rec.silences(gap):
        if first < rec.first or end > rec.last:
            continue
        longest = max(longest, end - first)
        if mix.has_sound(to_mix(first) + margin, to_mix(end) - margin):
            dropouts.append((first, end))
    for first, end in dropouts[:10]:
        problems.append(
            f"dropout: {1000 * (end - first) / rec.rate:.1f} ms of silence at the server at "
            f"{rec.seconds(first) - shift:.3f} s of the mix, where the mix has sound"
        )
    if len(dropouts) > 10:
        problems.append(f"... {len(dropouts)} dropouts in all")

    clipped, first_clipped = rec.clipped()
    if clipped:
        problems.append(
            f"{clipped} samples at full scale at the server, the first at "
            f"{rec.seconds(first_clipped) - shift:.3f} s of the mix "
            f"({mix.clipped()[0]} in the mix itself)"
        )

    print(
        f"{heard_until - mix.seconds(mix.first):.2f} s of sound reached the server "
        f"({rec.rate} Hz, the mix {mix.rate} Hz); its longest silence after the first sound "
        f"{1000 * longest / rec.rate:.1f} ms, {len(dropouts)} of them where the mix has sound; "
        f"{clipped} samples at full scale"
    )
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} MIX.wav RECORDING.wav")
    problems = check(Sound(sys.argv[1]), Sound(sys.argv[2]))
    for p in problems:
        print(p, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
