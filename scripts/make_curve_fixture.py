#!/usr/bin/env python3
"""Writes the curve-analysis benchmark fixture: one run of 16 working curves at the fortieth reading.

Eight wells with a dual panel, every curve amplifying: a baseline near 100, a logistic rise of 1000-6000 with its
midpoint between cycles 15 and 35, seeded Gaussian noise (standard deviation 4 unless given), and the drop filter of the per-cycle collection
applied, as the working lists hold them. Usage: make_curve_fixture.py [output] [seed] [noise]
"""
import math
import random
import sys

DUAL_PANELS = [13, 14, 31, 32, 33, 37, 38, 57]


def drop_filtered(raw):
    work = list(raw)
    for a in range(2, len(raw)):
        if raw[a - 1] < raw[a - 2] or raw[a] < raw[a - 1]:
            work[a] = work[a - 1]
        else:
            work[a - 1] = work[a - 2] + (raw[a - 1] - raw[a - 2])
            work[a] = work[a - 1] + (raw[a] - raw[a - 1])
    return work


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "bench/data/curves16.txt"
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 2026)
    noise = float(sys.argv[3]) if len(sys.argv) > 3 else 4
    lines = []
    for index in range(16):
        well = index % 8
        base = rng.uniform(80, 120)
        rise = rng.uniform(1000, 6000)
        mid = rng.uniform(15, 35)
        width = rng.uniform(1.2, 2.5)
        raw = []
        for cycle in range(1, 41):
            value = base + 0.5 * cycle + rise / (1 + math.exp(-(cycle - mid) / width))
            raw.append(int(round(value + rng.gauss(0, noise))))
        lines.append(" ".join(str(v) for v in [DUAL_PANELS[well]] + drop_filtered(raw)))
    with open(out, "w") as f:
        f.write("# panel, then the 40 working-list values; one run per 16 lines in curve-index order\n")
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
