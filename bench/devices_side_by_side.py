#!/usr/bin/env python3
"""Side-by-side timings of the file devices and a Python program writing
the same operators with plain file writes.

Run by hand (never by ctest):

    python3 bench/devices_side_by_side.py              # build/host/kelb, 5 rounds
    python3 bench/devices_side_by_side.py --rounds 5
    python3 bench/devices_side_by_side.py --only pdf   # the PDF rows alone

Each row of ROWS is one drawing written by the engine (S code as users
write it: open the device, draw, close) and by a Python program that
writes the same drawing operators, line by line, into a file.  The
figures are median processor seconds of the work less the baseline (the
start-up and the set-up of the data alone), each process timed to the
microsecond by the wait for it, and the peak resident memory of the work
processes from GNU time.  After the rounds the two files of a row are compared:
the drawing lines (coordinates and operator) must be the same, in the
same order, or the script fails.

The device's mapping from user coordinates to rasters is set to known
words (x = 150 + 3000 u, y = 150 + 2000 v) after the open, so that the
peer can compute the same integers; it does so in single precision, as the
device does.  ghostscript's own time to render each PostScript file
(png16m at 72 dots per inch) is printed as a reference line.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEER = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

N = 100000
WORK = os.environ.get("KELB_BENCH_DIR", "/tmp")

# The data: x and y on [0, 1), written alike on both sides.
S_SETUP = (f"n <- {N}\nk <- 1:n\nx <- (k %% 997) / 997\ny <- (k %% 991) / 991\n"
           "par.word <- function(k, v) invisible(.Fortran(\"amstfz\", k + 1, as.single(v)))\n")
P_SETUP = (f"import numpy as np\nn = {N}\nk = np.arange(1, n + 1)\n"
           "x = ((k % 997) / 997).astype(np.float32)\ny = ((k % 991) / 991).astype(np.float32)\n")

# The mapping words (35-38) as the S side sets them after opening.
S_MAP = "par.word(35, 150)\npar.word(36, 3000)\npar.word(37, 150)\npar.word(38, 2000)\n"
P_MAP = ("X = np.trunc(np.float32(3000) * x + np.float32(150) + np.float32(0.5)).astype(np.int64)\n"
         "Y = np.trunc(np.float32(2000) * y + np.float32(150) + np.float32(0.5)).astype(np.int64)\n")

# A header and page start of about the device's size, so both files carry
# the same kind of text around the drawing.
P_HEAD = ("f = open(path, 'w')\n"
          "f.write('%!PS-Adobe-2.0\\n%%Title: S graphics\\n%%Pages: (atend)\\n%%EndComments\\n')\n"
          "for i in range(80):\n    f.write('/Sproc%d { pop } def\\n' % i)\n"
          "f.write('I\\n\\n%%EndProlog\\n\\n\\n%%Page: 1 1\\nA\\n')\n")
P_TAIL = "f.write('Z\\n\\n%%Trailer\\nW\\n%%Pages: 1\\n')\nf.close()\n"

# Rows: key, label, S drawing, Python drawing (after P_HEAD, before P_TAIL).
ROWS = [
    ("ps-marks", "PostScript, 1e5 marks (pch 65)",
     "postscript(path)\n" + S_MAP + ".Marks(x, y, 65)\ndev.off()\n",
     P_MAP + "for i in range(n):\n    f.write('%d %d P\\n' % (X[i], Y[i]))\n"),
    ("ps-lines", "PostScript, 1e5-point polyline",
     "postscript(path)\n" + S_MAP + ".Lines(x, y)\ndev.off()\n",
     P_MAP + "f.write('B\\n%d %d M\\n' % (X[0], Y[0]))\nrun = 0\n"
             "for i in range(1, n):\n    f.write('%d %d L\\n' % (X[i], Y[i]))\n    run += 1\n"
             "    if run > 500:\n        f.write('C\\n')\n        run = 0\nf.write('E\\n')\n"),
]

DRAWING = re.compile(r"^-?\d+ -?\d+ [MLP]$|^[BCE]$", re.M)


def drawing(path):
    with open(path, encoding="latin-1") as fh:
        text = fh.read()
    return DRAWING.findall(text.split("%%EndProlog")[1])


# PDF rows: the mapping words put the drawing on the page (points: x = 50 +
# 500 u, y = 50 + 700 v); the peer computes the device points in double
# precision from the single-precision data, as the device does, and the
# marks' relative moves in units of the character size.
S_PDF_MAP = "par.word(35, 50)\npar.word(36, 500)\npar.word(37, 50)\npar.word(38, 700)\n"
P_PDF_MAP = ("X = 500.0 * x.astype(np.float64) + 50.0\nY = 700.0 * y.astype(np.float64) + 50.0\n"
             "size = float(np.float32(13.25 * 1.1)) / 1.4\n")
P_PDF_HEAD = ("f = open(path, 'w', encoding='latin-1', newline='')\n"
              "f.write('%PDF-1.2\\n%\\xe2\\xe3\\xcf\\xd3\\r\\n')\n"
              "f.write('1 0 obj\\n<<\\n/Producer (S graphics)\\n>>\\nendobj\\n')\n"
              "f.write('6 0 obj\\n<<\\n/Type /Page\\n/Parent 3 0 R\\n>>\\nendobj\\n')\n"
              "f.write('7 0 obj\\n<<\\n/Length 8 0 R\\n>>\\nstream\\r\\n')\n"
              "start = f.tell()\n"
              "f.write('1.000000 1.000000 1.000000 rg\\n1.000000 1.000000 1.000000 RG\\n')\n")
P_PDF_TAIL = ("length = f.tell() - start\nf.write('endstream\\nendobj\\n8 0 obj\\n%d\\nendobj\\n' % length)\n"
              "f.write('xref\\n0 9\\n0000000000 65535 f \\n')\n"
              "for k in range(8):\n    f.write('%010d 00000 n \\n' % (16 * k))\n"
              "f.write('trailer\\n<<\\n/Size 9\\n>>\\nstartxref\\n0\\n%%EOF\\n')\nf.close()\n")

PDF_ROWS = [
    ("pdf-marks", "PDF, 1e5 marks (pch 65)",
     "pdf.graph(path)\n" + S_PDF_MAP + ".Marks(x, y, 65)\ndev.off()\n",
     P_PDF_MAP + "f.write('BT\\n/F1 1 Tf\\n')\n"
                 "# The first mark centred: Helvetica's A is 667/1000 em wide, its ascender 718.\n"
                 "u, v = X[0] - size * 0.667 / 2, Y[0] - size * 0.718 / 2\n"
                 "f.write('%.4f 0.0000 -0.0000 %.4f %.4f %.4f Tm\\n (A) Tj\\n' % (size, size, u, v))\n"
                 "for i in range(1, n):\n"
                 "    f.write('%.4f %.4f Td (A) Tj\\n' % ((X[i] - X[i - 1]) / size, (Y[i] - Y[i - 1]) / size))\n"
                 "f.write('ET\\n')\n"),
    ("pdf-lines", "PDF, 1e5-point polyline",
     "pdf.graph(path)\n" + S_PDF_MAP + ".Lines(x, y)\ndev.off()\n",
     P_PDF_MAP + "f.write('%.4f %.4f m\\n' % (X[0], Y[0]))\nrun = 0\n"
                 "for i in range(1, n):\n    f.write('%.4f %.4f l\\n' % (X[i], Y[i]))\n    run += 1\n"
                 "    if run == 501:\n        f.write('S\\n %.4f %.4f m\\n' % (X[i], Y[i]))\n        run = 0\n"
                 "f.write('S\\n')\n"),
]

PDF_DRAWING = re.compile(r"^ ?-?\d+\.\d{4} -?\d+\.\d{4} (?:[ml]|Td \(A\) Tj)$|^S$|"
                         r"^(?:-?\d+\.\d{4} ){6}Tm$", re.M)


def pdf_drawing(path):
    with open(path, encoding="latin-1") as fh:
        text = fh.read()
    return [line.strip() for line in PDF_DRAWING.findall(text)]


# Per format: file suffix, the peer's head and tail, the reader of the drawing lines.
FORMATS = {
    "ps": (".ps", P_HEAD, P_TAIL, drawing),
    "pdf": (".pdf", P_PDF_HEAD, P_PDF_TAIL, pdf_drawing),
}


def gs_seconds(path):
    t = time.perf_counter()
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72",
                    "-sOutputFile=/dev/null", path], check=True, capture_output=True)
    return time.perf_counter() - t


def run(cmd, env):
    """Processor seconds (user + system) and peak resident kilobytes of one
    process, which must succeed."""
    with tempfile.NamedTemporaryFile("r") as peak, tempfile.TemporaryFile("w+") as out:
        p = subprocess.Popen(["/usr/bin/time", "-o", peak.name, "-f", "%M"] + cmd, env=env,
                             stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(p.pid, 0)
        out.seek(0)
        text = out.read()
        if os.waitstatus_to_exitcode(status) != 0 or "Problem" in text:
            sys.exit("failed: %s\n%s" % (" ".join(cmd), text[-2000:]))
        return usage.ru_utime + usage.ru_stime, int(peak.read().split()[-1])


def measure(a, env, s_set, s_work, p_set, p_work):
    """Median work-less-baseline seconds of both sides over the rounds, and
    their peak kilobytes; the rounds alternate the sides."""
    work = tempfile.mkdtemp()
    files = {}
    for name, text in (("base.S", s_set), ("work.S", s_work), ("base.py", p_set), ("work.py", p_work)):
        files[name] = os.path.join(work, name)
        with open(files[name], "w") as fh:
            fh.write(text)
    e, p, mem_e, mem_p = [], [], 0, 0
    for _ in range(a.rounds):
        t, m = run([a.kelb, "/BATCH", files["work.S"]], env)
        e.append(t - run([a.kelb, "/BATCH", files["base.S"]], env)[0])
        mem_e = max(mem_e, m)
        t, m = run([PEER, files["work.py"]], env)
        p.append(t - run([PEER, files["base.py"]], env)[0])
        mem_p = max(mem_p, m)
    for f in files.values():
        os.remove(f)
    os.rmdir(work)
    return statistics.median(e), statistics.median(p), mem_e, mem_p


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--only", default="", help="run only the rows whose key starts with this")
    a = ap.parse_args()
    a.kelb = os.path.abspath(a.kelb)
    proj = tempfile.mkdtemp()
    env = dict(os.environ, S_HOME=os.path.join(os.path.dirname(os.path.dirname(a.kelb)), "home"),
               S_SILENT_STARTUP="1", S_PROJ=proj, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    print("work                              engine s  peer s  ratio  eng MB  peer MB  result")
    failed = []
    for key, label, s_draw, p_draw in ROWS + PDF_ROWS:
        if not key.startswith(a.only):
            continue
        suffix, p_head, p_tail, reader = FORMATS[key.split("-")[0]]
        s_path = os.path.join(WORK, "kelb-bench-%s-%d%s" % (key, os.getpid(), suffix))
        p_path = os.path.join(WORK, "kelb-bench-%s-%d.peer%s" % (key, os.getpid(), suffix))
        s_set = S_SETUP + "path <- \"%s\"\n" % s_path
        p_set = P_SETUP + "path = %r\n" % p_path
        e, p, mem_e, mem_p = measure(a, env, s_set, s_set + s_draw, p_set, p_set + p_head + p_draw + p_tail)
        mine, peer = reader(s_path), reader(p_path)
        ok = mine == peer and len(mine) >= N
        if not ok:
            failed.append(key)
        result = "%d drawing lines, same as the peer's" % len(mine) if ok else \
            "DIFFERS: %d lines against %d" % (len(mine), len(peer))
        ratio = e / p if p > 0 else float("nan")
        print(f"{label:33s} {e:8.3f} {p:7.3f} {ratio:5.2f}x {mem_e / 1024:7.1f} {mem_p / 1024:8.1f}  {result}",
              flush=True)
        if s_path.endswith(".ps"):
            print(f"{'  ghostscript renders the file':33s} {gs_seconds(s_path):8.3f}", flush=True)
        if os.environ.get("KELB_BENCH_KEEP") is None:
            for f in (s_path, p_path):
                os.remove(f)
    shutil.rmtree(proj, ignore_errors=True)
    if failed:
        sys.exit("the files differ from the peer's: " + ", ".join(failed))


if __name__ == "__main__":
    main()
