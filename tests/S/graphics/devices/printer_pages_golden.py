#!/usr/bin/python3
# Writes printer_pages.out: the pages printer_pages.S draws, made here by
# an independent model of the character printer (cells, dots only into
# blank cells, Bresenham's integer rule leaving the end cell to the next
# line, axis-parallel lines with both ends, pages printed top row first with
# trailing blanks dropped), and the messages the script's errors give.
import os


class Page:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.clear()

    def clear(self):
        self.cells = [[" "] * self.w for _ in range(self.h)]
        self.dirty = False

    def mark(self, x, y):
        if self.cells[y][x] == " ":
            self.cells[y][x] = "."

    def line(self, x0, y0, x1, y1):
        self.dirty = True
        if x0 == x1:
            for y in range(min(y0, y1), max(y0, y1) + 1):
                self.mark(x0, y)
            return
        if y0 == y1:
            for x in range(min(x0, x1), max(x0, x1) + 1):
                self.mark(x, y0)
            return
        if x0 > x1:
            x0, y0, x1, y1 = x1, y1, x0, y0
        dx, dy = x1 - x0, y1 - y0
        # Step along the longer axis; the error term decides the other.
        along_x = dx >= abs(dy)
        n = dx if along_x else abs(dy)
        x, y = x0, y0
        sy = 1 if dy >= 0 else -1
        a, b = (dx, abs(dy)) if along_x else (abs(dy), dx)
        e = 2 * b - a
        for _ in range(n):
            self.mark(x, y)
            if e > 0:
                if along_x:
                    y += sy
                else:
                    x += 1
                e += 2 * b - 2 * a
            else:
                e += 2 * b
            if along_x:
                x += 1
            else:
                y += sy

    def text(self, x, y, s):
        self.dirty = True
        for i, ch in enumerate(s):
            self.cells[y][x + i] = ch

    def printed(self, form_feeds):
        rows = ["".join(r).rstrip(" ") for r in reversed(self.cells)]
        self.dirty = False
        return ("\f" if form_feeds else "") + "".join(r + "\n" for r in rows)


def main():
    file_out = ""
    p = Page(30, 12)
    p.line(0, 0, 9, 4)
    p.line(0, 11, 9, 7)
    p.line(12, 0, 15, 9)
    p.line(17, 11, 19, 2)
    p.line(29, 0, 20, 4)
    p.line(22, 10, 22, 5)
    p.text(24, 8, "XY")  # "XY" centred on column 25
    p.line(22, 8, 28, 8)
    p.line(24, 6, 28, 6)
    p.text(2, 1, "o")
    file_out += p.printed(True)
    p.clear()            # the second eject finds the page untouched
    p.line(0, 0, 0, 0)
    file_out += p.printed(True) + "\f"

    q = Page(30, 12)
    q.line(0, 0, 0, 0)
    q.line(29, 11, 29, 11)
    out = q.printed(False)
    out += ("Problem in printer(0, 10): width and height must be whole numbers of characters, at least 1\n"
            "Problem in .C(\"printer\",: Illegal page size 70000 by 70000 characters, while calling "
            "subroutine printer\n"
            "Problem in .C(\"printer\",: Cannot open /no/such/directory/page.txt for printer output, "
            "while calling subroutine printer\n"
            "[1] 1\n")
    out += (file_out + "\n").replace("\f", "<FF>")
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "printer_pages.out"), "w") as f:
        f.write(out)


main()
