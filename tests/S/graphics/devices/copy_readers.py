#!/usr/bin/env python3
"""A PostScript page copied onto a PDF device (dev.copy) is the same
drawing: ghostscript's text of the PostScript file and poppler's text of
the PDF hold the same words.  Skips (77) when a reader is missing.

Usage: copy_readers.py kelb home
"""
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

SCRIPT = """postscript(file = "{d}/page.ps")
plot(c(1.5, 2, 3, 4), c(2.5, 1, 4, 3), main = "Copied page", xlab = "across", ylab = "up")
text(2, 3, "hello there")
pdf.graph(file = "{d}/page.pdf")
dev.copy(2)
dev.off()
dev.off()
"""


def words(cmd):
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    return sorted(out.split())


def main():
    kelb, home = sys.argv[1], sys.argv[2]
    if not (shutil.which("gs") and shutil.which("pdftotext")):
        print("copy readers: ghostscript or poppler missing, skipped")
        return SKIP
    d = tempfile.mkdtemp(prefix="kelb_copy_")
    try:
        with open(os.path.join(d, "copy.S"), "w") as f:
            f.write(SCRIPT.format(d=d))
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=d)
        run = subprocess.run([kelb, "/BATCH", os.path.join(d, "copy.S"), os.path.join(d, "copy.out")], env=env,
                             capture_output=True, text=True)
        if run.returncode != 0:
            print("copy readers: the session failed:", run.stdout, run.stderr, open(os.path.join(d, "copy.out")).read())
            return 1
        ps = words(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-",
                    os.path.join(d, "page.ps")])
        pdf = words(["pdftotext", os.path.join(d, "page.pdf"), "-"])
        ok = ps == pdf and "hello" in ps and "Copied" in ps and "across" in ps
        print("copy readers:", "ok" if ok else "FAILED: %r against %r" % (ps, pdf))
        return 0 if ok else 1
    finally:
        shutil.rmtree(d, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
