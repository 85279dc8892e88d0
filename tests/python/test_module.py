"""The Python module against the batch mode of the program built beside it.

The module runs the batch mode's own model path, so its numbers must equal
the batch JSON's exactly (parsed as doubles, compared with ==); the
waveforms are checked against the circuit's own equations on their samples,
which share no code with the closed forms that give them.
"""

import json
import os
import subprocess
import sys
import threading
import time
from pathlib import Path

import numpy as np
import pytest

import srccalc

PROGRAM = os.environ["SRCCALC_PROGRAM"]
SOURCE = Path(os.environ["SRCCALC_SOURCE"])
SHIPPED = sorted((SOURCE / "bench" / "spice").glob("*.ini"))
DESIGNS = SOURCE.parent / "shared" / "designs"

# The 380 V -> 12 V / 20 A LLC, in the module's keywords.
LLC_12V = dict(Vin=380.0, Cq1=100e-12, Cq2=100e-12, Cq1Cq2=0, Cres=31.8e-9, Ls1=80e-6,
               Ls1Ls2=0, Lh=400e-6, Ls2=1e-6, R2=1.28, u=16.0, Ton=5.0262e-6, Toff=200e-9)


def batch(*arguments):
    """The batch JSON for the arguments, its timing left out."""
    done = subprocess.run([PROGRAM, "--batch", *map(str, arguments)], capture_output=True, check=True)
    result = json.loads(done.stdout)
    result.pop("timing", None)
    return result


def module_json(result):
    data = dict(result.json)
    data.pop("timing", None)
    return data


@pytest.mark.parametrize("ini", SHIPPED, ids=lambda p: p.stem)
@pytest.mark.parametrize("view", ["startup", "steady", "losses"])
def test_shipped_points_equal_the_batch(ini, view):
    design = srccalc.Design.from_ini(ini)
    # exact=None: the file's own choice of method, as the batch takes it.
    result = {"startup": design.startup,
              "steady": lambda: design.steady_state(exact=None),
              "losses": lambda: design.load_sweep(exact=None)}[view]()
    assert module_json(result) == batch(ini, "--view", view)


def test_gain_family_equals_the_batch():
    ini = SHIPPED[0]
    curves = srccalc.Design.from_ini(ini).gain_curves(points=12, loads=[0.5, 1.0, 2.0], threads=2)
    expected = batch(ini, "--view", "gain", "--points", 12, "--loads", "0.5,1,2", "--threads", 2)
    assert curves.json == expected["gain"]
    assert curves.vout.shape == (3, 12)
    exact = [[np.nan if v is None else v for v in row] for row in expected["gain"]["exact"]]
    np.testing.assert_array_equal(curves.vout, np.array(exact))
    assert curves.zvs.dtype == bool and curves.zvs.shape == (3, 12)


def test_keywords_equal_the_batch_with_set(tmp_path):
    empty = tmp_path / "empty.ini"
    empty.write_text("")
    keywords = dict(LLC_12V, Iout_primary=1.25)
    result = srccalc.Design(**keywords).steady_state()
    sets = [a for k, v in keywords.items() if k != "Iout_primary" for a in ("--set", f"{k}={v!r}")]
    expected = batch(empty, *sets, "--set", "Iout=1.25", "--set", "CalcI=1", "--set", "ExactSteadyState=1")
    # The module's run overrides the method only; the JSON says which ran.
    assert module_json(result)["operating_point"] == expected["operating_point"]
    assert module_json(result)["intervals"] == expected["intervals"]


def test_secondary_load_is_referred_with_the_ratio():
    secondary = srccalc.Design(**LLC_12V, Iout=20.0).steady_state()
    primary = srccalc.Design(**LLC_12V, Iout_primary=1.25).steady_state()
    assert module_json(secondary) == module_json(primary)
    assert secondary.iout == pytest.approx(20.0, rel=1e-9)
    assert secondary.iout_primary == pytest.approx(1.25, rel=1e-9)


def test_voltage_given_on_the_secondary():
    result = srccalc.Design(**LLC_12V, Vout=12.0).steady_state()
    assert result.error == ""
    assert result.vout == pytest.approx(12.0, rel=1e-12)
    assert result.vout_primary == pytest.approx(192.0, rel=1e-12)


@pytest.mark.parametrize("keywords, field", [
    (dict(Lh="abc"), "Lh"),
    (dict(Ton="1x"), "Ton"),
    (dict(Nonsense=1.0), "Nonsense"),
    (dict(Iout=1.0, Vout=2.0), "Iout"),
])
def test_input_errors_name_the_field(keywords, field):
    with pytest.raises(ValueError, match=field):
        srccalc.Design(**keywords)


def test_unreadable_file_names_the_path(tmp_path):
    with pytest.raises(ValueError, match="missing.ini"):
        srccalc.Design.from_ini(tmp_path / "missing.ini")


def test_ini_round_trip(tmp_path):
    design = srccalc.Design(**LLC_12V, Iout=20.0)
    path = tmp_path / "llc.ini"
    design.to_ini(path)
    again = srccalc.Design.from_ini(path)
    assert module_json(again.steady_state()) == module_json(design.steady_state())
    assert module_json(again.steady_state(exact=None)) == batch(path, "--view", "steady")


def test_waveforms_obey_the_circuit():
    """Sampled waveforms satisfy the tank's own equations: C·dv_Cres/dt = i_1,
    Lh·di_h/dt = v_Lh, i_1 = i_h + i_2*, i_sec = ü·|i_2*|; the steady period
    closes on itself and carries the output charge the JSON reports."""
    params = dict(LLC_12V, Iout_primary=1.25)
    result = srccalc.Design(**params).steady_state()
    assert result.error == ""
    w = result.waveforms(200001)
    t = w["t"]
    period = result.operating_point["period"]
    assert t[0] == 0.0 and t[-1] == pytest.approx(period, rel=1e-15)
    dt = t[1] - t[0]
    scale_i = np.max(np.abs(w["i_1"]))
    np.testing.assert_allclose(w["i_1"], w["i_h"] + w["i_2*"], atol=1e-12 * scale_i)
    np.testing.assert_allclose(w["i_sec"], params["u"] * np.abs(w["i_2*"]), atol=1e-9 * scale_i * params["u"])
    # Central differences: second order in dt, far below the tolerance here.
    dv_cres = (w["v_Cres"][2:] - w["v_Cres"][:-2]) / (2 * dt)
    np.testing.assert_allclose(params["Cres"] * dv_cres, w["i_1"][1:-1], atol=1e-4 * scale_i)
    # v_Lh steps where the rectifier starts or stops conducting: leave out
    # the samples whose difference spans an interval's end.
    ends = np.array([end for _, _, end in result.intervals])
    smooth = np.min(np.abs(t[1:-1, None] - ends[None, :]), axis=1) > 1.5 * dt
    di_h = (w["i_h"][2:] - w["i_h"][:-2]) / (2 * dt)
    scale_v = np.max(np.abs(w["v_Lh"]))
    np.testing.assert_allclose(params["Lh"] * di_h[smooth], w["v_Lh"][1:-1][smooth], atol=1e-4 * scale_v)
    for name in ("i_1", "i_h", "v_Cres", "v_mid"):
        scale = max(np.max(np.abs(w[name])), 1.0)
        assert abs(w[name][0] - w[name][-1]) < 1e-6 * scale, name
    charge = np.trapz(np.abs(w["i_2*"]), t)
    assert charge == pytest.approx(result.json["q_out"], rel=1e-6)
    assert np.all(w["i_sec"] >= 0)


def test_intervals_and_startup():
    result = srccalc.Design(**LLC_12V, Iout=20.0).startup()
    names = [name for name, _, _ in result.intervals]
    assert names[0].startswith("Qc1")
    starts = [start for _, start, _ in result.intervals]
    assert starts == sorted(starts)
    assert result.intervals[-1][2] == pytest.approx(result.operating_point["period"], rel=1e-15)


def test_solve_ton_equals_the_batch():
    ini = SHIPPED[0]
    solve = srccalc.Design.from_ini(ini).solve_ton(18)
    expected = batch(ini, "--solve-ton", 18)["solve_ton"]
    assert solve.json == expected
    assert solve.found and solve.ton == expected["ton"]


def test_zvs_map_equals_the_batch():
    ini = SHIPPED[0]
    zvs = srccalc.Design.from_ini(ini).zvs_map(points=8, loads=[0.5, 2.0], threads=1)
    expected = batch(ini, "--view", "zvs", "--points", 8, "--loads", "0.5,2", "--threads", 1)
    assert zvs.json == expected["zvs_map"]
    assert zvs.v_turn_on.shape == (2, 8)


def test_solves_release_the_interpreter():
    """Python runs in the middle of a solve on another thread.

    While the C++ run holds the interpreter nothing else in Python can run,
    so a step of this thread inside the middle half of the other thread's
    call proves the call let go of it. No speed is asked: that is the
    benchmark's, and a loaded machine only makes the steps fewer.
    """
    design = srccalc.Design(**LLC_12V, Iout=20.0)
    design.zvs_map(points=4, loads=[20.0], threads=1, exact=True)  # warm caches
    call = {}

    def work():
        call["start"] = time.perf_counter()
        design.zvs_map(points=60, loads=[5.0, 10.0, 20.0], threads=1, exact=True)
        call["end"] = time.perf_counter()

    thread = threading.Thread(target=work)
    steps = []
    thread.start()
    while thread.is_alive():
        steps.append(time.perf_counter())
    thread.join()
    quarter = (call["end"] - call["start"]) / 4
    middle = [t for t in steps if call["start"] + quarter < t < call["end"] - quarter]
    assert quarter > 0.005, call  # long enough to have a middle
    assert middle, (call, len(steps))


def test_dask_example_equals_direct_calls():
    sys.path.insert(0, str(SOURCE / "examples"))
    import dask_sweep

    grid = dask_sweep.grid(small=True)
    direct = [dask_sweep.evaluate(point) for point in grid]
    distributed = dask_sweep.run(grid, scheduler=None, workers=2)
    assert distributed == direct
