#!/usr/bin/env python3
"""Random sequences of top-level tasks run in one piped session.

Each task is one typed line: assignments, functions redefined and called,
rm, subset replacement, options, attach/detach of lists, errors in the
middle of a task and warnings.  A model of which names hold which values
gives the output each task must print; the session's output is compared
with it line by line.  An error drops the task's pending assignments; a
warning keeps them.

  tasks.py --kelb KELB --home S_HOME [--seed N] [--count N] [--skip a,b]
           [--keep DIR]

--skip leaves out operation classes (see CLASSES); --keep writes the
input and the expected and actual output into DIR.  Exits 1 on the first
difference (with the task and the lines before it) or a sanitizer report.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

CLASSES = ["assign", "function", "rm", "replace", "list", "options",
           "attach", "error", "warning"]
VECTORS = ["v%d" % i for i in range(1, 9)]
FUNCTIONS = ["f%d" % i for i in range(1, 5)]
LISTS = ["l%d" % i for i in range(1, 4)]
ATTACHED = ["a%d" % i for i in range(1, 7)]
OPTIONS = ["kt%d" % i for i in range(1, 4)]


def fmt(values):
    return " ".join(str(v) for v in values)


class Model:
    """What every name holds, and the tasks with the output they print."""

    def __init__(self, rng, classes):
        self.rng = rng
        self.classes = classes
        self.vectors = {}      # name -> list of ints
        self.functions = {}    # name -> constant added
        self.lists = {}        # name -> [p, q]
        self.search = []       # attached lists, position 2 first
        self.options = {}      # name -> int
        self.digits = 7
        self.tasks = []        # (input line, [expected output lines])
        self.errors_in_a_row = 0

    def task(self, line, out=()):
        self.tasks.append((line, list(out)))

    def values(self):
        return [self.rng.randint(0, 99) for _ in range(self.rng.randint(1, 4))]

    # ---- checks: what a name holds now ----
    def show_vector(self, name):
        line = 'if (exists("%s")) cat("%s", %s, "\\n") else cat("%s none\\n")' % (name, name, name, name)
        v = self.vectors.get(name)
        self.task(line, ["%s %s " % (name, fmt(v)) if v is not None else "%s none" % name])

    def show_function(self, name):
        arg = self.rng.randint(0, 50)
        line = 'if (exists("%s")) cat("%s", %s(%d), "\\n") else cat("%s none\\n")' % (name, name, name, arg, name)
        k = self.functions.get(name)
        self.task(line, ["%s %d " % (name, arg + k) if k is not None else "%s none" % name])

    def show_list(self, name):
        line = 'if (exists("%s")) cat("%s", %s$p, %s$q, "\\n") else cat("%s none\\n")' % (name, name, name, name, name)
        v = self.lists.get(name)
        self.task(line, ["%s %s " % (name, fmt(v)) if v is not None else "%s none" % name])

    def show_attached(self, name):
        line = 'if (exists("%s")) cat("%s", %s, "\\n") else cat("%s none\\n")' % (name, name, name, name)
        for frame in self.search:
            if name in frame:
                self.task(line, ["%s %d " % (name, frame[name])])
                return
        self.task(line, ["%s none" % name])

    def show_option(self, name):
        v = self.options.get(name)
        self.task('cat("%s", options()$%s, "\\n")' % (name, name), ["%s %s" % (name, "%d " % v if v is not None else "")])

    def check_some(self):
        pick = self.rng.choice
        kinds = [lambda: self.show_vector(pick(VECTORS))]
        if "function" in self.classes:
            kinds.append(lambda: self.show_function(pick(FUNCTIONS)))
        if "list" in self.classes:
            kinds.append(lambda: self.show_list(pick(LISTS)))
        if "attach" in self.classes:
            kinds.append(lambda: self.show_attached(pick(ATTACHED)))
        if "options" in self.classes:
            kinds.append(lambda: self.show_option(pick(OPTIONS)))
        pick(kinds)()

    def check_all(self):
        for n in VECTORS:
            self.show_vector(n)
        if "function" in self.classes:
            for n in FUNCTIONS:
                self.show_function(n)
        if "list" in self.classes:
            for n in LISTS:
                self.show_list(n)
        if "attach" in self.classes:
            for n in ATTACHED:
                self.show_attached(n)
        if "options" in self.classes:
            for n in OPTIONS:
                self.show_option(n)
            self.task('cat("digits", options()$digits, "\\n")', ["digits %d " % self.digits])

    # ---- operations ----
    def op_assign(self):
        name, v = self.rng.choice(VECTORS), self.values()
        self.task("%s <- c(%s)" % (name, ", ".join(map(str, v))))
        self.vectors[name] = v
        if self.rng.random() < 0.5:
            self.show_vector(name)

    def op_function(self):
        name, k = self.rng.choice(FUNCTIONS), self.rng.randint(1, 9)
        if self.rng.random() < 0.5:
            self.task("%s <- function(x) x + %d" % (name, k))
            self.functions[name] = k
            return
        # Redefined and called in the same task, and called in later ones.
        arg = self.rng.randint(0, 50)
        self.task('{ %s <- function(x) x + %d; cat("%s", %s(%d), "\\n") }' % (name, k, name, name, arg),
                  ["%s %d " % (name, arg + k)])
        self.functions[name] = k
        self.show_function(name)

    def op_rm(self):
        held = [n for n in VECTORS if n in self.vectors]
        if "function" in self.classes:
            held += [n for n in FUNCTIONS if n in self.functions]
        if not held:
            return self.op_assign()
        name = self.rng.choice(held)
        self.task("rm(%s)" % name)
        (self.vectors if name in self.vectors else self.functions).pop(name)
        self.check_some()

    def op_replace(self):
        held = [n for n in VECTORS if n in self.vectors]
        if not held:
            return self.op_assign()
        name = self.rng.choice(held)
        i, value = self.rng.randint(1, len(self.vectors[name])), self.rng.randint(0, 99)
        self.task("%s[%d] <- %d" % (name, i, value))
        self.vectors[name][i - 1] = value
        self.task('cat("%s", %s[%d], "\\n")' % (name, name, i), ["%s %d " % (name, value)])

    def op_list(self):
        name = self.rng.choice(LISTS)
        if name in self.lists and self.rng.random() < 0.6:
            part, value = self.rng.choice(["p", "q"]), self.rng.randint(0, 99)
            self.task("%s$%s <- %d" % (name, part, value))
            self.lists[name][0 if part == "p" else 1] = value
        else:
            v = [self.rng.randint(0, 99), self.rng.randint(0, 99)]
            self.task("%s <- list(p = %d, q = %d)" % (name, v[0], v[1]))
            self.lists[name] = v
        self.show_list(name)

    def op_options(self):
        if self.rng.random() < 0.4:
            self.digits = self.rng.randint(7, 15)
            self.task("options(digits = %d)" % self.digits)
            self.task('cat("digits", options()$digits, "\\n")', ["digits %d " % self.digits])
            return
        name, value = self.rng.choice(OPTIONS), self.rng.randint(0, 99)
        self.task("options(%s = %d)" % (name, value))
        self.options[name] = value
        self.show_option(name)

    def op_attach(self):
        if self.search and (len(self.search) >= 3 or self.rng.random() < 0.4):
            self.task("detach(2)")
            self.search.pop(0)
        else:
            names = self.rng.sample(ATTACHED, self.rng.randint(1, 3))
            frame = {n: self.rng.randint(0, 99) for n in names}
            self.task("attach(list(%s))" % ", ".join("%s = %d" % kv for kv in frame.items()))
            self.search.insert(0, frame)
        self.show_attached(self.rng.choice(ATTACHED))

    def op_error(self):
        if self.errors_in_a_row >= 2:  # the session ends after too many errors in a row
            return self.check_some()
        name, v = self.rng.choice(VECTORS), self.values()
        n = len(self.tasks)
        if self.rng.random() < 0.5:
            self.task('{ %s <- c(%s); stop("boom%d"); %s <- 0 }' % (name, ", ".join(map(str, v)), n, name),
                      ["Problem: boom%d" % n])
        else:
            self.task("{ %s <- c(%s); nosuchname%d }" % (name, ", ".join(map(str, v)), n),
                      ['Problem: Object "nosuchname%d" not found' % n])
        self.errors_in_a_row += 1
        self.show_vector(name)  # the error dropped the assignment

    def op_warning(self):
        name, v = self.rng.choice(VECTORS), self.values()
        n = len(self.tasks)
        self.task('{ %s <- c(%s); warning("careful%d") }' % (name, ", ".join(map(str, v)), n),
                  ["Warning messages:", "  careful%d" % n])
        self.vectors[name] = v
        self.show_vector(name)

    def generate(self, count):
        ops = [getattr(self, "op_" + c) for c in self.classes]
        while len(self.tasks) < count:
            before = len(self.tasks)
            self.rng.choice(ops)()
            if not any(t[0].startswith("{") and "stop(" in t[0] or "nosuchname" in t[0]
                       for t in self.tasks[before:before + 1]):
                self.errors_in_a_row = 0
            if self.rng.random() < 0.3:
                self.check_some()
        self.check_all()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kelb", required=True)
    ap.add_argument("--home", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=300)
    ap.add_argument("--skip", default="", help="classes to leave out, comma-separated: " + ",".join(CLASSES))
    ap.add_argument("--keep", help="directory for the input and the expected and actual output")
    ap.add_argument("--timeout", type=float, default=1200)
    args = ap.parse_args()
    skip = [s for s in args.skip.split(",") if s]
    unknown = [s for s in skip if s not in CLASSES]
    if unknown:
        ap.error("unknown classes: " + ",".join(unknown))
    model = Model(random.Random(args.seed), [c for c in CLASSES if c not in skip])
    model.generate(args.count)
    text = "".join(line + "\n" for line, _ in model.tasks)
    expected, origin = [], []
    for i, (_, out) in enumerate(model.tasks):
        expected += out
        origin += [i] * len(out)

    with tempfile.TemporaryDirectory() as proj:
        env = dict(os.environ, S_HOME=os.path.abspath(args.home), S_SILENT_STARTUP="1", S_PROJ=proj)
        try:
            run = subprocess.run([os.path.abspath(args.kelb)], input=text.encode(), stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, env=env, cwd=proj, timeout=args.timeout)
            actual, status = run.stdout.decode(errors="replace").splitlines(), run.returncode
        except subprocess.TimeoutExpired as e:
            actual, status = (e.stdout or b"").decode(errors="replace").splitlines(), "timeout"
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        for name, body in (("input.S", text), ("expected", "\n".join(expected) + "\n"),
                           ("actual", "\n".join(actual) + "\n")):
            with open(os.path.join(args.keep, name), "w") as f:
                f.write(body)

    label = "tasks.py --seed %d --count %d%s" % (args.seed, args.count, " --skip " + args.skip if skip else "")
    for i in range(max(len(expected), len(actual))):
        want = expected[i] if i < len(expected) else None
        got = actual[i] if i < len(actual) else None
        if want != got:
            t = origin[min(i, len(origin) - 1)] if origin else 0
            print("%s: output differs at line %d, task %d of %d" % (label, i + 1, t + 1, len(model.tasks)))
            print("tasks before it:")
            for j in range(max(0, t - 8), t + 1):
                print("  %5d> %s" % (j + 1, model.tasks[j][0]))
            print("expected: %r" % want)
            print("actual:   %r" % got)
            for extra in actual[i + 1:i + 30]:
                print("          %r" % extra)
            print("exit status %s" % status)
            return 1
    if status not in (0, 1) or any("Sanitizer" in line for line in actual):
        print("%s: exit status %s" % (label, status))
        return 1
    print("%s: %d tasks, output as modelled" % (label, len(model.tasks)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
