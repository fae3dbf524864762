"""Writing golden tables as C++ initialisers: numbers by repr (exact
doubles) and a named brace list per array."""


def fmt(v):
    return repr(float(v))


def arr(name, values, kind="double"):
    body = ", ".join(fmt(v) if kind == "double" else str(int(v)) for v in values)
    return f"    /* {name} */ {{{body}}},\n"
