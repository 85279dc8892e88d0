#!/usr/bin/env python3
# Largest relative difference between two outputs of srccalc-resultsdump,
# value by value, where check-identical.sh only tells "identical" or not:
#
#   bench/engine/compare-dumps.py before.txt after.txt
#
# Each value is compared against the largest magnitude of its quantity in
# the same section (values at rounding level near zero say nothing on their
# own). Sections whose interval chains differ are named, not compared.
import re, sys
HEX = re.compile(r'^(\s*)(\S+) ([0-9a-f]{20}) \(')
def ld(h):
    b = int(h, 16); sign = b >> 79; exp = (b >> 64) & 0x7fff; man = b & ((1 << 64) - 1)
    if exp == 0x7fff: return float('nan')
    if exp == 0 and man == 0: return 0.0
    from fractions import Fraction
    v = Fraction(man, 1 << 63) * (Fraction(2) ** (exp - 16383))
    return float(-v if sign else v)
def sections(path):
    out = {}; name = None
    for line in open(path):
        if line.startswith('== '): name = line.strip(); out[name] = []
        elif name: out[name].append(line.rstrip('\n'))
    return out
a, b = sections(sys.argv[1]), sections(sys.argv[2])
worst = 0.0; where = ''
for name in a:
    la, lb = a[name], b.get(name, [])
    labels = lambda L: [HEX.match(l).group(2) if HEX.match(l) else re.sub(r'\b[0-9a-f]{64}\b', 'H', re.sub(r'table \d+ bytes','table', l)) for l in L]
    if labels(la) != labels(lb):
        ia = [l for l in la if l.startswith(' intervals')]; ib = [l for l in lb if l.startswith(' intervals')]
        print('STRUCTURE DIFFERS:', name, ia[:1], ib[:1], len(la), len(lb)); continue
    sec = 0.0; secw = ''
    # Scale of each quantity: its largest magnitude in the section, so that
    # values at rounding level near zero are judged against their kind.
    kind = {}
    for L in (la, lb):
        for x in L:
            m = HEX.match(x)
            if m: kind[m.group(2)] = max(kind.get(m.group(2), 0.0), abs(ld(m.group(3))))
    # QRes is a residual near zero (the mean magnetising current removed each
    # period): it is judged against the period's output charge.
    kind['QRes'] = max(kind.get('QRes', 0.0), kind.get('QOut', 0.0))
    for x, y in zip(la, lb):
        mx, my = HEX.match(x), HEX.match(y)
        if mx and my:
            u, v = ld(mx.group(3)), ld(my.group(3))
            if u != v:
                r = abs(u - v) / max(abs(u), abs(v), kind[mx.group(2)])
                if r > sec: sec, secw = r, x.strip()
        elif re.sub(r'\b[0-9a-f]{64}\b', 'H', re.sub(r'table \d+ bytes','table', x)) != re.sub(r'\b[0-9a-f]{64}\b', 'H', re.sub(r'table \d+ bytes','table', y)):
            print('  text differs in', name, ':', x.strip()[:60])
    print(f'{name}: max rel diff {sec:.3g} at {secw[:50]}')
    if sec > worst: worst, where = sec, name
print('OVERALL max rel diff', worst, where)
