#!/usr/bin/python3
"""Builds the real datasets from the NASA sources (unless they are up to date) and checks
them against what is known about the Moon:

- decoded elevations span about -8967 m to +10714 m;
- the lowest cell lies in the South Pole-Aitken basin near 172.4 W, 70.3 S;
- the LOLA grid at 4 cells per degree, put through the same tool, agrees with the
  16-ppd grid to well under the 380 m rms that a shift of one 4-ppd cell would give;
- the relief shows Mare Imbrium dark in the north-west of the near side: darker than
  the highlands at its mirror place in the south and than the far side at its longitude
  plus 180.

Usage: check_real_datasets.py OUTDIR [--search DIR]...
Exit code 77 when no sources are found (the test is then skipped).
"""

import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marovik_data  # noqa: E402

failures = []


def check(condition, text):
    print(("ok    " if condition else "FAIL  ") + text)
    if not condition:
        failures.append(text)


def up_to_date(outputs, inputs):
    if not all(os.path.exists(p) for p in outputs):
        return False
    oldest = min(os.path.getmtime(p) for p in outputs)
    return all(os.path.getmtime(p) < oldest for p in inputs)


def region_mean(relief, lon, lat, radius=2.0):
    c0, c1 = int((lon - radius + 180) * 8192 / 360), int((lon + radius + 180) * 8192 / 360)
    r0, r1 = int((90 - lat - radius) * 4096 / 180), int((90 - lat + radius) * 4096 / 180)
    return float(relief[r0:r1, c0:c1].mean())


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("--search", action="append", default=[])
    args = parser.parse_args(argv)
    folders = marovik_data.search_folders(args)
    found = marovik_data.find_sources(folders)
    if len(found) < 2:
        print(marovik_data.missing_message(folders, found))
        return 77
    elevation = os.path.join(args.outdir, "elevation.bin")
    relief = os.path.join(args.outdir, "relief.bin")
    tool = os.path.join(os.path.dirname(os.path.abspath(__file__)), "marovik_data.py")
    if not up_to_date([elevation, relief], list(found.values()) + [tool]):
        code = marovik_data.main(["build"] + sum((["--search", f] for f in folders), []) +
                                 ["--elevation", elevation, "--relief", relief,
                                  "--provenance", os.path.join(args.outdir, "provenance.json")])
        if code != 0:
            return code

    values = np.fromfile(elevation, dtype="<u2")
    check(values.size == 5760 * 2880, "elevation grid has 5760 x 2880 cells")
    values = values.reshape(2880, 5760)
    metres = values * 0.5 - 10000
    print("      elevation %.1f m to %.1f m (v %d to %d)" % (metres.min(), metres.max(), values.min(), values.max()))
    check(-9050 < metres.min() < -8900, "lowest elevation about -8967 m")
    check(10600 < metres.max() < 10800, "highest elevation about +10714 m")
    row, col = np.unravel_index(np.argmin(values), values.shape)
    lon, lat = -180 + (col + 0.5) / 16, 90 - (row + 0.5) / 16
    print("      lowest cell (%d, %d) at %.3f, %.3f" % (col, row, lon, lat))
    check(abs(lon + 172.4) < 0.5 and abs(lat + 70.3) < 0.5, "lowest cell near 172.4 W, 70.3 S")

    lola = None
    for folder in folders:
        if os.path.isfile(os.path.join(folder, "LDEM_4.LBL")):
            lola = os.path.join(folder, "LDEM_4.LBL")
            break
    if lola is not None and not found["elevation"].endswith("LDEM_4.LBL"):
        lola_grid = marovik_data.elevation_values(lola).astype(np.float64) * 0.5 - 10000
        coarse = metres.reshape(720, 4, 1440, 4).mean(axis=(1, 3))
        lola_coarse = lola_grid.reshape(720, 4, 1440, 4).mean(axis=(1, 3))
        rms = float(np.sqrt(np.mean((coarse - lola_coarse) ** 2)))
        print("      LDEM_4 against the 16-ppd grid at 4 ppd: %.0f m rms" % rms)
        check(rms < 200, "LOLA LDEM_4 through the tool agrees with the grid (rms < 200 m)")

    pixels = np.fromfile(relief, dtype=np.uint8)
    check(pixels.size == 8192 * 4096 * 3, "relief image has 8192 x 4096 RGB texels")
    grey = pixels.reshape(4096, 8192, 3).astype(np.float32).mean(axis=2)
    imbrium = region_mean(grey, -16, 33)
    south = region_mean(grey, -16, -40)
    far = region_mean(grey, 164, 33)
    print("      brightness: Mare Imbrium %.0f, its southern mirror %.0f, far side %.0f" % (imbrium, south, far))
    check(imbrium + 15 < south and imbrium + 15 < far, "relief: Mare Imbrium dark, north up, near side centred")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
