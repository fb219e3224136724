#!/usr/bin/python3
"""Writes the reference tables of the Sun's and the Earth's positions seen from the Moon that the
native tests compare SunAt and EarthAt with: tests/core/sun_reference_table.h and
tests/core/earth_reference_table.h.

An independent computation of the same quantity: the Sun and the Moon from astropy's built-in
ephemeris (ERFA's epv00, the VSOP2000-based Earth good to a few km, and moon98, the full
ELP-2000/82 series), the Sun where it was when the light that reaches the Moon's centre at the
moment left it (light time iterated in the barycentric frame, no aberration), in ICRS, turned
into the Moon's body-fixed frame by the IAU 2009 rotation model (WGCCRE, Archinal et al. 2011,
Celest. Mech. Dyn. Astr. 109, 101-135, table 2, with the periodic terms E1 ... E13), coded
here from the paper's formulas. The Earth: the geometric vector from the Moon's centre to the
Earth's at the moment (no light time, as the program has it), turned the same way; its
longitude and latitude are the sub-Earth point.

Time: from 1972 the moments are UTC and astropy's leap-second table gives TT; before 1972
TT - UT is Delta T from the Espenak-Meeus polynomials (NASA/TP-2006-214141), the program's
own convention for those years. TDB comes from astropy.

Debian: apt-get install -y python3-astropy; needs no network (no JPL kernel, no IERS
download). Run: /usr/bin/python3 tools/sun/make_sun_reference.py
"""

import calendar
import math
import os
import random
import shutil
import subprocess
import sys
import warnings

import numpy as np
from astropy import units as u
from astropy.coordinates import get_body_barycentric
from astropy.time import Time
from astropy.utils import iers

iers.conf.auto_download = False
iers.conf.auto_max_age = None
warnings.simplefilter("ignore")

C_KM_S = 299792.458
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "core", "sun_reference_table.h")
EARTH_OUT = os.path.join(HERE, "..", "..", "tests", "core", "earth_reference_table.h")


def delta_t_before_1972(y):
    if y < 1920:
        t = y - 1900
        return -2.79 + 1.494119 * t - 0.0598939 * t**2 + 0.0061966 * t**3 - 0.000197 * t**4
    if y < 1941:
        t = y - 1920
        return 21.20 + 0.84493 * t - 0.076100 * t**2 + 0.0020936 * t**3
    if y < 1961:
        t = y - 1950
        return 29.07 + 0.407 * t - t**2 / 233 + t**3 / 2547
    t = y - 1975
    return 45.45 + 1.067 * t - t**2 / 260 - t**3 / 718


def tt_of(moment):
    """astropy Time in TT for a moment in UTC seconds since 1970 (leap seconds not counted)."""
    if moment >= 63072000:  # 1972-01-01
        return Time(moment, format="unix", scale="utc").tt
    year = 1970 + moment / (365.2425 * 86400)
    dt = delta_t_before_1972(year)
    # Whole days and the rest apart, to keep the microseconds.
    days, rest = divmod(moment, 86400)
    return Time(2440587.5 + days, (rest + dt) / 86400, format="jd", scale="tt")


def iau2009_moon(d):
    """alpha0, delta0, W in degrees, d days from J2000 TDB."""
    T = d / 36525
    E = [0,
         125.045 - 0.0529921 * d, 250.089 - 0.1059842 * d, 260.008 + 13.0120009 * d,
         176.625 + 13.3407154 * d, 357.529 + 0.9856003 * d, 311.589 + 26.4057084 * d,
         134.963 + 13.0649930 * d, 276.617 + 0.3287146 * d, 34.226 + 1.7484877 * d,
         15.134 - 0.1589763 * d, 119.743 + 0.0036096 * d, 239.961 + 0.1643573 * d,
         25.053 + 12.9590088 * d]
    s = [math.sin(math.radians(e)) for e in E]
    c = [math.cos(math.radians(e)) for e in E]
    alpha = (269.9949 + 0.0031 * T - 3.8787 * s[1] - 0.1204 * s[2] + 0.0700 * s[3] - 0.0172 * s[4]
             + 0.0072 * s[6] - 0.0052 * s[10] + 0.0043 * s[13])
    delta = (66.5392 + 0.0130 * T + 1.5419 * c[1] + 0.0239 * c[2] - 0.0278 * c[3] + 0.0068 * c[4]
             - 0.0029 * c[6] + 0.0009 * c[7] + 0.0008 * c[10] - 0.0009 * c[13])
    W = ((38.3213 + 13.17635815 * d - 1.4e-12 * d * d) % 360.0
         + 3.5610 * s[1] + 0.1208 * s[2] - 0.0642 * s[3] + 0.0158 * s[4] + 0.0252 * s[5]
         - 0.0066 * s[6] - 0.0047 * s[7] - 0.0046 * s[8] + 0.0028 * s[9] + 0.0052 * s[10]
         + 0.0040 * s[11] + 0.0019 * s[12] - 0.0044 * s[13])
    return alpha, delta, W


def rot_z(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1]])


def rot_x(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[1, 0, 0], [0, c, s], [0, -s, c]])


def body_fixed(v, tt):
    """The ICRS vector v turned into the Moon's body-fixed frame at the moment tt."""
    tdb = tt.tdb
    d = (tdb.jd1 - 2451545.0) + tdb.jd2
    alpha, delta, W = iau2009_moon(d)
    # Body-fixed from ICRF: Rz(W) Rx(90 - delta0) Rz(90 + alpha0).
    m = rot_z(math.radians(W)) @ rot_x(math.radians(90 - delta)) @ rot_z(math.radians(90 + alpha))
    return m @ v


def sub_earth(moment):
    tt = tt_of(moment)
    moon = get_body_barycentric("moon", tt, ephemeris="builtin").xyz.to(u.km).value
    earth = get_body_barycentric("earth", tt, ephemeris="builtin").xyz.to(u.km).value
    b = body_fixed(earth - moon, tt)
    lon = math.degrees(math.atan2(b[1], b[0]))
    lat = math.degrees(math.atan2(b[2], math.hypot(b[0], b[1])))
    return lon, lat, float(np.linalg.norm(b)), tt


def subsolar(moment):
    tt = tt_of(moment)
    moon = get_body_barycentric("moon", tt, ephemeris="builtin").xyz.to(u.km).value
    tau = 499.0
    for _ in range(3):
        sun = get_body_barycentric("sun", tt - tau * u.s, ephemeris="builtin").xyz.to(u.km).value
        v = sun - moon
        tau = float(np.linalg.norm(v)) / C_KM_S
    tdb = tt.tdb
    d = (tdb.jd1 - 2451545.0) + tdb.jd2
    alpha, delta, W = iau2009_moon(d)
    # Body-fixed from ICRF: Rz(W) Rx(90 - delta0) Rz(90 + alpha0).
    m = rot_z(math.radians(W)) @ rot_x(math.radians(90 - delta)) @ rot_z(math.radians(90 + alpha))
    b = m @ v
    lon = math.degrees(math.atan2(b[1], b[0]))
    lat = math.degrees(math.atan2(b[2], math.hypot(b[0], b[1])))
    return lon, lat, tt


def earth_moments():
    # The Sun's moments, and more of them spread over the range: the libration's periods (a
    # month, the 6-year cycle of the Moon's perigee against the Sun, the 18.6-year node) want
    # many phases.
    rng = random.Random(20351219)
    first, last = calendar.timegm((1900, 1, 1, 0, 0, 0)), calendar.timegm((2100, 12, 31, 23, 59, 59))
    spread = []
    for i in range(160):
        lo = first + (last - first) * i // 160
        hi = first + (last - first) * (i + 1) // 160
        spread.append(rng.randrange(lo, hi))
    return sorted(set(moments() + spread))


def moments():
    # The ends, the leap-second and Delta-T seams, and a spread of seeded moments.
    fixed = [
        calendar.timegm((1900, 1, 1, 0, 0, 0)),
        calendar.timegm((1919, 12, 31, 23, 0, 0)),
        calendar.timegm((1941, 6, 1, 12, 0, 0)),
        calendar.timegm((1969, 7, 20, 20, 17, 40)),
        calendar.timegm((1971, 12, 31, 23, 59, 59)),
        calendar.timegm((1972, 1, 1, 0, 0, 0)),
        calendar.timegm((1992, 4, 11, 23, 59, 2)),
        calendar.timegm((2000, 1, 1, 12, 0, 0)),
        calendar.timegm((2016, 12, 31, 23, 59, 59)),
        calendar.timegm((2017, 1, 1, 0, 0, 0)),
        calendar.timegm((2026, 12, 18, 12, 0, 0)),
        calendar.timegm((2100, 12, 31, 23, 59, 59)),
    ]
    rng = random.Random(20261219)
    first, last = calendar.timegm((1900, 1, 1, 0, 0, 0)), calendar.timegm((2100, 12, 31, 23, 59, 59))
    spread = []
    for i in range(40):
        lo = first + (last - first) * i // 40
        hi = first + (last - first) * (i + 1) // 40
        spread.append(rng.randrange(lo, hi))
    return sorted(set(fixed + spread))


def main():
    rows = []
    for m in moments():
        lon, lat, tt = subsolar(m)
        rows.append((m, lon, lat, tt.isot))
        print("%12d  %s TT  %11.6f %10.6f" % (m, tt.isot, lon, lat))
    with open(OUT, "w", newline="\n") as f:
        f.write("// Written by tools/sun/make_sun_reference.py (astropy %s, its built-in ephemeris, the IAU 2009\n"
                "// rotation model of the Moon coded from the paper): the Sun's subsolar point seen from the\n"
                "// Moon's centre, light time included, at moments in UTC. Do not edit; run the script.\n"
                % __import__("astropy").__version__)
        f.write("#pragma once\n\n#include <cstdint>\n\n")
        f.write("struct SunReference {\n    std::int64_t moment;  // UTC seconds since 1970\n"
                "    double lon, lat;      // degrees\n};\n\n")
        f.write("inline constexpr SunReference SUN_REFERENCE[] = {\n")
        for m, lon, lat, iso in rows:
            f.write("    {%d, %.6f, %.6f},  // %s TT\n" % (m, lon, lat, iso))
        f.write("};\n")
    rows = []
    for m in earth_moments():
        lon, lat, dist, tt = sub_earth(m)
        rows.append((m, lon, lat, dist, tt.isot))
        print("%12d  %s TT  %11.6f %10.6f %12.3f" % (m, tt.isot, lon, lat, dist))
    with open(EARTH_OUT, "w", newline="\n") as f:
        f.write("// Written by tools/sun/make_sun_reference.py (astropy %s, its built-in ephemeris, the IAU 2009\n"
                "// rotation model of the Moon coded from the paper): the sub-Earth point and the distance of the\n"
                "// Earth's centre from the Moon's, geometric, at moments in UTC. Do not edit; run the script.\n"
                % __import__("astropy").__version__)
        f.write("#pragma once\n\n#include <cstdint>\n\n")
        f.write("struct EarthReference {\n    std::int64_t moment;  // UTC seconds since 1970\n"
                "    double lon, lat;      // degrees\n    double distance_km;\n};\n\n")
        f.write("inline constexpr EarthReference EARTH_REFERENCE[] = {\n")
        for m, lon, lat, dist, iso in rows:
            f.write("    {%d, %.6f, %.6f, %.3f},  // %s TT\n" % (m, lon, lat, dist, iso))
        f.write("};\n")
    # Laid out as the project's style says (the comments aligned), where the tool is at hand.
    if shutil.which("clang-format-14"):
        subprocess.run(["clang-format-14", "-i", OUT, EARTH_OUT], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
