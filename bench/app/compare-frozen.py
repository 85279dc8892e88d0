#!/usr/bin/env python3
# Largest relative difference between two folders of freeze-results.sh, file
# by file, where diff -r only tells that they differ:
#
#   bench/app/compare-frozen.py BEFORE_DIR AFTER_DIR
#
# Files whose text differs beyond the numbers are named. Each number is
# judged against the largest magnitude of its kind in the file (the JSON key
# or the table column it stands under), so that values at rounding level near
# zero (a residual, a charge that cancels) do not count as large changes; the
# results dump is left to bench/engine/compare-dumps.py.
import os
import re
import sys

NUMBER = re.compile(r'-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?')
KEY = re.compile(r'"([^"]+)"\s*:')
# Kinds judged against another kind's scale: the magnetising charge of a
# period is a residual near zero beside its output charge.
SCALE_OF = {'q_res': 'q_out'}
# Dimensionless residuals (a relative closure, a relative charge error),
# themselves of rounding size: their differences are taken as they are.
ABSOLUTE = {'residual', 'charge_error'}
# Counts of work done (periods run), not results: listed, not judged.
COUNTS = {'periods'}


def tokens(text):
    """The numbers of text with their kinds, and the text without them."""
    values, skeleton = [], []
    array = None  # the key of the JSON array a line of bare numbers is in
    for row, line in enumerate(text.splitlines()):
        key = KEY.search(line)
        if key:
            array = key.group(1)
        column = 0
        last = 0
        for m in NUMBER.finditer(line):
            before = line[last:m.start()]
            # Digits inside a word (a key like "i1_rms") are no number.
            if before and (before[-1].isalnum() or before[-1] in '_'):
                continue
            kind = key.group(1) if key else '%s column %d' % (array, column) if array else 'column %d' % column
            values.append((kind, float(m.group()), row))
            skeleton.append(before)
            last = m.end()
            column += 1
        skeleton.append(line[last:] + '\n')
    return values, ''.join(skeleton)


def compare(a_path, b_path):
    va, sa = tokens(open(a_path, errors='replace').read())
    vb, sb = tokens(open(b_path, errors='replace').read())
    if sa != sb or len(va) != len(vb):
        return None, 'text differs beyond the numbers'
    scale = {}
    for kind, v, _ in va + vb:
        scale[kind] = max(scale.get(kind, 0.0), abs(v))
    worst, where, count = 0.0, '', 0
    counts = set()
    for (kind, x, row), (_, y, _) in zip(va, vb):
        if x == y:
            continue
        if kind in COUNTS:
            counts.add('%s %g -> %g' % (kind, x, y))
            continue
        count += 1
        if kind in ABSOLUTE:
            r = abs(x - y)
        else:
            r = abs(x - y) / max(abs(x), abs(y), scale[kind], scale.get(SCALE_OF.get(kind), 0.0))
        if r > worst:
            worst, where = r, '%s line %d: %r -> %r' % (kind, row + 1, x, y)
    text = '%d numbers differ, largest at %s' % (count, where) if count else 'identical results'
    if counts:
        text += '; counts: ' + ', '.join(sorted(counts))
    return worst, text


def main():
    before, after = sys.argv[1], sys.argv[2]
    overall = 0.0
    for name in sorted(os.listdir(before)):
        if name == 'resultsdump.txt':
            continue
        a, b = os.path.join(before, name), os.path.join(after, name)
        if not os.path.exists(b):
            print('%s: missing in %s' % (name, after))
            continue
        if open(a, 'rb').read() == open(b, 'rb').read():
            continue
        worst, text = compare(a, b)
        if worst is None:
            print('%s: %s' % (name, text))
            continue
        print('%s: max rel diff %.3g (%s)' % (name, worst, text))
        overall = max(overall, worst)
    print('OVERALL max rel diff %.3g' % overall)


if __name__ == '__main__':
    main()
