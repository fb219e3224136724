#!/usr/bin/python3
"""Tests of the data tool on small synthetic sources made here with GDAL.

Each source holds a known value at a known place; the test checks the (column, row) and
the stored value v that it lands on in the 5760 x 2880 grid, and that the colour path
keeps north up with longitude 0 at column 4096.
"""

import codecs
import csv
import math
import os
import re
import subprocess
import sys
import tempfile
import struct
import unicodedata
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marovik_data  # noqa: E402

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "marovik_data.py")
LUNAR_SPHERE = "+proj=longlat +R=1737400 +no_defs"


def envi_header(path, cols, rows, bands, data_type, interleave, west=None, cell=None):
    text = ("ENVI\nsamples = %d\nlines = %d\nbands = %d\nheader offset = 0\nfile type = ENVI Standard\n"
            "data type = %d\ninterleave = %s\nbyte order = 0\n" % (cols, rows, bands, data_type, interleave))
    if west is not None:
        text += "map info = {Geographic Lat/Lon, 1, 1, %.10f, 90, %.10f, %.10f}\n" % (west, cell, cell)
    with open(os.path.splitext(path)[0] + ".hdr", "w") as f:
        f.write(text)


def geotiff(folder, name, values, west=-180.0, georeferenced=True):
    """A GeoTIFF of a global grid (rows, cols[, 3]) whose column 0 starts at `west`."""
    raw = os.path.join(folder, name + ".bin")
    rows, cols = values.shape[:2]
    bands = values.shape[2] if values.ndim == 3 else 1
    data_type = {np.dtype("uint8"): 1, np.dtype("<i2"): 2, np.dtype("<u2"): 12}[values.dtype]
    values.tofile(raw)
    if georeferenced:
        envi_header(raw, cols, rows, bands, data_type, "bip", west, 360.0 / cols)
    else:
        envi_header(raw, cols, rows, bands, data_type, "bip")
    out = os.path.join(folder, name + ".tif")
    args = ["gdal_translate", "-q", "-of", "GTiff"]
    if georeferenced:
        args += ["-a_srs", LUNAR_SPHERE]
    subprocess.run(args + [raw, out], check=True)
    return out


def pds(folder, name, dn, scale=0.5):
    """A PDS3 product like LRO LOLA's LDEM: signed 16-bit heights of DN x scale metres
    above the 1737.4 km sphere, longitudes 0 to 360 east, simple cylindrical."""
    rows, cols = dn.shape
    ppd = cols // 360
    dn.astype("<i2").tofile(os.path.join(folder, name + ".IMG"))
    metres_per_pixel = 1737400.0 * math.pi / 180.0 / ppd
    label = """PDS_VERSION_ID            = "PDS3"
PRODUCT_ID                = "%(name)s"
TARGET_NAME               = MOON
OBJECT                    = UNCOMPRESSED_FILE
FILE_NAME                 = "%(name)s.IMG"
RECORD_TYPE               = FIXED_LENGTH
FILE_RECORDS              = %(rows)d
RECORD_BYTES              = %(record)d
^IMAGE                    = "%(name)s.IMG"
  OBJECT                  = IMAGE
    NAME                  = HEIGHT
    LINES                 = %(rows)d
    LINE_SAMPLES          = %(cols)d
    SAMPLE_TYPE           = LSB_INTEGER
    SAMPLE_BITS           = 16
    UNIT                  = METER
    SCALING_FACTOR        = %(scale)s
    OFFSET                = 1737400.
  END_OBJECT              = IMAGE
END_OBJECT                = UNCOMPRESSED_FILE
OBJECT                    = IMAGE_MAP_PROJECTION
 MAP_PROJECTION_TYPE          = "SIMPLE CYLINDRICAL"
 MAP_RESOLUTION               = %(ppd)d <pix/deg>
 A_AXIS_RADIUS                = 1737.4 <km>
 B_AXIS_RADIUS                = 1737.4 <km>
 C_AXIS_RADIUS                = 1737.4 <km>
 POSITIVE_LONGITUDE_DIRECTION = "EAST"
 CENTER_LATITUDE              = 0 <deg>
 CENTER_LONGITUDE             = 180 <deg>
 LINE_FIRST_PIXEL             = 1
 LINE_LAST_PIXEL              = %(rows)d
 SAMPLE_FIRST_PIXEL           = 1
 SAMPLE_LAST_PIXEL            = %(cols)d
 MAP_PROJECTION_ROTATION      = 0.0
 MAP_SCALE                    = %(mpp).6f <m/pix>
 MAXIMUM_LATITUDE             = 90 <deg>
 MINIMUM_LATITUDE             = -90 <deg>
 WESTERNMOST_LONGITUDE        = 0 <deg>
 EASTERNMOST_LONGITUDE        = 360 <deg>
 LINE_PROJECTION_OFFSET       = %(line_offset).1f <pix>
 SAMPLE_PROJECTION_OFFSET     = %(sample_offset).1f <pix>
END_OBJECT                    = IMAGE_MAP_PROJECTION
END
""" % {"name": name, "rows": rows, "cols": cols, "record": cols * 2, "scale": scale, "ppd": ppd,
       "mpp": metres_per_pixel, "line_offset": rows / 2 - 0.5, "sample_offset": cols / 2 - 0.5}
    path = os.path.join(folder, name + ".LBL")
    with open(path, "w") as f:
        f.write(label.replace("\n", "\r\n"))
    return path


def grid(path):
    values = np.fromfile(path, dtype="<u2")
    return values.reshape(2880, 5760)


class ElevationTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.folder = self.tmp.name
        self.out = os.path.join(self.folder, "elevation.bin")

    def tearDown(self):
        self.tmp.cleanup()

    def build(self, source):
        self.assertEqual(marovik_data.main(["elevation", source, self.out]), 0)
        return grid(self.out)

    def test_16_ppd_sources_keep_every_value_in_its_cell(self):
        values = np.full((2880, 5760), 20000, dtype="<u2")
        values[567, 1234] = 31337  # lon -102.875 .. -102.8125, lat 54.5625 .. 54.5
        values[0, 0] = 2037
        values[2879, 5759] = 41371
        for georeferenced in (True, False):  # NASA SVS files come without georeferencing
            with self.subTest(georeferenced=georeferenced):
                source = geotiff(self.folder, "ldem16_%d" % georeferenced, values, georeferenced=georeferenced)
                out = self.build(source)
                self.assertEqual(out[567, 1234], 31337)
                self.assertTrue(np.array_equal(out, values))

    def test_pds_0_to_360_is_shifted_to_start_at_minus_180(self):
        dn = np.zeros((2880, 5760), dtype="<i2")
        dn[100, 160] = -1000       # 10 deg E: column 160 from 0 deg E
        dn[2000, 5600] = 2469      # 350 deg E = 10 deg W
        dn[1440, 0] = 7            # 0 deg E, just south of the equator
        out = self.build(pds(self.folder, "LDEM_16", dn))
        cases = [  # (row, column, v): v = DN + 20000 for DN x 0.5 m
            (100, 2880 + 160, 19000),
            (2000, 5600 - 2880, 22469),
            (1440, 2880, 20007),
        ]
        for row, col, v in cases:
            self.assertEqual(out[row, col], v, (row, col))
        self.assertEqual(int(np.sum(out != 20000)), len(cases))

    def test_4_to_16_ppd_centres_each_source_cell_on_its_own_square(self):
        # A spike in one 4-ppd cell: after bilinear resampling its 4 x 4 square at 16 ppd
        # holds the highest values, symmetric about the cell's centre, so nothing moved
        # by half a cell. Cell centres 1/8 of a source cell from the centre get weight
        # (7/8)^2 = 49/64 of the spike, the outer ring of the square (5/8)(7/8) and (5/8)^2.
        for name, make, col4 in (
                ("geotiff", lambda dn: geotiff(self.folder, "ldem4", (dn + 20000).astype("<u2")), 123),
                ("pds", lambda dn: pds(self.folder, "LDEM_4", dn), 123 + 720)):
            with self.subTest(source=name):
                dn = np.zeros((720, 1440), dtype="<i2")
                dn[300, col4] = 640
                out = self.build(make(dn)).astype(np.int64) - 20000
                top, left = 4 * 300, 4 * 123  # square of the cell at 4 ppd, column 0 at -180
                square = out[top:top + 4, left:left + 4]
                expected = np.array([[round(640 * a * b) for b in (5 / 8, 7 / 8, 7 / 8, 5 / 8)]
                                     for a in (5 / 8, 7 / 8, 7 / 8, 5 / 8)])
                np.testing.assert_array_equal(square, expected)
                # Beyond the neighbouring half cells the spike leaves no trace.
                outside = out.copy()
                outside[top - 2:top + 6, left - 2:left + 6] = 0
                self.assertEqual(int(np.abs(outside).max()), 0)

    def test_interpolation_wraps_across_180_degrees(self):
        dn = np.zeros((720, 1440), dtype="<i2")
        dn[:, 1439] = 800  # the cell just west of 180 E
        out = self.build(geotiff(self.folder, "edge", (dn + 20000).astype("<u2"))).astype(np.int64) - 20000
        # Columns 0 and 1 (just east of -180) see the neighbour across the meridian.
        self.assertEqual(out[1000, 0], round(800 * 3 / 8))
        self.assertEqual(out[1000, 1], round(800 * 1 / 8))
        self.assertEqual(out[1000, 5758], round(800 * 7 / 8))
        self.assertEqual(out[1000, 5759], round(800 * 5 / 8))

    def test_grids_that_are_not_a_whole_moon_are_refused(self):
        values = np.full((1000, 1440), 20000, dtype="<u2")  # 4 ppd wide, 5.55 ppd high
        source = geotiff(self.folder, "odd", values)
        self.assertEqual(marovik_data.main(["elevation", source, self.out]), 1)
        self.assertFalse(os.path.exists(self.out))


class ReliefTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.folder = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def relief(self, colour_source, elevation_values):
        elevation = os.path.join(self.folder, "elevation.bin")
        elevation_values.astype("<u2").tofile(elevation)
        out = os.path.join(self.folder, "relief.bin")
        self.assertEqual(marovik_data.main(["relief", colour_source, elevation, out]), 0)
        return np.fromfile(out, dtype=np.uint8).reshape(4096, 8192, 3)

    def test_colour_keeps_north_up_and_longitude_0_at_column_4096(self):
        # Four quadrants of one colour each, on a 2048 x 1024 mosaic without georeferencing
        # like the reduced LROC mosaic; level ground, so no shading.
        colour = np.zeros((1024, 2048, 3), dtype=np.uint8)
        colour[:512, :1024] = (200, 40, 40)    # north-west
        colour[:512, 1024:] = (40, 200, 40)    # north-east
        colour[512:, :1024] = (40, 40, 200)    # south-west
        colour[512:, 1024:] = (200, 200, 40)   # south-east
        source = geotiff(self.folder, "colour", colour, georeferenced=False)
        out = self.relief(source, np.full((2880, 5760), 20000))
        dominant = {(0, 4095): 0, (0, 4096): 1, (4095, 4095): 2}
        for (row, col), channel in dominant.items():
            texel = out[row, col].astype(int)
            self.assertEqual(int(np.argmax(texel)), channel, (row, col, texel))
        for row in (2047, 2048):
            self.assertEqual(out[row, 4095].argmax(), 0 if row == 2047 else 2)
        south_east = out[4095, 4096].astype(int)
        self.assertGreater(south_east[0], south_east[2] + 60)
        self.assertGreater(south_east[1], south_east[2] + 60)

    def test_slopes_facing_the_north_west_sun_are_brighter(self):
        # A round hill 3000 m high and 1 degree in radius, on the equator at longitude 0,
        # on grey ground.
        lon = -180 + (np.arange(5760) + 0.5) / 16
        lat = 90 - (np.arange(2880) + 0.5) / 16
        distance = np.hypot(lon[None, :], lat[:, None])
        hill = 20000 + 6000 * np.clip(1 - distance, 0, 1)
        source = geotiff(self.folder, "grey", np.full((512, 1024, 3), 128, dtype=np.uint8), georeferenced=False)
        out = self.relief(source, hill).astype(int).sum(axis=2)
        col0, row0 = 4096, 2048
        step = 11  # half a degree
        north_west = out[row0 - step, col0 - step]
        south_east = out[row0 + step, col0 + step]
        level = out[row0, col0 + 150]
        self.assertGreater(north_west, level + 25)
        self.assertLess(south_east, level - 25)

    def test_overlay_colours_stay_apart_from_every_texel(self):
        colour = np.random.default_rng(1).integers(0, 256, size=(512, 1024, 3), dtype=np.uint8)
        source = geotiff(self.folder, "noise", colour, georeferenced=False)
        rng = np.random.default_rng(2)
        out = self.relief(source, 20000 + rng.integers(-3000, 3000, size=(2880, 5760))).reshape(-1, 3)
        for overlay in ((255, 225, 130), (113, 242, 212), (246, 244, 219)):
            nearest = np.abs(out.astype(int) - np.array(overlay)).max(axis=1).min()
            self.assertGreaterEqual(nearest, 40, overlay)


class SourcesTest(unittest.TestCase):
    def test_nothing_found_names_the_places_and_the_files(self):
        with tempfile.TemporaryDirectory() as empty:
            env = dict(os.environ)
            env.pop("MAROVIK_DATA_DIR", None)
            result = subprocess.run([sys.executable, TOOL, "build", "--search", empty,
                                     "--elevation", os.path.join(empty, "e.bin"),
                                     "--relief", os.path.join(empty, "r.bin")],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
            self.assertEqual(result.returncode, 1)
            self.assertIn(empty, result.stderr)
            for name in ("ldem_16_uint.tif", "LDEM_4.LBL", "lroc_color_poles_8k.tif", "MAROVIK_DATA_DIR"):
                self.assertIn(name, result.stderr)
            self.assertFalse(os.path.exists(os.path.join(empty, "e.bin")))

    def test_preferred_source_wins_and_environment_folder_comes_first(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            for folder, name in ((a, "LDEM_4.LBL"), (b, "moon_gld100_16ppd_uint.tif"),
                                 (a, "lroc_color_16k_70pct.jpg"), (b, "lroc_color_16k_70pct.jpg")):
                open(os.path.join(folder, name), "w").close()
            found = marovik_data.find_sources([a, b])
            self.assertEqual(found["elevation"], os.path.join(b, "moon_gld100_16ppd_uint.tif"))
            self.assertEqual(found["colour"], os.path.join(a, "lroc_color_16k_70pct.jpg"))


def gazetteer_export():
    """The IAU gazetteer's export beside the other sources, or None."""
    for folder in (os.environ.get("MAROVIK_DATA_DIR"),
                   os.path.join(os.path.dirname(TOOL), "..", "..", "..", "shared", "data")):
        if folder and os.path.isfile(os.path.join(folder, "moon_nomenclature_gpn.csv")):
            return os.path.join(folder, "moon_nomenclature_gpn.csv")
    return None


def unpack_gazetteer(data):
    """The resource read by the layout alone: (name bytes, lat, lon, diameter) per record."""
    magic, count, units, zero = struct.unpack_from("<4sIII", data, 0)
    names_at = 16 + 16 * count
    assert (magic, zero, len(data)) == (b"MGZ1", 0, names_at + 2 * units)
    records = [struct.unpack_from("<iiII", data, 16 + 16 * i) for i in range(count)]
    ends = [r[3] for r in records[1:]] + [units]
    return [(data[names_at + 2 * r[3]:names_at + 2 * end], r[0], r[1], r[2]) for r, end in zip(records, ends)]


def plain_fold(name):
    """Case and diacritics off the standard way: canonical decomposition without marks."""
    return "".join(c for c in unicodedata.normalize("NFD", name) if not unicodedata.combining(c)).casefold()


def export_csv(folder, rows):
    path = os.path.join(folder, "moon_nomenclature_gpn.csv")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("Feature_Name,Target,Diameter,Center_Latitude,Center_Longitude,Coordinate_System,"
                "Approval_Status,Approval_Date,Origin,\n")
        for name, diameter, lat, lon, status in rows:
            f.write('"%s","Moon",%s,%s,%s,"Planetographic  +East  -180 - 180","%s","1970","",\n'
                    % (name, diameter, lat, lon, status))
    return path


FOLDING_CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support",
                             "name_folding_cases.inc")


def folding_cases():
    """The pairs of the table that the program's tests include as C++: (text, folded)."""
    with open(FOLDING_CASES, encoding="ascii") as f:
        text = f.read()
    literal = r'u"((?:[^"\\]|\\.)*)"'
    pairs = re.findall(r"^\{" + literal + r", " + literal + r"\},$", text, re.MULTILINE)
    return [(codecs.decode(a, "unicode_escape"), codecs.decode(b, "unicode_escape")) for a, b in pairs]


class NameFoldingTest(unittest.TestCase):
    def test_names_fold_as_the_shared_table_says(self):
        cases = folding_cases()
        self.assertGreater(len(cases), 20)
        for text, folded in cases:
            self.assertEqual(marovik_data.fold_name(text), folded, ascii(text))

    def test_a_decomposed_duplicate_is_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "gazetteer.bin")
            export_csv(tmp, [("And\u011bl", "35", "2.1", "12.4", "Approved"),
                             ("Ande\u030cl", "5", "2", "2", "Approved")])
            self.assertEqual(marovik_data.main(["gazetteer", "--search", tmp, out]), 1)
            self.assertFalse(os.path.exists(out))


class GazetteerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.source = gazetteer_export()
        if cls.source is None:
            raise unittest.SkipTest("no moon_nomenclature_gpn.csv beside the sources")
        with open(cls.source, encoding="utf-8", newline="") as f:
            cls.rows = list(csv.DictReader(f))
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "gazetteer.bin")
            assert marovik_data.main(["gazetteer", "--search", os.path.dirname(cls.source), out]) == 0
            with open(out, "rb") as f:
                cls.data = f.read()
        cls.records = unpack_gazetteer(cls.data)

    def test_every_approved_feature_is_there_as_in_the_export(self):
        approved = [r for r in self.rows if r["Approval_Status"] == "Approved"]
        self.assertEqual(len(approved), 9007)
        expected = sorted((r["Feature_Name"].encode("utf-16-le"), round(float(r["Center_Latitude"]) * 100),
                           round(float(r["Center_Longitude"]) * 100), round(float(r["Diameter"]) * 100))
                          for r in approved)
        self.assertEqual(sorted(self.records), expected)
        by_name = {name.decode("utf-16-le"): (lat, lon, d) for name, lat, lon, d in self.records}
        self.assertEqual(by_name["Tycho"], (-4330, -1122, 8529))
        self.assertEqual(by_name["Copernicus"], (962, -2008, 9607))
        # Diacritics byte for byte: a precomposed a-acute and e-caron, not a letter and a mark.
        self.assertIn(b"A\x00b\x00u\x00l\x00 \x00W\x00\xe1\x00f\x00a\x00", [r[0] for r in self.records])
        self.assertIn("Anděl".encode("utf-16-le"), [r[0] for r in self.records])
        self.assertEqual(sum(1 for name in by_name if not name.isascii()), 403)

    def test_dropped_and_not_approved_rows_are_left_out(self):
        approved = {r["Feature_Name"] for r in self.rows if r["Approval_Status"] == "Approved"}
        others = {r["Feature_Name"] for r in self.rows if r["Approval_Status"] != "Approved"} - approved
        self.assertEqual(len(others), 109)
        names = {r[0].decode("utf-16-le") for r in self.records}
        self.assertFalse(names & others)

    def test_names_stay_unique_without_case_and_diacritics_and_are_in_folded_order(self):
        names = [r[0].decode("utf-16-le") for r in self.records]
        self.assertEqual(len({plain_fold(n) for n in names}), 9007)
        # The program's folding gives the same keys as the standard one on every name,
        # and the records come in their order, each key once.
        keys = [marovik_data.fold_name(n) for n in names]
        self.assertEqual(keys, [plain_fold(n) for n in names])
        self.assertTrue(all(a < b for a, b in zip(keys, keys[1:])))

    def test_no_name_holds_a_separator_of_a_pasted_pair(self):
        for name in (r[0].decode("utf-16-le") for r in self.records):
            self.assertEqual(name, name.strip())
            for separator in ("\n", "\t", ";", "\u2013", " - ", " to "):
                self.assertNotIn(separator, name.lower())

    def test_doubtful_exports_are_refused(self):
        good = [("Tycho", "85.35", "-43.3", "-11.22", "Approved"), ("Old", "1", "1", "1", "Dropped")]
        bad = {
            "two names that fold alike": [("Abul Wáfa", "55", "1", "1", "Approved"),
                                          ("abul wafa", "5", "2", "2", "Approved")],
            "three decimals": [("Tycho", "85.353", "-43.3", "-11.22", "Approved")],
            "a separator": [("Copernicus - Tycho", "85", "-43.3", "-11.22", "Approved")],
            "off the sphere": [("Tycho", "85", "-93.3", "-11.22", "Approved")],
            "no approved row": [("Old", "1", "1", "1", "Dropped")],
        }
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "gazetteer.bin")
            export_csv(tmp, good)
            self.assertEqual(marovik_data.main(["gazetteer", "--search", tmp, out]), 0)
            with open(out, "rb") as f:
                self.assertEqual(unpack_gazetteer(f.read()), [(b"T\x00y\x00c\x00h\x00o\x00", -4330, -1122, 8535)])
            for what, rows in bad.items():
                if os.path.exists(out):
                    os.remove(out)
                export_csv(tmp, rows)
                self.assertEqual(marovik_data.main(["gazetteer", "--search", tmp, out]), 1, what)
                self.assertFalse(os.path.exists(out), what)


if __name__ == "__main__":
    unittest.main()
