#!/usr/bin/python3
# Reference texts of the sprintf table in sprintf.S: each case is a format
# and its arguments, formatted by Python's % operator (the C conversions
# with flags, width and precision; * taken from the arguments).  Prints the
# S assignments that sprintf.S holds.  Doubles are written with a decimal
# point so that S reads them as doubles, ints as S integers.
cases = [
    ("%d", [42]), ("%i", [-7]), ("%5d", [42]), ("%-5d|", [42]), ("%05d", [-42]),
    ("%+d", [5]), ("% d", [5]), ("%.3d", [7]), ("%d", [2147483647]),
    ("%d", [3.0]), ("%d", [-1e10]), ("%x", [255]), ("%X", [255]), ("%#x", [255]),
    ("%o", [8]), ("%8.3x", [10]),
    ("%f", [3.14159265358979]), ("%.2f", [2.675]), ("%10.4f", [-1.5]),
    ("%-10.1f|", [99.95]), ("%+.0f", [2.5]), ("%#.0f", [3.0]), ("%f", [1e15]),
    ("%.10f", [1 / 3]), ("%f", [2]), ("%e", [12345.6789]), ("%.2E", [0.000123]),
    ("%12.3e", [-6.02e23]), ("%e", [0.0]), ("%g", [1e-5]), ("%g", [123456789.0]),
    ("%g", [0.0001234]), ("%.3g", [3.14159]), ("%#g", [1.0]), ("%G", [1e-10]),
    ("%10.4g|", [2.0 / 3]), ("%g", [100000.0]), ("%g", [1e6]),
    ("%s", ["abc"]), ("%5s|", ["ab"]), ("%-5s|", ["ab"]), ("%.2s", ["abc"]),
    ("%s and %s", ["x", "y"]), ("%d%%", [50]), ("%%d", []),
    ("%*d", [6, 42]), ("%-*d|", [4, 7]), ("%.*f", [3, 3.14159]),
    ("%*.*e", [12, 2, 31415.9]), ("a%sb%dc%.1fd", ["-", 1, 2.25]), ("", []),
    ("no conversions", []),
]


def s_value(v):
    if isinstance(v, str):
        return '"' + v + '"'
    if isinstance(v, float):
        r = repr(v)
        return r if ("." in r or "e" in r or "inf" in r) else r + ".0"
    return str(v)


def s_string(t):
    return '"' + t.replace("\\", "\\\\").replace('"', '\\"') + '"'


print("cases <- list(")
lines = []
for fmt, args in cases:
    lines.append("\tlist(" + ", ".join([s_string(fmt)] + [s_value(a) for a in args]) + ")")
print(",\n".join(lines) + ")")
print("want <- c(")
print(",\n".join("\t" + s_string(fmt % tuple(args)) for fmt, args in cases) + ")")
