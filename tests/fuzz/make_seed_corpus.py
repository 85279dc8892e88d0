#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into corpus/<target>/.

The seeds are inputs the program really meets: texts typed into the fields,
numbers the engine produces and the edge values of the number formats, and a
plot like the window's. Run it again after changing the input layout of a
target (see the comment at the top of each *_target.cpp).
"""
import math
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent


def x87(value=None, sign=0, exponent=None, mantissa=None):
    """Ten bytes of an x87 80-bit value: from a Python float, or raw fields."""
    if value is not None:
        if math.isnan(value):
            sign, exponent, mantissa = 0, 0x7FFF, 0xC000000000000000
        elif math.isinf(value):
            sign, exponent, mantissa = int(value < 0), 0x7FFF, 0x8000000000000000
        elif value == 0:
            sign, exponent, mantissa = int(math.copysign(1, value) < 0), 0, 0
        else:
            sign = int(value < 0)
            f, e = math.frexp(abs(value))
            mantissa = int(f * 2**64)
            exponent = e - 1 + 16383
    return struct.pack('<QH', mantissa, (sign << 15) | exponent)


def write(target, name, data):
    folder = HERE / 'corpus' / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


# parse: settings byte (bit 0 comma, bits 1-2 parser: 0 text, 1 red field,
# 2 silver field, 3 integer), then the text.
PARSE = {
    'default-vin': (0, '380'), 'cres': (0, '100n'), 'ls1': (2, '5u'), 'micro': (0, '5\u00b5'),
    'lh': (0, '700u'), 'cq1': (4, '40p'), 'kilo-upper': (0, '1K'), 'kilo-lower': (0, '1k'),
    'milli': (0, '10m'), 'mega': (0, '10M'), 'exponent-and-prefix': (0, '1e3k'),
    'negative': (0, '-2.5e-3'), 'comma': (1, '0,5u'), 'comma-in-point-locale': (0, '0,5u'),
    'blanks': (0, '  12.5  '), 'plus': (0, '+3u'), 'lone-prefix': (0, 'k'), 'empty': (2, ''),
    'inner-letter': (0, '4k7'), 'unknown-suffix': (0, '1g'), 'inf': (0, 'inf'),
    'nan': (0, 'nan'), 'hex': (0, '0x10'), 'huge': (0, '1e5000'), 'tiny': (0, '1e-5000'),
    'huge-prefix': (0, '1e4931Y'), 'tiny-prefix': (0, '1e-4931y'), 'steps': (6, '20'),
    'steps-negative': (6, '-3'), 'steps-letters': (6, 'abc'), 'steps-huge': (6, '99999999999'),
    'ratio': (0, '10'), 'ton': (0, '3u'), 'toff': (0, '50n'), 'zero': (0, '0'),
    'minus-zero': (0, '-0'), 'dot-only': (0, '.'), 'exponent-only': (0, 'e5'),
}
for name, (settings, text) in PARSE.items():
    write('parse', name, bytes([settings]) + text.encode('utf-8'))
write('parse', 'utf16-lone-surrogate', bytes([8]) + '1'.encode('utf-16-le') + b'\x00\xd8')

# numbertext: ten bytes of the value, digits, settings (bit 0 comma).
NUMBERS = {
    'one': (1.0, 10), 'zero': (0.0, 4), 'minus-zero': (-0.0, 4), 'exp-5': (1e-5, 10),
    'exp-6': (2.5e-9, 4), 'exp-15': (1e15, 4), 'exp-14': (123456789012345.0, 17),
    'frequency': (1 / 6.1e-6, 10), 'vout': (182.4711, 4), 'rounds-to-1000': (1e-3 * (1 - 4e-8), 4),
    'below-yocto': (1e-25, 10), 'beyond-yotta': (1e27, 10), 'just-below-yotta': (9.99e26, 10),
    'negative-milli': (-2.5e-3, 4), 'double-max': (1.7976931348623157e308, 17),
    'double-subnormal': (5e-324, 17), 'nan': (math.nan, 4), 'inf': (math.inf, 10),
    'minus-inf': (-math.inf, 10), 'digits-0': (1234.5, 0), 'digits-255': (1234.5, 255),
}
for name, (value, digits) in NUMBERS.items():
    write('numbertext', name, x87(value) + bytes([digits, 0]))
    write('numbertext', name + '-comma', x87(value) + bytes([digits, 1]))
RAW = {
    'ext-max': (0, 0x7FFE, 0xFFFFFFFFFFFFFFFF), 'ext-min-normal': (0, 1, 0x8000000000000000),
    'ext-subnormal': (0, 0, 1), 'nan-marker': (1, 0x7FFF, 0xFFFFFFFFFFFFFFFF),
    'unnormal': (0, 0x3FFF, 0x4000000000000000), 'pseudo-denormal': (0, 0, 0x8000000000000000),
    'pseudo-infinity': (0, 0x7FFF, 0), 'pseudo-nan': (1, 0x7FFF, 0x4000000000000001),
    'signalling-nan': (0, 0x7FFF, 0x8000000000000001),
}
for name, (sign, exponent, mantissa) in RAW.items():
    write('numbertext', name, x87(sign=sign, exponent=exponent, mantissa=mantissa) + bytes([15, 0]))

# export: Steps-1, function count, name choices (0 "", 1 "i_1", 2 "i_h",
# 3 "v_Cres", 4 "i_1", 5 non-ASCII, 6 ""), flags (bit 0 second X axis,
# bit 1 a polyline), Min, Max, then the values the functions return.
def export(steps, names, flags, lo, hi, values):
    return (bytes([steps - 1, len(names)] + names + [flags]) + x87(lo) + x87(hi) +
            b''.join(v if isinstance(v, bytes) else x87(v) for v in values))


NAN_MARKER = x87(sign=1, exponent=0x7FFF, mantissa=0xFFFFFFFFFFFFFFFF)
write('export', 'window-like', export(10, [1, 2, 3], 2, 0, 6.1e-6,
                                      [0.5, 1.25, 380.0, -0.5, NAN_MARKER, 190.0]))
write('export', 'shared-name', export(4, [1, 4, 0, 6], 0, 0, 4, [1.0, NAN_MARKER, 2.5, -3.0]))
write('export', 'second-x-axis', export(3, [1], 1, 0, 1, [1.0]))
write('export', 'no-functions', export(10, [], 0, 0, 1e-5, []))
write('export', 'wide-range', export(64, [0, 5], 0, -1.7976931348623157e308,
                                     1.7976931348623157e308, [math.inf, -math.inf, math.nan]))
write('export', 'raw-values', export(7, [1, 2], 0, 1e-9, 2e-9,
                                     [x87(sign=0, exponent=0x3FFF, mantissa=0x4000000000000000),
                                      x87(sign=0, exponent=0, mantissa=1)]))

# ini: parameter files as engineers pass them around: the window's own
# files, the shipped operating points, a colleague's file with notes and
# sections of other tools, other line ends, a byte-order mark, partial and
# broken files.
DEFAULT_INI = [
    '[Elements]', 'Vin=380', 'Cq1=40p', 'Cq2=40p', 'Cres=100n', 'Ls1=5u', 'u=10', 'Lh=700u',
    'Ls2=5u', 'R2=2', 'Iout=1', 'Vout=180', 'Cq1Cq2=1', 'CresAuto=0', 'Ls1Ls2=0',
    'ShowTransformed=1', 'CalcI=1', 'Resonance=50', '', '[Clocking]', 'Ton=3u', 'Toff=50n', '',
    '[Show]', 'Steps=20', '', '[Export]', 'Path=', 'Name=analysis', 'Resolution=4000',
    'AutoDel=0']
INI = {
    'default-crlf': '\r\n'.join(DEFAULT_INI) + '\r\n',
    'default-lf': '\n'.join(DEFAULT_INI) + '\n',
    'default-cr': '\r'.join(DEFAULT_INI),
    'bom': '\ufeff' + '\r\n'.join(DEFAULT_INI),
    'empty': '',
    'only-ton': '[Clocking]\r\nTon=1u\r\n',
    'colleague': ('; operating point from the lab, 2024-03\r\n[Notes]\r\nauthor=someone\r\n'
                  '[Elements]\r\nVin = 400\r\nvin=410\r\nU=8\r\n# comment\r\n'
                  '[elements]\r\nLh=1m\r\n[Other Tool]\r\nx=1\r\n'),
    'secondary-side': ('[Elements]\r\nShowTransformed=0\r\nLs2=20u\r\nR2=500m\r\n'
                       'Iout=2\r\nVout=150\r\nu=5\r\nLs1Ls2=1\r\nCalcI=0\r\n'),
    'auto-cres': '[Elements]\r\nCresAuto=1\r\nResonance=75\r\nCq1Cq2=0\r\nCq2=80p\r\n',
    'broken-values': ('[Elements]\r\nVin=abc\r\nu=0\r\nResonance=-5\r\nCalcI=yes\r\n'
                      '[Export]\r\nResolution=99999\r\nPath=../..\r\nName=../x\r\n'
                      'AutoDel=1\r\n[Show]\r\nSteps=-1\r\n'),
    'no-sections': 'Vin=400\r\n=\r\n[\r\n]\r\n[Elements\r\nkey\r\n',
    'huge-values': '[Elements]\r\nVin=1e4930\r\nLh=1e-4000\r\n[Clocking]\r\nToff=1e30Y\r\n',
}
for name, text in INI.items():
    write('ini', name, text.encode('utf-8'))
write('ini', 'latin1-bytes', b'[Elements]\r\nVin=3\xb5\r\nu=\xfc\r\n')
for shipped in ('default', 'above-resonance', 'below-resonance'):
    path = HERE.parent.parent / 'bench' / 'spice' / (shipped + '.ini')
    write('ini', 'shipped-' + shipped, path.read_bytes())
