#!/usr/bin/env python3
"""Turns the benchmark results of one run into docs/PERFORMANCE.md.

Usage: report.py RESULTS_DIR OUTPUT_MD

RESULTS_DIR holds the Google Benchmark JSON files (<bench>.json), the agreement lines that
transect_bench prints (<bench>.txt) and, when the in-program measurements were made,
in_program.json. Every goal is a ratio of two figures from the same run.
"""
import json
import os
import platform
import re
import sys
from datetime import datetime, timezone


def load_medians(path):
    """Median real time in ns per benchmark name (repetitions aggregated)."""
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        data = json.load(f)
    medians = {}
    for b in data.get("benchmarks", []):
        name = b.get("run_name", b["name"])
        if b.get("aggregate_name") == "median" or ("aggregate_name" not in b and name not in medians):
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            medians[name] = b["real_time"] * scale
    return medians


def machine():
    model = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = "unknown"
    try:
        with open("/proc/meminfo") as f:
            kb = int(re.search(r"MemTotal:\s+(\d+)", f.read()).group(1))
            mem = f"{kb / 1024 / 1024:.1f} GiB"
    except (OSError, AttributeError):
        pass
    return f"{model}, {os.cpu_count()} logical CPUs, {mem} memory, {platform.system()} {platform.release()}"


def verdict(ok):
    return "met" if ok else "**not met**"


def fmt_ns(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} µs"
    return f"{ns:.0f} ns"


def transect_section(results):
    m = load_medians(os.path.join(results, "transect_bench.json"))
    if not m:
        return []
    lines = ["## Profile: `SampleTransect`", "",
             "Against GeographicLib `GeodesicLine` on a sphere of 1737.4 km (flattening 0) producing the same number "
             "of evenly spaced positions with the same `ElevationAt` lookups, and against the floor: the same count of "
             "one sine, one cosine, two arc tangents, one hypotenuse and one grid read per sample.", "",
             "| transect | ours | GeographicLib | ours / library (goal ≤ 1) | floor | ours / floor (goal ≤ 1.3) |",
             "|---|---|---|---|---|---|"]
    for arg, label in (("0", "default (867 samples)"), ("1", "antipodal (5761 samples)")):
        ours = m.get(f"BM_SampleTransect/{arg}")
        lib = m.get(f"BM_GeodesicLibrary/{arg}")
        floor = m.get(f"BM_TransectFloor/{arg}")
        if ours is None or lib is None or floor is None:
            continue
        lines.append(f"| {label} | {fmt_ns(ours)} | {fmt_ns(lib)} | {ours / lib:.2f} ({verdict(ours <= lib)}) | "
                     f"{fmt_ns(floor)} | {ours / floor:.2f} ({verdict(ours <= 1.3 * floor)}) |")
    txt = os.path.join(results, "transect_bench.txt")
    if os.path.exists(txt):
        lines += ["", "Agreement with GeographicLib (goal: positions within 1e-9°):", ""]
        for line in open(txt):
            g = re.match(r"agreement (\S+) samples=(\d+) max_position_difference_deg=(\S+) length_km=(\S+) library_km=(\S+)",
                         line)
            if g:
                diff = float(g.group(3))
                lines.append(f"- {g.group(1)}: {g.group(2)} samples, largest position difference {diff:.1e}° "
                             f"({verdict(diff <= 1e-9)}); length {g.group(4)} km against {g.group(5)} km.")
    return lines + [""]


def raster_section(results):
    m = load_medians(os.path.join(results, "map_bench.json"))
    if not m:
        return []
    lines = ["## Map rebuild: `RebuildMapPixels`", "",
             "Against the limit (filling the same `MapPixels` buffer with one value) and against a naive per-pixel "
             "rebuild that calls the inverse projection and both grid lookups for every pixel (checked once to give "
             "the identical buffer).", "",
             "| panel | zoom | rebuild | fill | rebuild / fill (goal ≤ 2) | per-pixel | per-pixel / rebuild (goal ≥ 5) |",
             "|---|---|---|---|---|---|---|"]
    runs = []
    for name, ours in m.items():
        g = re.match(r"BM_RebuildMapPixels/(\d+)/(\d+)/(\d+)$", name)
        if g:
            runs.append((tuple(int(v) for v in g.groups()), ours))
    for (w, h, zoom), ours in sorted(runs):
        fill = m.get(f"BM_FillMapPixels/{w}/{h}/{zoom}")
        naive = m.get(f"BM_PerPixelRebuild/{w}/{h}/{zoom}")
        if fill is None or naive is None:
            continue
        lines.append(f"| {w} × {h} | {zoom} | {fmt_ns(ours)} | {fmt_ns(fill)} | {ours / fill:.2f} ({verdict(ours <= 2 * fill)}) | "
                     f"{fmt_ns(naive)} | {naive / ours:.1f} ({verdict(naive >= 5 * ours)}) |")
    return lines + [""]


def frame_section(results):
    m = load_medians(os.path.join(results, "frame_bench.json"))
    if not m:
        return []
    lines = ["## Frame geometry (per-frame work that is not cached)", "", "| work | time |", "|---|---|"]
    for name, t in sorted(m.items()):
        lines.append(f"| `{name}` | {fmt_ns(t)} |")
    return lines + [""]


def in_program_section(results):
    path = os.path.join(results, "in_program.json")
    if not os.path.exists(path):
        return ["## In the real program", "", "Not measured in this run (needs the end-to-end harness: "
                "`scripts/benchmark.sh --in-program`).", ""]
    with open(path) as f:
        data = json.load(f)
    lines = ["## In the real program (under Wine)", "", "| figure | ours | reference | ratio | goal | |", "|---|---|---|---|---|---|"]
    for row in data.get("rows", []):
        lines.append(f"| {row['figure']} | {row['ours']} | {row.get('reference', '')} | {row.get('ratio', '')} | "
                     f"{row.get('goal', '')} | {verdict(row['met']) if 'met' in row else ''} |")
    for note in data.get("notes", []):
        lines.append("")
        lines.append(note)
    return lines + [""]


def main():
    results, output = sys.argv[1], sys.argv[2]
    stamp = datetime.now(timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    lines = ["# Performance", "",
             "Made by `scripts/benchmark.sh` (Google Benchmark, native Release build; medians of repeated runs). "
             "The machines are shared and noisy, so every goal is a ratio of two figures measured side by side in "
             "the same run, never an absolute time.", "",
             f"Measured {stamp} on: {machine()}.", ""]
    lines += raster_section(results)
    lines += transect_section(results)
    lines += frame_section(results)
    lines += in_program_section(results)
    # The analysis of missed goals is written by hand next to this script, from the
    # profiles, and travels with every report.
    analysis = os.path.join(os.path.dirname(os.path.abspath(__file__)), "analysis.md")
    if os.path.exists(analysis):
        with open(analysis) as f:
            lines += [f.read().rstrip(), ""]
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    with open(output, "w") as f:
        f.write("\n".join(lines).rstrip() + "\n")


if __name__ == "__main__":
    main()
