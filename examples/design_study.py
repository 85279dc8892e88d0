"""A notebook-style study of the 400 V -> 48 V / 1 kW LLC: its gain family
(exact against the first-harmonic approximation) and one steady-state
period at the nominal point, drawn with matplotlib.

    PYTHONPATH=build/python python3 examples/design_study.py [design.ini] [picture.png]
"""

import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")  # a file, no display
import matplotlib.pyplot as plt
import matplotlib.ticker

import srccalc

HERE = Path(__file__).resolve().parent
DEFAULT_DESIGN = HERE.parent.parent / "shared" / "designs" / "llc-400v-48v-1kw.ini"


def main(argv):
    design_file = Path(argv[0]) if argv else DEFAULT_DESIGN
    picture = Path(argv[1]) if len(argv) > 1 else Path("design-study.png")
    design = srccalc.Design.from_ini(design_file)

    steady = design.steady_state()
    if steady.error:
        sys.exit(f"{design_file}: {steady.error}")
    point = steady.operating_point
    load = point["iout_primary"]
    curves = design.gain_curves(points=120, loads=[0.25 * load, 0.5 * load, load])

    figure, (gain, wave) = plt.subplots(1, 2, figsize=(12, 4.5))
    for k, current in enumerate(curves.loads):
        colour = f"C{k}"
        gain.plot(curves.frequencies / 1e3, curves.vout[k], color=colour,
                  label=f"exact, I'out = {current:.3g} A")
        gain.plot(curves.frequencies / 1e3, curves.fha[k], color=colour, linestyle="--",
                  label=f"FHA, I'out = {current:.3g} A")
    gain.axvline(curves.series_resonance / 1e3, color="grey", linestyle=":", label="series resonance")
    gain.plot(point["frequency"] / 1e3, point["vout_secondary"], "ko", label="nominal point")
    gain.set_xscale("log")
    gain.xaxis.set_major_formatter(matplotlib.ticker.ScalarFormatter())
    gain.xaxis.set_minor_formatter(matplotlib.ticker.ScalarFormatter())
    gain.set_xlabel("switching frequency f [kHz]")
    gain.set_ylabel("V_out, secondary, behind the rectifier [V]")
    gain.set_ylim(0, 2.5 * point["vout_secondary"])
    gain.set_title("Gain family")
    gain.legend(fontsize="small")
    gain.grid(True, which="both", alpha=0.3)

    w = steady.waveforms(2000)
    t_us = w["t"] * 1e6
    wave.plot(t_us, w["i_1"], label="i_1 [A]")
    wave.plot(t_us, w["i_h"], linestyle="--", label="i_h [A]")
    wave.plot(t_us, w["i_sec"] / 10, label="i_sec / 10 [A]")
    wave.set_xlabel("t [µs]")
    wave.set_ylabel("current [A]")
    volts = wave.twinx()
    volts.plot(t_us, w["v_mid"], color="C4", alpha=0.6, label="v_mid [V]")
    volts.set_ylabel("voltage [V]")
    wave.set_title(f"Steady state at {point['frequency'] / 1e3:.1f} kHz, "
                   f"V_out {point['vout_secondary']:.2f} V")
    lines = wave.get_legend_handles_labels()
    more = volts.get_legend_handles_labels()
    wave.legend(lines[0] + more[0], lines[1] + more[1], fontsize="small", loc="lower right")
    wave.grid(True, alpha=0.3)

    figure.tight_layout()
    figure.savefig(picture, dpi=100)
    print(f"{picture}: gain family and one period of {design_file.name}")


if __name__ == "__main__":
    main(sys.argv[1:])
