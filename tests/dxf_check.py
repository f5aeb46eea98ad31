"""Checks a drawing of clothoid-dxf as ezdxf, a DXF reader of its own,
reads it.  Run with Debian's /usr/bin/python3 (package python3-ezdxf).

  dxf_check.py drawing DXF REFFILE [--points] [--units CODE] [--every N]
               LAYER LIST [LAYER LIST ...]
      ezdxf reads it with its strict reader (ezdxf.readfile, not recover),
      and its auditor finds no error and mends nothing; the header names
      release 2007 and $INSUNITS CODE (none without --units);
      the entities are the points hp1 and hp2 and the line from hp1 to hp2
      on the layer "hp1-hp2", then for each LIST in turn a polyline on
      LAYER whose vertices are the list's points, exactly (the first
      number of a line as X, the second as Y), and with --points a point
      at every vertex on LAYER after it.  With --every N only every N-th
      vertex is compared (all are counted).
  dxf_check.py ink PGM DXF
      The dark pixels of PGM (LibreCAD's print of DXF, made a picture by
      pdftoppm) span the drawing's entities as a fit to the page does, and
      every vertex of every polyline lies on a dark pixel or beside one:
      the line is drawn where the points are, not mirrored or shifted.
  dxf_check.py colours PPM N
      The picture PPM (LibreCAD's print in colour) holds pixels of the
      first N colours of the lists' layers (red, blue, green, ...): each
      polyline was drawn on a layer of its own, found by its name in the
      layer table.
  dxf_check.py gdal DXF LAYER [LAYER ...]
      GDAL's ogrinfo reads DXF, and the layers of its features are
      hp1-hp2 and the LAYERs, each whole and as given; its only warnings
      are those of a missing CP65001 in iconv.
Prints what differs and exits with 1, or prints a summary and exits with 0.
"""
import subprocess
import sys

import ezdxf

REF_LAYER = "hp1-hp2"


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def points_of(path):
    """The points of a point list: lines "pt Y X" as (Y, X) in order."""
    pts = []
    with open(path, "rb") as f:
        for line in f:
            tok = line.split()
            if len(tok) >= 3 and tok[0] == b"pt":
                pts.append((float(tok[1]), float(tok[2])))
    return pts


def ref_points(path):
    hp = {}
    with open(path, "rb") as f:
        for line in f:
            tok = line.split()
            if len(tok) >= 3 and tok[0] in (b"hp1", b"hp2"):
                hp[tok[0].decode()] = (float(tok[1]), float(tok[2]))
    return hp["hp1"], hp["hp2"]


def read(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    if auditor.has_errors or auditor.has_fixes:
        fail(path + ": ezdxf's auditor: " + "; ".join(e.message for e in auditor.errors + auditor.fixes))
    return doc


def xy(v):
    return (v[0], v[1])


def drawing(args):
    path, ref = args[0], args[1]
    args = args[2:]
    points, units, every = False, None, 1
    while args and args[0].startswith("--"):
        if args[0] == "--points":
            points = True
            args = args[1:]
        elif args[0] == "--units":
            units = int(args[1])
            args = args[2:]
        else:
            every = int(args[1])
            args = args[2:]
    lists = list(zip(args[0::2], args[1::2]))
    doc = read(path)
    if doc.dxfversion != "AC1021":
        fail("release %s, not AC1021 (R2007)" % doc.dxfversion)
    got_units = doc.header.get("$INSUNITS")
    if got_units != units:
        fail("$INSUNITS is %r, not %r" % (got_units, units))
    names = [layer.dxf.name for layer in doc.layers]
    for name in [REF_LAYER] + [layer for layer, _ in lists]:
        if name.lower() not in (n.lower() for n in names):
            fail("no layer %r in the table %r" % (name, names))

    entities = iter(doc.modelspace())
    hp1, hp2 = ref_points(ref)

    def take(kind, layer):
        e = next(entities, None)
        if e is None or e.dxftype() != kind or e.dxf.layer != layer:
            got = "the end" if e is None else "%s on %r" % (e.dxftype(), e.dxf.layer)
            fail("%s on %r expected, %s found" % (kind, layer, got))
        return e

    for hp in (hp1, hp2):
        e = take("POINT", REF_LAYER)
        if xy(e.dxf.location) != hp:
            fail("reference point %r drawn at %r" % (hp, xy(e.dxf.location)))
    e = take("LINE", REF_LAYER)
    if (xy(e.dxf.start), xy(e.dxf.end)) != (hp1, hp2):
        fail("the tangent runs from %r to %r" % (xy(e.dxf.start), xy(e.dxf.end)))
    total = 0
    for layer, list_path in lists:
        want = points_of(list_path)
        e = take("POLYLINE", layer)
        got = [xy(v.dxf.location) for v in e.vertices]
        if len(got) != len(want):
            fail("%s: %d vertices for %d points" % (list_path, len(got), len(want)))
        for i in range(0, len(want), every):
            if got[i] != want[i]:
                fail("%s: vertex %d is %r, the list has %r" % (list_path, i + 1, got[i], want[i]))
        if every > 1 and got[-1] != want[-1]:
            fail("%s: the last vertex is %r, the list has %r" % (list_path, got[-1], want[-1]))
        if points:
            for i, p in enumerate(want):
                e = take("POINT", layer)
                if xy(e.dxf.location) != p:
                    fail("%s: point %d is at %r, the list has %r" % (list_path, i + 1, xy(e.dxf.location), p))
        total += len(want)
    e = next(entities, None)
    if e is not None:
        fail("a %s on %r after the lists" % (e.dxftype(), e.dxf.layer))
    print("%s: no audit error, %d lists, %d vertices exact, on %s" % (path, len(lists), total, [l for l, _ in lists]))


def ink(args):
    pgm, path = args
    with open(pgm, "rb") as f:
        magic, size, _, pixels = f.read().split(b"\n", 3)
    if magic != b"P5":
        fail(pgm + " is no binary PGM")
    w, h = map(int, size.split())
    dark = [(i % w, i // w) for i, b in enumerate(pixels[: w * h]) if b < 128]
    if not dark:
        fail(pgm + " has no dark pixel")
    dark_set = set(dark)
    ix0, ix1 = min(p[0] for p in dark), max(p[0] for p in dark)
    iy0, iy1 = min(p[1] for p in dark), max(p[1] for p in dark)

    doc = read(path)
    every, vertices = [], []
    for e in doc.modelspace():
        if e.dxftype() == "POLYLINE":
            vs = [xy(v.dxf.location) for v in e.vertices]
            vertices += vs
            every += vs
        elif e.dxftype() == "POINT":
            every.append(xy(e.dxf.location))
        elif e.dxftype() == "LINE":
            every += [xy(e.dxf.start), xy(e.dxf.end)]
    x0, x1 = min(p[0] for p in every), max(p[0] for p in every)
    y0, y1 = min(p[1] for p in every), max(p[1] for p in every)
    # One scale for both axes, taken from the longer side, whose pixels
    # measure it best.
    if ix1 - ix0 >= iy1 - iy0:
        scale = (ix1 - ix0) / (x1 - x0)
    else:
        scale = (iy1 - iy0) / (y1 - y0)
    tolerance = 2  # pixels: the width of a hairline and the rounding to pixels
    for side, drawn, want in (("across", ix1 - ix0, (x1 - x0) * scale), ("upwards", iy1 - iy0, (y1 - y0) * scale)):
        if abs(drawn - want) > tolerance:
            fail("%s: the dark pixels span %d across the %s axis, the entities %.1f" % (pgm, drawn, side, want))
    # The middle of the entities at the middle of the dark pixels.
    cx, cy = (ix0 + ix1) / 2, (iy0 + iy1) / 2
    for x, y in vertices:
        px = round(cx + (x - (x0 + x1) / 2) * scale)
        py = round(cy - (y - (y0 + y1) / 2) * scale)
        near = any((px + dx, py + dy) in dark_set for dx in range(-tolerance, tolerance + 1)
                   for dy in range(-tolerance, tolerance + 1))
        if not near:
            fail("%s: no dark pixel near (%d, %d), where the vertex (%r, %r) lies" % (pgm, px, py, x, y))
    print("%s: %dx%d dark pixels, the %d vertices on them" % (pgm, ix1 - ix0 + 1, iy1 - iy0 + 1, len(vertices)))


# The colours of the lists' layers in LibreCAD's print (AutoCAD's red,
# blue, green, magenta, cyan, yellow), as RGB.
LAYER_RGB = [(255, 0, 0), (0, 0, 255), (0, 255, 0), (255, 0, 255), (0, 255, 255), (255, 255, 0)]


def colours(args):
    ppm, n = args[0], int(args[1])
    with open(ppm, "rb") as f:
        magic, size, _, pixels = f.read().split(b"\n", 3)
    if magic != b"P6":
        fail(ppm + " is no binary PPM")
    w, h = map(int, size.split())
    seen = set()
    for i in range(0, 3 * w * h, 3):
        rgb = tuple(pixels[i:i + 3])
        for k, want in enumerate(LAYER_RGB[:n]):
            if all(abs(a - b) < 64 for a, b in zip(rgb, want)):
                seen.add(k)
    missing = [LAYER_RGB[k] for k in range(n) if k not in seen]
    if missing:
        fail("%s: no pixel of the layer colours %r: lists of distinct names were drawn on one layer" % (ppm, missing))
    print("%s: the %d layers' colours are drawn" % (ppm, n))


def gdal(args):
    path, want = args[0], set(["hp1-hp2"] + args[1:])
    run = subprocess.run(["ogrinfo", "-ro", "-q", "-al", path], capture_output=True)
    if run.returncode != 0:
        fail("ogrinfo %s: status %d, %s" % (path, run.returncode, run.stderr.decode("utf-8", "replace")))
    for line in run.stderr.decode("utf-8", "replace").splitlines():
        if line.strip() and "CP65001" not in line:
            fail("ogrinfo %s: %s" % (path, line))
    got = set()
    for line in run.stdout.decode("utf-8", "replace").splitlines():
        line = line.strip()
        if line.startswith("Layer (String) = "):
            got.add(line[len("Layer (String) = "):])
    if got != want:
        fail("ogrinfo %s: the features lie on %r, not on %r" % (path, sorted(got), sorted(want)))
    print("%s: GDAL reads the layers %r" % (path, sorted(got)))


if __name__ == "__main__":
    {"drawing": drawing, "ink": ink, "colours": colours, "gdal": gdal}[sys.argv[1]](sys.argv[2:])
