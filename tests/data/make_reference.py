#!/usr/bin/env python3
"""Reference values for the clothoid tests, computed with mpmath.

Writes, beside this script:

  fresnel_ref.txt   the normalised clothoid sums X/L = int_0^1 cos(t u^2) du
                    and Y/L = int_0^1 sin(t u^2) du to 36 significant digits,
                    for tangent angles t from just above 20 up to 1e300, and a few
                    beyond, up to the largest double
  a10_expected.txt  the exact offset points of the run
                    "ref.txt 10 0 100 10 1" with hp1 1000 2000, hp2 1000 3000,
                    in the line form of the point list

Every t is a double, and mpmath is given its exact binary value, so the
reference belongs to exactly the argument the C++ code sees.  Each sum is
computed twice, from mpmath's Fresnel integrals and from its error function,
and the two must agree to 40 digits.

Run: python3 tests/data/make_reference.py   (needs only mpmath)
"""

import math
import os
import random
import sys

import mpmath as mp

HERE = os.path.dirname(os.path.abspath(__file__))
DIGITS = 36


def dps_for(t):
    # The phase t must survive to 50 digits after the point.
    return max(60, int(mp.log10(mp.mpf(t))) + 80) if t > 1 else 60


def sums_fresnel(t):
    """X/L and Y/L from C(z) = int_0^z cos(pi s^2/2) ds at z = sqrt(2t/pi)."""
    z = mp.sqrt(2 * t / mp.pi)
    k = mp.sqrt(mp.pi / (2 * t))
    return k * mp.fresnelc(z), k * mp.fresnels(z)


def sums_erf(t):
    """X/L + i Y/L = (sqrt(pi)/2) erf(w)/w with w = sqrt(-i t)."""
    w = mp.sqrt(mp.mpc(0, -t))
    f = mp.sqrt(mp.pi) / 2 * mp.erf(w) / w
    return f.real, f.imag


def sums(t):
    """Exact sums for the double t, with the cross-check."""
    with mp.workdps(dps_for(t)):
        tt = mp.mpf(t)
        x1, y1 = sums_fresnel(tt)
        x2, y2 = sums_erf(tt)
        size = mp.sqrt(x1 * x1 + y1 * y1)
        assert abs(x1 - x2) < size * mp.mpf(10) ** -40, t
        assert abs(y1 - y2) < size * mp.mpf(10) ** -40, t
        return +x1, +y1


def convergent_numerators(x, top):
    """Numerators p of the continued-fraction convergents p/q of x, p <= top.

    Each is an integer (an exact double) within about 1/q of q*x.
    """
    out = []
    h0, h1 = 0, 1
    k0, k1 = 1, 0
    r = x
    while True:
        a = int(mp.floor(r))
        h0, h1 = h1, a * h1 + h0
        k0, k1 = k1, a * k1 + k0
        if h1 > top:
            return out
        out.append(h1)
        r = 1 / (r - a)


def tangent_angles():
    ts = set()
    # Just above 20, where the series hands over.
    ts.add(math.nextafter(20.0, math.inf))
    ts.add(math.nextafter(math.nextafter(20.0, math.inf), math.inf))
    ts.update([20.000001, 20.001, 20.1, 20.5, 21.0, 22.25, 23.75])
    # Where the series broke down.
    ts.update([24.5, 25.0, 27.0, 30.0, 32.0, 33.3, 35.0, 37.5, 40.0, 40.5,
               42.0, 45.0, 47.77, 50.0])
    # Large t, up to the limit.
    ts.update([60.0, 100.0, 700.0, 1e3, 12345.678, 1e5, 1e8, 1e12, 1e16,
               2.0 ** 53, 2.0 ** 53 + 2.0, 1e20, 1e50, 1e100, 1e200,
               1e250, 1e299, 9.999999999999999e299, 1e300])
    # Beyond, where the end term is only i/(2t), up to the largest double.
    ts.update([math.nextafter(1e300, math.inf), 1e301, 1e308, sys.float_info.max])
    # sin(t) or cos(t) near 0: doubles nearest k*pi and (k + 1/2)*pi ...
    with mp.workdps(60):
        for k in [7, 8, 10, 11, 16, 100, 1000, 10 ** 6, 10 ** 10, 10 ** 15]:
            ts.add(float(k * mp.pi))
            ts.add(float((k + mp.mpf(1) / 2) * mp.pi))
        # ... integers p with p/q a convergent of pi or pi/2, so that p lies
        # within about 1/q of q*pi or q*pi/2 ...
        top = 2 ** 53
        for p in convergent_numerators(mp.pi, top) + convergent_numerators(mp.pi / 2, top):
            if p > 20:
                ts.add(float(p))
    # ... and 6381956970095103 * 2^797, the double nearest a multiple of pi/2
    # over the whole double range.
    ts.add(math.ldexp(6381956970095103, 797))
    # Spread: uniform in (20, 100], log-uniform up to 1e300.
    rnd = random.Random(20240611)
    for _ in range(120):
        ts.add(rnd.uniform(20.0, 100.0))
    for _ in range(120):
        ts.add(10.0 ** rnd.uniform(math.log10(20.0), 300.0))
    return sorted(t for t in ts if t > 20.0)


def write_fresnel():
    path = os.path.join(HERE, "fresnel_ref.txt")
    with open(path, "w", newline="\n") as f:
        f.write("# Normalised clothoid sums X/L = int_0^1 cos(t u^2) du and\n")
        f.write("# Y/L = int_0^1 sin(t u^2) du, written by make_reference.py.\n")
        f.write("# t (a double, shortest round-trip form), X/L, Y/L (%d digits)\n" % DIGITS)
        rows = tangent_angles()
        for t in rows:
            x, y = sums(t)
            f.write("%r %s %s\n" % (t, mp.nstr(x, DIGITS, min_fixed=1, max_fixed=0),
                                    mp.nstr(y, DIGITS, min_fixed=1, max_fixed=0)))
    print("fresnel_ref.txt: %d rows" % len(rows))


def e7(v):
    """v with seven significant digits, as the point list writes it."""
    if v == 0:
        return "0.000000e+000"
    sign = "-" if v < 0 else ""
    v = abs(v)
    e = int(mp.floor(mp.log10(v)))
    m = int(mp.nint(v / mp.mpf(10) ** (e - 6)))
    if m >= 10 ** 7:
        m //= 10
        e += 1
    s = str(m)
    return "%s%s.%se%s%03d" % (sign, s[0], s[1:], "+" if e >= 0 else "-", abs(e))


def boundary_distance(v):
    """Distance of v to the nearest 7-digit rounding boundary, in units of
    the seventh digit."""
    v = abs(v)
    e = int(mp.floor(mp.log10(v)))
    m = v / mp.mpf(10) ** (e - 6)
    return abs(m - mp.floor(m) - mp.mpf(1) / 2)


def write_a10():
    a, l1, l2, pitch, width = 10, 0, 100, 10, 1
    hp1x, hp1y = 2000, 1000   # "hp1 1000 2000": y first
    stations = []
    l = l1
    while l < l2:
        stations.append(l)
        l += pitch
    stations.append(l2)
    path = os.path.join(HERE, "a10_expected.txt")
    nearest = None
    with mp.workdps(60), open(path, "w", newline="") as f:
        w = mp.mpf(1000) * width
        for l in stations:
            t = mp.mpf(l) ** 2 / (2 * mp.mpf(a) ** 2)
            if l == 0:
                x, y = mp.mpf(0), mp.mpf(0)
            else:
                assert float(t) == t  # l^2/200 is a double for these stations
                c, s = sums(float(t))
                x, y = 1000 * l * c, 1000 * l * s
            px = hp1x + x - w * mp.sin(t)
            py = hp1y + y + w * mp.cos(t)
            f.write("pt %s %s\r\n" % (e7(py), e7(px)))
            for v in (py, px):
                if v != 0:
                    d = boundary_distance(v)
                    if nearest is None or d < nearest[0]:
                        nearest = (d, l, v)
    print("a10_expected.txt: %d points; closest to a rounding boundary: "
          "%s units of the 7th digit (station %s, value %s)"
          % (len(stations), mp.nstr(nearest[0], 3), nearest[1], mp.nstr(nearest[2], 12)))


if __name__ == "__main__":
    write_fresnel()
    write_a10()
