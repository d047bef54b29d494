#!/usr/bin/env python3
"""The two halves of tools/audio-latency.sh that are easier in Python.

  audio_latency.py stamp RAW ARRIVALS < parec's raw output
      Copies what parec records to RAW and writes, for every read, the monotonic clock in
      nanoseconds and the bytes received so far: when each piece of sound reached this end.

  audio_latency.py measure MIX.wav DEVICE.log RAW ARRIVALS RATE CHANNELS
      How long after it was mixed each sample reached the server. DEVICE.log has a line for each
      buffer the game's mixer filled for SDL (written by the preloaded library of
      audio-latency.sh): the monotonic clock in nanoseconds when the mixer returned it, the
      device's frames before it, its frames, and the first frame in it with sound (-1: none).
      RAW and ARRIVALS are from `stamp`, RATE and CHANNELS the recording's format (16-bit).
      The device's stream and the recording are lined up by their first sound, and MIX.wav (the
      game's --audio-out, which is the device's stream from its first sound on) shows how far
      the recording really is the same sound. Prints one line of figures in milliseconds:
      "onset O min N median M p95 P max X hop H lined S" (the spread of the last hop, and the
      seconds of sound lined up), and a line in words on standard error.
"""

import bisect
import os
import re
import statistics
import sys
import time
import wave


def stamp(raw, arrivals):
    received = 0
    with open(raw, "wb") as out, open(arrivals, "w") as log:
        while True:
            piece = os.read(0, 1 << 16)
            at = time.monotonic_ns()
            if not piece:
                return
            out.write(piece)
            received += len(piece)
            log.write(f"{at} {received}\n")


def first_sound(data, width):
    loud = re.search(rb"[^\x00]", data)
    return loud.start() // width if loud else None


def lined_up(a, b, width):
    """How many frames from the start of a and b are the same."""
    n = min(len(a), len(b)) // width
    block = 4096
    for start in range(0, n, block):
        end = min(start + block, n)
        if a[start * width : end * width] != b[start * width : end * width]:
            for f in range(start, end):
                if a[f * width : (f + 1) * width] != b[f * width : (f + 1) * width]:
                    return f
    return n


def measure(mix_path, device_log, raw, arrivals, rate, channels):
    width = 2 * channels
    # The mixer's buffers: (when it returned one, the device frame it starts at).
    mixed_at, mixed_from, device_first = [], [], None
    with open(device_log) as log:
        for line in log:
            at, before, frames, loud = (int(v) for v in line.split())
            mixed_at.append(at)
            mixed_from.append(before)
            if device_first is None and loud >= 0:
                device_first = before + loud
    # The recording's pieces: (when one arrived, the frames received with it).
    arrived_at, arrived_to = [], []
    with open(arrivals) as log:
        for line in log:
            at, received = (int(v) for v in line.split())
            arrived_at.append(at)
            arrived_to.append(received // width)
    with open(raw, "rb") as f:
        recording = f.read()
    with wave.open(mix_path, "rb") as w:
        if (w.getframerate(), w.getnchannels(), w.getsampwidth()) != (rate, channels, 2):
            sys.exit("the mix and the recording are not in the same format")
        mix = w.readframes(w.getnframes())
    rec_first, mix_first = first_sound(recording, width), first_sound(mix, width)
    if device_first is None or rec_first is None or mix_first is None:
        sys.exit("no sound: " + ", ".join(
            name for name, v in [("device", device_first), ("recording", rec_first),
                                 ("mix", mix_first)] if v is None) + " silent")
    # From the first sound on, device frame d is recording frame d + shift.
    shift = rec_first - device_first
    same = lined_up(mix[mix_first * width :], recording[rec_first * width :], width)
    if same < rate:
        sys.exit(f"the recording is the mix for only {same} frames: cannot line them up")

    def mixed(d):
        return mixed_at[bisect.bisect_right(mixed_from, d) - 1]

    def arrived(r):
        return arrived_at[bisect.bisect_right(arrived_to, r)]

    # Every 16th frame of the stretch where the recording is the mix.
    delays = [
        (arrived(d + shift) - mixed(d)) / 1e6
        for d in range(device_first, device_first + same, 16)
        if bisect.bisect_right(arrived_to, d + shift) < len(arrived_at)
    ]
    delays.sort()
    onset = delays and (arrived(rec_first) - mixed(device_first)) / 1e6
    # How much later than the quickest one the pieces of the game's sound arrived, against the
    # sink's steady clock: the spread of the last hop (the monitor, parec, the pipe, this reader).
    # The clock is fitted: a null sink's runs a little off its rate (some 0.03 % fast here).
    pieces = [(to, at) for at, to in zip(arrived_at, arrived_to)
              if rec_first < to <= rec_first + same]
    slope, intercept = statistics.linear_regression(*zip(*pieces))
    late = [at - (intercept + slope * to) for to, at in pieces]
    hop = statistics.median(late) - min(late)
    median = statistics.median(delays)
    p95 = delays[int(0.95 * (len(delays) - 1))]
    print(f"onset {onset:.2f} min {delays[0]:.2f} median {median:.2f} p95 {p95:.2f} "
          f"max {delays[-1]:.2f} "
          f"hop {hop / 1e6:.2f} lined {same / rate:.2f}")
    print(f"mixed -> at the server: first sound {onset:.1f} ms; every sample: {delays[0]:.1f} "
          f"to {delays[-1]:.1f} ms, median {median:.1f} ms, 95% under {p95:.1f} ms; the recording "
          f"is the mix for {same / rate:.1f} s; arrival spread {hop / 1e6:.1f} ms", file=sys.stderr)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "stamp":
        stamp(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 8 and sys.argv[1] == "measure":
        measure(*sys.argv[2:6], int(sys.argv[6]), int(sys.argv[7]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
