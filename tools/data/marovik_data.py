#!/usr/bin/python3
"""Builds the embedded datasets from public NASA LRO products and the IAU gazetteer.

ElevationGrid: 5760 x 2880 little-endian uint16, v = round(2 * (metres + 10000)),
row 0 at +90, column 0 at -180, every cell covering its own 1/16 degree square.
ReliefImage: 8192 x 4096 RGB, the LROC colour mosaic on the same grid, shaded by the
relief computed from the elevation grid.
Gazetteer (RCDATA 103): the approved lunar feature names of the IAU gazetteer's export, with
centre and diameter, in the compact layout described at GAZETTEER_MAGIC below.

GDAL's command-line programs read, reproject-free crop and resample the sources; numpy
does the per-cell arithmetic. Every source is checked before use: GDAL must read the
expected kind of grid (global, north up, whole cells per degree).

Usage:
  marovik_data.py inputs  [--search DIR]...          print the chosen sources
  marovik_data.py build   [--search DIR]... [--download DIR]
                          --elevation OUT --relief OUT [--provenance OUT.json]
  marovik_data.py elevation SOURCE OUT               one source, for tests
  marovik_data.py relief COLOUR ELEVATION_GRID OUT
  marovik_data.py preview ELEVATION_GRID RELIEF OUTDIR
  marovik_data.py names-source [--search DIR]...     print the gazetteer export found
  marovik_data.py elevation-source [--search DIR]... print the elevation source found
  marovik_data.py gazetteer [--search DIR]... OUT    the gazetteer resource
"""

import argparse
import csv
import decimal
import hashlib
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import struct
import time
import unicodedata
import urllib.request

import numpy as np

ELEVATION_COLUMNS, ELEVATION_ROWS = 5760, 2880
RELIEF_COLUMNS, RELIEF_ROWS = 8192, 4096
LUNAR_RADIUS_M = 1737400.0

# Searched in this order in every folder; the first folder that holds one wins.
ELEVATION_SOURCES = ["ldem_16_uint.tif", "moon_gld100_16ppd_uint.tif", "LDEM_4.LBL"]
COLOUR_SOURCES = ["lroc_color_poles_8k.tif", "lroc_color_16k_70pct.jpg"]

# The official full-resolution products of the NASA SVS Moon kit, fetched only on request.
DOWNLOADS = {
    "ldem_16_uint.tif": "https://svs.gsfc.nasa.gov/vis/a000000/a004700/a004720/ldem_16_uint.tif",
    "lroc_color_poles_8k.tif": "https://svs.gsfc.nasa.gov/vis/a000000/a004700/a004720/lroc_color_poles_8k.tif",
}

# Relief recipe. The sun stands in the north-west, as on most shaded maps, low enough to
# bring out crater rims; the tint is a light wash from cool lowlands to warm highlands.
RECIPE = {
    "colour_resampling": "average",
    "elevation_upsampling": "bilinear, wrapped across 180 degrees",
    "sun_azimuth_deg": 315.0,
    "sun_altitude_deg": 35.0,
    "vertical_exaggeration": 2.0,
    "shade_strength": 0.55,
    "tint_strength": 0.14,
    "tint_low_rgb": [70, 100, 130],
    "tint_high_rgb": [200, 160, 110],
    "tint_low_m": -8000.0,
    "tint_high_m": 8000.0,
    "tone_floor": 18,
    "tone_ceiling": 188,
}


class DataError(Exception):
    pass


def run(args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise DataError("%s failed:\n%s" % (" ".join(args), result.stderr.strip()))
    return result.stdout


def raster_info(path):
    """Size, bands, type, georeferencing and scaling of a raster as GDAL reads it."""
    info = json.loads(run(["gdalinfo", "-json", "-proj4", path]))
    width, height = info["size"]
    bands = info["bands"]
    return {
        "path": path,
        "width": width,
        "height": height,
        "bands": len(bands),
        "type": bands[0]["type"],
        "scale": bands[0].get("scale"),
        "offset": bands[0].get("offset"),
        "nodata": bands[0].get("noDataValue"),
        "geotransform": info.get("geoTransform"),
        "proj4": (info.get("coordinateSystem") or {}).get("proj4", ""),
    }


def proj4_params(proj4):
    params = {}
    for token in proj4.split():
        if token.startswith("+") and "=" in token:
            key, value = token[1:].split("=", 1)
            params[key] = value
        elif token.startswith("+"):
            params[token[1:]] = ""
    return params


def global_layout(info):
    """Cells per degree and the longitude of column 0's western edge.

    Georeferenced sources give their extent in degrees (longlat) or in metres of a simple
    cylindrical projection; a file without georeferencing is taken as the usual global
    layout (-180 to 180, north up) when it is twice as wide as high."""
    width, height = info["width"], info["height"]
    gt = info["geotransform"]
    params = proj4_params(info["proj4"])
    if gt is None or not info["proj4"]:
        # A reduced copy may be a cell off 2:1 (11469 x 5734); it still spans the globe.
        if abs(width - 2 * height) > 1:
            raise DataError("%s: no georeferencing and not a 2:1 global grid (%d x %d)"
                            % (info["path"], width, height))
        return width / 360.0, -180.0
    if gt[2] != 0 or gt[4] != 0 or gt[5] >= 0:
        raise DataError("%s: rotated or south-up grid" % info["path"])
    if params.get("proj") == "longlat":
        west, north, dx, dy = gt[0], gt[3], gt[1], -gt[5]
    elif params.get("proj") == "eqc" and float(params.get("lat_ts", 0)) == 0 \
            and float(params.get("lat_0", 0)) == 0:
        radius = float(params.get("R", params.get("a", LUNAR_RADIUS_M)))
        metres_per_degree = radius * math.pi / 180.0
        x0 = float(params.get("x_0", 0))
        y0 = float(params.get("y_0", 0))
        west = float(params.get("lon_0", 0)) + (gt[0] - x0) / metres_per_degree
        north = (gt[3] - y0) / metres_per_degree
        dx, dy = gt[1] / metres_per_degree, -gt[5] / metres_per_degree
    else:
        raise DataError("%s: unsupported projection %r" % (info["path"], info["proj4"]))
    ppd = 1.0 / dx
    # Whole cells per degree, square cells, the whole sphere: anything else is not a
    # global map of this kind. Tolerances absorb the rounding of metre-based labels.
    if abs(ppd - round(ppd)) > 1e-3 or abs(dy - dx) > 1e-6 * dx:
        raise DataError("%s: cells of %.6f x %.6f degrees are not 1/n degree squares"
                        % (info["path"], dx, dy))
    ppd = float(round(ppd))
    if abs(width - 360 * ppd) > 0.5 or abs(height - 180 * ppd) > 0.5:
        raise DataError("%s: %d x %d cells at %g per degree do not cover the whole Moon"
                        % (info["path"], width, height, ppd))
    if abs(north - 90.0) * ppd > 0.01:
        raise DataError("%s: the first row starts at latitude %.4f, not 90" % (info["path"], north))
    return ppd, west


def column_shift(info, ppd, west):
    """Columns to roll the grid by so that column 0 starts at -180."""
    cells = (west + 180.0) * ppd
    if abs(cells - round(cells)) > 0.01:
        raise DataError("%s: column 0 starts at longitude %.5f, not on a cell edge of -180"
                        % (info["path"], west))
    return int(round(cells)) % info["width"]


def read_raster(path, info, numpy_type, gdal_type):
    """All bands of a raster as an array (rows, columns[, bands]) of numpy_type."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.bin")
        run(["gdal_translate", "-q", "-of", "ENVI", "-co", "INTERLEAVE=BIP", "-ot", gdal_type, path, raw])
        data = np.fromfile(raw, dtype=numpy_type)
    shape = (info["height"], info["width"]) + ((info["bands"],) if info["bands"] > 1 else ())
    return data.reshape(shape)


def write_envi_float(path, data, west, north, cell_deg):
    """A float32 ENVI raster with a plain longitude/latitude extent, for gdalwarp."""
    data.astype("<f4").tofile(path)
    rows, cols = data.shape
    with open(os.path.splitext(path)[0] + ".hdr", "w") as hdr:
        hdr.write("ENVI\nsamples = %d\nlines = %d\nbands = 1\nheader offset = 0\n"
                  "file type = ENVI Standard\ndata type = 4\ninterleave = bsq\nbyte order = 0\n"
                  "map info = {Geographic Lat/Lon, 1, 1, %.12f, %.12f, %.12f, %.12f}\n"
                  % (cols, rows, west, north, cell_deg, cell_deg))


def resample_global(values, ppd, columns, rows, method):
    """Resamples a global grid whose column 0 starts at -180 onto columns x rows cells.

    One column of the opposite edge is added on each side first, so that interpolation
    across the 180 degree meridian sees the real neighbours."""
    cell = 1.0 / ppd
    padded = np.concatenate([values[:, -1:], values, values[:, :1]], axis=1)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.bin")
        dst = os.path.join(tmp, "dst.bin")
        write_envi_float(src, padded, -180.0 - cell, 90.0, cell)
        run(["gdalwarp", "-q", "-of", "ENVI", "-ot", "Float32", "-r", method,
             "-te", "-180", "-90", "180", "90", "-ts", str(columns), str(rows), src, dst])
        return np.fromfile(dst, dtype="<f4").reshape(rows, columns)


def elevation_values(source):
    """The ElevationGrid of one source as a (2880, 5760) uint16 array."""
    info = raster_info(source)
    if info["bands"] != 1:
        raise DataError("%s: %d bands, expected one band of heights" % (source, info["bands"]))
    ppd, west = global_layout(info)
    shift = column_shift(info, ppd, west)
    scale, offset = info["scale"], info["offset"]
    if info["type"] == "UInt16" and scale in (None, 1.0) and offset in (None, 0.0):
        # Already in the target encoding (v = 2 * (metres + 10000)): values stay untouched.
        values = read_raster(source, info, "<u2", "UInt16").astype(np.float64)
    elif info["type"] in ("Int16", "Int32", "Float32", "Float64", "UInt16"):
        dn = read_raster(source, info, "<f8", "Float64")
        if info["nodata"] is not None and np.any(dn == info["nodata"]):
            raise DataError("%s: %d cells without data" % (source, int(np.sum(dn == info["nodata"]))))
        metres = dn * (scale if scale is not None else 1.0)
        # A planetary-radius offset (the PDS label's OFFSET) is the reference sphere,
        # to which the heights are already relative.
        if offset is not None and abs(offset - LUNAR_RADIUS_M) > 1.0:
            metres += offset
        values = 2.0 * (metres + 10000.0)
    else:
        raise DataError("%s: unsupported cell type %s" % (source, info["type"]))
    values = np.roll(values, shift, axis=1)
    if ppd != 16:
        method = "bilinear" if ppd < 16 else "average"
        values = resample_global(values, ppd, ELEVATION_COLUMNS, ELEVATION_ROWS, method)
    if values.shape != (ELEVATION_ROWS, ELEVATION_COLUMNS):
        raise DataError("%s: grid of %s after resampling" % (source, values.shape))
    return np.clip(np.floor(values + 0.5), 0, 65535).astype("<u2")


def build_elevation(source, out):
    values = elevation_values(source)
    write_atomic(out, values.tobytes())
    return values


def colour_on_grid(source):
    """The colour mosaic as a (4096, 8192, 3) uint8 array with column 0 at -180."""
    info = raster_info(source)
    if info["bands"] < 3 or info["type"] != "Byte":
        raise DataError("%s: expected 8-bit RGB, found %d bands of %s" % (source, info["bands"], info["type"]))
    ppd, west = global_layout(info)
    shift = column_shift(info, ppd, west)
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "colour.bin")
        args = ["gdal_translate", "-q", "-of", "ENVI", "-co", "INTERLEAVE=BIP", "-b", "1", "-b", "2", "-b", "3"]
        if (info["width"], info["height"]) != (RELIEF_COLUMNS, RELIEF_ROWS):
            args += ["-outsize", str(RELIEF_COLUMNS), str(RELIEF_ROWS), "-r", RECIPE["colour_resampling"]]
        run(args + [source, raw])
        colour = np.fromfile(raw, dtype=np.uint8).reshape(RELIEF_ROWS, RELIEF_COLUMNS, 3)
    # A whole-image resize keeps edges where they were, so the shift scales with it.
    shift = int(round(shift * RELIEF_COLUMNS / info["width"])) % RELIEF_COLUMNS
    return np.roll(colour, shift, axis=1)


def upsample_elevation_metres(values):
    """The elevation grid in metres, bilinear on the relief's grid, wrapped in longitude."""
    metres = values.astype(np.float32) * 0.5 - 10000.0
    out = np.empty((RELIEF_ROWS, RELIEF_COLUMNS), dtype=np.float32)
    # Cell centres of the relief grid in elevation-cell units.
    x = (np.arange(RELIEF_COLUMNS) + 0.5) * ELEVATION_COLUMNS / RELIEF_COLUMNS - 0.5
    y = (np.arange(RELIEF_ROWS) + 0.5) * ELEVATION_ROWS / RELIEF_ROWS - 0.5
    x0 = np.floor(x).astype(np.int64)
    fx = (x - x0).astype(np.float32)
    xa, xb = x0 % ELEVATION_COLUMNS, (x0 + 1) % ELEVATION_COLUMNS
    y0 = np.floor(y).astype(np.int64)
    fy = (y - y0).astype(np.float32)
    ya, yb = np.clip(y0, 0, ELEVATION_ROWS - 1), np.clip(y0 + 1, 0, ELEVATION_ROWS - 1)
    for start in range(0, RELIEF_ROWS, 512):
        rows = slice(start, start + 512)
        top = metres[ya[rows]]
        bottom = metres[yb[rows]]
        w = fy[rows, None]
        blended = top * (1 - w) + bottom * w
        out[rows] = blended[:, xa] * (1 - fx) + blended[:, xb] * fx
    return out


def hillshade(metres):
    """Lambertian shade of the relief, 1 on level ground, on the sphere's true spacing."""
    rows, cols = metres.shape
    spacing = 2 * math.pi * LUNAR_RADIUS_M / cols
    lat = 90.0 - (np.arange(rows) + 0.5) * 180.0 / rows
    # Columns converge towards the poles; the floor keeps the polar rows finite.
    dx = spacing * np.maximum(np.cos(np.radians(lat)), 0.01)
    z = metres * RECIPE["vertical_exaggeration"]
    dzdx = (np.roll(z, -1, axis=1) - np.roll(z, 1, axis=1)) / (2 * dx[:, None]).astype(np.float32)
    north = np.vstack([z[:1], z[:-1]])
    south = np.vstack([z[1:], z[-1:]])
    dzdy = (north - south) / np.float32(2 * spacing)  # towards north
    az = math.radians(RECIPE["sun_azimuth_deg"])
    alt = math.radians(RECIPE["sun_altitude_deg"])
    lx, ly, lz = math.cos(alt) * math.sin(az), math.cos(alt) * math.cos(az), math.sin(alt)
    shade = (-dzdx * lx - dzdy * ly + lz) / np.sqrt(dzdx * dzdx + dzdy * dzdy + 1)
    return np.clip(shade / lz, 0.0, 2.0).astype(np.float32)


def relief_pixels(colour, values):
    """The ReliefImage as a (4096, 8192, 3) uint8 array."""
    metres = upsample_elevation_metres(values)
    shade = hillshade(metres)
    k = RECIPE["shade_strength"]
    factor = (1 - k) + k * shade
    t = np.clip((metres - RECIPE["tint_low_m"]) / (RECIPE["tint_high_m"] - RECIPE["tint_low_m"]), 0, 1)
    del metres, shade
    low = np.array(RECIPE["tint_low_rgb"], dtype=np.float32)
    high = np.array(RECIPE["tint_high_rgb"], dtype=np.float32)
    floor, ceiling = RECIPE["tone_floor"], RECIPE["tone_ceiling"]
    out = np.empty((RELIEF_ROWS, RELIEF_COLUMNS, 3), dtype=np.uint8)
    s = RECIPE["tint_strength"]
    for start in range(0, RELIEF_ROWS, 512):
        rows = slice(start, start + 512)
        tint = low + (high - low) * t[rows, :, None]
        base = colour[rows].astype(np.float32) * (1 - s) + tint * s
        shaded = np.clip(base * factor[rows, :, None], 0, 255)
        # The tone range stops short of white and black so that the bright overlay
        # colours and the dark background stay apart from every texel.
        out[rows] = np.floor(floor + shaded * (ceiling - floor) / 255.0 + 0.5).astype(np.uint8)
    return out


def build_relief(colour_source, elevation_grid, out):
    values = np.fromfile(elevation_grid, dtype="<u2")
    if values.size != ELEVATION_ROWS * ELEVATION_COLUMNS:
        raise DataError("%s is not an elevation grid of 5760 x 2880" % elevation_grid)
    pixels = relief_pixels(colour_on_grid(colour_source), values.reshape(ELEVATION_ROWS, ELEVATION_COLUMNS))
    write_atomic(out, pixels.tobytes())
    return pixels


# --- the gazetteer ----------------------------------------------------------------------
#
# Little-endian throughout:
#   header, 16 bytes: magic "MGZ1", uint32 count, uint32 name_units, uint32 0
#   count records of 16 bytes: int32 lat, int32 lon, uint32 diameter (all in hundredths:
#     degrees north, degrees east in -180 ... 180, kilometres), uint32 name_start
#   the name block: name_units UTF-16 code units, the names one after the other
# A record's name runs from its name_start to the next record's (the last one's to
# name_units). Records are in ascending order of the folded name (FoldName, compared by
# code unit), so that the program finds a name by binary search; no two fold alike.
GAZETTEER_SOURCE = "moon_nomenclature_gpn.csv"
GAZETTEER_MAGIC = b"MGZ1"
GAZETTEER_HEADER = struct.Struct("<4sIII")
GAZETTEER_RECORD = struct.Struct("<iiII")

# Characters that separate the two names of a pasted transect; no name may hold them.
NAME_SEPARATORS = ("\n", "\r", "\t", ";", "\u2013", " - ", " to ")


def fold_char(c):
    """A name's character without case and diacritics: A-Z and the Latin letters of
    U+00C0 ... U+017F become the lower-case base letter (the first character of their
    canonical decomposition), or their lower case when they have none; everything else
    stays. The program folds with the same table (terrain/gazetteer.cpp)."""
    o = ord(c)
    if "A" <= c <= "Z":
        return c.lower()
    if 0xC0 <= o <= 0x17F:
        base = unicodedata.normalize("NFD", c)[0]
        folded = base.lower() if base.isascii() else c.lower()
        return folded if len(folded) == 1 else c
    return c


# What a name may hold as it arrives from web pages and documents: blanks, of which a run
# inside a name is one space and none count around it; combining marks (U+0300 ... U+036F),
# left out so that a letter written with them folds like the composed one; and the
# apostrophes that word processors put for the name's own.
NAME_BLANKS = " \t\r\n\u00a0"
APOSTROPHES = {"\u2019": "'", "\u2018": "'", "\u02bc": "'"}


def fold_name(name):
    """The name as the program matches it (terrain/gazetteer.cpp folds by the same rule,
    and both are tested on tests/support/name_folding_cases.inc): marks left out, blanks
    around it removed and each run inside it one space, the apostrophes as one, then every
    character by fold_char."""
    plain = "".join(c for c in name if not 0x300 <= ord(c) <= 0x36F)
    plain = re.sub("[" + NAME_BLANKS + "]+", " ", plain).strip(" ")
    return "".join(fold_char(APOSTROPHES.get(c, c)) for c in plain)


def hundredths(text, what, name):
    """A decimal of the export with at most two decimals, as an exact integer."""
    try:
        value = decimal.Decimal(text)
    except decimal.InvalidOperation:
        raise DataError("%s: %s of %r is not a number: %r" % (GAZETTEER_SOURCE, what, name, text))
    scaled = value * 100
    if not value.is_finite() or scaled != scaled.to_integral_value():
        raise DataError("%s: %s of %r has more than two decimals: %r" % (GAZETTEER_SOURCE, what, name, text))
    return int(scaled)


def approved_features(source):
    """The approved features of the export as (name, lat, lon, diameter) in hundredths,
    in the export's order. Every row is checked: a target other than the Moon, coordinates
    off the sphere, a name with a separator or blanks around it, or two names that fold
    alike stop the build."""
    features = []
    seen = {}
    with open(source, encoding="utf-8", newline="") as f:
        for row in csv.DictReader(f):
            if row.get("Approval_Status") != "Approved":
                continue
            name = row["Feature_Name"]
            if row.get("Target") != "Moon":
                raise DataError("%s: %r is not on the Moon" % (source, name))
            if not name or name != name.strip() or any(s in name.lower() for s in NAME_SEPARATORS):
                raise DataError("%s: the name %r is empty, has blanks around it or holds a separator" % (source, name))
            if any(ord(c) > 0xFFFF or ord(c) < 0x20 for c in name):
                raise DataError("%s: the name %r holds a control or non-BMP character" % (source, name))
            lat = hundredths(row["Center_Latitude"], "latitude", name)
            lon = hundredths(row["Center_Longitude"], "longitude", name)
            diameter = hundredths(row["Diameter"], "diameter", name)
            if not (-9000 <= lat <= 9000 and -18000 <= lon <= 18000 and 0 <= diameter <= 1000000):
                raise DataError("%s: %r lies off the sphere or is too large" % (source, name))
            key = fold_name(name)
            if key in seen:
                raise DataError("%s: %r and %r fold to the same name" % (source, seen[key], name))
            seen[key] = name
            features.append((name, lat, lon, diameter))
    if not features:
        raise DataError("%s: no approved features" % source)
    return features


def gazetteer_bytes(features):
    ordered = sorted(features, key=lambda f: fold_name(f[0]))
    records = []
    names = []
    units = 0
    for name, lat, lon, diameter in ordered:
        records.append(GAZETTEER_RECORD.pack(lat, lon, diameter, units))
        encoded = name.encode("utf-16-le")
        names.append(encoded)
        units += len(encoded) // 2
    header = GAZETTEER_HEADER.pack(GAZETTEER_MAGIC, len(ordered), units, 0)
    return header + b"".join(records) + b"".join(names)


def read_gazetteer(data):
    """The features of a gazetteer resource, (name, lat, lon, diameter) in its order."""
    magic, count, units, _ = GAZETTEER_HEADER.unpack_from(data, 0)
    if magic != GAZETTEER_MAGIC:
        raise DataError("not a gazetteer")
    names_at = GAZETTEER_HEADER.size + count * GAZETTEER_RECORD.size
    if len(data) != names_at + 2 * units:
        raise DataError("a gazetteer of %d bytes, not %d" % (len(data), names_at + 2 * units))
    records = [GAZETTEER_RECORD.unpack_from(data, GAZETTEER_HEADER.size + i * GAZETTEER_RECORD.size)
               for i in range(count)]
    out = []
    for i, (lat, lon, diameter, start) in enumerate(records):
        end = records[i + 1][3] if i + 1 < count else units
        out.append((data[names_at + 2 * start:names_at + 2 * end].decode("utf-16-le"), lat, lon, diameter))
    return out


def find_names_source(folders):
    for folder in folders:
        path = os.path.join(folder, GAZETTEER_SOURCE)
        if os.path.isfile(path):
            return os.path.abspath(path)
    return None


def build_gazetteer(source, out):
    write_atomic(out, gazetteer_bytes(approved_features(source)))


def write_atomic(path, data):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def find_sources(folders):
    """The first elevation and colour source found, folder by folder, in preference order."""
    found = {}
    for kind, names in (("elevation", ELEVATION_SOURCES), ("colour", COLOUR_SOURCES)):
        for name in names:
            for folder in folders:
                path = os.path.join(folder, name)
                if os.path.isfile(path):
                    found[kind] = os.path.abspath(path)
                    break
            if kind in found:
                break
    return found


def missing_message(folders, found):
    lines = ["Cannot build the lunar datasets: no source found for %s."
             % " and ".join(k for k in ("elevation", "colour") if k not in found),
             "Looked in:"] + ["  " + f for f in folders] + [
             "Needs one elevation source: " + ", ".join(ELEVATION_SOURCES) + " (with LDEM_4.IMG),",
             "and one colour source: " + ", ".join(COLOUR_SOURCES) + ".",
             "Set MAROVIK_DATA_DIR to a folder holding them, or enable the download of the",
             "NASA SVS files (MAROVIK_DATA_DOWNLOAD=ON) on a machine with network access."]
    return "\n".join(lines)


def download(folder):
    os.makedirs(folder, exist_ok=True)
    for name, url in DOWNLOADS.items():
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            continue
        print("downloading %s" % url, file=sys.stderr)
        with urllib.request.urlopen(url, timeout=120) as response, open(path + ".part", "wb") as f:
            shutil.copyfileobj(response, f)
        os.replace(path + ".part", path)
    # What can be checked before use: GDAL reads the expected grid size, type and extent.
    for name, bands, kind in (("ldem_16_uint.tif", 1, "UInt16"), ("lroc_color_poles_8k.tif", 3, "Byte")):
        path = os.path.join(folder, name)
        info = raster_info(path)
        expected = (ELEVATION_COLUMNS, ELEVATION_ROWS) if bands == 1 else (RELIEF_COLUMNS, RELIEF_ROWS)
        if (info["width"], info["height"]) != expected or info["bands"] < bands or info["type"] != kind:
            os.replace(path, path + ".rejected")
            raise DataError("%s is not the expected %d x %d %s grid" % (path, expected[0], expected[1], kind))
        global_layout(info)


def search_folders(args):
    folders = list(args.search or [])
    env = os.environ.get("MAROVIK_DATA_DIR")
    if env:
        folders.insert(0, env)
    return folders


def describe(path):
    info = raster_info(path)
    return {"file": os.path.basename(path), "sha256": sha256(path), "bytes": os.path.getsize(path),
            "grid": "%d x %d x %d %s" % (info["width"], info["height"], info["bands"], info["type"])}


def command_build(args):
    folders = search_folders(args)
    found = find_sources(folders)
    if len(found) < 2 and args.download:
        download(args.download)
        found = find_sources(folders + [args.download])
    if len(found) < 2:
        raise DataError(missing_message(folders, found))
    start = time.monotonic()
    values = build_elevation(found["elevation"], args.elevation)
    elevation_seconds = time.monotonic() - start
    build_relief(found["colour"], args.elevation, args.relief)
    total_seconds = time.monotonic() - start
    if args.provenance:
        metres = values.astype(np.float64) * 0.5 - 10000
        low = np.unravel_index(np.argmin(values), values.shape)
        record = {
            "inputs": {k: describe(v) for k, v in found.items()},
            "outputs": {name: {"file": os.path.basename(p), "sha256": sha256(p), "bytes": os.path.getsize(p)}
                        for name, p in (("ElevationGrid", args.elevation), ("ReliefImage", args.relief))},
            "elevation_m": {"min": float(metres.min()), "max": float(metres.max()),
                            "v_min": int(values.min()), "v_max": int(values.max()),
                            "lowest_cell": {"column": int(low[1]), "row": int(low[0]),
                                            "lon": -180 + (low[1] + 0.5) / 16, "lat": 90 - (low[0] + 0.5) / 16}},
            "recipe": RECIPE,
            "seconds": {"elevation": round(elevation_seconds, 1), "total": round(total_seconds, 1)},
        }
        with open(args.provenance, "w") as f:
            json.dump(record, f, indent=2)
            f.write("\n")


def command_preview(args):
    """Small PNG previews: the relief, and the elevation as grey levels (low dark)."""
    os.makedirs(args.outdir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        relief = np.fromfile(args.relief, dtype=np.uint8).reshape(RELIEF_ROWS, RELIEF_COLUMNS, 3)
        small = relief.reshape(256, 16, 512, 16, 3).mean(axis=(1, 3))
        raw = os.path.join(tmp, "relief.bin")
        np.floor(small + 0.5).astype(np.uint8).tofile(raw)
        with open(os.path.join(tmp, "relief.hdr"), "w") as hdr:
            hdr.write("ENVI\nsamples = 512\nlines = 256\nbands = 3\nheader offset = 0\n"
                      "file type = ENVI Standard\ndata type = 1\ninterleave = bip\nbyte order = 0\n")
        run(["gdal_translate", "-q", "-of", "PNG", raw, os.path.join(args.outdir, "relief_preview.png")])
        values = np.fromfile(args.elevation, dtype="<u2").reshape(ELEVATION_ROWS, ELEVATION_COLUMNS)
        small = values.reshape(360, 8, 720, 8).mean(axis=(1, 3))
        grey = np.clip((small - 2000.0) * 255.0 / 40000.0, 0, 255)
        raw = os.path.join(tmp, "elevation.bin")
        np.floor(grey + 0.5).astype(np.uint8).tofile(raw)
        with open(os.path.join(tmp, "elevation.hdr"), "w") as hdr:
            hdr.write("ENVI\nsamples = 720\nlines = 360\nbands = 1\nheader offset = 0\n"
                      "file type = ENVI Standard\ndata type = 1\ninterleave = bsq\nbyte order = 0\n")
        run(["gdal_translate", "-q", "-of", "PNG", raw, os.path.join(args.outdir, "elevation_preview.png")])
    for name in ("relief_preview.png", "elevation_preview.png"):
        aux = os.path.join(args.outdir, name + ".aux.xml")
        if os.path.exists(aux):
            os.remove(aux)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("inputs")
    p.add_argument("--search", action="append")
    p = sub.add_parser("build")
    p.add_argument("--search", action="append")
    p.add_argument("--download")
    p.add_argument("--elevation", required=True)
    p.add_argument("--relief", required=True)
    p.add_argument("--provenance")
    p = sub.add_parser("elevation")
    p.add_argument("source")
    p.add_argument("out")
    p = sub.add_parser("relief")
    p.add_argument("colour")
    p.add_argument("elevation_grid")
    p.add_argument("out")
    p = sub.add_parser("preview")
    p.add_argument("elevation")
    p.add_argument("relief")
    p.add_argument("outdir")
    p = sub.add_parser("elevation-source")
    p.add_argument("--search", action="append")
    p = sub.add_parser("names-source")
    p.add_argument("--search", action="append")
    p = sub.add_parser("gazetteer")
    p.add_argument("--search", action="append")
    p.add_argument("out")
    args = parser.parse_args(argv)
    try:
        if args.command == "inputs":
            found = find_sources(search_folders(args))
            for kind in ("elevation", "colour"):
                if kind in found:
                    print(found[kind])
                    if found[kind].endswith(".LBL"):
                        print(found[kind][:-4] + ".IMG")
        elif args.command == "build":
            command_build(args)
        elif args.command == "elevation":
            build_elevation(args.source, args.out)
        elif args.command == "relief":
            build_relief(args.colour, args.elevation_grid, args.out)
        elif args.command == "preview":
            command_preview(args)
        elif args.command == "elevation-source":
            source = find_sources(search_folders(args)).get("elevation")
            if source:
                print(source)
        elif args.command == "names-source":
            source = find_names_source(search_folders(args))
            if source:
                print(source)
        elif args.command == "gazetteer":
            folders = search_folders(args)
            source = find_names_source(folders)
            if not source:
                raise DataError("no %s found in: %s" % (GAZETTEER_SOURCE, ", ".join(folders)))
            build_gazetteer(source, args.out)
    except DataError as error:
        print("marovik_data: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
