"""The Python module clothoid against the built tool: its points give the
tool's temp.txt byte for byte, its refusals the tool's messages.

    python3 python_test.py TOOL LIBRARY MODULE_DIR [DOCS_DIR]

TOOL is the built clothoid, LIBRARY the built libclothoid.so.1 (given to
the module by CLOTHOID_LIBRARY), MODULE_DIR the folder holding the package
folder clothoid, DOCS_DIR the folder of python.md, whose Python example is
run.  Every run happens in a scratch folder of its own.  The cases with
array=True skip when this Python has no NumPy.
"""

import errno
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

TOOL, LIBRARY, MODULE_DIR = sys.argv[1:4]
DOCS_DIR = sys.argv[4] if len(sys.argv) > 4 else None
del sys.argv[1:]
os.environ["CLOTHOID_LIBRARY"] = LIBRARY
sys.path.insert(0, MODULE_DIR)
import clothoid  # noqa: E402

try:
    import numpy
except ImportError:
    numpy = None
needs_numpy = unittest.skipIf(numpy is None, "NumPy is not installed")

WORKED_REF = "hp1 1000 2000\nhp2 1000 3000\n"
WORKED = ((1000.0, 2000.0), (1000.0, 3000.0))
# A point in the middle leaves the range of a double while L1 and L2 stay
# inside it (the width swings through +y between tangent angles pi and 3 pi).
LOST_REF = "hp1 5e307 0\nhp2 5e307 1\n"
LOST_ARGS = ["1", "2.5066", "4.3416", "0.1", "1.5e305"]


class scratch:
    """A folder of its own, removed at the end."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="clothoid-python-")
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.dir)

    def put(self, name, text):
        with open(os.path.join(self.dir, name), "w", newline="") as f:
            f.write(text)
        return os.path.join(self.dir, name)

    def run(self, args):
        """The tool's status, standard error and temp.txt (None when absent)."""
        temp = os.path.join(self.dir, "temp.txt")
        if os.path.exists(temp):
            os.remove(temp)
        done = subprocess.run([TOOL] + args, cwd=self.dir, capture_output=True)
        data = None
        if os.path.exists(temp):
            with open(temp, "rb") as f:
                data = f.read()
        return done.returncode, done.stderr.decode("utf-8"), data


class case(unittest.TestCase):
    def assertSame(self, got, want):
        """Equal sequences (bytes of temp.txt, lists of points, bytes of
        arrays), failing with the first difference rather than a diff of
        100,000 lines."""
        if got == want:
            return
        if isinstance(got, bytes) and isinstance(want, bytes) and b"\n" in want:
            got, want = got.splitlines(True), want.splitlines(True)
        for i, (g, w) in enumerate(zip(got, want)):
            if g != w:
                self.fail("item %d differs: %r, want %r" % (i, g, w))
        self.fail("%d items, want %d" % (len(got), len(want)))


def lines(pts):
    return b"".join(clothoid.line(y, x) for y, x in pts)


def numbers(args):
    return [float(v) for v in args]


# Runs the tool completes: (name, reference file, arguments 2 to 6).
COMPLETE = [
    ("worked example", WORKED_REF, ["100", "0", "50", "10", "1"]),
    ("negative A", WORKED_REF, ["-100", "0", "50", "10", "1"]),
    ("negative width", WORKED_REF, ["100", "0", "50", "10", "-2.5"]),
    ("start point of L1 not 0", WORKED_REF, ["100", "20", "50", "10", "1"]),
    ("negative stations", WORKED_REF, ["100", "-50", "-20", "10", "1"]),
    ("pitch 0 taken as 1", WORKED_REF, ["100", "0", "2.5", "0", "0"]),
    ("accumulated stations", WORKED_REF, ["100", "0", "1", "0.1", "0"]),
    ("file with comments and CR LF",
     "* comment line\r\nhp2 300 150 extra\r\nxx 1 2\r\n\r\nhp1 200.25 100.5\r\n", ["60", "10", "40", "15", "-3.5"]),
    ("direction pi", "hp1 0 0\nhp2 0 -10\n", ["-80", "0", "40", "20", "1"]),
    ("100,001 points, tangent angles to 20", WORKED_REF, ["10", "0", "63.245", "0.00063245", "0.5"]),
]


class complete(case):
    """The points of runs the tool completes, in every form the module gives."""

    def test_lines_are_temp_txt(self):
        for name, ref, args in COMPLETE:
            with self.subTest(name), scratch() as s:
                path = s.put("ref.txt", ref)
                status, err, temp = s.run(["ref.txt"] + args)
                self.assertEqual((status, err), (0, ""))
                pts = clothoid.points(path, *numbers(args))
                self.assertSame(lines(pts), temp)
                self.assertEqual(len(pts), temp.count(b"\n"))
                self.assertEqual(clothoid.count(path, *numbers(args)), len(pts))
                self.assertTrue(all(type(p) is tuple and len(p) == 2 and type(p[0]) is float for p in pts))

    @needs_numpy
    def test_array_holds_the_list_bits(self):
        for name, ref, args in COMPLETE:
            with self.subTest(name), scratch() as s:
                path = s.put("ref.txt", ref)
                pts = clothoid.points(path, *numbers(args))
                arr = clothoid.points(path, *numbers(args), array=True)
                self.assertEqual((arr.shape, arr.dtype), ((len(pts), 2), numpy.float64))
                self.assertSame(arr.tobytes(), numpy.array(pts, dtype=numpy.float64).tobytes())

    def test_chunks_of_odd_sizes(self):
        name, ref, args = COMPLETE[-1]
        with scratch() as s:
            path = s.put("ref.txt", ref)
            whole = clothoid.points(path, *numbers(args))
            for size in (1, 7, 4099, len(whole) - 1, len(whole), len(whole) + 5):
                with self.subTest(size=size):
                    parts = list(clothoid.chunks(path, *numbers(args), size))
                    self.assertTrue(all(1 <= len(p) <= size for p in parts))
                    self.assertEqual(len(parts), -(-len(whole) // size))
                    self.assertSame([p for part in parts for p in part], whole)
                    if numpy is not None:
                        arrays = list(clothoid.chunks(path, *numbers(args), size, array=True))
                        self.assertEqual([a.shape[0] for a in arrays], [len(p) for p in parts])
                        self.assertSame(numpy.concatenate(arrays).tobytes(),
                                         numpy.array(whole, dtype=numpy.float64).tobytes())

    def test_threads(self):
        """Runs on several threads at once give the points of one."""
        from concurrent.futures import ThreadPoolExecutor
        name, ref, args = COMPLETE[-1]
        with scratch() as s:
            path = s.put("ref.txt", ref)
            whole = clothoid.points(path, *numbers(args))
            with ThreadPoolExecutor(4) as pool:
                given = list(pool.map(lambda i: clothoid.points(path if i % 2 else WORKED, *numbers(args)), range(8)))
            self.assertTrue(all(g == whole for g in given))

    @needs_numpy
    def test_array_filled_on_threads(self):
        """An array filled in parts on several threads is the tool's
        temp.txt, for any number of threads and parts of any size (the
        parts' edges inside the lockstep of the library and at it)."""
        runs = [(["10", "0", "63.245", "0.0002", "0.5"], 65536, (None, 1, 2, 3, 4, 5)),
                (COMPLETE[-1][2], 16, (2, 7, 16)),
                (COMPLETE[0][2], 1, (2, 6, 7))]
        for args, part, counts in runs:
            with self.subTest(args=args), scratch() as s:
                path = s.put("ref.txt", WORKED_REF)
                status, err, temp = s.run(["ref.txt"] + args)
                self.assertEqual((status, err), (0, ""))
                saved = clothoid._PART
                clothoid._PART = part
                try:
                    for threads in counts:
                        arr = clothoid.points(path, *numbers(args), array=True, threads=threads)
                        self.assertSame(lines(arr.tolist()), temp)
                    # A system that refuses every new thread: the calling
                    # thread fills the parts.
                    def refuse(*args):
                        raise RuntimeError("can't start new thread")
                    start = clothoid._thread.start_new_thread
                    clothoid._thread.start_new_thread = refuse
                    try:
                        arr = clothoid.points(path, *numbers(args), array=True, threads=counts[-1])
                    finally:
                        clothoid._thread.start_new_thread = start
                    self.assertSame(lines(arr.tolist()), temp)
                finally:
                    clothoid._PART = saved
        for wrong, error in ((0, ValueError), (-1, ValueError), (1.5, TypeError), (True, TypeError)):
            with self.subTest(threads=wrong), self.assertRaises(error):
                clothoid.points(WORKED, 100, 0, 50, 10, 1, array=True, threads=wrong)

    def test_reference_forms(self):
        """A str, bytes, path-like or non-ASCII name and the pair give the
        same points."""
        args = [100, 0, 50, 10, 1]
        with scratch() as s:
            s.put("ref.txt", WORKED_REF)
            named = s.put("réf ü.txt", WORKED_REF)
            status, _, temp = s.run(["réf ü.txt", "100", "0", "50", "10", "1"])
            self.assertEqual(status, 0)
            for form in (named, pathlib.Path(named), os.fsencode(named), WORKED, [list(WORKED[0]), WORKED[1]]):
                with self.subTest(form=form):
                    self.assertSame(lines(clothoid.points(form, *args)), temp)
            self.assertEqual(clothoid.reference(pathlib.Path(named)), WORKED)

    def test_values_of_other_types(self):
        """NumPy's and Python's numbers are taken; text is no number."""
        with scratch() as s:
            s.put("ref.txt", WORKED_REF)
            _, _, temp = s.run(["ref.txt", "100", "0", "50", "10", "1"])
            self.assertSame(lines(clothoid.points(WORKED, 100, 0, 50, 10, True)), temp)
            if numpy is not None:
                self.assertSame(lines(clothoid.points(WORKED, numpy.float32(100), numpy.int64(0), 50, 10, 1)), temp)
        with self.assertRaises(TypeError):
            clothoid.points(WORKED, "100", 0, 50, 10, 1)
        with self.assertRaises(TypeError):
            clothoid.points((1000.0, 2000.0), 100, 0, 50, 10, 1)
        with self.assertRaises(TypeError):
            clothoid.line("1", 2)
        # A whole number beyond the largest double is refused as inf is, a
        # ValueError (it was float()'s OverflowError).
        for name, call in [("points", lambda: clothoid.points(WORKED, 10**400, 0, 50, 10, 1)),
                           ("reference pair", lambda: clothoid.points(((-10**400, 0), (1, 1)), 100, 0, 50, 10, 1)),
                           ("line", lambda: clothoid.line(1, 10**400))]:
            with self.subTest(name), self.assertRaises(ValueError) as caught:
                call()
            self.assertIn("is beyond the range of a double", str(caught.exception))


# Runs the tool refuses with a message: (name, reference file, arguments).
# The numbers are written as the library writes a double, so that the
# tool's message, which repeats the argument's text, is the same.
REFUSED = [
    ("pitch too small", WORKED_REF, ["100", "0", "50", "1e-300", "1"]),
    ("width beyond a double", WORKED_REF, ["100", "0", "50", "10", "1e+306"]),
    ("square of A beyond a double", WORKED_REF, ["1e-170", "0", "50", "10", "1"]),
    ("no hp2 line", "hp1 1000 2000\n", ["100", "0", "50", "10", "1"]),
    ("hp1 line with one value", "hp1 1000\nhp2 1000 3000\n", ["100", "0", "50", "10", "1"]),
    ("reference value beyond a double", "hp1 1e999 2000\nhp2 1000 3000\n", ["100", "0", "50", "10", "1"]),
    ("point of L2 beyond a double", "hp1 1.7e308 0\nhp2 1.7e308 1\n", ["1", "0", "2", "1", "1e+305"]),
]
# Refused by the tool without a message: the module says why in a text of
# the library's own.
REFUSED_SILENTLY = [
    ("A = 0", ["0", "0", "50", "10", "1"]),
    ("L1 and L2 on either side of 0", ["100", "-10", "10", "10", "1"]),
    ("L1 = L2", ["100", "50", "50", "10", "1"]),
    ("L1 above L2", ["100", "60", "50", "10", "1"]),
]


class refused(case):
    """Refused runs: ValueError with the tool's reason, OSError for a file."""

    def test_value_error_is_the_tool_message(self):
        for name, ref, args in REFUSED:
            with self.subTest(name), scratch() as s:
                path = s.put("ref.txt", ref)
                status, err, temp = s.run(["ref.txt"] + args)
                self.assertEqual((status, temp), (1, None))
                self.assertTrue(err.startswith("clothoid: ") and err.endswith("\n"), err)
                os.chdir(s.dir)
                try:
                    for call in (clothoid.points, clothoid.count, clothoid.chunks):
                        with self.assertRaises(ValueError) as caught:
                            call("ref.txt", *numbers(args))
                        self.assertNotIsInstance(caught.exception, clothoid.Incomplete)
                        self.assertEqual(str(caught.exception), err[len("clothoid: "):-1])
                finally:
                    os.chdir(os.path.dirname(s.dir))

    def test_refused_without_a_message(self):
        for name, args in REFUSED_SILENTLY:
            with self.subTest(name), scratch() as s:
                path = s.put("ref.txt", WORKED_REF)
                self.assertEqual(s.run(["ref.txt"] + args), (1, "", None))
                with self.assertRaises(ValueError) as caught:
                    clothoid.points(path, *numbers(args))
                self.assertNotEqual(str(caught.exception), "")
                with self.assertRaises(ValueError):
                    clothoid.points(WORKED, *numbers(args))

    def test_file_that_cannot_be_opened(self):
        for name, setup, code in [("missing file", lambda s: None, errno.ENOENT),
                                  ("folder", lambda s: os.mkdir(os.path.join(s.dir, "ref.txt")), errno.EISDIR)]:
            with self.subTest(name), scratch() as s:
                setup(s)
                status, err, temp = s.run(["ref.txt", "100", "0", "50", "10", "1"])
                self.assertEqual((status, temp), (1, None))
                path = os.path.join(s.dir, "ref.txt")
                for form in (path, pathlib.Path(path)):
                    with self.assertRaises(OSError) as caught:
                        clothoid.points(form, 100, 0, 50, 10, 1)
                    e = caught.exception
                    self.assertEqual((e.errno, e.filename), (code, form))
                    self.assertEqual(e.strerror, err[len("clothoid: "):-1].replace("ref.txt", path, 1))
                    self.assertIn(os.strerror(code), str(e))
                with self.assertRaises(FileNotFoundError if code == errno.ENOENT else IsADirectoryError):
                    clothoid.reference(path)

    def test_long_missing_name(self):
        """A missing file of a long name is a FileNotFoundError with the whole
        reason (the text was cut at 512 bytes, before the reason)."""
        with scratch() as s:
            path = os.path.join(s.dir, *["\u00e9" * 100] * 3, "ref.txt")
            self.assertGreater(len(os.fsencode(path)), 600)
            for call in (lambda: clothoid.points(path, 100, 0, 50, 10, 1), lambda: clothoid.reference(path)):
                with self.assertRaises(FileNotFoundError) as caught:
                    call()
                self.assertTrue(caught.exception.strerror.endswith(": " + os.strerror(errno.ENOENT)))

    def test_values_checked_before_the_file(self):
        """As the tool: a refused value first, then the file."""
        with self.assertRaises(ValueError) as caught:
            clothoid.points("/nonexistent/ref.txt", 0, 0, 50, 10, 1)
        self.assertNotIsInstance(caught.exception, OSError)

    def test_bad_chunk_size_and_nul_in_name(self):
        with self.assertRaises(ValueError):
            clothoid.chunks(WORKED, 100, 0, 50, 10, 1, 0)
        with self.assertRaises(ValueError):
            clothoid.points("ref\0.txt", 100, 0, 50, 10, 1)


class incomplete(case):
    """A run that stops at a point beyond the range of a double."""

    def test_points_before_the_lost_one(self):
        with scratch() as s:
            path = s.put("ref.txt", LOST_REF)
            status, err, temp = s.run(["ref.txt"] + LOST_ARGS)
            self.assertEqual(status, 2)
            self.assertGreater(len(temp), 0)
            saved = clothoid._PART
            for array, threads, part in [(False, 1, saved)] + ([(True, 1, saved), (True, 4, 1)] if numpy else []):
                with self.subTest(array=array, threads=threads):
                    clothoid._PART = part
                    try:
                        with self.assertRaises(clothoid.Incomplete) as caught:
                            clothoid.points(path, *numbers(LOST_ARGS), array=array, threads=threads)
                    finally:
                        clothoid._PART = saved
                    e = caught.exception
                    self.assertIsInstance(e, ValueError)
                    self.assertTrue(err.startswith("clothoid: " + str(e) + ";"), (err, str(e)))
                    self.assertRegex(str(e), r"^the point at station \S+ cannot be computed within the range of a double$")
                    self.assertSame(lines(e.points), temp)
                    self.assertEqual(e.count, temp.count(b"\n"))
            self.assertEqual(clothoid.count(path, *numbers(LOST_ARGS)), temp.count(b"\n"))
            for size in (1, 3, 1000):
                with self.subTest(size=size):
                    given = []
                    with self.assertRaises(clothoid.Incomplete) as caught:
                        for part in clothoid.chunks(path, *numbers(LOST_ARGS), size):
                            given.extend(part)
                    self.assertSame(lines(given), temp)
                    self.assertEqual((caught.exception.count, caught.exception.points), (len(given), None))


class line(case):
    def test_forms(self):
        for y, x, want in [(2016.6541369308036, 11994.975020833306, b"pt 2.016654e+003 1.199498e+004\r\n"),
                           (-88.81167, -0.0, b"pt -8.881167e+001 0.000000e+000\r\n"),
                           (0.00048828125, 1e-5, b"pt 4.882813e-004 1.000000e-005\r\n")]:
            with self.subTest(y=y, x=x):
                self.assertEqual(clothoid.line(y, x), want)
        for y, x in [(float("inf"), 0), (0, float("nan")), (-float("inf"), 1)]:
            with self.subTest(y=y, x=x), self.assertRaises(ValueError):
                clothoid.line(y, x)


class library(case):
    def test_version_is_the_tool_version(self):
        out = subprocess.run([TOOL, "--version"], capture_output=True, text=True).stdout
        self.assertEqual(out.splitlines()[0], "clothoid " + clothoid.__version__)
        self.assertRegex(clothoid.__version__, r"^\d+\.\d+\.\d+(-dev)?$")

    def test_docstrings_say_units_and_y_first(self):
        for f in (clothoid, clothoid.points, clothoid.chunks):
            with self.subTest(f.__name__):
                self.assertIn("1000 drawing units", " ".join(f.__doc__.split()))
                self.assertIn("y first", f.__doc__)

    def load(self, folder, environment):
        """Imports the module in a Python of its own; its library's path."""
        env = {k: v for k, v in os.environ.items() if k != "CLOTHOID_LIBRARY"}
        env.update(environment)
        code = ("import clothoid, os\n"
                "print(clothoid._lib._name)\n"
                "if os.path.exists('/proc/self/maps'):\n"
                "    print(*sorted({l.split()[-1] for l in open('/proc/self/maps') if 'clothoid' in l.split()[-1]}))\n")
        return subprocess.run([sys.executable, "-c", code],
                              cwd=folder, env=dict(env, PYTHONPATH=folder), capture_output=True, text=True)

    def test_where_the_library_is_found(self):
        name = clothoid._library_name()
        with scratch() as s:
            package = os.path.join(s.dir, "clothoid")
            shutil.copytree(os.path.join(MODULE_DIR, "clothoid"), package,
                            ignore=shutil.ignore_patterns("__pycache__", "_where.py"))
            # Never the library of the current folder (planted there).
            shutil.copy(LIBRARY, os.path.join(s.dir, name))
            done = self.load(s.dir, {})
            os.remove(os.path.join(s.dir, name))
            if done.returncode == 0:
                # Only a library the system's loader finds in its own folders.
                self.assertEqual(done.stdout.splitlines()[0], name)
                self.assertNotIn(s.dir, done.stdout)
            else:
                self.assertIn("the library is not found", done.stderr)
            for value in (name, os.path.join("lib", name)):
                done = self.load(s.dir, {"CLOTHOID_LIBRARY": value})
                self.assertNotEqual(done.returncode, 0)
                self.assertIn("no absolute path", done.stderr)
            no_library = os.path.join(s.dir, "not-a-library.so")
            with open(no_library, "w") as f:
                f.write("text\n")
            done = self.load(s.dir, {"CLOTHOID_LIBRARY": no_library})
            self.assertIn("ImportError: clothoid: the library %s cannot be loaded" % no_library, done.stderr)
            missing = os.path.join(s.dir, "none", name)
            done = self.load(s.dir, {"CLOTHOID_LIBRARY": missing})
            self.assertIn("tried " + missing, done.stderr)
            shutil.copy(LIBRARY, os.path.join(package, name))
            done = self.load(s.dir, {})
            self.assertEqual((done.returncode, done.stdout.splitlines()[0]), (0, os.path.join(package, name)))
            os.remove(os.path.join(package, name))
            os.mkdir(os.path.join(s.dir, "lib"))
            shutil.copy(LIBRARY, os.path.join(s.dir, "lib", name))
            with open(os.path.join(package, "_where.py"), "w") as f:
                f.write('library = "../lib/%s"\n' % name)
            done = self.load(s.dir, {})
            self.assertEqual((done.returncode, done.stdout.splitlines()[0]), (0, os.path.join(s.dir, "lib", name)))


@unittest.skipIf(DOCS_DIR is None, "no docs folder given")
class docs(case):
    def test_python_example_runs(self):
        """The Python blocks of python.md, in order, in a folder with the
        worked example's ref.txt."""
        with open(os.path.join(DOCS_DIR, "python.md"), encoding="utf-8") as f:
            blocks = re.findall(r"^```python\n(.*?)^```$", f.read(), re.S | re.M)
        self.assertGreater(len(blocks), 0)
        with scratch() as s:
            s.put("ref.txt", WORKED_REF)
            _, _, temp = s.run(["ref.txt", "100", "0", "50", "10", "1"])
            os.remove(os.path.join(s.dir, "temp.txt"))
            done = subprocess.run([sys.executable, "-c", "\n".join(blocks)], cwd=s.dir, capture_output=True,
                                  text=True, env=dict(os.environ, PYTHONPATH=MODULE_DIR))
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(os.path.join(s.dir, "temp.txt"), "rb") as f:
                self.assertEqual(f.read(), temp)


if __name__ == "__main__":
    # Ended by ctest's time limit: the scratch folders are still removed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("python_test.py: ended by SIGTERM"))
    unittest.main(verbosity=2)
