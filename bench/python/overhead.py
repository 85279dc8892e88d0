"""What a Python call adds to the C++ solve it runs.

For each of the shipped operating points: the median wall time of
design.steady_state() against the median wall time of the C++ run inside
it (the model's recompute with the operating point, as the batch mode runs
it), and the same with one figure read (which writes and parses the run's
JSON). The engine's own share (the JSON's simulate_ms) is shown beside.

    PYTHONPATH=build/python python3 bench/python/overhead.py [repeats]
"""

import statistics
import sys
import time
from pathlib import Path

import srccalc

ROOT = Path(__file__).resolve().parents[2]


def measure(design, repeats, read):
    calls, engine, solve = [], [], []
    for _ in range(repeats):
        start = time.perf_counter()
        result = design.steady_state(exact=True)
        if read:
            result.vout
        calls.append(time.perf_counter() - start)
        engine.append(result._run.model_seconds)
        solve.append(result._run.simulate_seconds)
    return statistics.median(calls), statistics.median(engine), statistics.median(solve)


def main(argv):
    repeats = int(argv[0]) if argv else 500
    print(f"{'point':<18} {'engine':>9} {'C++ run':>9} {'call':>9} {'overhead':>9} {'+ read':>9} {'overhead':>9}")
    for ini in sorted((ROOT / "bench" / "spice").glob("*.ini")):
        design = srccalc.Design.from_ini(ini)
        measure(design, 20, False)  # warm up
        call, engine, solve = measure(design, repeats, False)
        read, engine_read, _ = measure(design, repeats, True)
        print(f"{ini.stem:<18} {solve * 1e3:8.3f}ms {engine * 1e3:8.3f}ms {call * 1e3:8.3f}ms "
              f"{100 * (call - engine) / engine:8.1f}% "
              f"{read * 1e3:8.3f}ms {100 * (read - engine_read) / engine_read:8.1f}%")


if __name__ == "__main__":
    main(sys.argv[1:])
