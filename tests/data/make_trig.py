#!/usr/bin/env python3
"""Correctly rounded sines, cosines and arc tangents, for the tests of
geometry/trig.h.

Writes trig_ref.txt beside this script: one line per case,

  sin X S     cos X C     atan2 Y X A

every number a hexadecimal float (nan for a NaN), S, C and A the exact
value rounded to the nearest double (a tie cannot occur but for a value
that is a double itself).  The exact values come from mpmath at 2200 bits,
enough for the reduction of the largest double (2^1024) with more than
1000 bits to spare; each is rounded by comparing it with the two doubles
around it, so the rounding is exact, subnormal results included.

The arguments:
- random ones in every binade of the double range, both signs;
- doubles within a few ulps of multiples of pi/2 and pi/4, small and large
  multiples;
- the arguments closest to a multiple of pi/2 of many binades, found from
  the continued fraction of 2^(e+1)/pi (among them the closest of all,
  6381956970095103 * 2^797);
- the values the tool meets: the rotation by +-pi/2 and pi, the tangent
  angles of stations, up to 1e300;
- the boundaries of the paths (2^-27, 2^20), zeros, subnormals, the
  largest double, infinities, NaN;
- atan2 in all four quadrants over many scales, ratios near 1, tiny and
  huge ratios (with ties of the subnormal results), signed zeros,
  infinities of one or both arguments, NaN.

Run: python3 tests/data/make_trig.py   (needs mpmath; a fixed seed, so the
file is the same each time)
"""

import math
import os
import random

import mpmath
from mpmath import mp, mpf

mp.prec = 2200
HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(19)


def nearest(v):
    """The double nearest the mpf v (exact comparison with the neighbours)."""
    d = float(v)
    best = d
    for c in (math.nextafter(d, math.inf), math.nextafter(d, -math.inf)):
        if math.isfinite(c) and abs(mpf(c) - v) < abs(mpf(best) - v):
            best = c
    assert abs(mpf(best) - v) != abs(mpf(math.nextafter(best, math.inf)) - v) or v == mpf(best)
    return best


def hx(d):
    return "nan" if math.isnan(d) else float(d).hex()


def ref_sin(x):
    if math.isnan(x) or math.isinf(x):
        return math.nan
    if x == 0:
        return x
    return nearest(mpmath.sin(mpf(x)))


def ref_cos(x):
    if math.isnan(x) or math.isinf(x):
        return math.nan
    return nearest(mpmath.cos(mpf(x)))


def ref_atan2(y, x):
    if math.isnan(x) or math.isnan(y):
        return math.nan
    pi = nearest(+mp.pi)
    if y == 0:
        if x > 0 or (x == 0 and math.copysign(1, x) > 0):
            return y
        return math.copysign(pi, y)
    if x == 0:
        return math.copysign(nearest(mp.pi / 2), y)
    if math.isinf(x) or math.isinf(y):
        if math.isinf(x) and math.isinf(y):
            v = mp.pi / 4 if x > 0 else 3 * mp.pi / 4
            return math.copysign(nearest(v), y)
        if math.isinf(y):
            return math.copysign(nearest(mp.pi / 2), y)
        return math.copysign(0.0, y) if x > 0 else math.copysign(pi, y)
    return nearest(mpmath.atan2(mpf(y), mpf(x)))


def random_double(e):
    """A random double of the binade 2^e (subnormal below -1022)."""
    if e < -1022:
        return rng.randrange(1, 2**52) * 2.0**-1074
    return (2**52 + rng.randrange(2**52)) * 2.0 ** (e - 52)


def ulps_around(d, n):
    out = [d]
    a = b = d
    for _ in range(n):
        a = math.nextafter(a, math.inf)
        b = math.nextafter(b, -math.inf)
        out += [a, b]
    return out


def closest_to_quarter_turns(e):
    """Doubles m 2^(e-52) with m 2^(e-52) 2/pi near an integer: from the
    convergents q of frac(2^(e-51)/pi), the multiples m = t q in [2^52, 2^53)."""
    alpha = mpmath.frac(mpf(2) ** (e - 51) / mp.pi)
    out = []
    # convergents of alpha
    h0, h1, k0, k1 = 0, 1, 1, 0
    a = alpha
    for _ in range(80):
        if a == 0:
            break
        ai = int(mpmath.floor(1 / a)) if a != alpha or True else 0
        a = 1 / a - ai
        h0, h1 = h1, ai * h1 + h0
        k0, k1 = k1, ai * k1 + k0
        q = k1
        if q >= 2**53:
            break
        if q > 0:
            t = -(-(2**52) // q)
            if t * q < 2**53:
                out.append(t * q * 2.0 ** (e - 52))
    return out[-2:]


def sin_cos_args():
    xs = []
    for e in range(-1074, 1024):
        for _ in range(2):
            d = random_double(e)
            xs.append(d if rng.random() < 0.5 else -d)
    for k in list(range(1, 40)) + [100, 1000, 12345, 10**6, 2**20, 2**30, 2**40, 2**52, 10**20, 10**100]:
        for frac in (mpf(1) / 2, mpf(1) / 4):
            v = float(k * mp.pi * frac)
            xs += ulps_around(v, 3)
            xs += [-v]
    for e in list(range(-20, 1024, 7)) + [797, 499]:
        xs += closest_to_quarter_turns(e)
    xs += [6381956970095103 * 2.0**797, 5261692873635770 * 2.0**499, -6381956970095103 * 2.0**797]
    # the tool's own: +-pi/2, pi, tangent angles of stations and beyond
    pi = float(mp.pi)
    xs += [pi / 2, -pi / 2, pi, -pi, 2 * pi, 0.125, 0.5, 1.125, 2.0, 19.954, 20.0, 20.000000000000004]
    xs += [10.0**k for k in range(1, 301)]
    xs += [l * l / (2 * 100.0 * 100.0) for l in (0.0001 * i for i in range(1, 2000, 97))]
    # boundaries, zeros, subnormals, the largest, infinities, NaN
    for b in (2.0**-27, 2.0**-26, 2.0**20, 2.0**-1022):
        xs += ulps_around(b, 2)
    xs += [0.0, -0.0, 5e-324, -5e-324, 2.2250738585072009e-308, 1.7976931348623157e308, -1.7976931348623157e308]
    xs += [math.inf, -math.inf, math.nan]
    return xs


def atan2_args():
    ps = []
    for _ in range(1500):
        ey = rng.randrange(-1074, 1024)
        ex = ey + rng.choice([0, 0, 0, 1, -1, 2, -2, rng.randrange(-70, 71), rng.randrange(-2100, 2100)])
        ex = min(max(ex, -1074), 1023)
        y = random_double(ey) * rng.choice([1, -1])
        x = random_double(ex) * rng.choice([1, -1])
        ps.append((y, x))
    for _ in range(300):
        x = random_double(rng.randrange(-1000, 1000)) * rng.choice([1, -1])
        y = x
        for _ in range(rng.randrange(0, 4)):
            y = math.nextafter(y, rng.choice([math.inf, -math.inf]))
        ps.append((y * rng.choice([1, -1]), x))
    # tiny ratios: results in the subnormal range, with exact ties
    tiny = 2.0**-1074
    ps += [(3 * tiny, 2.0), (tiny, 2.0), (5 * tiny, 2.0), (3 * tiny, 4.0), (7 * tiny, 1.75), (tiny, 1e300),
           (1e-300, 1e300), (-3 * tiny, 2.0), (3 * tiny, -2.0), (2.0, 3 * tiny), (2.0**-1022, 2.0**52),
           (3 * 2.0**-1023, 2.0), (1.0, 2.0**60), (1.0, 2.0**62), (1.0, 2.0**61 + 2.0**9), (1.5, 2.0**61),
           (3.0, 2.0**55), (1.0, 2.0**54 + 4), (2.0**-60, 1.0), (2.0**-61, 1.0), (2.0**-62, 1.0)]
    # the tool's own
    ps += [(0.0, -1.0), (4.0, 3.0), (-4.0, -3.0), (2.0, 0.0), (-2.0, 0.0), (1000.0, 0.0), (-10.0, 0.0),
           (1e-300, -1.0), (5e-324, 1000.0)]
    # zeros, infinities, NaN
    inf = math.inf
    specials = [0.0, -0.0, 1.0, -1.0, 5e-324, -5e-324, inf, -inf, math.nan, 1.7976931348623157e308]
    for y in specials:
        for x in specials:
            ps.append((y, x))
    return ps


def main():
    lines = []
    for x in sin_cos_args():
        lines.append(f"sin {hx(x)} {hx(ref_sin(x))}")
        lines.append(f"cos {hx(x)} {hx(ref_cos(x))}")
    for y, x in atan2_args():
        lines.append(f"atan2 {hx(y)} {hx(x)} {hx(ref_atan2(y, x))}")
    with open(os.path.join(HERE, "trig_ref.txt"), "w", newline="\n") as f:
        f.write("# Generated by make_trig.py: the correctly rounded values, hexadecimal floats.\n")
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
