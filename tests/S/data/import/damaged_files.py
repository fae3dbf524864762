#!/usr/bin/python3
"""Damaged, truncated and half-written data files.

Usage: damaged_files.py kelb home

1. Files that exportData writes (MATLAB, SAS version 7, SAS transport,
   dBASE, Stata, SPSS) are damaged: each byte of the MATLAB dimensions tag
   set to 0xFF, 180 random one-byte changes of each file (seeded), the
   known byte of the SAS version 7 file, and each file cut to half its
   length.  importData never brings the session down; the known cases and
   the cut files are refused with "Cannot read file <name>: damaged ...",
   and no cut file reads back as whole data.  So are a sparse and a
   compressed MATLAB file and an .xls workbook made here, with known
   damage of each (a sparse array's indices, a compressed element's size
   and dimensions, SAS column names, counts and attributes, bytes put into
   a SAS file, a workbook's directory and shared strings) refused naming
   the damaged part.
2. Numbers a SAS transport file cannot hold (1e300, -1e300, 1e76, 1e-80)
   and others the writer would clamp (16^62 and more) give a warning
   that counts them; the file reads back with NA for the large ones and 0
   for the small one, the others as written.
3. A writer killed at random points (exportData to CSV and SAS transport,
   write.table, dput and dump, each rewriting its file over and over)
   leaves the file whole: the old contents or the new, never a mix.
4. A session that ends, in batch or piped, with export handles still open
   (rows written, closeData not called) makes none of their files: a file
   such an export would have replaced keeps its contents, and no temporary
   is left beside either; an export closed by closeData is made.
"""
import os
import random
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from s_harness import expect, finish, run_s  # noqa: E402

FRAME = r'''
df <- data.frame(num = c(1.5, NA, -2.25, 1e10, 0.1, 7, 8, 9), cnt = c(1, 2, 3, -4, 0, 5, 6, 7),
	txt = c("plain", "with, comma", "q", "", "last", "a", "bb", "ccc"))
df$txt <- as.character(df$txt)
for(ext in c("mat", "sas7bdat", "xpt", "dbf", "dta", "sav"))
	exportData(df, paste("@DIR@/frame.", ext, sep = ""), rowNames = F)
'''

# Reads every file named in files.txt; prints one line per file: its name
# and the error, or "read" with the rows.
READ_ALL = r'''
for(f in scan("@DIR@/files.txt", what = "")) {
	r <- try(importData(f, stringsAsFactors = F), silent = T)
	if(inherits(r, "Error") || inherits(r, "try-error")) cat(f, "error", gsub("\n", " ", as.character(r)), "\n")
	else cat(f, "read", nrow(r), "\n")
}
cat("done\n")
'''


def read_all(kelb, home, work, files):
    with open(os.path.join(work, 'files.txt'), 'w') as out:
        out.write('\n'.join(files) + '\n')
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    script = os.path.join(work, 'read.S')
    with open(script, 'w') as out:
        out.write(READ_ALL.replace('@DIR@', work))
    run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work,
                         timeout=600)
    lines = {}
    for line in run.stdout.splitlines():
        parts = line.split(' ', 2)
        if len(parts) >= 2:
            lines[os.path.basename(parts[0])] = (parts[1], parts[2] if len(parts) > 2 else '')
    return run, lines


# The dimensions tag of the first array of a version 5 MATLAB file: after
# the header, the array's tag and its flags.
MAT_DIMENSIONS_TAG = 128 + 8 + 16


def sas_subheaders(data):
    """{signature: (offset in the file, length)} of the first page's
    uncompressed subheaders of a little-endian SAS version 7 file."""
    wide = data[32] == 0x33
    a1 = 4 if data[35] == 0x33 else 0
    word = 8 if wide else 4
    header, = struct.unpack('<I', data[196 + a1:200 + a1])
    head = 32 if wide else 16
    count, = struct.unpack('<H', data[header + head + 4:header + head + 6])
    found = {}
    for k in range(count):
        at = header + head + 8 + k * 3 * word
        offset, length = struct.unpack('<QQ' if wide else '<II', data[at:at + 2 * word])
        if length and data[at + 2 * word] == 0:
            found.setdefault(struct.unpack('<I', data[header + offset:header + offset + 4])[0],
                             (header + offset, length))
    return found, word


def mat_elements(data, at, end):
    """(type, offset of the data, size) of the elements of a
    little-endian MATLAB file from at to end."""
    out = []
    while at + 8 <= end:
        kind, size = struct.unpack('<II', data[at:at + 8])
        if kind >> 16:  # the small form: the size in the type word, the data after it
            out.append((kind & 0xFFFF, at + 4, kind >> 16))
            at += 8
            continue
        out.append((kind, at + 8, size))
        at += 8 + (size if kind == 15 else (size + 7) // 8 * 8)
    return out


def made_fixtures(work):
    """A sparse and a compressed MATLAB file (scipy) and an .xls workbook
    (xlwt) with shared strings, in the work folder."""
    import numpy as np
    import scipy.io
    import scipy.sparse
    import xlwt
    dense = np.array([[0, 1.5, 0], [2, 0, 0], [0, 0, 3.25], [0, 4, 0]])
    scipy.io.savemat(os.path.join(work, 'sparse.mat'), {'s': scipy.sparse.csc_matrix(dense),
                                                         'v': np.arange(4.0).reshape(4, 1)}, format='5')
    scipy.io.savemat(os.path.join(work, 'compressed.mat'), {'v': np.arange(12.0).reshape(12, 1)},
                     do_compression=True)
    book = xlwt.Workbook()
    sheet = book.add_sheet('words')
    for i in range(20):
        sheet.write(i, 0, 'word %d' % i)
        sheet.write(i, 1, i * 0.5)
    book.save(os.path.join(work, 'book.xls'))


def damaged_fixtures(work, put, known):
    """Known damage of the sparse, compressed, SAS version 7 and .xls
    files: each is refused naming the damaged part."""
    sparse = bytearray(open(os.path.join(work, 'sparse.mat'), 'rb').read())
    first = mat_elements(sparse, 128, len(sparse))[0]
    parts = mat_elements(sparse, first[1], first[1] + first[2])  # flags, dims, name, ir, jc, pr
    data = bytearray(sparse)
    data[parts[3][1]:parts[3][1] + 4] = struct.pack('<I', 1000)  # a row index beyond the 4 rows
    put('rows.sparse.mat', bytes(data))
    known.append(('rows.sparse.mat', 'damaged sparse array indices'))
    data = bytearray(sparse)
    data[parts[4][1] + 4:parts[4][1] + 8] = struct.pack('<I', 99)  # a column starting beyond the values
    put('columns.sparse.mat', bytes(data))
    known.append(('columns.sparse.mat', 'damaged sparse array indices'))
    compressed = open(os.path.join(work, 'compressed.mat'), 'rb').read()
    kind, at, size = mat_elements(compressed, 128, len(compressed))[0]
    inner = bytearray(zlib.decompress(compressed[at:at + size]))
    inner[4:8] = struct.pack('<I', 0x7FFFFFF0)  # inflates to far more than its bytes can make
    packed = zlib.compress(bytes(inner))
    put('size.compressed.mat', compressed[:at - 4] + struct.pack('<I', len(packed)) + packed)
    known.append(('size.compressed.mat', 'damaged compressed element size'))
    inner = bytearray(zlib.decompress(compressed[at:at + size]))
    inner[8 + 16 + 8:8 + 16 + 12] = struct.pack('<I', 5000)  # dimensions that its data does not hold
    packed = zlib.compress(bytes(inner))
    put('dims.compressed.mat', compressed[:at - 4] + struct.pack('<I', len(packed)) + packed)
    known.append(('dims.compressed.mat', 'damaged array data'))
    # A variable that says it has no bytes, followed by what the reader
    # would take for its flags and a dimensions tag of 80 MB.
    inner = struct.pack('<II', 14, 0) + struct.pack('<IIII', 0x36, 8, 0x36, 0) + struct.pack('<I', 5) + \
        struct.pack('>I', 5) + b'j'
    packed = zlib.compress(inner)
    put('empty.compressed.mat', compressed[:at - 8] + struct.pack('<II', 15, len(packed)) + packed)
    known.append(('empty.compressed.mat', 'damaged array flags'))

    sas = open(os.path.join(work, 'frame.sas7bdat'), 'rb').read()
    subs, word = sas_subheaders(sas)
    names_at = subs[0xFFFFFFFF][0] + word + 8
    data = bytearray(sas)
    data[names_at + 2:names_at + 4] = struct.pack('<H', 4000)  # a name beyond the column text
    put('name.sas7bdat', bytes(data))
    known.append(('name.sas7bdat', 'damaged column text reference'))
    data = bytearray(sas)
    at = subs[0xF6F6F6F6][0] + word
    data[at:at + word] = struct.pack('<Q' if word == 8 else '<I', 1)  # fewer columns than names
    put('count.sas7bdat', bytes(data))
    known.append(('count.sas7bdat', 'damaged column size subheader'))
    data = bytearray(sas)
    at = subs[0xFFFFFFFC][0] + word + 8
    data[at:at + word] = struct.pack('<Q' if word == 8 else '<I', 1 << 20)  # a column beyond the row
    put('offset.sas7bdat', bytes(data))
    known.append(('offset.sas7bdat', 'damaged column attributes subheader'))
    # Bytes put in shift every page after them (it read as no data at all).
    put('inserted.sas7bdat', sas[:len(sas) // 2] + bytes(7) + sas[len(sas) // 2:])
    known.append(('inserted.sas7bdat', 'damaged file: it is longer than its header and'))

    book = open(os.path.join(work, 'book.xls'), 'rb').read()
    directory = (struct.unpack('<I', book[0x30:0x34])[0] + 1) * 512
    data = bytearray(book)
    data[directory + 128 + 16:directory + 128 + 18] = b'AA'  # a stream name without its end
    put('name.xls', bytes(data))
    known.append(('name.xls', 'damaged directory'))
    sst = book.find(b'\xfc\x00', 512)
    data = bytearray(book)
    data[sst + 8:sst + 12] = struct.pack('<I', 1 << 30)  # more shared strings than the record holds
    put('count.xls', bytes(data))
    known.append(('count.xls', 'damaged shared strings'))


def check_damaged(kelb, home, work):
    run_s(kelb, home, work, FRAME)
    made_fixtures(work)
    files = []
    rng = random.Random(1801)
    originals = {}
    for ext in ['mat', 'sas7bdat', 'xpt', 'dbf', 'dta', 'sav']:
        with open(os.path.join(work, 'frame.' + ext), 'rb') as f:
            originals[ext] = f.read()
    for name in ['sparse.mat', 'compressed.mat', 'book.xls']:
        with open(os.path.join(work, name), 'rb') as f:
            originals[name.replace('.', '_') + '.' + name.split('.')[1]] = f.read()
    known = []  # (file, what the refusal names)

    def put(name, data):
        path = os.path.join(work, name)
        with open(path, 'wb') as out:
            out.write(data)
        files.append(path)

    mat = originals['mat']
    tag = MAT_DIMENSIONS_TAG
    for k in range(8):
        data = bytearray(mat)
        data[tag + k] = 0xFF
        put('dims%d.mat' % k, bytes(data))
        known.append(('dims%d.mat' % k, 'damaged'))
    damaged_fixtures(work, put, known)
    sas = originals['sas7bdat']
    if len(sas) > 11380:
        data = bytearray(sas)
        data[11380] ^= 0xFF
        put('known.sas7bdat', bytes(data))
        known.append(('known.sas7bdat', 'damaged'))
    for ext, data in originals.items():
        for k in range(180):
            at = rng.randrange(len(data))
            mutated = bytearray(data)
            mutated[at] = rng.randrange(256)
            put('m%03d_%d.%s' % (k, at, ext), bytes(mutated))
        put('cut.' + ext, data[:len(data) // 2])
        known.append(('cut.' + ext, 'damaged'))
    run, lines = read_all(kelb, home, work, files)
    expect(run.returncode == 0 and 'done' in run.stdout,
           'a damaged file brought the session down (status %d): %s' % (run.returncode, run.stderr[-2000:]))
    for name, what in known:
        got = lines.get(name)
        expect(got is not None and got[0] == 'error' and ('Cannot read file ' + os.path.join(work, name) + ': ' + what)
               in got[1], '%s: %r' % (name, got))
        expect(got is None or 'ReadStat' not in got[1], '%s names ReadStat: %r' % (name, got))
    for name, got in lines.items():
        expect('ReadStat' not in got[1] and 'errno' not in got[1], '%s: %r' % (name, got))


LIMITS = r'''
x <- data.frame(v = c(1e300, -1e300, 1e76, 1e-80, 1, -2.5, 4.5e74, -4.53e74, 6e-79))
options(warn = 2)
r <- try(exportData(x, "@DIR@/limits.xpt", rowNames = F), silent = T)
options(warn = 0)
cat("warning:", gsub("\n", " ", as.character(r)), "\n")
y <- importData("@DIR@/limits.xpt")
cat("values:", format(y$v), "\n")
'''


def check_limits(kelb, home, work):
    out = run_s(kelb, home, work, LIMITS, problems_allowed=True)
    want = ('exportData: 5 values cannot be held in the SAS transport file %s/limits.xpt and were changed: 4 of '
            'magnitude 4.523e+74 or more (or infinite) written as missing, 1 of magnitude below 5.398e-79 written '
            'as 0' % work)
    expect(want in out, 'SAS transport limits warning:\n%s' % out)
    values = [line for line in out.splitlines() if line.startswith('values:')]
    got = [None if v == 'NA' else float(v) for v in values[0].split()[1:]] if len(values) == 1 else None
    expect(got == [None, None, None, 0.0, 1.0, -2.5, 4.5e74, None, 6e-79], 'SAS transport values: %r' % values)


# Each writer rewrites its file for ever, each time with one value k in
# every row (k = 1, 2, ...); the first whole file is written before the loop.
WRITERS = {
    'csv': ('exportData(data.frame(v = rep(k, 4000)), f, rowNames = F)', 'data.csv'),
    'xpt': ('exportData(data.frame(v = rep(k, 4000)), f, rowNames = F)', 'data.xpt'),
    'table': ('write.table(data.frame(v = rep(k, 4000)), f)', 'data.txt'),
    'dput': ('dput(rep(k, 4000), f)', 'data.q'),
    'dump': ('{ dumped <- rep(k, 4000); dump("dumped", f) }', 'data.dump'),
}


def whole(kind, path):
    """The one value of a whole file, or None for a file that is not whole."""
    try:
        if kind == 'xpt':
            import pandas as pd
            frame = pd.read_sas(path, format='xport')
            values = set(frame['V'].tolist()) if 'V' in frame else set(frame['v'].tolist())
            return values.pop() if len(frame) == 4000 and len(values) == 1 else None
        text = open(path).read()
    except Exception:  # noqa: BLE001 - any failure to read is a file that is not whole
        return None
    if kind == 'csv':
        rows = text.split('\n')
        return rows[1] if rows[0] == '"v"' and len(rows) == 4002 and rows[-1] == '' and len(set(rows[1:-1])) == 1 else None
    if kind == 'table':
        rows = text.split('\n')[1:-1]
        values = {r.split(' ')[1] for r in rows}
        return values.pop() if len(rows) == 4000 and len(values) == 1 and text.endswith('\n') else None
    body = text.split('<-', 1)[1] if kind == 'dump' else text
    if not body.strip().endswith(')'):
        return None
    values = [v.strip() for v in body.strip()[body.strip().index('(') + 1:-1].split(',')]
    return values[0] if len(values) == 4000 and len(set(values)) == 1 else None


def check_kills(kelb, home, work):
    rng = random.Random(77)
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    for kind, (write, name) in WRITERS.items():
        path = os.path.join(work, name)
        script = os.path.join(work, 'write_%s.S' % kind)
        with open(script, 'w') as out:
            out.write('f <- "%s"\nk <- 0\n%s\ncat("ready\\n")\nrepeat { k <- k + 1; %s }\n' % (path, write, write))
        seen = set()
        # Eight kills at random points; on a slow machine more, waiting
        # longer, until one has come after a rewrite.
        for round in range(12):
            if round >= 8 and len(seen) > 1:
                break
            child = subprocess.Popen([kelb, '/BATCH', script], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     env=env, cwd=work)
            child.stdout.readline()  # the first whole file is there
            time.sleep(rng.uniform(0.0, 0.4) if round < 8 else 0.5 * (round - 6))
            child.send_signal(signal.SIGKILL)
            child.wait()
            child.stdout.close()
            value = whole(kind, path)
            expect(value is not None, '%s: a killed writer left a file that is not whole (round %d)' % (kind, round))
            seen.add(value)
        expect(len(seen) > 1, '%s: the writer was never killed after a rewrite' % kind)


UNCLOSED = r'''
for(f in c("new.csv", "old.csv", "closed.csv")) {
	h <- openData(paste("@DIR@", f, sep = "/"), openType = "write", rowNames = F)
	writeNextDataRows(h, data.frame(a = 1:3, b = c("x", "y", "z")))
	if(f == "closed.csv") closeData(h)
}
'''


def check_unclosed(kelb, home, work):
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    for piped in (False, True):
        folder = os.path.join(work, 'unclosed_%d' % piped)
        os.mkdir(folder)
        open(os.path.join(folder, 'old.csv'), 'w').write('kept\n')
        script = os.path.join(folder, 'prog.S')
        open(script, 'w').write(UNCLOSED.replace('@DIR@', folder))
        if piped:
            with open(script) as source:
                run = subprocess.run([kelb], stdin=source, capture_output=True, text=True, env=env, cwd=folder)
        else:
            run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=folder)
        how = 'piped' if piped else 'batch'
        expect(run.returncode == 0 and 'Problem' not in run.stdout, '%s: the S program failed:\n%s%s' % (how, run.stdout, run.stderr))
        left = sorted(n for n in os.listdir(folder) if n != 'prog.S' and n != '.Data')
        expect(left == ['closed.csv', 'old.csv'], '%s: files left by unclosed exports: %r' % (how, left))
        expect(open(os.path.join(folder, 'old.csv')).read() == 'kept\n', '%s: an unclosed export replaced its file' % how)
        closed = open(os.path.join(folder, 'closed.csv')).read() if 'closed.csv' in left else ''
        expect(closed.split() == ['"a","b"', '1,"x"', '2,"y"', '3,"z"'], '%s: the closed export holds %r' % (how, closed))


def main():
    kelb, home = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        check_damaged(kelb, home, work)
        check_limits(kelb, home, work)
        check_kills(kelb, home, work)
        check_unclosed(kelb, home, work)
    finish()


if __name__ == '__main__':
    main()
