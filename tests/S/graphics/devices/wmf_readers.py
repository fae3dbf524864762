#!/usr/bin/python3
"""Metafiles read back by an independent player: a session draws three
pages through wmf.graph, wmf2svg converts every page, and the drawing must
land where the coordinates put it in the SVG (scaled to the box): the
polyline's vertices and the text's baseline against the affine map that a
reference rectangle gives, symbols centred on their points, image cells in
their colours, a 1003-point line as joined polylines of at most five points.
The placeable header's checksum and the header's size are checked from the
bytes.  Exit status 77 (skipped) when wmf2svg is not installed.

Usage: wmf_readers.py kelb home
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SCRIPT = r"""
wmf.graph("page##.wmf", colors = c(255, 255, 255, 0, 0, 0, 255, 0, 0), background = 1,
	fill.background = T, line.colors = 2:3, text.colors = 2)
.Polygon(c(0.2, 0.8, 0.8, 0.2), c(0.2, 0.2, 0.8, 0.8))
.Lines(c(0.25, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75), c(0.3, 0.5, 0.35, 0.6, 0.4, 0.7, 0.3))
.Text(0.3, 0.6, "Kelb", adj = 0)
.Eject()
.Polygon(c(0.2, 0.8, 0.8, 0.2), c(0.2, 0.2, 0.8, 0.8))
.Marks(c(0.3, 0.5), c(0.5, 0.5), 1)
.Marks(0.7, 0.5, 65)
.Image(c(0.2, 0.4, 0.6), c(0.2, 0.4), c(1, 2), 1, 2, -999)
.Eject()
x <- seq(0.1, 0.9, length = 1003)
.Lines(x, 0.5 + 0.3 * sin(20 * x))
dev.off()
"""

LINE_X = [0.25, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75]
LINE_Y = [0.3, 0.5, 0.35, 0.6, 0.4, 0.7, 0.3]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def points(el):
    nums = [float(v) for v in re.split(r"[ ,\s]+", el.get("points").strip())]
    return list(zip(nums[0::2], nums[1::2]))


def header_checks(path):
    data = open(path, "rb").read()
    words = struct.unpack("<10H", data[:20])
    checksum = 0
    for w in words:
        checksum ^= w
    key, _, left, top, right, bottom, inch, _, stored = struct.unpack("<IHhhhhHIH", data[:22])
    check(key == 0x9AC6CDD7, f"{path}: placeable key {key:#x}")
    check(stored == checksum, f"{path}: checksum {stored} != {checksum}")
    check((left, top, right, bottom, inch) == (0, 0, 8000, 6000, 1000), f"{path}: box {right} x {bottom}")
    size_words = struct.unpack("<I", data[28:32])[0]
    check(size_words * 2 == len(data) - 22, f"{path}: size {size_words} words for {len(data)} bytes")


def affine(svg):
    """User -> SVG map from the reference rectangle (user 0.2 .. 0.8)."""
    rect = svg.findall("polygon")[0]
    p = points(rect)
    xs, ys = [q[0] for q in p], [q[1] for q in p]
    bx = (max(xs) - min(xs)) / 0.6
    by = (max(ys) - min(ys)) / 0.6
    # y grows downward in SVG, upward in user coordinates.
    return (lambda u: min(xs) + (u - 0.2) * bx), (lambda v: max(ys) - (v - 0.2) * by)


def near(a, b, tol=0.6):
    return abs(a - b) <= tol


def text_anchor(el):
    m = re.search(r"matrix\(([^)]*)\)", el.get("transform"))
    v = [float(s) for s in m.group(1).split()]
    size = float(re.search(r"font-size:([0-9.]+)", el.get("style")).group(1))
    return v[4], v[5], size


def joined(polylines):
    out = []
    for pl in polylines:
        p = points(pl)
        check(len(p) <= 5, f"polyline of {len(p)} points")
        if out and near(out[-1][0], p[0][0], 0.01) and near(out[-1][1], p[0][1], 0.01):
            p = p[1:]
        out.extend(p)
    return out


def main():
    kelb, home = sys.argv[1], sys.argv[2]
    if not shutil.which("wmf2svg"):
        print("wmf2svg is not installed")
        return 77
    work = tempfile.mkdtemp()
    try:
        script = os.path.join(work, "draw.S")
        open(script, "w").write(SCRIPT)
        env = dict(os.environ, S_HOME=home, S_PROJ=work, S_SILENT_STARTUP="1")
        run = subprocess.run([kelb, "/BATCH", script], cwd=work, env=env, capture_output=True, text=True)
        check(run.returncode == 0 and "Problem" not in run.stdout + run.stderr,
              f"session: {run.returncode} {run.stdout} {run.stderr}")
        pages = sorted(f for f in os.listdir(work) if f.endswith(".wmf"))
        check(pages == ["page01.wmf", "page02.wmf", "page03.wmf"], f"pages {pages}")
        svgs = []
        for page in pages:
            path = os.path.join(work, page)
            header_checks(path)
            out = path[:-4] + ".svg"
            conv = subprocess.run(["wmf2svg", "-o", out, path], capture_output=True, text=True)
            check(conv.returncode == 0 and os.path.exists(out), f"wmf2svg {page}: {conv.stderr}")
            svgs.append(ET.parse(out).getroot())
        if len(svgs) != 3:
            raise SystemExit("\n".join(failures))

        for svg in svgs:
            w, h = float(svg.get("width")), float(svg.get("height"))
            check(abs(w / h - 8 / 6) < 0.01, f"box {w} x {h}")

        # Page 1: the polyline's vertices and the text's baseline.
        fx, fy = affine(svgs[0])
        got = joined(svgs[0].findall("polyline"))
        want = [(fx(u), fy(v)) for u, v in zip(LINE_X, LINE_Y)]
        check(len(got) == len(want) and all(near(a[0], b[0]) and near(a[1], b[1]) for a, b in zip(got, want)),
              f"polyline {got} != {want}")
        texts = svgs[0].findall("text")
        check(len(texts) == 1 and texts[0].text.strip() == "Kelb", "text Kelb")
        tx, ty, size = text_anchor(texts[0])
        check(near(tx, fx(0.3)), f"text x {tx} != {fx(0.3)}")
        # The baseline lies 0.325 of the font height below the reference point.
        check(0.2 * size <= ty - fy(0.6) <= 0.45 * size, f"text baseline {ty} for {fy(0.6)}, size {size}")

        # Page 2: octagons centred on their points, "A" centred, image cells.
        fx, fy = affine(svgs[1])
        octagon = joined(svgs[1].findall("polyline"))
        for k, u in enumerate([0.3, 0.5]):
            ring = octagon[9 * k:9 * k + 9]
            cx = (min(p[0] for p in ring) + max(p[0] for p in ring)) / 2
            cy = (min(p[1] for p in ring) + max(p[1] for p in ring)) / 2
            check(near(cx, fx(u)) and near(cy, fy(0.5)), f"symbol at {cx},{cy} for {fx(u)},{fy(0.5)}")
        a = [t for t in svgs[1].findall("text") if t.text.strip() == "A"]
        check(len(a) == 1, "symbol A")
        if a:
            tx, ty, size = text_anchor(a[0])
            check(tx < fx(0.7) < tx + size, f"A starts at {tx}, centre {fx(0.7)}")
        cells = []
        for r in svgs[1].findall("rect"):
            fill = re.search(r"fill:(\w+)", r.get("style")).group(1)
            x0, wd = float(r.get("x")), float(r.get("width"))
            if fill in ("black", "red") and abs(wd) > 10:
                cells.append((fill, min(x0, x0 + wd), max(x0, x0 + wd)))
        check([c[0] for c in cells] == ["black", "red"], f"cells {cells}")
        if len(cells) == 2:
            check(near(cells[0][1], fx(0.2)) and near(cells[0][2], fx(0.4)), f"cell 1 {cells[0]}")
            check(near(cells[1][1], fx(0.4)) and near(cells[1][2], fx(0.6)), f"cell 2 {cells[1]}")

        # Page 3: 1003 points as joined polylines.
        check(len(joined(svgs[2].findall("polyline"))) == 1003, "1003-point line")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
