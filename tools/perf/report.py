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


def load_median_runs(path):
    """The median aggregate of every benchmark (repetitions aggregated), by its name without
    the "/manual_time" that Google Benchmark appends to benchmarks that time themselves."""
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data.get("benchmarks", []):
        name = b.get("run_name", b["name"]).removesuffix("/manual_time")
        if b.get("aggregate_name") == "median" or ("aggregate_name" not in b and name not in runs):
            runs[name] = b
    return runs


def real_time_ns(run):
    return run["real_time"] * {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[run.get("time_unit", "ns")]


def load_medians(path):
    """Median real time in ns per benchmark name."""
    return {name: real_time_ns(run) for name, run in load_median_runs(path).items()}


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


def load_text(results):
    """How loaded the shared machine was while each part of the run ran, from load.txt."""
    path = os.path.join(results, "load.txt")
    if not os.path.exists(path):
        return ""
    load = {}
    for line in open(path):
        parts = line.split()
        if len(parts) >= 2:
            load[parts[0]] = parts[1]
    spans = []
    for part, label in (("benchmarks", "the benchmarks"), ("in_program", "the measurements under Wine")):
        if f"{part}_start" in load and f"{part}_end" in load:
            spans.append(f"{load[part + '_start']} and {load[part + '_end']} when {label} began and ended")
    if not spans:
        return ""
    return (f" Load average of the last minute (other work on the machine included) {'; '.join(spans)}, "
            f"on {os.cpu_count()} logical CPUs.")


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


REBUILD_PER_FLOOR_GOAL = 1.25
PER_PIXEL_PER_REBUILD_GOAL = 5.0


def raster_section(results):
    runs = load_median_runs(os.path.join(results, "map_bench.json"))
    if not runs:
        return []
    lines = ["## Map rebuild: `RebuildMapPixels`", "",
             "Against its floor, the gather: a loop that reads exactly the texel bytes the frame shows and writes "
             "every pixel, with the column offsets and row starts worked out before it is timed (checked once to "
             f"give the identical buffer). Goal: the rebuild at most {REBUILD_PER_FLOOR_GOAL}× the gather at every "
             "panel size and zoom, and below it where panel rows repeat a texel row (the rebuild copies those rows, "
             "the gather reads them again). Against the naive per-pixel rebuild that calls the inverse projection "
             "and both grid lookups for every pixel (checked once to give the identical buffer), goal: at least "
             f"{PER_PIXEL_PER_REBUILD_GOAL:.0f}× faster. Each of these two ratios is of calls alternated in one "
             "loop (rebuild, gather, gather, rebuild, ...; per-pixel, rebuild, rebuild, per-pixel, ...), so that "
             "the load of the shared machine falls on both sides alike. The fill (one value written to every "
             "pixel of the same buffer) is the store bandwidth, reported beside them and not a goal: at zoom 1 "
             "and 4 every frame reads megabytes of relief cache lines scattered over hundreds of texel rows, "
             "which no fill does.", "",
             "| panel | zoom | rows repeated | rebuild | gather floor | rebuild / floor | goal | | fill | per-pixel "
             f"| per-pixel / rebuild timed beside it (goal ≥ {PER_PIXEL_PER_REBUILD_GOAL:.0f}) |",
             "|---|---|---|---|---|---|---|---|---|---|---|"]
    sizes = []
    for name in runs:
        g = re.match(r"BM_RebuildMapPixels/(\d+)/(\d+)/(\d+)$", name)
        if g:
            sizes.append(tuple(int(v) for v in g.groups()))
    for w, h, zoom in sorted(sizes):
        arg = f"{w}/{h}/{zoom}"
        rebuild = runs[f"BM_RebuildMapPixels/{arg}"]
        fill = runs.get(f"BM_FillMapPixels/{arg}")
        naive = runs.get(f"BM_PerPixelRebuild/{arg}")
        if fill is None or naive is None or "floor" not in rebuild or "rebuild" not in naive:
            continue
        ours = real_time_ns(rebuild)
        floor = rebuild["floor"] * 1e9
        repeated = int(rebuild.get("repeated_rows", 0))
        ratio = ours / floor
        if repeated > 0:
            goal, ok = "< 1", ratio < 1
        else:
            goal, ok = f"≤ {REBUILD_PER_FLOOR_GOAL}", ratio <= REBUILD_PER_FLOOR_GOAL
        # The per-pixel rebuild against the rebuild timed beside it in the same loop.
        beside = naive["rebuild"] * 1e9
        speedup = real_time_ns(naive) / beside
        lines.append(f"| {w} × {h} | {zoom} | {repeated} of {int(rebuild.get('rows', h))} | {fmt_ns(ours)} | "
                     f"{fmt_ns(floor)} | {ratio:.2f} | {goal} | {verdict(ok)} | {fmt_ns(real_time_ns(fill))} | "
                     f"{fmt_ns(real_time_ns(naive))} | {speedup:.1f} ({verdict(speedup >= PER_PIXEL_PER_REBUILD_GOAL)}) |")
    return lines + [""]


NIGHT_PER_PLAIN_GOAL = 1.15


def night_section(results):
    runs = load_median_runs(os.path.join(results, "map_bench.json"))
    sizes = []
    for name in runs:
        g = re.match(r"BM_NightRebuild/(\d+)/(\d+)/(\d+)$", name)
        if g:
            sizes.append(tuple(int(v) for v in g.groups()))
    if not sizes:
        return []
    lines = ["## Map rebuild with light, the cells' light kept", "",
             "`RebuildMapPixels` with light on, the light of every cell in view already kept for the moment (the "
             "frames of a hover, of a zoom back or of a repaint), against the same rebuild with light off, "
             "alternated in one loop as above, on the same panels and views, with the Sun on the horizon of the "
             "view's centre so that the terminator crosses every view (checked once to give the buffer of a "
             "per-pixel rebuild that marches every pixel's cell by the definition). On this benchmark's grid of "
             "random cells, lit and unlit change from cell to cell. Goal of the night side's rebuild before the "
             f"map had cast shadows: at most {NIGHT_PER_PLAIN_GOAL}× the rebuild without light; the light of a "
             "kept cell is read for every pixel now, which the goal does not allow for (see the in-program drag "
             "figures for what it costs a frame).", "",
             "| panel | zoom | with light | without | ratio | goal |", "|---|---|---|---|---|---|"]
    for w, h, zoom in sorted(sizes):
        run = runs[f"BM_NightRebuild/{w}/{h}/{zoom}"]
        if "plain" not in run:
            continue
        night = real_time_ns(run)
        plain = run["plain"] * 1e9
        ratio = night / plain
        lines.append(f"| {w} × {h} | {zoom} | {fmt_ns(night)} | {fmt_ns(plain)} | {ratio:.2f} | "
                     f"{verdict(ratio <= NIGHT_PER_PLAIN_GOAL)} |")
    return lines + [""]


MAP_LIGHT_MS_GOAL = 100.0
MAP_LIGHT_PLAIN_OVER_FAST_GOAL = 10.0


def map_light_section(results):
    runs = load_median_runs(os.path.join(results, "map_light_bench.json"))
    if not runs:
        return []
    txt = os.path.join(results, "map_light_bench.txt")
    views = {}
    if os.path.exists(txt):
        for line in open(txt):
            g = re.match(r"map light (\d+)x(\d+) zoom (\S+) \((.*)\): (\d+) cells, (\d+) lit \((\d+) with the Sun "
                         r"below their plane\), (\d+) unlit with it above; (\d+) differ", line)
            if g:
                views[(g.group(1), g.group(2), g.group(3))] = g
    lines = ["## The map's light for one moment: `RebuildMapPixels` at a new moment", "",
             "On the real elevation grid (or the tests' synthetic one when the build has none): the rebuild of the "
             "map raster at a moment whose light is not kept yet, so that every cell in view is lit by the ray "
             "from its centre at its own elevation (the fast march), on as many workers as the program starts on "
             "this machine (the calling thread and up to 7 threads), against the plain march (`PointLightPlain`, "
             "the definition) of every cell in view on one thread. The cells' light is checked against the plain "
             "march cell for cell before the timings. Beside them: the same rebuild on one thread, and the "
             f"rebuild with light off. Goals at 760 × 292, zoom 1 (every pixel a distinct cell): at most "
             f"{MAP_LIGHT_MS_GOAL:.0f} ms and at least {MAP_LIGHT_PLAIN_OVER_FAST_GOAL:.0f}× faster than the "
             "plain march; the other views are reported. The light kept for the whole grid is "
             "4,147,200 bytes (2 bits a cell).", "",
             "| panel | zoom | view | cells (lit; lit below the plane; unlit above it) | workers | rebuild | goal "
             "| one thread | plain march | plain / rebuild | goal | light off | differ |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for name, run in sorted(runs.items(), key=lambda kv: int(re.match(r"BM_MapLight/(\d+)", kv[0]).group(1))
                            if re.match(r"BM_MapLight/(\d+)", kv[0]) else 0):
        g = re.match(r"BM_MapLight/(\d+)", name)
        if not g or "plain_ms" not in run:
            continue
        ms = real_time_ns(run) / 1e6
        ratio = run["plain_over_fast"]
        v = None
        for key, m in views.items():
            if int(m.group(5)) == int(run.get("cells", -1)):
                v = m
        panel = f"{v.group(1)} × {v.group(2)}" if v else ""
        zoom = v.group(3) if v else ""
        first = v is not None and v.group(1) == "760" and v.group(3) == "1"
        cells = (f"{int(run['cells'])} ({v.group(6)}; {v.group(7)}; {v.group(8)})" if v else f"{int(run['cells'])}")
        goal_ms = f"≤ {MAP_LIGHT_MS_GOAL:.0f} ms ({verdict(ms <= MAP_LIGHT_MS_GOAL)})" if first else ""
        goal_ratio = (f"≥ {MAP_LIGHT_PLAIN_OVER_FAST_GOAL:.0f} ({verdict(ratio >= MAP_LIGHT_PLAIN_OVER_FAST_GOAL)})"
                      if first else "")
        differ = int(run.get("differ", 0))
        lines.append(f"| {panel} | {zoom} | {v.group(4) if v else ''} | {cells} | {int(run.get('workers', 1))} | "
                     f"{ms:.1f} ms | {goal_ms} | {run['one_thread_ms']:.1f} ms | {run['plain_ms']:.0f} ms | "
                     f"{ratio:.1f} | {goal_ratio} | {run['light_off_ms']:.2f} ms | {differ} ({verdict(differ == 0)}) |")
GLOBE_PER_MAP_GOAL = 3.0


def globe_section(results):
    runs = load_median_runs(os.path.join(results, "globe_bench.json"))
    sizes = sorted({tuple(int(v) for v in g.groups()) for g in
                    (re.match(r"BM_GlobeRebuild/(\d+)/(\d+)/(\d+)/1$", name) for name in runs) if g})
    if not sizes:
        return []
    lines = ["## Globe rebuild: `RebuildMapPixels` in the globe view", "",
             "The globe's rebuild against the map's rebuild of the same panel and zoom, alternated in one loop "
             "(globe, map, map, globe, ...), centre 37.25° E 12.5° S, so that at zoom 1 the limb and the "
             "antimeridian are in the panel (`benchmarks/globe_bench.cpp`). The globe's rows are rastered on 1 "
             "thread, on 2, and on as many as the program gives them on this machine (`GlobeWorkers`: a thread for "
             "every 16 Ki pixels, up to 8 and the processors; the number in brackets); as in the program, the "
             "threads beside the calling one are started once and kept for the next rebuilds. The map's rebuild "
             "runs on its one thread in every row of the tables, and each ratio is against the map's figure "
             "measured beside it (the map column shows the one of the 1-thread run). With light on, the Sun is on "
             "the horizon of the view's centre and the light of every cell in view is kept (the frames of a pan or "
             "a hover); the map beside it is the map's rebuild with light on. Before any timing the globe's buffer "
             "is checked to be the per-pixel inverse's exactly (`GlobePixelsDirect`: the inverse projection with "
             "its asin, atan2, sines and cosines evaluated for every pixel on its own), at every panel and zoom, "
             "light off and on, on 1 thread and on the program's threads, at this centre, on each pole, next to the "
             "north pole across 180° and on the antimeridian. Goal: at most "
             f"{GLOBE_PER_MAP_GOAL:g}× the map's rebuild. The per-pixel inverse is timed beside the globe's rebuild "
             "on 1 thread in a loop of its own.", ""]
    header = ["| panel | zoom | map | globe, 1 thread (n) | globe / map | globe, 2 threads (n) | globe / map "
              "| globe, program's threads (n) | globe / map | per-pixel inverse | per-pixel / globe on 1 thread |",
              "|---|---|---|---|---|---|---|---|---|---|---|"]
    summary = []
    for lit, title in (("", "Light off:"), ("Lit", "Light on, the cells' light kept (the map's rebuild with "
                                                    "light on beside it):")):
        met = {1: 0, 2: 0, 0: 0}
        rows = []
        for w, h, zoom in sizes:
            cells = []
            for threads in (1, 2, 0):
                run = runs.get(f"BM_Globe{lit}Rebuild/{w}/{h}/{zoom}/{threads}")
                if run is None or "map" not in run:
                    cells = []
                    break
                cells.append((threads, real_time_ns(run), run["map"] * 1e9, int(run.get("threads", threads))))
            if not cells:
                continue
            row = f"| {w} × {h} | {zoom} | {fmt_ns(cells[0][2])} |"
            for threads, globe, flat, n in cells:
                ok = globe / flat <= GLOBE_PER_MAP_GOAL
                met[threads] += ok
                row += f" {fmt_ns(globe)} ({n}) | {globe / flat:.2f} {verdict(ok)} |"
            direct = runs.get(f"BM_Globe{lit}PerPixel/{w}/{h}/{zoom}/1")
            if direct is not None and "globe" in direct:
                row += f" {fmt_ns(real_time_ns(direct))} | {real_time_ns(direct) / (direct['globe'] * 1e9):.1f} |"
            else:
                row += " | |"
            rows.append(row)
        if rows:
            lines += [title, ""] + header + rows + [""]
            summary.append(f"light {'on' if lit else 'off'} at {met[0]} of the {len(rows)} panels and zooms on the "
                           f"program's threads, {met[2]} on 2 threads and {met[1]} on 1")
    if summary:
        lines += [f"The goal is met with {'; with '.join(summary)}.", ""]
    return lines


# A frame at the fastest rate the program reaches under Wine (100 frames/s dragging the map,
# docs/PERFORMANCE.md's in-program figures): the look-ups that run between two frames must
# stay a small part of it.
FRAME_NS = 10e6
GAZETTEER_FRAME_SHARE_GOAL = 0.05


def gazetteer_section(results):
    m = load_medians(os.path.join(results, "gazetteer_bench.json"))
    if not m:
        return []
    lines = ["## Names: `FindFeatureByName`, `FeaturesCrossed`, `FeatureHolding`", "",
             "On the real gazetteer (9,007 features). Each beside a brute-force reference over all of them that gives "
             "the same answer (checked before the timings): the binary search against a scan that folds every name "
             "(97 queries: every 97th name folded, and four that match nothing), and the crossings of the longest path "
             "(Copernicus to its antipode: 5761 samples, 180° of arc) against the sampler's own samples tested "
             "against every circle of 5 km or more. Goals: faster than the reference, and at most "
             f"{GAZETTEER_FRAME_SHARE_GOAL:.0%} of a {FRAME_NS / 1e6:.0f} ms frame (100 frames/s, the fastest rate "
             "the program paints at under Wine).", "",
             "| work | ours | brute force | ours / brute force (goal < 1) | share of a frame |", "|---|---|---|---|---|"]
    for label, ours_name, ref_name in (("a name looked up", "BM_FindFeatureByName", "BM_FindFeatureByScan"),
                                       ("the crossings of the longest path", "BM_FeaturesCrossed",
                                        "BM_FeaturesCrossedBySamples"),
                                       ("the smallest feature holding a point", "BM_FeatureHolding", None)):
        ours = m.get(ours_name)
        if ours is None:
            continue
        ref = m.get(ref_name) if ref_name else None
        ratio = f"{ours / ref:.5f} ({verdict(ours < ref)})" if ref else "(no reference)"
        share = ours / FRAME_NS
        lines.append(f"| {label} | {fmt_ns(ours)} | {fmt_ns(ref) if ref else ''} | {ratio} | "
                     f"{share:.3%} ({verdict(share <= GAZETTEER_FRAME_SHARE_GOAL)}) |")
    txt = os.path.join(results, "gazetteer_bench.txt")
    if os.path.exists(txt):
        lines += ["", "Agreement with the references:", ""]
        for line in open(txt):
            g = re.match(r"agreement lookup queries=(\d+) differing=(\d+)", line)
            if g:
                lines.append(f"- names: {g.group(1)} queries, {g.group(2)} answered differently "
                             f"({verdict(g.group(2) == '0')}).")
            g = re.match(r"agreement crossings samples=(\d+) arc_deg=(\S+) crossed=(\d+) reference=(\d+) same=(\d) "
                         r"max_distance_difference_km=(\S+) half_step_km=(\S+)", line)
            if g:
                lines.append(f"- crossings: {g.group(1)} samples over {g.group(2)}°, {g.group(3)} features crossed, "
                             f"{g.group(4)} by the samples, the same ones in the same order "
                             f"({verdict(g.group(5) == '1')}); closest approaches within {g.group(6)} km of the "
                             f"nearest sample (half a step: {g.group(7)} km).")
    return lines + [""]


def frame_section(results):
    m = load_medians(os.path.join(results, "frame_bench.json"))
    if not m:
        return []
    lines = ["## Frame geometry (per-frame work that is not cached)", "", "| work | time |", "|---|---|"]
    for name, t in sorted(m.items()):
        lines.append(f"| `{name}` | {fmt_ns(t)} |")
    return lines + [""]


SUN_GRAZING_MS_GOAL = 20.0
SUN_HIGH_MS_GOAL = 2.0
SUN_PLAIN_OVER_FAST_GOAL = 10.0
SUN_MOMENTS = ("2026-12-18 12:00", "2017-07-14 02:40", "2020-09-13 12:26", "2023-11-14 22:13")


def sunlight_section(results):
    runs = load_median_runs(os.path.join(results, "sun_bench.json"))
    if not runs:
        return []
    txt = os.path.join(results, "sun_bench.txt")
    agreement = {}
    grid = "real"
    if os.path.exists(txt):
        for line in open(txt):
            g = re.match(r"sun agreement: (\S+) (\d+) \((\S+) grid\): (\d+) samples, Sun (\S+) to (\S+) deg, "
                         r"(\d+) lit, (\d+) in shadow, (?:\d+ at night, )?(\d+) differ", line)
            if g:
                agreement[(g.group(1), g.group(2))] = g
                grid = g.group(3)
    lines = ["## Light of a profile: `ComputeProfileSun`", "",
             f"On the {grid} elevation grid, the longest profile (5761 samples), at four moments (UTC). Grazing: the "
             "179.99° transect along the great circle tilted 2° from the terminator, the Sun between 0° and 2° above "
             "every sample. Below: the same on the night side, the Sun between 0° and 2° below every sample, whose "
             "rays are marched too (the ray alone decides the light). High: 5761 samples over the 140° of a great "
             "circle centred on the subsolar point, the Sun 20° or more above every one (a path of 180° cannot have "
             "that, its ends being antipodes). The fast march against the plain march of every step "
             "(`SampleSunPlain`, the definition), both in every iteration of one loop; the two agree sample for "
             "sample (checked before the timings). Goals: grazing at most "
             f"{SUN_GRAZING_MS_GOAL:.0f} ms and at least {SUN_PLAIN_OVER_FAST_GOAL:.0f}× faster than the plain "
             f"march; high at most {SUN_HIGH_MS_GOAL:.0f} ms; below held to the grazing time, its ratio reported (most "
             "of its rays meet the ground within a few steps, where the plain march is quick too).", "",
             "| Sun | moment | lit / in shadow / at night | fast | goal | plain | plain / fast | goal | agreement |",
             "|---|---|---|---|---|---|---|---|---|"]
    for kind, name, ms_goal in (("grazing", "BM_SunGrazing", SUN_GRAZING_MS_GOAL),
                                ("below", "BM_SunBelow", SUN_GRAZING_MS_GOAL),
                                ("high", "BM_SunHigh", SUN_HIGH_MS_GOAL)):
        for arg in range(len(SUN_MOMENTS)):
            run = runs.get(f"{name}/{arg}/iterations:{50 if kind == 'high' else 20}")
            if run is None:
                run = next((r for n, r in runs.items() if n.startswith(f"{name}/{arg}/")), None)
            if run is None or "plain_over_fast" not in run:
                continue
            fast_ms = real_time_ns(run) / 1e6
            ratio = run["plain_over_fast"]
            if kind == "grazing":
                ratio_goal = f"≥ {SUN_PLAIN_OVER_FAST_GOAL:.0f} ({verdict(ratio >= SUN_PLAIN_OVER_FAST_GOAL)})"
            else:
                ratio_goal = ""
            a = agreement.get((kind, str(arg)))
            agree = f"{a.group(9)} of {a.group(4)} differ ({verdict(a.group(9) == '0')})" if a else ""
            lines.append(f"| {kind} | {SUN_MOMENTS[arg]} | {int(run.get('lit', 0))} / {int(run.get('shadow', 0))} / "
                         f"{int(run.get('night', 0))} | "
                         f"{fast_ms:.2f} ms | ≤ {ms_goal:.0f} ms ({verdict(fast_ms <= ms_goal)}) | "
                         f"{run['plain_ms']:.2f} ms | {ratio:.1f} | {ratio_goal} | {agree} |")
    build = runs.get("BM_SunMaximaBuild")
    if build:
        lines += ["", f"The block maxima the fast march reads ({build.get('bytes', 0) / 1e6:.2f} MB) are built once, "
                  f"at the first light of a run: {real_time_ns(build) / 1e6:.2f} ms."]
    return lines + [""]


EARTH_PROFILE_MS_GOAL = 20.0
LIGHT_CHANGE_MS_GOAL = 5.0
SPAN_GOALS = {0: ("100-sample transect near the south pole", 8760, 1000.0), 1: ("longest profile", 709, 2000.0)}
SPAN_PLAIN_OVER_FAST_GOAL = 20.0
LIGHT_CHANGE_PLACES = ("polar rim (137.49° W, 89.46° S)", "crater floor (11.36° W, 43.31° S)", "equator (0°, 0°)",
                       "polar slope (22.67° E, 86.26° S)")


def light_over_time_section(results):
    runs = load_median_runs(os.path.join(results, "light_over_time_bench.json"))
    if not runs:
        return []
    txt = os.path.join(results, "light_over_time_bench.txt")
    earth, change, span = {}, {}, {}
    grid = "real"
    if os.path.exists(txt):
        for line in open(txt):
            g = re.match(r"earth agreement: (\d+) \((\S+) grid\): (\d+) samples, (\d+) in view, (\d+) differ", line)
            if g:
                earth[g.group(1)] = g
                grid = g.group(2)
            g = re.match(r"change agreement: (.+) ([+-]\d) \((\S+) grid\): (.+) after (\S+) h, (\S+)", line)
            if g:
                change[(g.group(1), g.group(2))] = g
            g = re.match(r"span agreement: (\d+) (\d+) \((\S+) grid\): (\d+) samples x (\d+) h, (\d+) compared, "
                         r"sunlit (\S+) to (\S+) %, (\d+) differ", line)
            if g:
                span[(g.group(1), g.group(2))] = g
    lines = ["## The Earth and the light over time: `ComputeProfileEarth`, `NextLightChange`, `ComputeSpanStats`", "",
             f"On the {grid} elevation grid (`benchmarks/light_over_time_bench.cpp`).", "",
             "The Earth's light of the longest profile (5761 samples, the 179.99° of the great circle tilted 2° from "
             "the Earth's horizon, so the Earth stands between 0° and 2° above every sample), against the plain "
             "march of every sample (`SampleEarthPlain`), both in every iteration; they agree sample for sample. "
             f"Goal: at most {EARTH_PROFILE_MS_GOAL:.0f} ms, identical to the plain march.", "",
             "| moment | in view | fast | goal | plain | plain / fast | agreement |", "|---|---|---|---|---|---|---|"]
    for arg, moment in enumerate(("2026-12-18 12:00", "2020-09-13 12:26")):
        run = next((r for n, r in runs.items() if n.startswith(f"BM_EarthProfile/{arg}/")), None)
        if run is None or "plain_over_fast" not in run:
            continue
        ms = real_time_ns(run) / 1e6
        a = earth.get(str(arg))
        agree = f"{a.group(5)} of {a.group(3)} differ ({verdict(a.group(5) == '0')})" if a else ""
        lines.append(f"| {moment} | {int(run.get('in_view', 0))} | {ms:.2f} ms | ≤ {EARTH_PROFILE_MS_GOAL:.0f} ms "
                     f"({verdict(ms <= EARTH_PROFILE_MS_GOAL)}) | {run['plain_ms']:.2f} ms | "
                     f"{run['plain_over_fast']:.1f} | {agree} |")
    lines += ["", "The next change of light of one sample from 2026-12-18 12:00 UTC, both ways, against the plain "
              "hour-then-minute search (`NextLightChangePlain`). The worst samples are those lit (or dark) through all "
              "of the 30 days, for every one of the 720 hours is computed (the Sun's position and the ray) and the "
              "search ends with no change: a rim near the south pole, and the polar slope, the slowest of 600 "
              "random samples (300 near the south pole, 150 near the north pole, 150 anywhere) searched from the "
              f"same moment. Goal: at most {LIGHT_CHANGE_MS_GOAL:.0f} ms for the worst "
              "sample, equal to the plain search.", "",
              "| sample | way | change | fast | goal | plain | plain / fast | agreement |",
              "|---|---|---|---|---|---|---|---|"]
    for p, place in enumerate(LIGHT_CHANGE_PLACES):
        for d, way in ((0, "+1"), (1, "-1")):
            run = next((r for n, r in runs.items() if n.startswith(f"BM_NextLightChange/{p}/{d}/")), None)
            if run is None or "plain_over_fast" not in run:
                continue
            ms = real_time_ns(run) / 1e6
            a = change.get((place.split(" (")[0], way))
            found = f"{a.group(4)} after {a.group(5)} h" if a else ""
            agree = verdict(a.group(6) == "agree") if a else ""
            lines.append(f"| {place} | {'later' if d == 0 else 'earlier'} | {found} | {ms:.2f} ms | "
                         f"≤ {LIGHT_CHANGE_MS_GOAL:.0f} ms ({verdict(ms <= LIGHT_CHANGE_MS_GOAL)}) | "
                         f"{run['plain_ms']:.2f} ms | {run['plain_over_fast']:.1f} | {agree} |")
    lines += ["", "The statistics over a span from 2027-01-01 00:00 UTC: the positions of every hour (`PlaceSpanMoments` "
              "in parts of `SPAN_MOMENT_ITEM_HOURS`, timed with the rest), then the samples in work items of `SPAN_ITEM_SAMPLES` run by 1, 2 and all "
              "threads of the machine (std::thread), against the plain per-hour loop (`ComputeSpanStatsPlain`: "
              "SunAt, EarthAt and the plain marches for every sample and hour) on as many threads. The plain loop "
              "would take minutes: it runs on every 20th sample of the transect and every 100th of the longest "
              "profile, and its work (the time of its items together) is scaled to all samples and shared evenly by the threads; on those samples the two agree exactly (checked "
              "on the timed run's results). Goals: the transect over 8,760 h at most 1 s on 2 threads, the longest profile "
              f"over 709 h at most 2 s on 2 threads, both at least {SPAN_PLAIN_OVER_FAST_GOAL:.0f}× faster than the "
              "plain loop on as many threads.", "",
              "| profile | hours | threads | fast | goal | plain (scaled) | plain / fast | goal | sunlit | agreement |",
              "|---|---|---|---|---|---|---|---|---|---|"]
    span_runs = sorted(((int(n.split("/")[1]), int(n.split("/")[2]), r) for n, r in runs.items()
                        if n.startswith("BM_SpanStats/")), key=lambda x: (x[0], x[1]))
    for which, threads, run in span_runs:
        if "plain_over_fast" not in run:
            continue
        name, hours, ms_goal = SPAN_GOALS[which]
        ms = real_time_ns(run) / 1e6
        ratio = run["plain_over_fast"]
        goal = f"≤ {ms_goal / 1000:.0f} s ({verdict(ms <= ms_goal)})" if threads == 2 else ""
        ratio_goal = f"≥ {SPAN_PLAIN_OVER_FAST_GOAL:.0f} ({verdict(ratio >= SPAN_PLAIN_OVER_FAST_GOAL)})"
        a = span.get((str(which), str(threads)))
        sunlit = f"{a.group(7)} to {a.group(8)} %" if a else ""
        agree = f"{a.group(9)} of {a.group(6)} differ ({verdict(a.group(9) == '0')})" if a else ""
        lines.append(f"| {name} ({int(run.get('samples', 0))} samples) | {hours} | {threads} | {ms:.0f} ms | {goal} | "
                     f"{run['plain_s']:.2f} s | {ratio:.1f} | {ratio_goal} | {sunlit} | {agree} |")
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


def previous_sections(output):
    """The sections of the report already at `output`, by heading, and the line that says when it
    was measured: what a run of only some benchmarks carries over."""
    sections, measured = {}, ""
    if not os.path.exists(output):
        return sections, measured
    heading = None
    for line in open(output).read().split("\n"):
        if line.startswith("Measured ") and heading is None:
            measured = line
        if line.startswith("## "):
            heading = line
            sections[heading] = []
        if heading is not None:
            sections[heading].append(line)
    return sections, measured


def carried(previous, prefix):
    """The previous report's section whose heading starts with prefix, as it was."""
    for heading, body in previous.items():
        if heading.startswith(prefix):
            while body and body[-1] == "":
                body = body[:-1]
            return body + [""]
    return []


def main():
    results, output = sys.argv[1], sys.argv[2]
    previous, previous_measured = previous_sections(output)
    stamp = datetime.now(timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    measured = f"Measured {stamp} on: {machine()}.{load_text(results)}"
    # A section this run has no results for (a run of only some benchmarks) keeps the previous
    # report's figures and the line that says when they were measured; the sections this run
    # measured then say so themselves.
    parts = []
    for section, prefix in ((raster_section, "## Map rebuild: "), (night_section, "## Map rebuild with light"),
                            (map_light_section, "## The map's light for one moment"),
                            (globe_section, "## Globe rebuild: "), (transect_section, "## Profile: "), (frame_section, "## Frame geometry"),
                            (gazetteer_section, "## Names: "), (sunlight_section, "## Light of a profile: "),
                            (light_over_time_section, "## The Earth and the light over time")):
        fresh = section(results)
        parts.append((fresh, True) if fresh else (carried(previous, prefix), False))
    in_program = "## In the real program"
    if os.path.exists(os.path.join(results, "in_program.json")) or not carried(previous, in_program):
        parts.append((in_program_section(results), os.path.exists(os.path.join(results, "in_program.json"))))
    else:
        parts.append((carried(previous, in_program), False))
    some_carried = previous_measured and any(part and not fresh for part, fresh in parts)
    lines = ["# Performance", "",
             "Made by `scripts/benchmark.sh` (Google Benchmark, native Release build; medians of repeated runs). "
             "The machines are shared and noisy, so every goal on time is a ratio of two figures measured side by side "
             "in the same run, never an absolute time; the goals on memory compare with a bare program measured "
             "in the same run.", "",
             previous_measured if some_carried else measured, ""]
    for part, fresh in parts:
        if some_carried and fresh and part:
            part = part[:2] + [f"This section alone: {measured[0].lower()}{measured[1:]}", ""] + part[2:]
        lines += part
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
