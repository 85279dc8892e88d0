"""srccalc: the closed-form SRC / LLC converter calculator from Python.

A Design is a parameter set as the program's parameter files hold it; its
runs go through the batch mode's own model path, so every number equals the
one ``srccalc --batch`` prints for the same inputs, to the bit::

    import srccalc
    d = srccalc.Design(Vin=380, Cres=31.8e-9, Ls1=80e-6, Lh=400e-6, Ls2=1e-6,
                       R2=1.28, u=16, Ton=5.0262e-6, Toff=200e-9, Iout=20)
    r = d.steady_state()
    print(r.vout, r.operating_point["Q1"]["zvs"])
    w = r.waveforms(2000)          # numpy arrays on the closed forms

Units are SI (V, A, F, H, Ω, s). The load is given on the side its keyword
names: ``Iout`` / ``Vout`` on the secondary (the load's own side),
``Iout_primary`` / ``Vout_primary`` referred to the primary. ``Ls2`` and
``R2`` are primary-referred, as the parameter file holds them. Any other key
of a parameter file (``Steps``, ``Cq1Cq2``, ``Resonance``, ...) may be given
too. A value may also be a text in the program's engineering notation
("31.8n"). Errors of the inputs raise ValueError naming the field.
"""

import json as _json
import math as _math

import numpy as _np

from . import _srccalc

__all__ = ["Design", "Result", "GainCurves", "ZvsMap", "TonSolve"]

# Keys a keyword design sets; a load keyword also chooses which of the two
# the run holds (the parameter file's CalcI).
_LOAD_KEYWORDS = {"Iout", "Vout", "Iout_primary", "Vout_primary"}
_FILE_KEYS = {key.lower(): (section, key) for section, key in _srccalc.keys()}


def _text(name, value):
    """The text of a value as the batch mode's --set takes it."""
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        if not _math.isfinite(value):
            raise ValueError(f"{name}: {value!r} is no finite number")
        # repr is the shortest text that reads back as the same double.
        return repr(value)
    if isinstance(value, str):
        return value
    raise ValueError(f"{name}: {value!r} is no number or text")


def _numbers(values):
    """A JSON list as a float array; null (no value) as NaN."""
    return _np.array([_np.nan if v is None else v for v in values], dtype=float)


class Result:
    """One run: the batch JSON's members, and the closed-form waveforms.

    ``vout`` and ``iout`` are on the secondary side (behind the rectifier,
    as delivered over the shown period); ``vout_primary`` / ``iout_primary``
    referred to the primary. ``json`` is the whole batch result.
    """

    def __init__(self, run):
        self._run = run
        self.json = _json.loads(run.json)
        if self.json.get("error"):
            self.error = self.json["error"]
        else:
            self.error = ""

    @property
    def operating_point(self):
        """The operating point's figures (a dict as the batch JSON's), or None."""
        return self.json.get("operating_point")

    def _point(self, key):
        point = self.operating_point
        return None if point is None else point.get(key)

    @property
    def vout(self):
        return self._point("vout_secondary")

    @property
    def iout(self):
        return self._point("iout_secondary")

    @property
    def vout_primary(self):
        return self._point("vout_primary")

    @property
    def iout_primary(self):
        return self._point("iout_primary")

    @property
    def losses(self):
        """The loss budget, where the design sets its inputs; else None."""
        return self.json.get("losses")

    @property
    def intervals(self):
        """The run's intervals: state name ("Qc1_D", ...) and start and end times, s."""
        return [(i["state"], i["t_start"], i["t_end"]) for i in self.json.get("intervals", [])]

    def waveforms(self, n=1000):
        """n instants over the run: t, i_1, i_h, i_2*, i_sec, v_mid, v_Lh,
        v_Cres as numpy arrays (s, A, V; primary-referred but i_sec),
        evaluated on the intervals' closed forms."""
        return self._run.waveforms(int(n))

    def __repr__(self):
        return f"<srccalc.Result {self.json.get('view')} vout={self.vout} iout={self.iout} error={self.error!r}>"


class GainCurves:
    """V'out against the switching frequency for a set of loads, exact and FHA."""

    def __init__(self, result):
        self.result = result
        gain = result.json["gain"]
        self.json = gain
        self.frequencies = _numbers(gain["frequencies"])
        self.loads = _numbers(gain["loads"])
        self.series_resonance = gain["series_resonance"]
        curves = gain["curves"]
        self.vout = _np.array([_numbers(c["vout_secondary"]) for c in curves])
        self.fha = _np.array([_numbers(c["fha_secondary"]) for c in curves])
        self.zvs = _np.array([[bool(z) for z in c["zvs"]] for c in curves])
        self.reasons = [c.get("reasons", []) for c in curves]


class ZvsMap:
    """Turn-on voltage and ZVS per load and frequency."""

    def __init__(self, result):
        self.result = result
        zvs = result.json["zvs_map"]
        self.json = zvs
        self.frequencies = _numbers(zvs["frequencies"])
        self.loads = _numbers(zvs["loads"])
        self.series_resonance = zvs["series_resonance"]
        rows = zvs["rows"]
        self.v_turn_on = _np.array([_numbers(r["v_turn_on"]) for r in rows])
        self.zvs = _np.array([[bool(z) for z in r["zvs"]] for r in rows])
        self.time_margin = _np.array([_numbers(r["time_margin"]) for r in rows])


class TonSolve:
    """The on-time that gives a target output voltage at the design's load."""

    def __init__(self, result):
        self.result = result
        solve = result.json["solve_ton"]
        self.json = solve
        self.error = solve.get("error", "")
        self.found = not self.error
        self.ton = solve.get("ton")
        self.frequency = solve.get("frequency")
        self.vout = solve.get("vout_secondary")
        self.operating_point = solve.get("operating_point")


class Design:
    """A converter design: keyword arguments in SI units, or a parameter file."""

    def __init__(self, _path="", **values):
        loads = _LOAD_KEYWORDS.intersection(values)
        if len(loads) > 1:
            raise ValueError("give one load: " + ", ".join(sorted(loads)))
        settings = []
        for name, value in values.items():
            settings.append(self._setting(name, value, values))
        self._path = str(_path) if _path else ""
        self._settings = settings
        self._design = _srccalc._Design(self._path, [s for pair in settings for s in pair])

    @staticmethod
    def _setting(name, value, values):
        text = _text(name, value)
        if name in ("Iout", "Vout"):
            # The secondary-side load is referred to the primary by the
            # program with the design's ü, as the window's secondary field.
            calc = "1" if name == "Iout" else "0"
            return ("--set", f"CalcI={calc}"), ("--set-secondary", f"{name}={text}")
        if name in ("Iout_primary", "Vout_primary"):
            key = name.split("_")[0]
            calc = "1" if key == "Iout" else "0"
            return ("--set", f"CalcI={calc}"), ("--set", f"{key}={text}")
        if name.lower() not in _FILE_KEYS:
            raise ValueError(f"{name}: no input of a design")
        return (("--set", f"{name}={text}"),)

    @classmethod
    def from_ini(cls, path, **values):
        """The design a parameter file holds, with any keys set over it."""
        return cls(str(path), **values)

    def to_ini(self, path):
        """Writes the design as a parameter file (the program's own format)."""
        self._design.save(str(path))

    def _run(self, arguments, exact=None):
        method = None if exact is None else bool(exact)
        return Result(_srccalc.run(self._design, [str(a) for a in arguments], method))

    def steady_state(self, exact=True):
        """The periodic steady state: exact=True solves the periodic orbit
        directly; False runs the period-by-period search; None takes the
        parameter file's [Show] ExactSteadyState, as the batch mode does."""
        return self._run(["--view", "steady"], exact)

    def startup(self):
        """One period from the start-up state (no current, Cres at Vin/2)."""
        return self._run(["--view", "startup"])

    def load_sweep(self, exact=True):
        """The steady state at the sweep's loads (the parameter file's Steps)."""
        return self._run(["--view", "losses"], exact)

    @staticmethod
    def _grid(fmin, fmax, points, log, loads, threads):
        arguments = []
        if fmin is not None:
            arguments += ["--fmin", _text("fmin", float(fmin))]
        if fmax is not None:
            arguments += ["--fmax", _text("fmax", float(fmax))]
        if points is not None:
            arguments += ["--points", str(int(points))]
        if log is not None and not log:
            arguments += ["--linear"]
        if loads is not None:
            arguments += ["--loads", ",".join(_text("loads", float(l)) for l in loads)]
        if threads is not None:
            arguments += ["--threads", str(int(threads))]
        return arguments

    def gain_curves(self, fmin=None, fmax=None, points=None, log=True, loads=None, threads=None, exact=True):
        """The gain family: exact and FHA V'out against f for each load
        (primary-referred I'out in A; default five loads)."""
        arguments = ["--view", "gain"] + self._grid(fmin, fmax, points, log, loads, threads)
        return GainCurves(self._run(arguments, exact))

    def zvs_map(self, fmin=None, fmax=None, points=None, log=True, loads=None, threads=None, exact=True):
        """The ZVS map over loads × frequencies."""
        arguments = ["--view", "zvs"] + self._grid(fmin, fmax, points, log, loads, threads)
        return ZvsMap(self._run(arguments, exact))

    def solve_ton(self, vout, exact=True):
        """The on-time at which the steady state gives the secondary-side
        output voltage vout behind the rectifier."""
        return TonSolve(self._run(["--solve-ton", _text("vout", float(vout))], exact))
