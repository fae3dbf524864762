#!/usr/bin/env python3
"""Mathematical annotation drawn from S on PDF and PostScript and read back
by independent readers: pdftotext -bbox for where each glyph landed,
pdffonts for the Symbol font, the content stream for the rules and the
fonts of each string, ghostscript (txtwrite on the PostScript, png16m for
ink in the margins).  One document per case, all written in one session.
Skips (77) when a reader is missing.  Usage: mathtext_readers.py kelb home"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
kelb, home = sys.argv[1], sys.argv[2]
for tool in ("pdftotext", "pdffonts", "gs"):
    if not shutil.which(tool):
        print("mathtext_readers: %s is not installed, skipping" % tool)
        sys.exit(SKIP)

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


# name -> the annotation call; each goes alone into name.pdf.  The plot
# region is marked by a line from user (0, 0) to (1, 1).
CASES = {
    "sup": 'mathtext(0.3, 0.5, expression(x^2))',
    "sub": 'mathtext(0.3, 0.5, expression(x[i]))',
    "over": 'mathtext(0.3, 0.5, expression(over(a, bbb)))',
    "subsup": 'mathtext(0.3, 0.5, expression(x[i]^2))',
    "sqrt": 'mathtext(0.3, 0.5, expression(sqrt(x)))',
    "root": 'mathtext(0.3, 0.5, expression(root(x, n)))',
    "greek": 'mathtext(0.3, 0.5, expression(alpha + Gamma + infinity))',
    "digits": 'mathtext(0.3, 0.5, expression(italic(x12)))',
    "call": 'mathtext(0.3, 0.5, expression(f(x, y), zz))',
    "list": 'mathtext(0.3, 0.5, expression(list(a, b)))',
    "paste": 'mathtext(0.3, 0.5, expression(paste(a, b, c)))',
    "faces": 'mathtext(0.3, 0.5, expression(bold(x) + italic(y)))',
    "turned": 'mathtext(0.3, 0.5, expression(a ~ b), srt = 90)',
    "margins": "\n".join('mathtext.margin(expression(m%d^2), side = %d, line = 2)' % (s, s) for s in (1, 2, 3, 4)),
    "outer": 'mathtext.margin(expression(q), side = 1, line = 0.5, outer = T, at = 0.5)',
}


def session(work):
    lines = []
    for name, call in CASES.items():
        lines += ['pdf.graph("%s/%s.pdf")' % (work, name), ".Lines(c(0, 1), c(0, 1))", call, "dev.off()"]
    lines += ['postscript("%s/ps.ps", horizontal = F)' % work, CASES["sup"], CASES["greek"].replace("0.5)", "0.3)"),
              "dev.off()"]
    return "\n".join(lines) + "\n"


def run(*args):
    r = subprocess.run(list(args), capture_output=True, timeout=60)
    return r.stdout.decode("utf-8", "replace")


def words(pdf):
    out = run("pdftotext", "-bbox", pdf, "-")
    got = []
    for m in re.finditer(r'xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>', out):
        x0, y0, x1, y1 = (float(v) for v in m.groups()[:4])
        got.append({"x0": x0, "y0": y0, "x1": x1, "y1": y1, "s": m.group(5)})
    return got


def content(pdf):
    data = open(pdf, "rb").read().decode("latin-1")
    return "".join(re.findall(r"stream\r?\n(.*?)endstream", data, re.S))


def paths(text):
    """Polylines of the content: lists of (x, y) from an m and its l's."""
    found, cur = [], None
    for line in text.splitlines():
        m = re.match(r"([-\d.]+) ([-\d.]+) (m|l)$", line.strip())
        if m:
            p = (float(m.group(1)), float(m.group(2)))
            if m.group(3) == "m":
                cur = [p]
                found.append(cur)
            elif cur is not None:
                cur.append(p)
    return found


def fonts_of_strings(text):
    """(font resource, string) for each Tj, in order."""
    font, got = None, []
    for line in text.splitlines():
        m = re.match(r"/(F\d+) [\d.]+ Tf", line.strip())
        if m:
            font = m.group(1)
        m = re.match(r"\((.*)\) Tj", line.strip())
        if m:
            got.append((font, m.group(1)))
    return got


def find(ws, s):
    for w in ws:
        if w["s"] == s:
            return w
    failures.append("no word %r among %r" % (s, [w["s"] for w in ws]))
    return {"x0": 0, "y0": 0, "x1": 0, "y1": 0, "s": s}


def resource_font(pdf, resource):
    """The base font name of a font resource such as F3."""
    data = open(pdf, "rb").read().decode("latin-1")
    m = re.search(r"/%s (\d+) 0 R" % resource, data)
    if not m:
        return None
    obj = re.search(r"\n%s 0 obj(.*?)endobj" % m.group(1), data, re.S)
    f = obj and re.search(r"/BaseFont /([\w-]+)", obj.group(1))
    return f.group(1) if f else None


with tempfile.TemporaryDirectory() as work:
    with open(os.path.join(work, "draw.S"), "w") as f:
        f.write(session(work))
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1")
    r = subprocess.run([kelb, "/BATCH", "draw.S"], cwd=work, env=env, capture_output=True, timeout=120)
    out = r.stdout.decode("latin-1") + r.stderr.decode("latin-1")
    check("Problem" not in out and "Warning" not in out, "the drawing session reported: %s" % out)
    P = lambda name: os.path.join(work, name + ".pdf")

    # Pages are 792 points high; pdftotext measures y downward.
    ws = words(P("sup"))
    x, two = find(ws, "x"), find(ws, "2")
    check(two["x0"] >= x["x1"] - 0.5, "x^2: the 2 is not right of x: %r %r" % (x, two))
    check(two["y1"] < x["y1"] - 2, "x^2: the 2 is not raised: %r %r" % (x, two))

    ws = words(P("sub"))
    x, i = find(ws, "x"), find(ws, "i")
    check(i["y1"] > x["y1"] + 1 and i["x0"] >= x["x1"] - 0.5, "x[i]: i not below and after x: %r %r" % (x, i))

    ws = words(P("over"))
    a, b = find(ws, "a"), find(ws, "bbb")
    check(a["y1"] <= b["y0"] + 1, "over: a is not above b: %r %r" % (a, b))
    ca, cb = (a["x0"] + a["x1"]) / 2, (b["x0"] + b["x1"]) / 2
    check(abs(ca - cb) < 1.5, "over: a is not centred over b: %g %g" % (ca, cb))
    rules = [p for p in paths(content(P("over"))) if len(p) == 2 and abs(p[0][1] - p[1][1]) < 1e-6]
    check(any(792 - a["y1"] > p[0][1] > 792 - b["y0"] - 1 and p[0][0] <= b["x0"] + 0.5 and p[1][0] >= b["x1"] - 0.5
              for p in rules), "over: no rule between a and b spanning b: %r" % rules)

    ws = words(P("subsup"))
    x, i, two = find(ws, "x"), find(ws, "i"), find(ws, "2")
    check(abs(i["x0"] - two["x0"]) < 0.5 and i["x0"] >= x["x1"] - 0.5, "x[i]^2: i and 2 not stacked after x")
    check(two["y1"] < i["y0"], "x[i]^2: 2 is not above i: %r %r" % (two, i))

    for name in ("sqrt", "root"):
        ws = words(P(name))
        x = find(ws, "x")
        signs = [p for p in paths(content(P(name))) if len(p) == 5]
        check(len(signs) == 1, "%s: expected one radical sign of 5 points, got %r" % (name, signs))
        if signs:
            sign = signs[0]
            check(min(p[0] for p in sign) < x["x0"] and max(p[0] for p in sign) >= x["x1"] - 0.5,
                  "%s: x is not under the sign" % name)
            check(max(p[1] for p in sign) > 792 - x["y0"] - 1, "%s: the bar is not over x" % name)
    ws = words(P("root"))
    n, x = find(ws, "n"), find(ws, "x")
    check(n["x1"] <= x["x0"] and n["y1"] < x["y1"], "root: the index is not before and above x")

    ws = words(P("greek"))
    text = "".join(w["s"] for w in ws)
    for ch in "\u03b1\u0393\u221e":
        check(ch in text, "greek: %r not read back in %r" % (ch, text))
    check("Symbol" in run("pdffonts", P("greek")), "greek: pdffonts lists no Symbol font")

    got = fonts_of_strings(content(P("digits")))
    names = {s: resource_font(P("digits"), f) for f, s in got}
    check(names.get("x") == "Times-Roman" and names.get("1") == "Helvetica" and names.get("2") == "Helvetica",
          "italic(x12): x in font 3, digits in font 1 expected, got %r" % names)

    text = " ".join(w["s"] for w in words(P("call")))
    check(text.replace(" ", "") == "f(x)", "f(x, y) (the first of two expressions) read back as %r" % text)

    ws = words(P("list"))
    a, comma, b = find(ws, "a"), find(ws, ","), find(ws, "b")
    check(a["x1"] <= comma["x0"] + 0.5 and comma["x1"] < b["x0"] - 1, "list(a, b): no comma and space between")

    ws = words(P("paste"))
    check([w["s"] for w in ws] == ["abc"] or "".join(w["s"] for w in ws) == "abc", "paste(a, b, c): %r" % ws)

    got = fonts_of_strings(content(P("faces")))
    names = {s: resource_font(P("faces"), f) for f, s in got}
    check(names.get("x") == "Courier" and names.get("y") == "Times-Roman" and names.get("+") == "Symbol",
          "bold(x) + italic(y): fonts %r" % names)

    ws = words(P("turned"))
    a, b = find(ws, "a"), find(ws, "b")
    check(abs(a["x0"] - b["x0"]) < 0.5 and b["y1"] <= a["y0"] + 0.5, "srt = 90: b is not above a: %r %r" % (a, b))

    # The plot region from the line of user (0, 0) to (1, 1).
    region = [p for p in paths(content(P("margins"))) if len(p) == 2][0]
    (l, bot), (rt, top) = region
    ws = words(P("margins"))
    m1, m2, m3, m4 = (find(ws, "m%d" % k) for k in (1, 2, 3, 4))
    check(792 - m1["y0"] < bot and l < m1["x0"] < rt, "side 1 is not below the plot: %r" % m1)
    check(m2["x1"] < l and 792 - bot > m2["y0"] > 792 - top, "side 2 is not left of the plot: %r" % m2)
    check(792 - m3["y1"] > top and l < m3["x0"] < rt, "side 3 is not above the plot: %r" % m3)
    check(m4["x0"] > rt, "side 4 is not right of the plot: %r" % m4)
    q = find(words(P("outer")), "q")
    check(792 - q["y0"] < bot - 24, "the outer margin text is not below the margin: %r" % q)

    # Ink in the margin below the plot, by ghostscript's rendering.
    png = os.path.join(work, "m.ppm")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-r72", "-sOutputFile=" + png,
                    P("margins")], capture_output=True, timeout=60)
    if os.path.exists(png):
        data = open(png, "rb").read()
        header = re.match(rb"P6\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+255\s", data)
        wd, ht = int(header.group(1)), int(header.group(2))
        pix = data[header.end():]
        y_top, y_bot = int(m1["y0"]) - 1, int(m1["y1"]) + 1
        dark = sum(1 for y in range(y_top, y_bot) for x in range(int(m1["x0"]), int(m1["x1"]) + 1)
                   if pix[3 * (y * wd + x)] < 128)
        check(dark > 0, "ghostscript drew nothing where side 1's annotation is")

    # The PostScript: ghostscript's text of the page, with fonts and baselines.
    out = run("gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-dTextFormat=0", "-sOutputFile=-",
              os.path.join(work, "ps.ps"))
    spans = re.findall(r'<span bbox="[^"]*" font="([^"]*)"[^>]*>\s*<char bbox="(\d+) (\d+) (\d+) (\d+)" c="([^"]*)"',
                       out)
    chars = {c: (font, int(x0), int(y0), int(x1)) for font, x0, y0, x1, y1, c in spans}
    check("x" in chars and "2" in chars, "PostScript: x and 2 not read back: %r" % out[:400])
    if "x" in chars and "2" in chars:
        check(chars["2"][1] >= chars["x"][3] and chars["2"][2] < chars["x"][2], "PostScript: x^2 misplaced")
    check(chars.get("&#x3b1;", ("",))[0] == "Symbol" and chars.get("&#x221e;", ("",))[0] == "Symbol",
          "PostScript: alpha and infinity are not Symbol glyphs: %r" % chars)

for f in failures:
    print("FAIL:", f)
print("mathtext_readers: %d checks failed" % len(failures))
sys.exit(1 if failures else 0)
