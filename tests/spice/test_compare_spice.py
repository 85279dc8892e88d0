#!/usr/bin/env python3
"""Tests of bench/compare-spice: reading parameter files, the figures it
prints, the Cp2 extrapolation, and one short ngspice run of the default
operating point against srccalc's steady state."""

import importlib.machinery
import importlib.util
import math
import shutil
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
SCRIPT = REPO / "bench" / "compare-spice"


def load_script():
    loader = importlib.machinery.SourceFileLoader("compare_spice", str(SCRIPT))
    module_spec = importlib.util.spec_from_loader("compare_spice", loader)
    module = importlib.util.module_from_spec(module_spec)
    loader.exec_module(module)
    return module


cs = load_script()


def write_ini(folder, name, text):
    path = Path(folder) / name
    path.write_bytes(text.replace("\n", "\r\n").encode("utf-8"))
    return path


class EngineeringNotation(unittest.TestCase):
    def test_values_the_calculator_accepts(self):
        cases = [("100n", 1e-7), ("5u", 5e-6), ("5\u00b5", 5e-6), ("1K", 1e3), ("1k", 1e3),
                 ("10m", 1e-2), ("10M", 1e7), ("1e3k", 1e6), ("380", 380.0), ("-2.5m", -2.5e-3),
                 ("62.5f", 62.5e-15)]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertAlmostEqual(cs.parse_si(text, "x"), expected, delta=1e-12 * abs(expected))

    def test_texts_the_calculator_rejects(self):
        for text in ["", "k", "4k7", "1g", "inf", "nan", "0x10", "1,5"]:
            with self.subTest(text=text):
                with self.assertRaises(cs.CompareError):
                    cs.parse_si(text, "x")


class ParameterFiles(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def test_shipped_points(self):
        # (file, Ton, Toff, V'out): the default point, one well below and one above resonance.
        cases = [("default.ini", 3e-6, 50e-9, 188.7),
                 ("below-resonance.ini", 9e-6, 100e-9, 170.0),
                 ("above-resonance.ini", 1.4e-6, 60e-9, 170.0)]
        for name, ton, toff, vout in cases:
            with self.subTest(name=name):
                op = cs.read_operating_point(cs.SPICE_DIR / name)
                got = (op.Vin, op.Cq1, op.Cq2, op.Cres, op.Ls1, op.Ls2, op.Lh, op.R2, op.Ratio)
                want = (380.0, 40e-12, 40e-12, 100e-9, 5e-6, 5e-6, 700e-6, 2.0, 10.0)
                for g, w in zip(got, want):
                    self.assertAlmostEqual(g, w, delta=1e-12 * w)
                self.assertAlmostEqual(op.Ton, ton, delta=1e-18)
                self.assertAlmostEqual(op.Toff, toff, delta=1e-18)
                self.assertAlmostEqual(op.Vout, vout, delta=1e-12)

    def test_coupled_fields_follow_the_window(self):
        path = write_ini(self.dir.name, "coupled.ini",
                         "[elements]\nCQ1=30p\nCq2=99p\nLs1=4u\nLs2=7u\nCq1Cq2=1\nLs1Ls2=0\n"
                         "CalcI=0\nVout=150\n")
        op = cs.read_operating_point(path)
        self.assertAlmostEqual(op.Cq2, 30e-12, delta=1e-24)  # "= Cq1" checked
        self.assertAlmostEqual(op.Ls2, 7e-6, delta=1e-18)    # "=Ls1" unchecked
        self.assertAlmostEqual(op.Vout, 150.0)

    def test_automatic_cres(self):
        # Worked example of the window: track bar at 50, Ton 3 us, Toff 50 ns,
        # Ls1 = Ls2 = 5 uH give Cres = (1.25 * 6.1 us)^2 / (4 pi^2 * 10 uH) = 147.3 nF.
        path = write_ini(self.dir.name, "auto.ini",
                         "[Elements]\nCresAuto=1\nResonance=50\nCres=1u\nCalcI=0\n")
        op = cs.read_operating_point(path)
        self.assertAlmostEqual(op.Cres, 147.3e-9, delta=0.05e-9)

    def test_missing_keys_take_the_defaults(self):
        path = write_ini(self.dir.name, "clocking.ini", "[Elements]\nCalcI=0\n[Clocking]\nTon=1u\n")
        op = cs.read_operating_point(path)
        self.assertAlmostEqual(op.Ton, 1e-6, delta=1e-18)
        self.assertAlmostEqual(op.R2, 0.1)      # the file default, not the window's 2
        self.assertAlmostEqual(op.Vout, 180.0)  # the window's start value

    def test_refusals(self):
        cases = {"current given": "[Elements]\nCalcI=1\n",
                 "calc mode missing": "[Elements]\nVout=100\n",
                 "bad number": "[Elements]\nCalcI=0\nLh=7oo\n",
                 "zero R2": "[Elements]\nCalcI=0\nR2=0\n"}
        for label, text in cases.items():
            with self.subTest(label=label):
                with self.assertRaises(cs.CompareError):
                    cs.read_operating_point(write_ini(self.dir.name, "x.ini", text))


class Figures(unittest.TestCase):
    T = 1e-5
    N = 4000

    def grid(self):
        return [r * self.T / self.N for r in range(self.N + 1)]

    def test_sine_figures(self):
        t = self.grid()
        w = 2 * math.pi / self.T
        i1 = [2.0 * math.sin(w * x) for x in t]
        ih = [0.5 * math.cos(w * x) for x in t]
        p = cs.Period(t, i1, ih, [190.0 + 10 * math.cos(w * x) for x in t])
        f = cs.figures(p, self.T)
        self.assertAlmostEqual(f.peak_i1, 2.0, delta=1e-6)
        self.assertAlmostEqual(f.rms_i1, 2.0 / math.sqrt(2), delta=1e-6)
        # i_2* = 2 sin - 0.5 cos has amplitude sqrt(4.25); mean of |sin| is 2/pi.
        self.assertAlmostEqual(f.mean_abs_i2, math.sqrt(4.25) * 2 / math.pi, delta=1e-5)

    def test_deviation_leaves_out_the_period_edges(self):
        t = self.grid()
        ref = cs.Period(t, [1.0] * len(t), [0.0] * len(t), [200.0] * len(t))
        # A spike at the period start and 1 % off in the middle.
        i1 = [5.0 if x == 0 else (1.01 if abs(x - self.T / 2) < 1e-12 else 1.0) for x in t]
        vc = [200.0 if x < self.T * 0.999 else 150.0 for x in t]
        f = cs.figures(cs.Period(t, i1, [0.0] * len(t), vc), self.T, ref)
        self.assertAlmostEqual(f.dev_i1, 0.01, delta=1e-12)
        self.assertEqual(f.dev_vcres, 0.0)

    def test_resample_is_linear_between_samples(self):
        t_src = [0.0, 1.0, 3.0]
        (y,) = cs.resample(t_src, [[0.0, 2.0, 0.0]], [0.0, 0.5, 2.0, 3.0])
        self.assertEqual(y, [0.0, 1.0, 1.0, 0.0])

    def test_extrapolation_to_zero_cp2(self):
        # A bias growing as sqrt(Cp2) vanishes exactly.
        t = [0.0, 1.0]
        bias = lambda c: 0.3 * math.sqrt(c / 62.5e-15)
        at = lambda c: cs.Period(t, [1.0 + bias(c)] * 2, [0.5 - bias(c)] * 2, [190 + bias(c)] * 2)
        ex = cs.extrapolate(at(62.5e-15), at(250e-15))
        for got, want in ((ex.i1, 1.0), (ex.ih, 0.5), (ex.vcres, 190.0)):
            self.assertAlmostEqual(got[0], want, delta=1e-12)

    def test_table_with_gaps(self):
        with tempfile.TemporaryDirectory() as d:
            path = Path(d) / "x.table"
            path.write_bytes(b"t\ti_1\ti_h\ti_2*\tv_Lh\tv_mid\tv_Cres\ti_sec\r\n"
                             b"0\t1.5\t0.5\t1\t3\t380\t190\t10\r\n"
                             b"1E-6\tNan\t0.5\t1\t3\t380\t190\t10\r\n")
            cols = cs.parse_table(path)
            self.assertEqual(cols["t"], [0.0, 1e-6])
            self.assertEqual(cols["i_1"][0], 1.5)
            self.assertTrue(math.isnan(cols["i_1"][1]))


@unittest.skipIf(shutil.which("ngspice") is None, "ngspice is not installed")
class NgspiceRun(unittest.TestCase):
    def test_default_point_reaches_srccalcs_steady_state(self):
        class Args:
            tolerance = 1e-3
            max_periods = 200
            tmax = 1e-9
            ron_switch = 1e-3
            ron_diode = 1e-4
            rcq = 1.0
            edge = 1e-12
            ngspice = shutil.which("ngspice")

        op = cs.read_operating_point(cs.SPICE_DIR / "default.ini")
        with tempfile.TemporaryDirectory() as d:
            res, raw = cs.run_ngspice(op, Args, 250e-15, Path(d))
        self.assertTrue(res.converged)
        self.assertGreater(res.periods, 5)  # it starts well away from the steady state
        grid = [r * op.T / 4000 for r in range(4001)]
        res = cs.on_grid(res, raw, grid)
        f = cs.figures(res.period, op.T)
        # srccalc --batch bench/spice/default.ini --view steady: the figures of
        # its exported table. ngspice must agree within 1 % (its Ron, damper
        # and the looser tolerance here cost about 0.3 %).
        for name, got, want in (("peak i_1", f.peak_i1, 1.59762), ("RMS i_1", f.rms_i1, 1.15303),
                                ("mean |i_2*|", f.mean_abs_i2, 1.00607)):
            with self.subTest(figure=name):
                self.assertAlmostEqual(got, want, delta=0.01 * want)
        # The period it hands back is periodic: i_1 ends where it started.
        self.assertAlmostEqual(res.period.i1[-1], res.period.i1[0], delta=2e-3 * f.peak_i1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
