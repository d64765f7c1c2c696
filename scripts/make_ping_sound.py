#!/usr/bin/env python3
"""Writes sounds/ping.mp3, the kitchen monitor's notification: a short two-tone chime.

Made from code so the repository's sound has a known origin. Needs only libmp3lame.so.0
(Debian: libmp3lame0), reached through ctypes.
"""
import ctypes
import math
import pathlib
import sys

RATE = 44100
SECONDS = 0.6


def samples():
    out = []
    for i in range(int(RATE * SECONDS)):
        t = i / RATE
        # Two bell-like partials, the second entering a little later, both fading out.
        first = math.sin(2 * math.pi * 1318.5 * t) * math.exp(-6.0 * t)
        second = math.sin(2 * math.pi * 1760.0 * t) * math.exp(-7.0 * max(0.0, t - 0.09)) if t >= 0.09 else 0.0
        attack = min(1.0, t / 0.004)
        out.append(int(max(-1.0, min(1.0, 0.45 * attack * (first + second))) * 32000))
    return out


def encode(pcm):
    lame = ctypes.CDLL("libmp3lame.so.0")
    lame.lame_init.restype = ctypes.c_void_p
    flags = ctypes.c_void_p(lame.lame_init())
    lame.lame_set_in_samplerate(flags, RATE)
    lame.lame_set_num_channels(flags, 1)
    lame.lame_set_mode(flags, 3)  # mono
    lame.lame_set_brate(flags, 96)
    if lame.lame_init_params(flags) < 0:
        sys.exit("lame_init_params failed")
    data = (ctypes.c_short * len(pcm))(*pcm)
    size = int(1.25 * len(pcm) + 7200)
    buffer = (ctypes.c_ubyte * size)()
    written = lame.lame_encode_buffer(flags, data, data, len(pcm), buffer, size)
    if written < 0:
        sys.exit("lame_encode_buffer failed")
    mp3 = bytes(buffer[:written])
    written = lame.lame_encode_flush(flags, buffer, size)
    mp3 += bytes(buffer[:written])
    lame.lame_close(flags)
    return mp3


if __name__ == "__main__":
    target = pathlib.Path(__file__).resolve().parent.parent / "sounds" / "ping.mp3"
    target.write_bytes(encode(samples()))
    print(f"{target}: {target.stat().st_size} bytes")
