#!/usr/bin/env python3
"""Writes the app's short sound files (app/Resources/*.mp3) as silent MPEG-1 Layer III
streams of the wanted length, with the "<file>.duration" sidecar the audio stand-in reads.
Nothing is heard in this build; the files only have to exist and last as long as the real
sounds. Run from the repository root; files that exist are left alone unless --force."""
import os
import sys

# (file name, seconds)
SOUNDS = [
    ("birthday.mp3", 12.0),
    ("shake0.mp3", 1.5),
    ("shake1.mp3", 1.5),
    ("shake2.mp3", 1.5),
]

SAMPLE_RATE = 44100
SAMPLES_PER_FRAME = 1152
# MPEG-1 Layer III, 32 kbit/s, 44.1 kHz, no CRC, no padding, mono.
HEADER = bytes([0xFF, 0xFB, 0x10, 0xC4])
FRAME_BYTES = 144 * 32000 // SAMPLE_RATE  # 104


def silent_mp3(seconds):
    frames = max(1, round(seconds * SAMPLE_RATE / SAMPLES_PER_FRAME))
    frame = HEADER + bytes(FRAME_BYTES - len(HEADER))
    return frame * frames, frames * SAMPLES_PER_FRAME / SAMPLE_RATE


def main():
    force = "--force" in sys.argv[1:]
    folder = os.path.join("app", "Resources")
    for name, seconds in SOUNDS:
        path = os.path.join(folder, name)
        if os.path.exists(path) and not force:
            continue
        data, length = silent_mp3(seconds)
        with open(path, "wb") as f:
            f.write(data)
        with open(path + ".duration", "w") as f:
            f.write("%.3f\n" % length)
        print("wrote", path)


if __name__ == "__main__":
    main()
