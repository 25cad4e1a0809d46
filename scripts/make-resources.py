#!/usr/bin/env python3
"""Makes the program's binary resources into the folder given as argument:
three short sounds (16-bit mono PCM WAVE) and the two About pictures
(24-bit bottom-up BMP). Everything is drawn from arithmetic, so the sources
hold no opaque blobs."""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def write_wave(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s)))) for s in samples))


def envelope(i, n, attack=0.01, release=0.3):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    tail = (n - i) / RATE
    r = min(1.0, tail / release) if release > 0 else 1.0
    return a * r


def tone(freqs, seconds, volume=9000, release=0.3):
    n = int(seconds * RATE)
    return [volume * envelope(i, n, release=release) *
            sum(math.sin(2 * math.pi * f * i / RATE) for f in freqs) / len(freqs)
            for i in range(n)]


def saved_chime():
    # Two rising notes: the exam is on disk.
    return tone([880.0, 1760.0], 0.18, release=0.08) + tone([1318.5, 2637.0], 0.35)


def shutter_click():
    # A short burst of decaying noise, like a camera shutter.
    rnd = random.Random(130)
    n = int(0.08 * RATE)
    return [12000 * math.exp(-i / (0.012 * RATE)) * (rnd.random() * 2 - 1) for i in range(n)]


def countdown_beep():
    return tone([1000.0], 0.12, release=0.03)


def write_bmp(path, width, height, pixel):
    stride = (3 * width + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - 3 * width)
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def iron(t):
    """A warm ramp from deep blue through red to yellow-white, t in 0..1."""
    t = max(0.0, min(1.0, t))
    r = min(255, int(510 * t))
    g = max(0, min(255, int(400 * (t - 0.45))))
    b = int(255 * max(0.0, 0.5 - t) * 1.6) + max(0, int(255 * (t - 0.85) * 5))
    return r, g, min(255, b)


def logo_pixel(x, y):
    # A stylised back in warm colours on a dark ground: two shoulders and a spine.
    cx, cy = 180, 190
    dx, dy = (x - cx) / 120.0, (y - cy) / 160.0
    body = 1.0 - (dx * dx * (1.2 if y < 120 else 1.0) + dy * dy)
    if y < 60:
        body -= (60 - y) / 60.0
    if body <= 0:
        return 16, 20, 40
    spine = math.exp(-((x - cx) / 6.0) ** 2)
    return iron(0.35 + 0.45 * body + 0.2 * spine)


def title_pixel(x, y):
    # A horizontal thermal band with a thin white rule: title artwork.
    if 150 <= y < 154:
        return 255, 255, 255
    return iron(x / 359.0 * 0.9 + 0.05 * math.sin(y / 14.0))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_wave(os.path.join(out, "saved.wav"), saved_chime())
    write_wave(os.path.join(out, "captured.wav"), shutter_click())
    write_wave(os.path.join(out, "countdown.wav"), countdown_beep())
    write_bmp(os.path.join(out, "aboutLogo.bmp"), 360, 366, logo_pixel)
    write_bmp(os.path.join(out, "aboutTitle.bmp"), 360, 224, title_pixel)


if __name__ == "__main__":
    main()
