#!/usr/bin/env python3
"""Expected bits of the clothoid's power series, for the clothoid tests.

Writes series_ref.txt beside this script: for each (a, l) below, the point
clothoid(a, l) must give up to the tangent angle 20, where the power series
decides it to the last bit, and the series sums of its tangent angle.

Python floats are IEEE doubles and each operation here rounds as the C++
one does, so the same operations in the same order give the same bits; the
terms and their signs are worked out here on their own, from the series

  X/L = sum over even m of (-1)^(m/2)     t^m / ((2m + 1) m!)
  Y/L = sum over odd m  of (-1)^((m-1)/2) t^m / ((2m + 1) m!)

with each magnitude from the one before it,
|term m| = (((2m - 1) t) |term m-1|) / (2m + 1) / m, and the stop rule of
the code: after 1 and t/3, terms are added as long as the last one added
exceeds 1e-8 in magnitude (and is finite).

Every value is written as a hexadecimal float, exact.

Run: python3 tests/data/make_series.py   (the standard library only)
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LIMIT = 20.0  # the largest tangent angle of the series


def series(t):
    """(terms after the first two, X/L, Y/L) of the series at t."""
    x = 1.0
    y = t / 3.0
    last = abs(y)  # the magnitude of term 1
    m = 1
    while last > 1e-8 and last <= sys.float_info.max:
        m += 1
        last = ((float(2 * m - 1) * t) * last) / float(2 * m + 1) / float(m)
        term = last if m % 4 in (0, 1) else -last
        if m % 2 == 0:
            x = x + term
        else:
            y = y + term
    return m - 1, x, y


def point(a, l):
    """clothoid(a, l) for a tangent angle up to LIMIT: r, t, the series at t
    and the point in drawing units (1000 per length unit)."""
    r = (a * a) / l
    t = (l / 2.0) / r
    assert 0.0 < t <= LIMIT, (a, l, t)
    terms, sx, sy = series(t)
    scale = a * math.sqrt(2.0 * abs(t))
    return r, t, terms, sx, sy, (scale * sx) * 1000.0, (scale * sy) * 1000.0


def length_for(a, t):
    """An arc length whose tangent angle is about t and not above LIMIT."""
    l = abs(a) * math.sqrt(2.0 * t)
    while (l / 2.0) / ((a * a) / l) > LIMIT:
        l = math.nextafter(l, 0.0)
    return l


def handover():
    """The arc length, for a = 1, whose tangent angle is LIMIT exactly."""
    l = math.sqrt(2.0 * LIMIT)
    for _ in range(16):
        l = math.nextafter(l, 0.0)
    for _ in range(64):
        if (l / 2.0) / (1.0 / l) == LIMIT:
            return l
        l = math.nextafter(l, math.inf)
    raise AssertionError("no arc length gives a tangent angle of exactly 20")


def arguments():
    """(a, l): tangent angles i/20 up to 20 for four values of a, a few
    short arcs, and the handover at 20 itself."""
    out = []
    for i in range(1, 401):
        for a in (1.0, 37.0, -2.5, 1e-3):
            out.append((a, length_for(a, i / 20.0)))
    for l in (1e-9, 1e-3, 0.3, 2.0):
        out.append((1.0, l))
    out.append((1.0, handover()))
    return out


def main():
    path = os.path.join(HERE, "series_ref.txt")
    rows = arguments()
    with open(path, "w", newline="\n") as f:
        f.write("# Points of clothoid(a, l) up to the tangent angle 20, written by make_series.py.\n")
        f.write("# a l r t terms X/L Y/L x y: the series sums X/L, Y/L of t and the terms\n")
        f.write("# added after the first two; every value but terms a hexadecimal float.\n")
        for a, l in rows:
            r, t, terms, sx, sy, x, y = point(a, l)
            f.write(" ".join([a.hex(), l.hex(), r.hex(), t.hex(), str(terms), sx.hex(), sy.hex(), x.hex(),
                              y.hex()]) + "\n")
    print("series_ref.txt: %d rows" % len(rows))


if __name__ == "__main__":
    main()
