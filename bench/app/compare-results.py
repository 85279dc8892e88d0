#!/usr/bin/python3
"""Compares two folders written by freeze-results.sh number by number.

    bench/app/compare-results.py OLD_DIR NEW_DIR [TOLERANCE]

Every line must read the same once its numbers are taken out, and each pair
of numbers must agree within TOLERANCE (relative, default 1e-12), compared
as the decimals they are written as. A hash of the plot's samples that
differs is listed, not judged. Prints every differing number with its
relative difference and the largest; the exit status is 1 when a line or a
number is beyond the tolerance."""
import os
import re
import sys
from decimal import Decimal

NUMBER = re.compile(r'-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?')
SAMPLE_HASH = re.compile(r'\s*samples [0-9a-f]{64}')


def compare(old_dir, new_dir, tolerance):
    largest, where, beyond = 0.0, None, 0
    for name in sorted(os.listdir(old_dir)):
        with open(os.path.join(old_dir, name), errors='replace') as f:
            old = f.read().splitlines()
        with open(os.path.join(new_dir, name), errors='replace') as f:
            new = f.read().splitlines()
        if old == new:
            continue
        if len(old) != len(new):
            print(f"{name}: {len(old)} lines, now {len(new)}")
            beyond += 1
            continue
        for line, (a, b) in enumerate(zip(old, new), 1):
            if a == b:
                continue
            if SAMPLE_HASH.fullmatch(a) and SAMPLE_HASH.fullmatch(b):
                print(f"{name}:{line}: the plot's samples differ")
                continue
            if NUMBER.sub('#', a) != NUMBER.sub('#', b):
                print(f"{name}:{line}: the text differs\n  {a}\n  {b}")
                beyond += 1
                continue
            for x, y in zip(NUMBER.findall(a), NUMBER.findall(b)):
                if x == y:
                    continue
                dx, dy = Decimal(x), Decimal(y)
                size = max(abs(dx), abs(dy))
                relative = float(abs(dx - dy) / size) if size else 0.0
                print(f"{name}:{line}: {x} -> {y} (relative {relative:.2e})  {a.strip()[:50]}")
                if relative > largest:
                    largest, where = relative, f"{name}:{line}"
                if relative > tolerance:
                    beyond += 1
    print(f"largest relative difference {largest:.3e}" + (f" at {where}" if where else "") +
          f"; {beyond} beyond {tolerance:g}")
    return 1 if beyond else 0


if __name__ == '__main__':
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    sys.exit(compare(sys.argv[1], sys.argv[2], float(sys.argv[3]) if len(sys.argv) == 4 else 1e-12))
