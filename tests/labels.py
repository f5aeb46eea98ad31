"""Checks that the ticks' labels of a picture of clothoid-svg stand whole
inside it, read from the SVG itself, with the advance widths of DejaVu
Sans (the picture's first font; Debian's fonts-dejavu-core, read with
python3-fonttools):

    labels.py PICTURE.svg [FONT.ttf]

Each label across and upwards lies inside the picture, sign and all; the
labels upwards lie between the upright axis title and the frame; the
labels across do not run into each other nor into the legend.  Prints what
is cut and exits with 1, or prints a summary and exits with 0.
"""
import re
import sys
import xml.etree.ElementTree as ET

from fontTools.ttLib import TTFont

SVG = "{http://www.w3.org/2000/svg}"
ASCENT, DESCENT = 0.76, 0.24  # of an em: DejaVu Sans' digits and signs lie within


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def main(path, font_path="/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"):
    font = TTFont(font_path)
    cmap, hmtx, em = font.getBestCmap(), font["hmtx"], font["head"].unitsPerEm

    def width(text, size):
        return sum(hmtx[cmap[ord(c)]][0] for c in text) * size / em

    root = ET.parse(path).getroot()
    pw, ph = float(root.get("width")), float(root.get("height"))
    frame = root.find(SVG + "rect[@stroke='#888']")
    x0, y0 = float(frame.get("x")), float(frame.get("y"))
    x1, y1 = x0 + float(frame.get("width")), y0 + float(frame.get("height"))

    def box(t, size):
        """The extent of a text element across and upwards: (left, top, right, bottom)."""
        w = width(t.text or "", size)
        x, y = float(t.get("x")), float(t.get("y"))
        anchor = t.get("text-anchor", "start")
        left = x - {"start": 0, "middle": w / 2, "end": w}[anchor]
        return (left, y - ASCENT * size, left + w, y + DESCENT * size)

    def inside(b, what):
        if b[0] < 0 or b[1] < 0 or b[2] > pw or b[3] > ph:
            fail("%s: %s reaches %.2f..%.2f across, %.2f..%.2f down, outside the picture of %g x %g" %
                 (path, what, b[0], b[2], b[1], b[3], pw, ph))

    # The upright title of the upward axis: translate(X,Y) rotate(-90).
    title = [t for t in root.iter(SVG + "text") if "rotate(-90)" in (t.get("transform") or "")][0]
    tx, ty = map(float, re.match(r"translate\(([^,]+),([^)]+)\)", title.get("transform")).groups())
    tw = width(title.text, 13)
    title_right = tx + DESCENT * 13
    inside((tx - ASCENT * 13, ty - tw / 2, title_right, ty + tw / 2), "the title upwards")

    groups = {g.get("class"): g for g in root.iter(SVG + "g")}
    ups = [box(t, 11) + (t.text,) for t in groups["ticks-upwards"]]
    acrosses = [box(t, 11) + (t.text,) for t in groups["ticks-across"]]
    if not ups or not acrosses:
        fail("%s: no ticks" % path)
    for b in ups:
        inside(b, "the label upwards %r" % b[4])
        if b[0] <= title_right:
            fail("%s: the label upwards %r starts at %.2f, into the axis title (to %.2f)" % (path, b[4], b[0], title_right))
        if b[2] > x0:
            fail("%s: the label upwards %r ends at %.2f, over the frame at %.2f" % (path, b[4], b[2], x0))
    legend = min(float(e.get(a)) for e in groups["legend"].iter() for a in ("x", "x1", "cx") if e.get(a))
    for i, b in enumerate(acrosses):
        inside(b, "the label across %r" % b[4])
        if i > 0 and acrosses[i - 1][2] >= b[0]:
            fail("%s: the labels across %r and %r run into each other" % (path, acrosses[i - 1][4], b[4]))
        if b[2] >= legend - 3.2:
            fail("%s: the label across %r ends at %.2f, into the legend at %.2f" % (path, b[4], b[2], legend))
    note = [t for t in root.iter(SVG + "text") if t.get("class") == "note"]
    for t in note:
        inside(box(t, 11), "the note %r" % t.text)
    print("%s: %d labels upwards, %d across, whole inside the picture%s" %
          (path, len(ups), len(acrosses), "; note: " + note[0].text if note else ""))


if __name__ == "__main__":
    main(*sys.argv[1:])
