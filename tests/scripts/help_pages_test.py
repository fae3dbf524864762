#!/usr/bin/env python3
"""The help compiler (scripts/help-pages): what it reads from a page, the
faults it stops the build for (with file and line), the file-name rule and
the installed form."""

import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "help-pages")
loader = importlib.machinery.SourceFileLoader("help_pages", SCRIPT)
spec = importlib.util.spec_from_loader("help_pages", loader)
hp = importlib.util.module_from_spec(spec)
loader.exec_module(hp)

GOOD = """comment line
=== names names<-
The names of a vector
Description:
    Gets or sets the names.

Usage:
    names(x)
    names(x) <- value

Arguments:
    x, value  a vector and the new names,
              as a character vector.

Value:
    a character vector.

Examples:
    x <- c(a = 1)
    names(x)

=== %in%
Membership
Description:
    Which elements are in a table.
Usage:
    x %in% table
Arguments:
    x      values.
    table  the table.
Value:
    logical.
Examples:
    1 %in% 1:3
See also:
    match
"""


def page_text(body):
    return "=== f\nA title\n" + body


REQUIRED = """Description:
    d
Usage:
    f(x, n = 2)
Arguments:
    x  a
    n  b
Value:
    v
Examples:
    f(1)
"""


class Compiler(unittest.TestCase):
    def parse(self, text):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "t.help")
            with open(path, "w") as f:
                f.write(text)
            return hp.parse_file(path, "t.help")

    def test_reads_names_usage_and_sections(self):
        pages = self.parse(GOOD)
        self.assertEqual([p["names"] for p in pages], [["names", "names<-"], ["%in%"]])
        self.assertEqual([(u["name"], u["formals"]) for u in pages[0]["usages"]],
                         [("names", [("x", None)]), ("names<-", [("x", None), ("value", None)])])
        self.assertEqual(pages[1]["usages"][0]["name"], "%in%")
        self.assertEqual(pages[0]["sections"]["Examples"], ["x <- c(a = 1)", "names(x)"])
        self.assertEqual(pages[0]["line"], 2)

    def test_usage_calls(self):
        cases = [
            ('lm(formula, method = "qr", model = F, ...)', ("lm", [("formula", None), ("method", '"qr"'),
                                                                  ("model", "F"), ("...", None)])),
            ("f(x, y = c(1, 2),\n z)", ("f", [("x", None), ("y", "c(1, 2)"), ("z", None)])),
            ("x[i, j, drop = T]", ("[", [("x", None), ("i", None), ("j", None), ("drop", "T")])),
            ("x[[i]] <- value", ("[[<-", [("x", None), ("i", None), ("value", None)])),
            ('"[.factor"(x, ...)', ("[.factor", [("x", None), ("...", None)])),
            ("e1 + e2", ("+", [("e1", None), ("e2", None)])),
            ("?topic", ("?", [("topic", None)])),
            ("f()", ("f", [])),
            ("f(x = g(1, 2), y = \"a,b\")", ("f", [("x", "g(1, 2)"), ("y", '"a,b"')])),
            ("f(x", None),
            ("this is prose", None),
        ]
        for call, want in cases:
            with self.subTest(call=call):
                self.assertEqual(hp.parse_usage(call), want)

    def test_faults_name_file_line_and_what(self):
        cases = [
            ("=== f  g\nT\n" + REQUIRED, 1, "single spaces"),
            ("=== f\n", 1, "title must follow"),
            ("=== f\nA title.\n" + REQUIRED, 2, "no trailing period"),
            (page_text(REQUIRED.replace("Value:", "Values:")), 10, "not a section heading"),
            (page_text(REQUIRED.replace("Usage:\n    f(x, n = 2)\n", "")), 1, "no Usage"),
            (page_text(REQUIRED + "Value:\n    again\n"), 14, "must come before"),
            (page_text(REQUIRED.replace("Examples:\n    f(1)\n", "")), 1, "no Examples"),
            (page_text(REQUIRED.replace("    d\n", "  d\n")), 4, "indented by 4"),
            (page_text(REQUIRED.replace("    f(x, n = 2)", "    f(x, n = 2")), 6, "cannot read the call"),
            (page_text(REQUIRED.replace("    n  b\n", "")), 7, "no entry for the argument n"),
            (page_text(REQUIRED.replace("    d\n", "    d\tx\n")), 4, "tab character"),
            (page_text(REQUIRED.replace("    x  a\n", "    x a\n")), 8, "two or more spaces"),
        ]
        for text, line, what in cases:
            with self.subTest(what=what):
                with self.assertRaises(hp.PageError) as e:
                    self.parse(text)
                self.assertIn("t.help:%d: " % line, str(e.exception))
                self.assertIn(what, str(e.exception))

    def test_arguments_none(self):
        body = REQUIRED.replace("f(x, n = 2)", "f()").replace("    x  a\n    n  b\n", "    none\n")
        self.assertEqual(self.parse(page_text(body))[0]["usages"][0]["formals"], [])

    def test_file_names(self):
        cases = {"mean": "mean", "names<-": "names@3C@2D", "%in%": "@25in@25", "/": "@2F",
                 "[.factor": "@5B.factor", ".First": "@2EFirst",
                 "print.data.frame": "print.data.frame", "?": "@3F", "@": "@40"}
        for name, want in cases.items():
            self.assertEqual(hp.escape_name(name), want)

    def test_install_and_duplicate(self):
        with tempfile.TemporaryDirectory() as d:
            src = os.path.join(d, "library", "main", "w")
            os.makedirs(src)
            with open(os.path.join(src, "a.help"), "w") as f:
                f.write(GOOD)
            home = os.path.join(d, "home")
            os.makedirs(os.path.join(home, "library", "main", ".Data"))
            main = os.path.join(d, "library", "main")
            r = subprocess.run([sys.executable, SCRIPT, main, home], capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stderr)
            helpdir = os.path.join(home, "library", "main", ".Data", ".Help")
            with open(os.path.join(helpdir, "names@3C@2D")) as f:
                text = f.read()
            self.assertTrue(text.startswith("names<-    The names of a vector\n"))
            self.assertIn("Usage:\n    names(x)\n    names(x) <- value\n", text)
            with open(os.path.join(helpdir, ".Examples", "@25in@25")) as f:
                self.assertEqual(f.read(), "1 %in% 1:3\n")
            with open(os.path.join(helpdir, ".Index")) as f:
                self.assertEqual(f.readline(), "@25in@25\t%in%\tMembership\n")
            with open(os.path.join(src, "b.help"), "w") as f:
                f.write(GOOD.replace("=== %in%", "=== %in% %out%"))
            r = subprocess.run([sys.executable, SCRIPT, main, home], capture_output=True, text=True)
            self.assertEqual(r.returncode, 1)
            self.assertIn("library/main/w/b.help:2: 'names' is already documented at "
                          "library/main/w/a.help:2", r.stderr)


if __name__ == "__main__":
    unittest.main()
