"""A design-space sweep of LLC tanks with dask.distributed.

Every point of a grid Ls1 × Cres × Lh × ü is the exact periodic steady state
at several loads (the 380 V -> 12 V design's timing held); the points are
independent, so they spread over any number of workers. By default a
LocalCluster on this machine's cores; give --scheduler tcp://HOST:8786 to
run the same code on a cluster whose workers have srccalc importable.

    PYTHONPATH=build/python python3 examples/dask_sweep.py --out sweep.csv
    PYTHONPATH=build/python python3 examples/dask_sweep.py --scheduler tcp://10.0.0.5:8786

Each row of the output: the tank, the load, V'out behind the rectifier on
the secondary side, the rms of i_1, whether both switches turn on at zero
voltage, and the reason where the load has no steady state.
"""

import argparse
import csv
import itertools
import sys
import time

import srccalc

# The timing and the parts the sweep holds (the 380 V -> 12 V LLC).
FIXED = dict(Vin=380.0, Cq1=100e-12, Cq2=100e-12, Cq1Cq2=0, Ls1Ls2=0, Ls2=1e-6, R2=1.28,
             Ton=5.0262e-6, Toff=200e-9)
LOADS = (5.0, 10.0, 20.0)  # secondary-side output currents, A


def grid(small=False):
    """The tanks to sweep: thousands of points, or a handful for a test."""
    if small:
        ls1 = (60e-6, 80e-6)
        cres = (31.8e-9,)
        lh = (300e-6, 400e-6)
        ratio = (16.0,)
    else:
        ls1 = [40e-6 + 5e-6 * k for k in range(10)]
        cres = [20e-9 + 2.5e-9 * k for k in range(10)]
        lh = [200e-6 + 50e-6 * k for k in range(8)]
        ratio = (14.0, 15.0, 16.0, 17.0)
    return [dict(Ls1=a, Cres=b, Lh=c, u=d) for a, b, c, d in itertools.product(ls1, cres, lh, ratio)]


def evaluate(tank):
    """The rows of one tank: one per load. A plain function of plain data,
    so that a worker anywhere can run it."""
    rows = []
    for load in LOADS:
        result = srccalc.Design(**FIXED, **tank, Iout=load).steady_state(exact=True)
        point = result.operating_point
        if result.error or point is None:
            rows.append((tank["Ls1"], tank["Cres"], tank["Lh"], tank["u"], load, None, None, None,
                         result.error or result.json.get("operating_point_reason", "")))
            continue
        zvs = point["Q1"]["zvs"] and point["Q2"]["zvs"]
        rows.append((tank["Ls1"], tank["Cres"], tank["Lh"], tank["u"], load, point["vout_secondary"],
                     point["i1_rms"], zvs, ""))
    return rows


def run(points, scheduler=None, workers=None):
    """Every point's rows, in the grid's order, computed on the cluster."""
    from dask.distributed import Client, LocalCluster

    if scheduler:
        client = Client(scheduler)
        cluster = None
    else:
        # One single-threaded worker process per core: the solves hold no
        # lock, but processes keep a crash or a leak to one worker.
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        futures = client.map(evaluate, points, pure=True)
        return client.gather(futures)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scheduler", help="address of a running dask scheduler (default: a LocalCluster)")
    parser.add_argument("--workers", type=int, default=None, help="LocalCluster workers (default: one per core)")
    parser.add_argument("--small", action="store_true", help="a handful of tanks")
    parser.add_argument("--out", default="sweep.csv", help="CSV output")
    args = parser.parse_args(argv)

    points = grid(args.small)
    start = time.perf_counter()
    results = run(points, args.scheduler, args.workers)
    seconds = time.perf_counter() - start
    with open(args.out, "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out)
        writer.writerow(["Ls1 [H]", "Cres [F]", "Lh [H]", "u", "Iout [A]", "Vout [V]", "i1 rms [A]", "ZVS",
                         "reason"])
        for rows in results:
            writer.writerows(rows)
    solves = len(points) * len(LOADS)
    print(f"{len(points)} tanks × {len(LOADS)} loads = {solves} steady states in {seconds:.1f} s "
          f"({solves / seconds:.0f} per second) -> {args.out}")


if __name__ == "__main__":
    main(sys.argv[1:])
