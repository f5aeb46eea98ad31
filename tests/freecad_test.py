"""The module in FreeCAD: run by freecadcmd (tests/freecad_test.sh), it lays
out the worked example and a run of 100,000 points as Part polylines and
holds every vertex to the tool's temp.txt.

"Bit for bit" means, for every point of a run:
- the module's doubles, written by the tool's line function, are the
  tool's temp.txt byte for byte;
- the polyline's vertex holds those doubles exactly (X the list's x, Y its
  y, Z 0; compared as the bytes of the doubles, so -0.0 is no 0.0);
- the vertex's X and Y, read back from the shape and written by the line
  function, give the temp.txt line again, and each equals, rounded to the
  file's seven significant digits, the number of the file read back.
temp.txt's numbers have seven significant digits, so a double of the
shape can equal a number of the file only after that rounding.

Also the FreeCAD macro of the examples, run in a new document.
The paths come in the environment: CLOTHOID_TEST_TOOL, CLOTHOID_TEST_MODULE,
CLOTHOID_TEST_MACRO, CLOTHOID_TEST_SCRATCH (a folder of the test's own) and
CLOTHOID_LIBRARY.
"""
import os
import struct
import subprocess
import sys
import traceback

import FreeCAD
import Part

clothoid = None
tool = os.environ["CLOTHOID_TEST_TOOL"]
scratch = os.environ["CLOTHOID_TEST_SCRATCH"]
failures = []


def check(ok, what):
    print(("same     " if ok else "FAIL     ") + what)
    if not ok:
        failures.append(what)


def temp_of(args):
    subprocess.run([tool, "ref.txt"] + args, cwd=scratch, check=True)
    with open(os.path.join(scratch, "temp.txt"), "rb") as f:
        return f.read()


def bits(v):
    return struct.pack("<d", v)


def read_back(temp):
    """The numbers of temp.txt: (y, x) per line."""
    out = []
    for text in temp.split(b"\r\n")[:-1]:
        pt, y, x = text.split(b" ")
        out.append((float(y), float(x)))
    return out


def seven_digits(v):
    return float("%.6e" % v)


def vertices_of(shape):
    return [v.Point for v in shape.OrderedVertexes]


def run(name, args, want_count):
    temp = temp_of(args)
    values = [float(v) for v in args]
    pts = clothoid.points("ref.txt", *values)
    check(len(pts) == want_count, "%s: %d points (want %d)" % (name, len(pts), want_count))
    check(b"".join(clothoid.line(y, x) for y, x in pts) == temp, "%s: the module's lines are temp.txt" % name)
    wire = Part.makePolygon([FreeCAD.Vector(x, y, 0) for y, x in pts])
    vs = vertices_of(wire)
    check(len(vs) == len(pts), "%s: %d vertices of the polyline" % (name, len(vs)))
    check(all(bits(v.x) == bits(x) and bits(v.y) == bits(y) and bits(v.z) == bits(0.0)
              for v, (y, x) in zip(vs, pts)), "%s: every vertex holds the module's doubles" % name)
    check(b"".join(clothoid.line(v.y, v.x) for v in vs) == temp, "%s: the vertices' lines are temp.txt" % name)
    check(all(seven_digits(v.y) == fy and seven_digits(v.x) == fx for v, (fy, fx) in zip(vs, read_back(temp))),
          "%s: every vertex, to seven digits, the number of temp.txt read back" % name)


def macro():
    with open(os.environ["CLOTHOID_TEST_MACRO"], encoding="utf-8") as f:
        code = f.read()
    temp = temp_of(["100", "0", "50", "10", "1"])
    document = FreeCAD.newDocument("macro")
    exec(compile(code, "clothoid.FCMacro", "exec"), {"__name__": "__main__"})
    line = document.getObject("Clothoid")
    vs = vertices_of(line.Shape)
    check(b"".join(clothoid.line(v.y, v.x) for v in vs) == temp, "the macro's polyline is the worked example's temp.txt")
    FreeCAD.closeDocument(document.Name)


# Every fault, an import's too, ends freecadcmd with a status other than 0
# (an exception alone would not).
try:
    sys.path.insert(0, os.environ["CLOTHOID_TEST_MODULE"])
    import clothoid
    os.chdir(scratch)
    with open("ref.txt", "w") as f:
        f.write("hp1 1000 2000\nhp2 1000 3000\n")
    print("FreeCAD %s, clothoid %s" % (".".join(FreeCAD.Version()[:3]), clothoid.__version__))
    run("worked example", ["100", "0", "50", "10", "1"], 6)
    run("100,000 points", ["-100", "0", "49.9995", "0.0005", "2.5"], 100000)
    macro()
except Exception:
    traceback.print_exc()
    failures.append("an exception")
sys.stdout.flush()
sys.exit(1 if failures else 0)
