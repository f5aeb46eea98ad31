"""The Python module's speed: 1,000,001 points as a NumPy array, against
SciPy's vectorised Fresnel integrals (the yardstick a Python user would
pick) and against the C cursor called through ctypes in one big call on
one thread; the module with its default threads against both, and on one
thread (threads=1) against the cursor.

    python3 bench/python_bench.py LIBRARY [PAIRS]

LIBRARY is the built libclothoid.so.1; PAIRS (default 21) the number of
pairs of each comparison.  The two programs of a pair run one after the
other, their order alternating from pair to pair; the figure is the median
of the pairs' ratios, with the load average before and after.  Needs
NumPy and SciPy (Debian's python3-numpy, python3-scipy).
"""
import ctypes
import math
import os
import statistics
import sys
import time

LIBRARY = sys.argv[1]
PAIRS = int(sys.argv[2]) if len(sys.argv) > 2 else 21
os.environ["CLOTHOID_LIBRARY"] = os.path.abspath(LIBRARY)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
import clothoid  # noqa: E402
import numpy  # noqa: E402
import scipy.special  # noqa: E402

HP = ((1000.0, 2000.0), (1000.0, 3000.0))
# (name, A, L1, L2, pitch, width): 1,000,001 points, the hard run 1,000,002.
RUNS = [
    ("easy (A = 100, L 0 to 100, pitch 0.0001)", 100.0, 0.0, 100.0, 0.0001, 1.0),
    ("hard (A = 10, L 0 to 63.245, pitch 0.000063245, tangent angles to 20)", 10.0, 0.0, 63.245, 0.000063245, 1.0),
]


def module(a, l1, l2, pitch, width, threads=None):
    return clothoid.points(HP, a, l1, l2, pitch, width, array=True, threads=threads)


def cursor(a, l1, l2, pitch, width, n):
    """The C cursor through ctypes: the run started, then all its points in
    one call into an array of the known size."""
    c = clothoid._Cursor()
    status = clothoid._start(c, clothoid._Reference(HP[0][0], HP[0][1], HP[1][0], HP[1][1]),
                             a, l1, l2, pitch, width, None, 0)
    assert status == 0
    out = numpy.empty((n, 2))
    assert clothoid._next(c, out.ctypes.data_as(clothoid._doubles), n) == n
    return out


def fresnel(a, l1, l2, pitch, width, n):
    """The same n offset points from scipy.special.fresnel with NumPy: the
    stations as L1 + i * pitch and then L2, the clothoid point of each,
    moved by the width along its normal, turned and shifted into the
    drawing (L1 = 0 here: no start point)."""
    (hp1y, hp1x), (hp2y, hp2x) = HP
    l = l1 + pitch * numpy.arange(n)
    l[-1] = l2
    scale = abs(a) * math.sqrt(math.pi)
    s, c = scipy.special.fresnel(l / scale)
    x = 1000.0 * scale * c
    y = 1000.0 * scale * s
    t = l * l / (2.0 * a * a)
    w = 1000.0 * width
    u = x - w * numpy.sin(t)
    v = y + w * numpy.cos(t)
    angle = math.atan2(hp2y - hp1y, hp2x - hp1x)
    ca, sa = math.cos(angle), math.sin(angle)
    out = numpy.empty((len(l), 2))
    out[:, 0] = hp1y + u * sa + v * ca
    out[:, 1] = hp1x + u * ca - v * sa
    return out


def timed(f, *args):
    start = time.perf_counter()
    f(*args)
    return time.perf_counter() - start


def series(first, second):
    """PAIRS pairs of timings, the order alternating; the median of
    first / second and the medians of both times."""
    ratios, t1, t2 = [], [], []
    for i in range(PAIRS):
        if i % 2 == 0:
            a, b = timed(*first), timed(*second)
        else:
            b, a = timed(*second), timed(*first)
        t1.append(a)
        t2.append(b)
        ratios.append(a / b)
    return statistics.median(ratios), statistics.median(t1), statistics.median(t2)


def main():
    print("clothoid %s, Python %s, NumPy %s, SciPy %s, %d pairs each" % (
        clothoid.__version__, sys.version.split()[0], numpy.__version__, scipy.__version__, PAIRS))
    for name, a, l1, l2, pitch, width in RUNS:
        mine = module(a, l1, l2, pitch, width)
        n = len(mine)
        yard = fresnel(a, l1, l2, pitch, width, n)
        assert mine.tobytes() == cursor(a, l1, l2, pitch, width, n).tobytes()
        assert mine.tobytes() == module(a, l1, l2, pitch, width, 1).tobytes()
        apart = float(numpy.max(numpy.hypot(*(mine - yard).T)))
        print("%s: %d points; SciPy's points lie up to %.2g drawing units from the module's" % (name, n, apart))
        load = os.getloadavg()[0]
        r, tm, tf = series((module, a, l1, l2, pitch, width), (fresnel, a, l1, l2, pitch, width, n))
        print("  module / SciPy fresnel: %.3f (module %.1f ms, SciPy %.1f ms)" % (r, tm * 1e3, tf * 1e3))
        r, tm, tc = series((module, a, l1, l2, pitch, width), (cursor, a, l1, l2, pitch, width, n))
        print("  module / C cursor:      %.3f (module %.1f ms, cursor %.1f ms)" % (r, tm * 1e3, tc * 1e3))
        r, tm, tc = series((module, a, l1, l2, pitch, width, 1), (cursor, a, l1, l2, pitch, width, n))
        print("  module, threads=1 / C cursor: %.3f (module %.1f ms, cursor %.1f ms)" % (r, tm * 1e3, tc * 1e3))
        print("  load average %.2f before, %.2f after" % (load, os.getloadavg()[0]))


if __name__ == "__main__":
    main()
