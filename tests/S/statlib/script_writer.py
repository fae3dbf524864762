"""Writes a generated S test script: the generated lines, then the cases
written by hand after the marker line, kept as they are."""
MARKER = "# ---- the cases below are written by hand; the generator keeps them ----"


def write_script(path, lines):
    try:
        with open(path) as old:
            text = old.read()
    except FileNotFoundError:
        text = ""
    hand = text[text.index(MARKER):] if MARKER in text else MARKER + "\n"
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n" + hand)
