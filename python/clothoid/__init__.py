"""The points of a line parallel to a clothoid, as the tool clothoid writes
them into temp.txt, computed in-process by the clothoid library.

    import clothoid
    pts = clothoid.points("ref.txt", 100, 0, 50, 10, 1)
    # [(2000.0, 2000.0), (2016.65..., 11994.98...), ...]
    text = b"".join(clothoid.line(y, x) for y, x in pts)   # temp.txt's bytes

Units: A, L1, L2, the pitch and the width are lengths in a length unit of
1000 drawing units; every coordinate (the reference points, the points
given back) is in drawing units.

y first: a point is (y, x), its y value before its x value, as the
reference-point file and temp.txt write it.

The module is pure Python over ctypes: the checks, the refusals and their
texts, the points and the lines all come from the shared library
(libclothoid.so.1, clothoid.dll), which it finds by an absolute path only:

1. the file named by the environment variable CLOTHOID_LIBRARY, which must
   be an absolute path;
2. the library in the module's own folder (clothoid/libclothoid.so.1,
   clothoid/clothoid.dll);
3. the library where the installation put it (the path of the module's
   _where.py, relative to the module's folder: the Windows ZIP's
   clothoid.dll beside the folder clothoid, cmake --install's lib folder);
4. on systems other than Windows, the loader's name libclothoid.so.1,
   searched by the system's loader in its own folders (never the current
   folder), as a Debian package installs it.

A bare name is never loaded on Windows, where the loader would look in the
current folder first.  NumPy is needed only for array=True.
"""

import ctypes
import errno as _errno
import operator
import os
import sys
import _thread

__all__ = ["points", "chunks", "count", "line", "reference", "Incomplete"]

# The sizes of the library's header.
_OK = 0
_REFUSED = 1
_INCOMPLETE = 2
_CANNOT_OPEN = 3
_CANNOT_READ = 4
_MISUSE = 5
_NO_MEMORY = 6
_TEXT_SIZE = 512
_CURSOR_SIZE = 512
_LINE_SIZE = 35

# The points one call of the cursor gives into the buffer of points(), and
# the default size of the chunks.
_BATCH = 4096
_CHUNK = 65536

# The fewest points a thread of points(..., array=True) is given (starting
# a thread and its calls cost some tens of microseconds, a part of this
# size some milliseconds), and the most threads it takes by default: on a
# loaded machine of 15 processors more than 8 took longer, not less
# (docs/performance.md).
_PART = 65536
_THREADS = 8


class Incomplete(ValueError):
    """A run that stopped at a point beyond the range of a double.

    The text is the library's (the tool's message: "the point at station
    ... cannot be computed within the range of a double").  count is the
    number of points given before it, the lines the tool's temp.txt holds
    for the run.  points holds those points when points() raised it (a
    list of (y, x) pairs, or the NumPy array of shape (count, 2) with
    array=True); the iterator of chunks() has already given them, and
    leaves points None.
    """

    def __init__(self, text, count, points=None):
        super().__init__(text)
        self.count = count
        self.points = points


def _windows():
    return sys.platform == "win32" or sys.platform == "cygwin"


def _library_name():
    return "clothoid.dll" if _windows() else "libclothoid.so.1"


def _candidates():
    """The places of the library, in the order they are tried."""
    given = os.environ.get("CLOTHOID_LIBRARY")
    if given:
        if not os.path.isabs(given):
            raise ImportError("clothoid: CLOTHOID_LIBRARY is %r, which is no absolute path" % given)
        return [given]
    here = os.path.dirname(os.path.abspath(__file__))
    places = [os.path.join(here, _library_name())]
    try:
        from . import _where
    except ImportError:
        _where = None
    if _where is not None:
        places.append(os.path.normpath(os.path.join(here, _where.library)))
    return places


def _open(path):
    try:
        return ctypes.CDLL(path)
    except OSError as e:
        raise ImportError("clothoid: the library %s cannot be loaded: %s" % (path, e)) from None


def _load():
    tried = []
    for path in _candidates():
        if os.path.isfile(path):
            return _open(path)
        tried.append(path)
    if not _windows() and not os.environ.get("CLOTHOID_LIBRARY"):
        try:
            return ctypes.CDLL(_library_name())
        except OSError:
            tried.append(_library_name() + " (the system's loader)")
    raise ImportError("clothoid: the library is not found; tried " + ", ".join(tried))


# The major version this module is written for: a library of the same
# major version has every function it calls, with the same meaning.
_MAJOR = 1

_lib = _load()

_double = ctypes.c_double
_size = ctypes.c_size_t
_text = ctypes.c_char_p
_doubles = ctypes.POINTER(ctypes.c_double)


class _Reference(ctypes.Structure):
    _fields_ = [("hp1y", _double), ("hp1x", _double), ("hp2y", _double), ("hp2x", _double)]


_Cursor = ctypes.c_double * (_CURSOR_SIZE // ctypes.sizeof(ctypes.c_double))


def _declare(name, result, *arguments):
    f = getattr(_lib, name)
    f.restype = result
    f.argtypes = list(arguments)
    return f


_version = _declare("clothoid_version", _text)
_read_reference = _declare("clothoid_read_reference", ctypes.c_int, _text, ctypes.POINTER(_Reference),
                           ctypes.c_char_p, _size)
_start = _declare("clothoid_start", ctypes.c_int, ctypes.POINTER(_Cursor), ctypes.POINTER(_Reference),
                  _double, _double, _double, _double, _double, ctypes.c_char_p, _size)
_start_file = _declare("clothoid_start_file", ctypes.c_int, ctypes.POINTER(_Cursor), _text,
                       _double, _double, _double, _double, _double, ctypes.c_char_p, _size)
_next = _declare("clothoid_next", _size, ctypes.POINTER(_Cursor), _doubles, _size)
_status = _declare("clothoid_status", ctypes.c_int, ctypes.POINTER(_Cursor), ctypes.c_char_p, _size)
_count = _declare("clothoid_count", _double, ctypes.POINTER(_Cursor))
_skip = _declare("clothoid_skip", _size, ctypes.POINTER(_Cursor), _size)
_line = _declare("clothoid_line", _size, _double, _double, ctypes.c_char_p, _size)

__version__ = _version().decode("ascii")
if int(__version__.split(".")[0]) != _MAJOR:
    raise ImportError("clothoid: the library %s is of version %s; this module needs a version %d.x"
                      % (_lib._name, __version__, _MAJOR))


def _file_name(path):
    """The bytes of a file name as the library takes it: the system's bytes
    on POSIX (as the tool gets them from its command line), UTF-8 on
    Windows."""
    name = os.fspath(path)
    if _windows():
        data = os.fsdecode(name).encode("utf-8")
    else:
        data = os.fsencode(name)
    if b"\0" in data:
        raise ValueError("clothoid: the file name %r holds a NUL character" % (name,))
    return data


def _number(name, value):
    if isinstance(value, (str, bytes)):
        raise TypeError("clothoid: %s must be a number, not %s" % (name, type(value).__name__))
    try:
        return float(value)
    except OverflowError:
        # A whole number (or a Fraction, a Decimal) beyond the largest
        # double: refused as the library refuses an infinite value.
        raise ValueError("clothoid: %s %s is beyond the range of a double" % (name, value)) from None


def _text(name=b""):
    """A buffer for the library's text, and its size: room for every text of
    a refusal, and for the file's name in it, each byte of which the text may
    show as four (\\xNN)."""
    size = _TEXT_SIZE + 4 * len(name)
    return ctypes.create_string_buffer(size), size


# The errors of the system that a text of the library may end with, as this
# Python names them, for the errno of an OSError.
_reasons = [_errno.ENOENT, _errno.EACCES, _errno.EISDIR, _errno.ENOTDIR, _errno.ELOOP, _errno.ENAMETOOLONG,
            _errno.EIO, _errno.EMFILE, _errno.ENFILE, _errno.EPERM, _errno.EINVAL, _errno.EBUSY, _errno.ENXIO]


def _os_error(text, path):
    """The OSError of a file that cannot be opened or read: the library's
    text as its strerror, the file's name as given as its filename, and the errno
    of the system's reason the text ends with, where it names one (then
    FileNotFoundError, PermissionError, IsADirectoryError, ...)."""
    for code in _reasons:
        if text.endswith(": " + os.strerror(code)):
            return OSError(code, text, path)
    return OSError(None, text, path)


def _failure(status, text, path=None):
    """The exception of a status other than CLOTHOID_OK."""
    message = text.value.decode("utf-8", "replace")
    if status == _REFUSED:
        return ValueError(message)
    if status in (_CANNOT_OPEN, _CANNOT_READ):
        return _os_error(message, path)
    if status == _NO_MEMORY:
        return MemoryError(message)
    return RuntimeError("clothoid: the library gave status %d (%s)" % (status, message))


def _pair(reference):
    try:
        (hp1y, hp1x), (hp2y, hp2x) = reference
    except (TypeError, ValueError):
        raise TypeError("clothoid: the reference is a file name or a pair ((hp1y, hp1x), (hp2y, hp2x)), not %r"
                        % (reference,)) from None
    return _Reference(_number("hp1y", hp1y), _number("hp1x", hp1x), _number("hp2y", hp2y), _number("hp2x", hp2x))


def _is_path(reference):
    return isinstance(reference, (str, bytes, os.PathLike))


def _begin(reference, a, l1, l2, pitch, width):
    """A started cursor of the run, or the exception of its refusal."""
    values = [_number("a", a), _number("l1", l1), _number("l2", l2), _number("pitch", pitch),
              _number("width", width)]
    cursor = _Cursor()
    if _is_path(reference):
        name = _file_name(reference)
        text, size = _text(name)
        status = _start_file(cursor, name, *values, text, size)
    else:
        text, size = _text()
        status = _start(cursor, _pair(reference), *values, text, size)
    if status != _OK:
        raise _failure(status, text, reference if _is_path(reference) else None)
    return cursor


def _lost(cursor):
    """The text of a run that stopped at a lost point, or None."""
    text, size = _text()
    status = _status(cursor, text, size)
    if status == _INCOMPLETE:
        return text.value.decode("utf-8", "replace")
    if status != _OK:
        raise _failure(status, text)
    return None


def _numpy():
    try:
        import numpy
    except ImportError:
        raise ImportError("clothoid: array=True needs NumPy, which this Python lacks") from None
    return numpy


def _fill(cursor, array, start):
    """Fills array[start:] (float64, C order, shape (n, 2)) from the cursor;
    returns the number of points put."""
    room = array.shape[0] - start
    if room <= 0:
        return 0
    at = array[start:].ctypes.data_as(_doubles)
    return _next(cursor, at, room)


def _threads(threads):
    """The number of threads asked for, or by default the processors this
    process may run on, at most _THREADS."""
    if threads is None:
        try:
            return min(_THREADS, len(os.sched_getaffinity(0)))
        except AttributeError:
            return min(_THREADS, os.cpu_count() or 1)
    if isinstance(threads, bool):
        raise TypeError("clothoid: threads must be a number of threads, not bool")
    threads = operator.index(threads)
    if threads < 1:
        raise ValueError("clothoid: threads is %d, not a positive number of threads" % threads)
    return threads


# The most points one call of clothoid_skip may pass: all the rest.
_ALL = ctypes.c_size_t(-1).value


def _parts(cursor, threads, guess):
    """The run cut into parts for threads: a copy of the cursor at the
    first point of each part with that point's index, and the run's number
    of points.  The parts are of guess / threads points each (at least
    _PART), the last of what is left; each copy is the one before moved on
    by clothoid_skip, which steps the stations as clothoid_next steps them,
    and a last skip finds the run's end, so the stations are stepped once,
    as by clothoid_count.  guess need not be right: it only sizes the
    parts.  One part, counted by clothoid_count, for one thread or a short
    run."""
    size = max(_PART, guess // threads)
    if threads < 2 or guess < 2 * size:
        return [(_Cursor.from_buffer_copy(cursor), 0)], int(_count(cursor))
    parts = [(_Cursor.from_buffer_copy(cursor), 0)]
    while len(parts) < threads:
        c = _Cursor.from_buffer_copy(parts[-1][0])
        k = _skip(c, size)
        if k < size:
            return parts, parts[-1][1] + k
        parts.append((c, parts[-1][1] + size))
    return parts, parts[-1][1] + _skip(_Cursor.from_buffer_copy(parts[-1][0]), _ALL)


def _fill_parts(cursor, out, parts):
    """Fills out, whose length is the run's number of points, part by part
    from the copies of _parts(), all parts at once: ctypes lets go of the
    GIL during each call; the calling thread fills the first part itself.
    Leaves cursor where the last part ends and returns the number of points
    given: the length of out, or 0 (cursor untouched) when a part came
    short, which an exact count never lets happen."""
    edges = [first for c, first in parts] + [out.shape[0]]
    given = [0] * len(parts)
    done = [_thread.allocate_lock() for p in parts]

    def part(i):
        try:
            given[i] = _fill(parts[i][0], out[:edges[i + 1]], edges[i])
        finally:
            done[i].release()

    # Started by _thread, which does not wait, as threading.Thread.start
    # does, until each new thread runs: on a loaded machine that wait is
    # a good part of the run's time.  Each thread releases its lock when
    # its part is done; a part whose thread the system refuses is filled
    # by the calling thread.
    for lock in done:
        lock.acquire()
    for i in range(1, len(parts)):
        try:
            _thread.start_new_thread(part, (i,))
        except RuntimeError:
            part(i)
    part(0)
    for lock in done:
        lock.acquire()
    if any(given[i] != edges[i + 1] - edges[i] for i in range(len(parts))):
        return 0
    ctypes.memmove(cursor, parts[-1][0], ctypes.sizeof(_Cursor))
    return out.shape[0]


def _as_array(cursor, threads, guess):
    numpy = _numpy()
    parts, n = _parts(cursor, threads, guess)
    out = numpy.empty((n, 2), dtype=numpy.float64)
    given = _fill_parts(cursor, out, parts) if len(parts) > 1 else 0
    while True:
        if given == out.shape[0]:
            # The count is exact: the next call finds the end of the run
            # (or its lost point) and gives nothing.  Should it give more,
            # the array grows.
            more = numpy.empty((max(given, 1024), 2), dtype=numpy.float64)
            k = _fill(cursor, more, 0)
            if k == 0:
                return out
            out = numpy.concatenate((out, more[:k]))
        else:
            k = _fill(cursor, out, given)
            if k == 0:
                return out[:given]
        given += k


def _as_list(cursor):
    buffer = (ctypes.c_double * (2 * _BATCH))()
    out = []
    while True:
        k = _next(cursor, buffer, _BATCH)
        if k == 0:
            return out
        values = iter(buffer[:2 * k])
        out.extend(zip(values, values))


def _guess(l1, l2, pitch):
    """About the number of points of a run that the library accepted: the
    stations between L1 and L2 (a pitch of 0 or below taken as 1, as the
    tool takes it), L2 and the start point."""
    step = float(pitch) if float(pitch) > 0 else 1.0
    return int(min((float(l2) - float(l1)) / step, 2.0 ** 62)) + 2


def points(reference, a, l1, l2, pitch, width, *, array=False, threads=None):
    """The points of the run, in order: the lines of the tool's temp.txt.

    reference: the reference-point file (a str, bytes or path-like name,
    read with the tool's grammar: the last "hp1" and "hp2" lines, y then
    x), or the pair ((hp1y, hp1x), (hp2y, hp2x)) in drawing units.
    a, l1, l2, pitch, width: the tool's arguments 2 to 6, numbers in the
    length unit of 1000 drawing units (the width too, as on the command
    line); a negative A bends the curve the other way.

    Gives a list of (y, x) float pairs, y first as in the files, in drawing
    units; with array=True a NumPy float64 array of shape (n, 2), column 0
    the y values and column 1 the x values, filled in place by the library.

    threads: with array=True, the most threads that fill parts of the
    array at once (each its own part, with its own copy of the run's
    cursor); None, the default, is as many as the processors this process
    may run on, but at most 8.  A thread is given at least 65,536 points, so short runs
    take one thread.  The doubles are the same for every number of threads;
    threads=1 fills the array on the calling thread alone.  The list is
    always made on the calling thread.

    Raises ValueError with the tool's reason for a refused run, OSError for
    a reference file that cannot be opened or read (its strerror the tool's
    text, its filename the file's), and Incomplete (a ValueError) carrying
    the points given before a point that leaves the range of a double.
    """
    threads = _threads(threads)
    cursor = _begin(reference, a, l1, l2, pitch, width)
    result = _as_array(cursor, threads, _guess(l1, l2, pitch)) if array else _as_list(cursor)
    lost = _lost(cursor)
    if lost is not None:
        raise Incomplete(lost, len(result), result)
    return result


def chunks(reference, a, l1, l2, pitch, width, size=_CHUNK, *, array=False):
    """The points of the run in chunks of at most size points, for runs of
    any length in constant memory.

    The arguments are those of points() (lengths in the length unit of
    1000 drawing units); the run is checked at once, and a refusal raised
    by this call.  The iterator gives lists of (y, x) pairs or, with
    array=True, NumPy float64 arrays of shape (k, 2), a new one each time,
    1 <= k <= size; y first, in drawing units.  A run that stops
    at a point beyond the range of a double gives the points before it,
    then raises Incomplete.
    """
    size = int(size)
    if size < 1:
        raise ValueError("clothoid: the chunk size %d is not a positive number of points" % size)
    cursor = _begin(reference, a, l1, l2, pitch, width)
    numpy = _numpy() if array else None
    return _chunks(cursor, size, numpy)


def _chunks(cursor, size, numpy):
    given = 0
    buffer = None if numpy else (ctypes.c_double * (2 * size))()
    while True:
        if numpy:
            part = numpy.empty((size, 2), dtype=numpy.float64)
            k = _fill(cursor, part, 0)
            part = part[:k] if k < size else part
        else:
            k = _next(cursor, buffer, size)
            values = iter(buffer[:2 * k])
            part = list(zip(values, values))
        if k == 0:
            break
        given += k
        yield part
    lost = _lost(cursor)
    if lost is not None:
        raise Incomplete(lost, given)


def count(reference, a, l1, l2, pitch, width):
    """The number of points of the run, the lines the tool writes into
    temp.txt for it (those before a lost point, for a run that stops at
    one).  The arguments and the exceptions of a refusal are those of
    points(); the time grows with the run's length, the memory does not.
    """
    return int(_count(_begin(reference, a, l1, l2, pitch, width)))


def line(y, x):
    """The tool's line of the point (y, x) as bytes: b"pt", the y and the x
    value in temp.txt's form (seven significant digits, a three-digit
    exponent: 2.016654e+003), each after a space, and CR LF.

    y first, in drawing units.  Raises ValueError when a value is no finite
    number.
    """
    buffer = ctypes.create_string_buffer(_LINE_SIZE)
    n = _line(_number("y", y), _number("x", x), buffer, _LINE_SIZE)
    if n == 0:
        raise ValueError("clothoid: the point (%r, %r) has a value that is no finite number" % (y, x))
    return buffer.raw[:n]


def reference(path):
    """The reference points of the file path (str, bytes or path-like), read
    with the tool's grammar: ((hp1y, hp1x), (hp2y, hp2x)), drawing units,
    y first.  Raises OSError for a file that cannot be opened or read and
    ValueError with the tool's reason for one without both points.
    """
    ref = _Reference()
    name = _file_name(path)
    text, size = _text(name)
    status = _read_reference(name, ref, text, size)
    if status != _OK:
        raise _failure(status, text, path)
    return ((ref.hp1y, ref.hp1x), (ref.hp2y, ref.hp2x))
