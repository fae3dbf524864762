#!/usr/bin/env python3
"""Side-by-side timings of eigen() and fft() against numpy, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/eigen_fft.py [--kelb build/host/kelb] [--rounds 5]

Each row runs one S file as a single task and subtracts a baseline task
that builds the same data without the measured call; the numpy side times
the call itself in process.  The figure of a row is the median of the rounds.
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import time

import numpy as np

SETUP = {
    "eigen 500x500 symmetric": "x <- matrix(sin(1:250000), 500, 500); x <- x + t(x)",
    "fft 2^20": "x <- sin(1:1048576)",
    "fft 10^6": "x <- sin(1:1000000)",
}
CALL = {
    "eigen 500x500 symmetric": "e <- eigen(x, symmetric = T)",
    "fft 2^20": "y <- fft(x)",
    "fft 10^6": "y <- fft(x)",
}


def numpy_row(name):
    if name.startswith("eigen"):
        x = np.sin(np.arange(1, 250001)).reshape(500, 500, order="F")
        x = x + x.T
        t = time.perf_counter()
        np.linalg.eigh(x)
    else:
        n = 1048576 if "2^20" in name else 1000000
        x = np.sin(np.arange(1, n + 1))
        t = time.perf_counter()
        np.fft.fft(x)
    return time.perf_counter() - t


def kelb_task(kelb, home, text):
    with tempfile.NamedTemporaryFile("w", suffix=".S", delete=False) as f:
        f.write(text + "\n")
        path = f.name
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1")
    t = time.perf_counter()
    subprocess.run([kelb, "/BATCH", path], env=env, check=True, stdout=subprocess.DEVNULL)
    dt = time.perf_counter() - t
    os.unlink(path)
    return dt


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kelb", default="build/host/kelb")
    ap.add_argument("--home", default="build/home")
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()
    print(f"{'row':28} {'kelb s':>10} {'numpy s':>10} {'ratio':>8}")
    for name in SETUP:
        ks, ns = [], []
        for _ in range(args.rounds):
            full = kelb_task(args.kelb, args.home, SETUP[name] + "\n" + CALL[name])
            base = kelb_task(args.kelb, args.home, SETUP[name])
            ks.append(max(full - base, 0.0))
            ns.append(numpy_row(name))
        k, n = statistics.median(ks), statistics.median(ns)
        print(f"{name:28} {k:10.4f} {n:10.4f} {k / n:8.1f}")


if __name__ == "__main__":
    main()
