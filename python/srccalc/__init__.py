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


class Result:
    """One run: the batch JSON's members, and the closed-form waveforms.

    ``vout`` and ``iout`` are on the secondary side (behind the rectifier,
    as delivered over the shown period); ``vout_primary`` / ``iout_primary``
    referred to the primary. ``json`` is the whole batch result.
    """

    def __init__(self, run):
        self._run = run
        self._json = None

    @property
    def json(self):
        """The whole batch result (a dict), read when first asked for."""
        if self._json is None:
            self._json = _json.loads(self._run.json)
        return self._json

    @property
    def error(self):
        """The run's error text; empty when the result stands."""
        return self.json.get("error") or ""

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


def _array(value):
    """A JSON list of numbers (or of such lists) as a float array, null as
    NaN; of Booleans as a bool array; anything else as it stands."""
    flat = value
    while isinstance(flat, list) and flat and isinstance(flat[0], list):
        flat = [x for row in flat for x in row]
    if not isinstance(flat, list) or not flat:
        return value
    if all(isinstance(x, bool) for x in flat):
        return _np.array(value, dtype=bool)
    if all(x is None or (isinstance(x, (int, float)) and not isinstance(x, bool)) for x in flat):
        if isinstance(value[0], list):
            return _np.array([[_np.nan if x is None else x for x in row] for row in value], dtype=float)
        return _np.array([_np.nan if x is None else x for x in value], dtype=float)
    return value


class _Grid:
    """A design view's grid: every member of its JSON object as an
    attribute, lists of numbers as numpy arrays (one row per load)."""

    _member = ""

    def __init__(self, result):
        self.result = result
        self.json = result.json[self._member]
        for key, value in self.json.items():
            setattr(self, key, _array(value))

    def __repr__(self):
        return f"<srccalc.{type(self).__name__} {sorted(self.json)}>"


class GainCurves(_Grid):
    """V'out against the switching frequency for a set of loads: ``exact``
    and ``fha`` (secondary side, V; NaN where a point has no steady state),
    ``zvs``, ``v_turn_on``, ``reasons``, over ``frequencies`` (Hz) and
    ``loads``."""

    _member = "gain"

    @property
    def vout(self):
        return self.exact


class ZvsMap(_Grid):
    """Turn-on voltage, ZVS and the dead-time margin per load and frequency."""

    _member = "zvs_map"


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
        # Batch arguments: ("--set", "KEY=VALUE") pairs, one or two a keyword.
        arguments = [text for name, value in values.items()
                     for pair in self._setting(name, value) for text in pair]
        self._path = str(_path) if _path else ""
        self._design = _srccalc._Design(self._path, arguments)

    @staticmethod
    def _setting(name, value):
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
