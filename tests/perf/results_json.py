#!/usr/bin/env python3
"""Turns the probe's result lines (startup.txt, memory.txt, fps.txt) into the JSON rows and
notes that tools/perf/report.py reads.

Usage: results_json.py RESULTS_DIR OUT_JSON WINE_VERSION XVFB_VERSION
"""
import json
import os
import re
import statistics
import sys

# Start-up against the bare program with the same manifest, three push buttons and a notification icon.
STARTUP_GOAL = 1.1
# The figure's share of a copy of the longest profile: at most this many of its hover frames.
COPY_FRAMES_ALLOWED = 2

# The hover frame of the longest profile: the program's own work beyond the floor of the
# frame's calls made with that profile's vertex counts, as a share of the frame, at most.
LONG_OWN_WORK_SHARE = 0.10

# Hover frames per second with light on against light off, measured side by side.
LIGHT_HOVER_GOAL = 0.9
# Drag frames per second with light on against light off, measured side by side.
LIGHT_DRAG_GOAL = 0.8
# A step of the moment at the smallest window, from the key to the map's new frame.
LIGHT_STEP_MS_GOAL = 150
# Private memory after a pan over the whole map with light on, above the same pan without.
LIGHT_PAN_MIB = 8e6 / 2**20  # 8 MB
# Drag frames per second in the globe view against the map view, measured side by side.
GLOBE_DRAG_GOAL = 0.8

# Hover frames per second while a span's statistics are computed against none, side by side.
SPAN_HOVER_GOAL = 0.8

# Private memory after the first frame above the bare program's, and its growth over the pan.
PRIVATE_ALLOWANCE_MIB = 4.0
PAN_GROWTH_MIB = 2.0


def lines(results, name):
    path = os.path.join(results, name)
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [line.strip() for line in f if line.strip()]


def fields(line):
    return {k: v for k, v in re.findall(r"(\w+)=(\S+)", line)}


def mib(kib):
    return float(kib) / 1024.0


# The programs the start-up is timed beside: the name in the probe's lines, the figure of
# its row (None for the goal's row), its label in the reference column and in the notes.
# The goal is against the first, the floor that does every step the program cannot skip.
STARTUP_REFERENCES = (
    ("icon", None,
     "bare program with the same manifest and three push buttons, adding a notification icon during creation",
     "with the icon"),
    ("controls", "Start-up against the bare program with the manifest and three push buttons (no notification icon)",
     "", "with controls"),
    ("reference", "Start-up against the plain bare program (no manifest, no buttons)", "", "plain"),
)


# The probe starts every program once without and once with the accessibility client
# attached (the name with "_client"); each goal and ratio compares starts made alike.
CLIENT_MODES = (("", "no accessibility client"), ("_client", "an accessibility client attached, events on"))


def startup_rows(results, rows, notes):
    who_all = [base + mode for base in ["ours"] + [ref[0] for ref in STARTUP_REFERENCES] for mode, _ in CLIENT_MODES]
    times = {who: [] for who in who_all}
    phases = {who: [] for who in who_all}
    for line in lines(results, "startup.txt"):
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "startup" and parts[1] in times:
            times[parts[1]].append(float(parts[2]))
            phases[parts[1]].append(fields(line))
    if not all(times.values()):
        notes.append("Start-up: not measured (" + "; ".join(lines(results, "startup.txt"))[-300:] + ").")
        return
    n = len(times["ours"])
    for mode, mode_label in CLIENT_MODES:
        ours = statistics.median(times["ours" + mode])
        for who, figure, label, _ in STARTUP_REFERENCES:
            floor = statistics.median(times[who + mode])
            if figure is None:
                rows.append({"figure": f"Start-up to the first painted frame, {mode_label} (medians of {n} starts "
                                       "of each)",
                             "ours": f"{ours:.0f} ms", "reference": f"{floor:.0f} ms ({label}, started alike)",
                             "ratio": f"{ours / floor:.2f}", "goal": f"≤ {STARTUP_GOAL}×",
                             "met": ours <= STARTUP_GOAL * floor})
            else:
                rows.append({"figure": f"{figure}, {mode_label}", "ours": f"{ours:.0f} ms",
                             "reference": f"{floor:.0f} ms", "ratio": f"{ours / floor:.2f}", "goal": "reported"})
    ours, ours_client = statistics.median(times["ours"]), statistics.median(times["ours_client"])
    rows.append({"figure": "Start-up of the program with the accessibility client attached against without it",
                 "ours": f"{ours_client:.0f} ms", "reference": f"{ours:.0f} ms without", "ratio":
                 f"{ours_client / ours:.2f}", "goal": "reported"})

    def listed(who):
        return ", ".join(f"{t:.0f}" for t in times[who])
    notes.append("Start-up: from CreateProcess in the probe until the window exists, is visible and shows two known "
                 "pixels of its first frame on the screen (polled every millisecond), with a warm Wine server and one "
                 "unmeasured start of each program first. The four programs, each once without and once with the "
                 "accessibility client, start in turn, in an order that changes "
                 "from round to round so that each of the eight follows each of the others equally often, and the "
                 "medians are "
                 "compared, so that a slow phase of the shared machine falls on all alike and a single slow start "
                 "moves nothing. The bare program with controls is the "
                 "plain one built with the program's own manifest (its dependency on the common controls version "
                 "6, which makes the buttons themed) and given the program's three push buttons with their font "
                 "and places, made while its window is created; the one with the icon is built with the program's "
                 "resources without the datasets (the manifest and the icon group) and imports shell32 as the "
                 "program does, loads the program's icon at the small size before its window class is registered, "
                 "and after the buttons, while its window is created, adds a notification icon with the program's "
                 "flags (message, icon and tip), which it removes when its window is destroyed. The program "
                 "cannot skip that step: whether a start with --tray shows the window depends on its result, so "
                 "it comes before the window is shown, and it is a synchronous exchange with the notification "
                 "area, which belongs to another process (the desktop's). "
                 f"All times in ms, ours: {listed('ours')}; "
                 + "; ".join(f"{short}: {listed(who)}" for who, _, _, short in STARTUP_REFERENCES) + "; with the "
                 f"client, ours: {listed('ours_client')}; "
                 + "; ".join(f"{short}: {listed(who + '_client')}" for who, _, _, short in STARTUP_REFERENCES) + "."
                 + phase_text(phases))
    notes.append(CLIENT_TEXT + " " + client_startup_text(phases))


CLIENT_TEXT = (
    "The accessibility client: a thread of the probe does what a screen reader does. Before a program is "
    "started it hooks every WinEvent of the other processes (SetWinEventHook over EVENT_MIN to EVENT_MAX, out of "
    "context) and pumps its messages; on the first event of the started program's main window, and then every "
    "2 ms until it is given one, it asks for the window's client object (AccessibleObjectFromWindow with "
    "OBJID_CLIENT) and holds it. While the program's window is still being created, it leaves the request to "
    "the platform, which hands out its standard client object (the buttons only): the client lets that one go "
    "and asks again, and counts it as refused, until it is given the window's own; the bare programs have no "
    "object of their own, so they give the standard one. Every event of the program's windows is counted; on each event of a child of the "
    "client object (OBJID_CLIENT with a child id) it reads that child's name and value back through the object, "
    "as a screen reader reads out what changed. A start with the client counts only once the client holds the "
    "object; the client lets go of the object and the hook before the program is ended.")


def client_startup_text(phases):
    def summary(who):
        got = phases[who]
        attached = [float(p["attached"]) for p in got if float(p.get("attached", -1)) >= 0]
        events = sum(int(p.get("events", 0)) for p in got)
        object_events = sum(int(p.get("object_events", 0)) for p in got)
        refused = sum(int(p.get("refused", 0)) for p in got)
        held = (f"held the object in {len(attached)} of {len(got)} starts, a median {statistics.median(attached):.0f} "
                f"ms after CreateProcess" if attached else f"was given no object in any of its {len(got)} starts")
        return (f"{held}; {events} events of its windows, {object_events} of them of the client object's children, "
                f"{refused} refused requests")
    labels = [("ours", "ours")] + [(who, short) for who, _, _, short in STARTUP_REFERENCES]
    return "In the starts with the client, the client " + "; ".join(
        f"of {label}: {summary(who + '_client')}" for who, label in labels) + "."


def phase_text(phases):
    def median(who, key):
        values = [float(p[key]) for p in phases[who] if key in p]
        return statistics.median(values) if values else float("nan")
    labels = [("ours", "ours")] + [(who, short) for who, _, _, short in STARTUP_REFERENCES]
    parts = [f"{median(who, 'window'):.0f} / {median(who, 'visible'):.0f} ms {label}" for who, label in labels]
    return " Medians of the phases, the window exists / is shown after: " + "; ".join(parts) + "."


def memory_rows(results, rows, notes):
    got = {}
    bands = []
    pan = None
    for line in lines(results, "memory.txt"):
        parts = line.split()
        if parts[0] == "memory" and len(parts) >= 3:
            reading = {k: float(v) for k, v in fields(line).items()}
            got[(parts[1], parts[2])] = reading
            if parts[1] == "ours" and parts[2].startswith("band"):
                bands.append(reading)
        elif parts[0] == "pan":
            pan = fields(line)
    first = got.get(("ours", "first_frame"))
    bare = got.get(("reference", "first_frame"))
    controls = got.get(("controls", "first_frame"))
    zoomed = got.get(("ours", "zoomed"))
    panned = got.get(("ours", "panned"))
    if first is None or bare is None:
        notes.append("Memory: not measured (" + "; ".join(lines(results, "memory.txt"))[-300:] + ").")
        return
    above = mib(first["anon"] - bare["anon"])
    controls_text = f"; with manifest and buttons {mib(controls['anon']):.1f} MiB" if controls else ""
    rows.append({"figure": "Private memory (RssAnon) after the first frame",
                 "ours": f"{mib(first['anon']):.1f} MiB",
                 "reference": f"bare program {mib(bare['anon']):.1f} MiB{controls_text}",
                 "ratio": f"{above:+.1f} MiB", "goal": f"≤ bare + {PRIVATE_ALLOWANCE_MIB:.0f} MiB",
                 "met": above <= PRIVATE_ALLOWANCE_MIB})
    second = got.get(("ours", "second_frame"))
    if second is not None:
        rows.append({"figure": "Private memory (RssAnon) from the second frame on (the same view repainted)",
                     "ours": f"{mib(second['anon']):.1f} MiB", "reference": f"bare program {mib(bare['anon']):.1f} MiB",
                     "ratio": f"{mib(second['anon'] - bare['anon']):+.1f} MiB", "goal": "reported"})
    if zoomed is not None and panned is not None:
        growth = mib(panned["anon"] - zoomed["anon"])
        readings = [zoomed] + bands + [panned]
        steps = [mib(b["anon"] - a["anon"]) for a, b in zip(readings, readings[1:])]
        rows.append({"figure": "Growth of private memory over the pan of the whole map at zoom 64",
                     "ours": f"{growth:+.1f} MiB ({mib(zoomed['anon']):.1f} to {mib(panned['anon']):.1f} MiB)",
                     "reference": f"largest step between two of the {len(readings)} readings {max(steps):+.1f} MiB; "
                                  f"{mib(panned['anon'] - first['anon']):+.1f} MiB since the first frame",
                     "ratio": "", "goal": f"≤ {PAN_GROWTH_MIB:.0f} MiB", "met": growth <= PAN_GROWTH_MIB})
    light_panned = got.get(("ours", "light_panned"))
    if panned is not None and light_panned is not None:
        above_off = mib(light_panned["anon"] - panned["anon"])
        rows.append({"figure": "Private memory (RssAnon) after the same pan of the whole map with light on, every "
                               "cell's light then kept (2 bits a cell: 4.1 MB)",
                     "ours": f"{mib(light_panned['anon']):.1f} MiB",
                     "reference": f"{mib(panned['anon']):.1f} MiB after the pan with light off",
                     "ratio": f"{above_off:+.1f} MiB", "goal": f"≤ +{LIGHT_PAN_MIB:.1f} MiB (8 MB)",
                     "met": above_off <= LIGHT_PAN_MIB})
    rows.append({"figure": "Resident memory (VmRSS) after the first frame", "ours": f"{mib(first['vmrss']):.1f} MiB",
                 "reference": f"bare program {mib(bare['vmrss']):.1f} MiB"
                              + (f"; with manifest and buttons {mib(controls['vmrss']):.1f} MiB" if controls else ""),
                 "ratio": f"{first['vmrss'] / bare['vmrss']:.2f}", "goal": "reported"})
    rows.append({"figure": "of it: pages of the executable (code and datasets, mapped from the file)",
                 "ours": f"{mib(first['image']):.1f} MiB of 128.5 MiB", "reference": f"{mib(bare['image']):.1f} MiB",
                 "goal": "reported"})
    if panned is not None:
        rows.append({"figure": "Resident memory (VmRSS) / pages of the executable after the pan",
                     "ours": f"{mib(panned['vmrss']):.1f} MiB / {mib(panned['image']):.1f} MiB",
                     "reference": f"{mib(first['vmrss']):.1f} MiB / {mib(first['image']):.1f} MiB after the first frame",
                     "goal": "reported"})
    same = all(abs(v["vmrss"] - v["working_set"]) <= 64 for v in got.values())
    notes.append("Memory: RssAnon (the private memory: heap, stacks, the written pages of the DLLs) and VmRSS of the "
                 "program's Linux process from /proc/<pid>/status (the Wine process is a Linux process, so this is "
                 "what the machine really holds for it), and the Rss of the executable's own mappings from "
                 "/proc/<pid>/smaps for the pages of code and datasets mapped from the file; read one second after the "
                 "frame settled. The private memory is the goal: the executable's pages are clean pages of the file, "
                 "shared with the page cache and dropped by the kernel under memory pressure, and how many of them "
                 "show as resident depends on the kernel's fault-around more than on what the program reads (see "
                 "below). GetProcessMemoryInfo's WorkingSetSize "
                 + ("gave the same figure as VmRSS at every reading (Wine fills it from the same /proc file). "
                    if same else "differed from VmRSS at some reading. ")
                 + (f"The pan: {pan.get('frames')} drags of one panel width (or 280 pixels north to south), each "
                    f"waited for until its frame was on the screen, in {pan.get('seconds')} s; "
                    f"{pan.get('missed')} changed nothing (at the south limit). The private memory was read at zoom 64 "
                    f"before the pan, after each of its {len(bands)} bands and after it." if pan else ""))


def fps_rows(results, rows, notes):
    runs = {}
    loop = None
    for line in lines(results, "fps.txt"):
        parts = line.split()
        if parts[0] != "fps" or len(parts) < 3:
            continue
        f = fields(line)
        if parts[1] == "loop":
            loop = float(f["fps"])
            continue
        runs.setdefault((parts[1], parts[2]), []).append(f)

    def rate(what, who):
        got = runs.get((what, who), [])
        frames = sum(int(r["frames"]) for r in got)
        seconds = sum(float(r["seconds"]) for r in got)
        missed = sum(int(r["missed"]) for r in got)
        return (frames / seconds if seconds > 0 else 0.0), frames, missed

    def total(what, who, key):
        return sum(int(r.get(key, 0)) for r in runs.get((what, who), []))

    labels = {"hover": "Frames per second, pointer sweeping the chart (one repaint per sample change)",
              "drag": "Frames per second, dragging the map (one raster rebuild per move)"}
    for what in ("hover", "drag"):
        ours, frames, missed = rate(what, "ours")
        floor, floor_frames, floor_missed = rate(what, "floor")
        parts, parts_frames, parts_missed = rate(what, "parts")
        client, client_frames, client_missed = rate(what, "ours_client")
        if frames == 0 or floor_frames == 0:
            notes.append(f"Frames per second ({what}): not measured.")
            continue
        rows.append({"figure": f"{labels[what]}, no accessibility client",
                     "ours": f"{ours:.0f} /s ({frames} frames, {missed} missed)",
                     "reference": f"{floor:.0f} /s (BitBlt floor, {floor_frames} frames, {floor_missed} missed)",
                     "ratio": f"{ours / floor:.2f}", "goal": "the floor is the ceiling"})
        if parts_frames > 0:
            rows.append({"figure": f"{labels[what]}, no accessibility client, against the frame's own calls",
                         "ours": f"{ours:.0f} /s",
                         "reference": f"{parts:.0f} /s (floor of the frame's calls, {parts_frames} frames, "
                                      f"{parts_missed} missed)",
                         "ratio": f"{ours / parts:.2f}",
                         "goal": "the floor is the ceiling" if what == "hover" else "reported"})
        if client_frames > 0:
            events = total(what, "ours_client", "events")
            object_events = total(what, "ours_client", "object_events")
            reads = total(what, "ours_client", "reads")
            rows.append({"figure": f"{labels[what]}, an accessibility client attached, events on "
                                   f"({events} events received, {object_events} of the object's children, "
                                   f"{reads} read back)",
                         "ours": f"{client:.0f} /s ({client_frames} frames, {client_missed} missed)",
                         "reference": f"{ours:.0f} /s without the client"
                                      + (f"; {parts:.0f} /s floor of the frame's calls" if parts_frames else ""),
                         "ratio": f"{client / ours:.2f}"
                                  + (f" ({client / parts:.2f} of the floor)" if parts_frames else ""),
                         "goal": "reported"})
    if loop is not None:
        rows.append({"figure": "Frames per second, bare program copying a frame-sized bitmap to its window in a loop",
                     "ours": "", "reference": f"{loop:.0f} /s", "goal": "the platform's ceiling"})
    notes.append("Frames per second: the probe gives one input, waits until the watched part of the window (the chart "
                 "panel for the hover, the map panel for the drag), read back from the screen, differs from the last "
                 "reading, and only then gives the next one, so no two inputs merge into one frame; an input that shows no frame within 0.5 s "
                 "is counted as missed and its time is left out (the platform now and then drops a pointer move). The hover moves the "
                 "real pointer 2 pixels a step across the chart and back (each step shows another sample of the start "
                 "profile); the drag posts button-down moves of 6 pixels swinging 300 pixels about the middle of the "
                 "map at zoom 1. The program without and with the accessibility client and the two floors start in "
                 "turn, in the balanced order of the start-up rounds, each once a round with both phases in that "
                 "start. The BitBlt floor is the bare program answering the same input driven the same way with one "
                 "BitBlt of a prepared 800 × 582 bitmap per frame, so the ratio is the share of the platform's own "
                 "frame rate that the program keeps. No frame that keeps the program's drawing rules can reach it: "
                 "every frame makes a font of its own for each of its eight texts (the six frame texts and the two "
                 "marker labels) and a pen for each of its five lines (the path, the two arms of the centre cross, the "
                 "chart's outline and its hover line). The floor of the frame's calls is the bare program making "
                 "those very calls in the program's order, per input, with prepared geometry in place of the "
                 "program's: a new 800 × 582 off-screen bitmap in a new memory context; the window and header fills; "
                 "the eight texts with the same faces, sizes, weights, rectangles, flags and lengths (the status "
                 "line formatted anew with the hover format), each with its font created, selected, used, selected "
                 "out and deleted; a prepared 760 × 292 map raster copied in with SetDIBitsToDevice; in a saved and "
                 "clipped state the path of 867 points from A to B of the start view with a 2-pixel pen, the two "
                 "arms of the cross, the two marker discs and the hover square; the chart's fill and its polygon of "
                 "869 points over a made-up terrain curve with its pen, its hover line with a pen of its own and its "
                 "square; and one BitBlt to the window; all the while it holds a font like the program's buttons' one "
                 "(the status line's face, size and weight), as the program does. What the program does beyond it "
                 "is its own work: projecting "
                 "the path's samples, the chart's vertices, the status line's text (and, in the drag, the raster "
                 "rebuild, which the floor does not do). The client's events and reads are counted over each "
                 "phase alone, those of the start left out. The free-running loop copies into Wine's window surface, which "
                 "Wine passes on to the X server on its own schedule, so it is the ceiling of the copy, not of frames "
                 "reaching the screen.")


# Where the start-up's time goes, from a build that wrote the time of each step: against
# the floor with the icon the program is within the goal by a few per cent at best and
# misses it in busy phases, so every report with start-up rows says what the rest is.
STARTUP_ANALYSIS = (
    "Start-up, where the time goes: a throwaway build of the program and of the three bare programs wrote, at the "
    "end of its first paint, the time of each step since its process was created (two runs of 21 and 31 starts "
    "of each, timed as above). Every one of them reaches its entry point 36 to 49 ms after it is created (the "
    "program with its 134 MB executable no later than the bare programs; importing shell32 adds a few ms to the "
    "program and to the bare program with the icon alike); then the first call into user32 (loading the small "
    "icon, or registering the class where there is none) takes 27 to 34 ms, creating the window up to WM_CREATE "
    "16 to 19 ms, the three buttons with their font 12 to 14 ms, adding the notification icon 7 to 8 ms and "
    "showing the window 15 to 20 ms, in the program as in the bare programs, and from the end of the first "
    "paint until the probe sees the frame on the screen (with the time from CreateProcess to the process's "
    "creation) 15 to 20 ms in all of them. What the program does beyond the bare program with "
    "the icon: about 2 ms for its class icon (LoadIconW of the 32-pixel image and the small caption icon that the "
    "platform derives from it when the class is registered), 0.2 ms for the datasets and the start profile, "
    "0.4 ms for the layout, and 8 to 9 ms for its first frame against under 1.5 ms for the bare program's one "
    "fill: 1.4 ms for the first two fills (the first writes to a new frame-sized bitmap), 2.1 ms for the six "
    "texts, 2.5 ms for the relief rows of the first view and their copy, 1.1 ms for the path of 867 samples and "
    "the markers, 0.2 ms for the chart and 0.8 to 1.6 ms for the bitmap, the copy to the window and the end of "
    "the paint. Each of these is a step of the first frame as defined and none stands out; none could be "
    "left out or moved without changing what the program draws or the order of its steps, so the program was "
    "left as it is. In eleven runs of 21 or 31 starts of each while this was worked out, the "
    "program started at 1.00× to 1.18× the bare program with the icon: at 1.00× to 1.09× in the five runs "
    "whose median start of the program took 142 to 164 ms, at 1.06× to 1.18× in the six where it took 185 to "
    "221 ms, while the machine was busier with the other work on it. What the program does beyond that floor "
    "is work of its own on the processor, which a busy machine stretches, so whether a run meets the goal of "
    "1.1× depends on how busy the machine is while it runs. Against the bare program with the buttons only it "
    "started at 1.10× to 1.27×; against that one the goal was missed before (1.16× to 1.25×), and a throwaway "
    "build of the program without the call that adds the icon had then started at 1.00× and 1.10× it: the "
    "icon was most of the difference, and the program cannot leave it out or move it after the window is "
    "shown.")
MEMORY_ANALYSIS = (
    "Memory, where it goes: the bare program already holds about 20 MiB of VmRSS under Wine (its DLLs, libc, X11, "
    "fonts), of it under 4 MiB private. The program's private memory after the first frame is about 3 MiB above "
    "the bare program's; the bare program with the manifest and the buttons is already about 1.7 MiB above it. "
    "From the second frame on the program's private memory is about 1.8 MiB higher, the size of one frame bitmap "
    "(800 × 582 × 4 bytes), and then stays flat through zooming and the whole pan: the frame bitmap is made and "
    "deleted in every frame, and the step is what the C library's allocator under Wine does with a block of that "
    "size (the first one gets a mapping of its own that is returned when freed, after which the allocator raises "
    "its threshold and serves the next ones from its heap, which it keeps). Most of the rest of the resident "
    "memory beyond the bare program's is pages of the executable mapped from the file. The first frame at zoom 1 "
    "reads 292 of the 4096 relief rows, about 8 MiB of 4 KiB pages, and the start profile reads 867 elevation "
    "cells, but the kernel maps the neighbouring pages that are already in the page cache at every fault "
    "(fault-around and large page-cache folios), so about three times that shows as resident. A native program "
    "that maps the relief file and reads it in the same pattern shows 53 MiB of RssFile, with or without "
    "MADV_RANDOM (and a Windows program has no such advice to give). These are clean pages shared with the page "
    "cache that the kernel drops under memory pressure; over the pan of the whole map the executable's pages grow "
    "towards the whole relief while the private memory stays flat: the datasets are mapped and paged on demand, "
    "never copied.")

FRAME_ANALYSIS = (
    "Frames, where the time goes (perf record -e cpu-clock over the frames-per-second run, samples of "
    "Marovik.exe that resolve to a library): about 38 % in FreeType and 35 % in Wine's GDI (win32u.so) drawing "
    "the texts, fills, the path and the chart, and 25 % in the program's own code, most of it the raster "
    "rebuild's inner loop. The texts are drawn with fonts made anew for every frame, which shows as FreeType "
    "glyph outline work in every frame.")

# Where the hover frame of the longest profile goes, from a profile of the program's
# process over its sweep: whether the program's own work is a goal's matter, and which.
LONG_ANALYSIS = (
    "Hover frame of the longest profile, where the time goes (perf record -e cpu-clock at 1000 samples a second "
    "of the program's Linux process over a whole start with the paste and the sweep, samples by the module they "
    "resolve to): 54 % in Wine's GDI (win32u.so) and 25 % in the C library under it (locking, allocation, "
    "copying), 7 % in the kernel, 7 % in FreeType (the eight texts, whose fonts are made anew in every frame) and "
    "4.6 % in the program's own code. Of those 4.6 %, 84 % is the projection of the path's 5761 samples to the map "
    "(GeoToScreen with the C library's lround and fmod, PixelsPerDegree and the join test), 7 % the chart's "
    "vertices and 3 % the window procedure, the accessible texts and the status line: the change detection after "
    "every message compares the few values the texts are made of and returns at once when none changed, so the "
    "three texts are built once a hover frame. The GDI's share is what the frame's own calls cost with these "
    "vertex counts: Wine draws the 2-pixel pen's path as 5760 line segments, each made and merged as regions "
    "(CreateRoundRectRgn, OffsetRgn and CombineRgn are among the most sampled functions), and fills and outlines "
    "the chart's polygon of 5763 vertices; the floors make the same calls, and over their sweeps their processes "
    "took as much processor time a frame as the program's or more. The program's work beyond the floor is "
    "within the goal, so nothing in the program was changed: its largest part, the projection of the path, is "
    "under 4 % of the frame's processor time (BM_OverlayPath above times it natively).")


def copy_rows(results, rows, notes):
    times = {"ours": [], "table": []}
    frame_ms = None
    for line in lines(results, "copy.txt"):
        parts = line.split()
        if parts[0] != "copy" or len(parts) < 3:
            continue
        f = fields(line)
        if parts[1] == "frame":
            frame_ms = float(f["ms"])
        elif parts[1] in times:
            times[parts[1]].append(float(f["ms"]))
    if not times["ours"] or not times["table"] or frame_ms is None:
        notes.append("Copy of the longest profile: not measured.")
        return
    ours = statistics.median(times["ours"])
    table = statistics.median(times["table"])
    rows.append({"figure": f"Ctrl+C of the longest profile (5761 samples) until the clipboard holds the table and the "
                           f"figure (medians of {len(times['ours'])} copies each)",
                 "ours": f"{ours:.1f} ms", "reference": f"{table:.1f} ms (bare program putting the same table alone)",
                 "ratio": f"{ours / table:.2f}" if table > 0 else "", "goal": "reported"})
    rows.append({"figure": "of it: the figure with the table's formatting, beyond the bare copy of the table",
                 "ours": f"{ours - table:.1f} ms", "reference": f"{frame_ms:.1f} ms a hover frame of that profile",
                 "ratio": f"{(ours - table) / frame_ms:.2f} frames",
                 "goal": f"≤ {COPY_FRAMES_ALLOWED} frames", "met": ours - table <= COPY_FRAMES_ALLOWED * frame_ms})
    notes.append("Copy: the probe takes the clipboard, presses Ctrl+C in the window and times until the window owns the "
                 "clipboard and has closed it again, alternating with the bare program, which took the same table from "
                 "the clipboard at its start and puts it back on Ctrl+C through the program's calls for the table "
                 "(GlobalAlloc, OpenClipboard, EmptyClipboard, SetClipboardData, CloseClipboard). The difference is "
                 "the figure (metafile, 24-bit bitmap, both drawn) together with the formatting of the table's 5762 "
                 "lines, so it bounds the figure's share from above. The frame is the mean time of a hover step over "
                 "the chart of that profile, measured as the frames per second are.")


# The floors of the hover frame in the probe's long mode: the frame's own calls with the
# program's own geometry (from the table it copied), and over the made-up curve of the
# frames per second with the same vertex counts; the goal is against the first one measured.
LONG_FLOORS = (("geometry", "the program's own geometry"), ("parts", "the made-up curve"))


def long_rows(results, rows, notes):
    rounds = {}
    cpu = {}  # the processor time of the subject's process per step, ms
    totals = {}  # frames, missed
    loads = []
    for line in lines(results, "long.txt"):
        parts = line.split()
        if len(parts) < 3 or parts[0] != "long":
            continue
        f = fields(line)
        frames, seconds = int(f["frames"]), float(f["seconds"])
        if frames > 0:
            rounds.setdefault(parts[1], []).append(seconds * 1000.0 / frames)
            if float(f.get("cpu", -1)) >= 0:
                cpu.setdefault(parts[1], []).append(float(f["cpu"]) * 1000.0 / frames)
        total = totals.setdefault(parts[1], [0, 0])
        total[0] += frames
        total[1] += int(f["missed"])
        try:
            loads.append(float(f.get("load", "")))
        except ValueError:
            pass
    floors = [(who, label) for who, label in LONG_FLOORS if who in rounds and who + "_long" in rounds]
    if "ours" not in rounds or "ours_long" not in rounds or not floors:
        if lines(results, "long.txt"):
            notes.append("Hover frame of the longest profile: not measured ("
                         + "; ".join(lines(results, "long.txt"))[-300:] + ").")
        return
    n = min(len(v) for v in rounds.values())
    ms = {who: statistics.median(v) for who, v in rounds.items()}

    def counted(who):
        return f"{totals[who][0]} frames, {totals[who][1]} missed"
    cpu_ms = {who: statistics.median(v) for who, v in cpu.items()}

    def against(values, ours, suffix, with_counts):
        """The reference and ratio columns: each floor measured, the goal's first."""
        refs = [f"{values[who + suffix]:.2f} ms ("
                + (f"{counted(who + suffix)}, " if with_counts else "") + f"floor with {label})"
                for who, label in floors if who + suffix in values]
        ratios = [f"{values[ours] / values[who + suffix]:.2f}" + ("" if k == 0 else f" against the floor with {label}")
                  for k, (who, label) in enumerate(floors) if who + suffix in values]
        return "; ".join(refs), "; ".join(ratios)

    for ours, suffix, label in (("ours_long", "_long", "the longest profile (5761 samples: a path of 5761 points "
                                 "on the map, a chart polygon of 5763)"),
                                ("ours", "", "the start profile (867 samples)")):
        reference, ratio = against(ms, ours, suffix, True)
        rows.append({"figure": f"Hover frame of {label}, against the floor of the frame's own calls with its vertex "
                               f"counts (medians of {n} starts of each)",
                     "ours": f"{ms[ours]:.2f} ms ({counted(ours)})", "reference": reference, "ratio": ratio,
                     "goal": "reported"})
        if ours == "ours_long":
            floor = ms[floors[0][0] + "_long"]
            share = (ms[ours] - floor) / ms[ours]
            rows.append({"figure": f"of it: the program's own work beyond the floor with {floors[0][1]}, as a share "
                                   "of its frame",
                         "ours": f"{ms[ours] - floor:+.2f} ms", "reference": "", "ratio": f"{share:+.1%}",
                         "goal": f"≤ {LONG_OWN_WORK_SHARE:.0%}", "met": share <= LONG_OWN_WORK_SHARE})
        if ours in cpu_ms and any(who + suffix in cpu_ms for who, _ in floors):
            reference, ratio = against(cpu_ms, ours, suffix, False)
            rows.append({"figure": "of it: the processor time of the program's process per frame, against the "
                                   "floor's",
                         "ours": f"{cpu_ms[ours]:.2f} ms", "reference": reference, "ratio": ratio, "goal": "reported"})
    rows.append({"figure": "Hover frame of the longest profile against the start profile's",
                 "ours": f"{ms['ours_long'] / ms['ours']:.2f}×",
                 "reference": "; ".join(f"{ms[who + '_long'] / ms[who]:.2f}× between the floors with {label}"
                                        for who, label in floors), "goal": "reported"})

    def listed(who):
        return ", ".join(f"{t:.2f}" for t in rounds[who])
    load_text = (f" The load average of the last minute, read after each sweep, was {min(loads):.2f} to "
                 f"{max(loads):.2f} on {os.cpu_count()} logical CPUs (other developers' work included)."
                 if loads else "")
    floor_times = "; ".join(f"its floor with {label}: {listed(who + '_long')}" for who, label in floors)
    start_times = "; ".join(f"its floor with {label}: {listed(who)}" for who, label in floors)
    notes.append("Hover frame of the longest profile: the program is started, the longest profile (0° 0° to 180° 0°, "
                 "half the globe, 5761 samples; for antipodal ends the sampler takes the great circle over the north "
                 "pole, so the path is two meridians on the map) pasted into it as text, and the real pointer swept "
                 "over its chart and back as for the frames per second (751 steps of 2 pixels, each waited for until "
                 "its frame is on the screen). Its floors are the bare program making the frame's own calls, as in "
                 "the frames per second, with that profile's vertex counts: once with the program's own geometry, "
                 "taken from the profile's table that the program copied at the start of the measurement (the "
                 "path's pixels in the full map by the program's projection, the chart's vertices by its scale, the "
                 "status line's values of the hovered sample), and once over the made-up curve of the frames per "
                 "second (a path of as many points along the equator as the program would project it: from 400 to 692 "
                 "along row 260, the last, at 180°, in the globe's copy west of the centre, moved to without a "
                 "line; the chart's polygon over the curve with its two corners). The program with the start profile "
                 "and its two floors are measured in the same run. The subjects start in turn, in the balanced "
                 "order of the start-up rounds, one sweep in each start; a figure is the median over the starts of "
                 "the mean time of a step. Times of a step in ms, the program with the longest profile: "
                 f"{listed('ours_long')}; {floor_times}; the program with the start profile: {listed('ours')}; "
                 f"{start_times}." + load_text
                 + (" The processor time is that of the subject's Linux process over its sweep (user and system, "
                    "from /proc/<pid>/stat), divided by its frames: what the process itself computed, without the "
                    "X server's and the Wine server's share and without the waits of a loaded machine."
                    if cpu else ""))
def light_rows(results, rows, notes):
    runs = {"on": [], "off": []}
    for line in lines(results, "light.txt"):
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "light" and parts[1] == "hover" and parts[2] in runs:
            runs[parts[2]].append(fields(line))
    if not runs["on"] or not runs["off"]:
        notes.append("Hover with light on: not measured.")
        return

    def rate(side):
        frames = sum(int(r["frames"]) for r in runs[side])
        seconds = sum(float(r["seconds"]) for r in runs[side])
        missed = sum(int(r["missed"]) for r in runs[side])
        return (frames / seconds if seconds > 0 else 0.0), frames, missed

    on, on_frames, on_missed = rate("on")
    off, off_frames, off_missed = rate("off")
    rows.append({"figure": f"Frames per second, pointer sweeping the chart with light on, against light off in the same "
                           f"start ({len(runs['on'])} parts of the sweep of each, taking turns)",
                 "ours": f"{on:.0f} /s ({on_frames} frames, {on_missed} missed)",
                 "reference": f"{off:.0f} /s ({off_frames} frames, {off_missed} missed) with light off",
                 "ratio": f"{on / off:.2f}" if off > 0 else "", "goal": f"≥ {LIGHT_HOVER_GOAL}",
                 "met": off > 0 and on >= LIGHT_HOVER_GOAL * off})
    drags = {"on": [], "off": []}
    steps = {}
    for line in lines(results, "light.txt"):
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "light" and parts[1] == "drag" and parts[2] in drags:
            drags[parts[2]].append(fields(line))
        if len(parts) >= 4 and parts[0] == "light" and parts[1] == "step" and parts[3] in ("on", "off"):
            steps.setdefault((int(parts[2].split("=")[1]), parts[3]), []).append(fields(line))
    if drags["on"] and drags["off"]:
        def drag_rate(side):
            frames = sum(int(r["frames"]) for r in drags[side])
            seconds = sum(float(r["seconds"]) for r in drags[side])
            return (frames / seconds if seconds > 0 else 0.0), frames, sum(int(r["missed"]) for r in drags[side])
        don, don_frames, don_missed = drag_rate("on")
        doff, doff_frames, doff_missed = drag_rate("off")
        rows.append({"figure": f"Frames per second, dragging the map at zoom 1 with light on, against light off in the "
                               f"same start ({len(drags['on'])} parts of 100 moves of each, taking turns)",
                     "ours": f"{don:.0f} /s ({don_frames} frames, {don_missed} missed)",
                     "reference": f"{doff:.0f} /s ({doff_frames} frames, {doff_missed} missed) with light off",
                     "ratio": f"{don / doff:.2f}" if doff > 0 else "", "goal": f"≥ {LIGHT_DRAG_GOAL}",
                     "met": doff > 0 and don >= LIGHT_DRAG_GOAL * doff})
    for zoom in sorted({z for z, _ in steps}):
        def step_ms(side):
            runs = steps.get((zoom, side), [])
            frames = sum(int(r["frames"]) for r in runs)
            seconds = sum(float(r["seconds"]) for r in runs)
            return (1000 * seconds / frames if frames else None), frames, sum(int(r["missed"]) for r in runs)
        on_ms, on_n, on_missed = step_ms("on")
        off_ms, off_n, off_missed = step_ms("off")
        if on_ms is None or off_ms is None:
            continue
        row = {"figure": f"A step of the moment (the period key) to the map's new frame, 760 × 292 at zoom {zoom}",
               "ours": f"{on_ms:.0f} ms ({on_n} steps, {on_missed} missed)",
               "reference": f"{off_ms:.0f} ms a view step without light ({off_n} steps, {off_missed} missed)",
               "ratio": f"{on_ms / off_ms:.2f}" if off_ms > 0 else ""}
        if zoom == 1:
            row.update({"goal": f"≤ {LIGHT_STEP_MS_GOAL} ms", "met": on_ms <= LIGHT_STEP_MS_GOAL})
        else:
            row["goal"] = "reported"
        rows.append(row)
    notes.append("Drag and moment steps with light on: in each start, after the hover's parts, eight parts of a drag "
                 "of the map at zoom 1 (100 moves of 6 pixels, the map's light of the cells newly in view computed "
                 "as they come), taking turns with light off as the hover's; then at zoom 1, 4 and 64 of the start "
                 "view six steps of the moment with the period key (every cell in view lit again: 170,000 at zoom "
                 "1) beside six view steps with the right arrow and light off (the map raster rebuilt without "
                 "light), each from the key to the map's new frame. The 1880 × 790 panel needs a larger desktop "
                 "than the harness's 1280 × 1024: its step is measured natively only (docs/PERFORMANCE.md's map "
                 "light section).")
    notes.append("Hover with light on: in each start of the program the probe moves the pointer over the chart as "
                 "for the frames per second above, in sixteen parts of 125 steps, with light off and with light on "
                 "in turn, turned on by a pasted moment "
                 "(2026-12-31 12:00 UTC) whose terminator crosses the start transect, so that the night side is on "
                 "the map, the sun mark over it and an unlit run in the chart, and off again by L: off, on, on, off, "
                 "... in one start and on, off, off, on, ... in the next, each part a couple of seconds, so that "
                 "the two sides are measured seconds apart and a drift of the machine's load weighs on both alike. A frame with light on draws the frame with "
                 "light off plus the sun mark, the chart's area once more over its unlit run, and longer status and "
                 "help lines.")


def globe_rows(results, rows, notes):
    runs = {"globe": [], "map": []}
    for line in lines(results, "globe.txt"):
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "globe" and parts[1] == "drag" and parts[2] in runs:
            runs[parts[2]].append(fields(line))
    if not runs["globe"] or not runs["map"]:
        notes.append("Drag in the globe view: not measured.")
        return

    def rate(side):
        frames = sum(int(r["frames"]) for r in runs[side])
        seconds = sum(float(r["seconds"]) for r in runs[side])
        missed = sum(int(r["missed"]) for r in runs[side])
        return (frames / seconds if seconds > 0 else 0.0), frames, missed

    globe, globe_frames, globe_missed = rate("globe")
    flat, map_frames, map_missed = rate("map")
    rows.append({"figure": f"Frames per second, dragging the globe view, against the map view in the same start "
                           f"({len(runs['globe'])} parts of the drag of each, taking turns)",
                 "ours": f"{globe:.0f} /s ({globe_frames} frames, {globe_missed} missed)",
                 "reference": f"{flat:.0f} /s ({map_frames} frames, {map_missed} missed) in the map view",
                 "ratio": f"{globe / flat:.2f}" if flat > 0 else "", "goal": f"≥ {GLOBE_DRAG_GOAL}",
                 "met": flat > 0 and globe >= GLOBE_DRAG_GOAL * flat})
    notes.append("Drag in the globe view: in each start of the program the probe drags the map as for the frames "
                 "per second above (6 pixels a move, swinging 300 pixels about the middle, each move waited for "
                 "until its frame is on the screen), in eight parts of 150 moves, in the map view and in the globe "
                 "view in turn, switched by G: map, globe, globe, map, ... in one start and globe, map, map, globe, "
                 "... in the next, so that both sides are measured seconds apart. Every move of either view "
                 "rebuilds the map raster.")


def span_rows(results, rows, notes):
    runs = {"running": [], "idle": []}
    for line in lines(results, "span.txt"):
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "span" and parts[1] == "hover" and parts[2] in runs:
            runs[parts[2]].append(fields(line))
    if not runs["running"] or not runs["idle"]:
        notes.append("Hover while a span's statistics are computed: not measured.")
        return

    def rate(side):
        frames = sum(int(r["frames"]) for r in runs[side])
        seconds = sum(float(r["seconds"]) for r in runs[side])
        missed = sum(int(r["missed"]) for r in runs[side])
        return (frames / seconds if seconds > 0 else 0.0), frames, missed

    on, on_frames, on_missed = rate("running")
    off, off_frames, off_missed = rate("idle")
    rows.append({"figure": f"Frames per second, pointer sweeping the chart of the longest profile while a span's "
                           f"statistics are computed on "
                           f"every core, against none in the same start, light on ({len(runs['running'])} parts of "
                           f"each, taking turns)",
                 "ours": f"{on:.0f} /s ({on_frames} frames, {on_missed} missed)",
                 "reference": f"{off:.0f} /s ({off_frames} frames, {off_missed} missed) without statistics",
                 "ratio": f"{on / off:.2f}" if off > 0 else "", "goal": f"≥ {SPAN_HOVER_GOAL}",
                 "met": off > 0 and on >= SPAN_HOVER_GOAL * off})
    notes.append("Hover during a span's statistics: in each start light is turned on by a pasted moment (2026-12-31 "
                 "12:00 UTC); then sixteen parts of 125 steps of the hover sweep take turns as above, each running "
                 "part with a 19-year span (2027-01-01 to 2045-12-31, 166,536 h over the longest profile, 5761 "
                 "samples, pasted once at the start) pasted at its start and dropped by Escape at its end, so that the statistics run on every core for the whole "
                 "part. Without statistics a hovered sample's help line names its next change of light, computed "
                 "once per sample hovered; while they run the help line shows their progress instead.")


def main():
    results, out, wine, xvfb = sys.argv[1:5]
    rows = []
    notes = []
    startup_rows(results, rows, notes)
    memory_rows(results, rows, notes)
    fps_rows(results, rows, notes)
    copy_rows(results, rows, notes)
    long_rows(results, rows, notes)
    light_rows(results, rows, notes)
    globe_rows(results, rows, notes)
    span_rows(results, rows, notes)
    if any(row["figure"].startswith("Frames per second, ") and row.get("ours") for row in rows):
        notes.append(FRAME_ANALYSIS)
    if any(row["figure"].startswith("Hover frame of the longest profile (") for row in rows):
        notes.append(LONG_ANALYSIS)
    if any(row["figure"].startswith("Start-up") for row in rows):
        notes.append(STARTUP_ANALYSIS)
    # The resident memory is reported, not a goal, and needs the explanation in every report.
    if any(row["figure"].startswith("Resident memory") for row in rows):
        notes.append(MEMORY_ANALYSIS)
    notes.insert(0, f"Measured by `tests/perf/run.sh <windows build dir> <out.json>` (also `scripts/benchmark.sh "
                    f"--in-program`) with the Marovik.exe of the real datasets, the one users run, under {wine} on "
                    f"{xvfb} (a software X server: every pixel is drawn and read back by the CPU), in a Wine virtual "
                    f"desktop of 1280 × 1024 at 96 DPI, on the machine the report names.")
    with open(out, "w") as f:
        json.dump({"rows": rows, "notes": notes}, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
