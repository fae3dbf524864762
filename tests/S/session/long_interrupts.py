#!/usr/bin/python3
"""SIGINT during the long routines of the wings: each case starts a session
of its own, makes its data and runs the routine (a few seconds of work
uninterrupted), sends SIGINT once the routine runs and measures the time
to the "Interrupt" report.  The routine must stop within the bound (they test the
interrupt at least every tenth of a second), not run on to its end, and the
session must go on.  Under the sanitizers (KELB_SANITIZED set) the code is
slower and the bound is wider.

  long_interrupts.py kelb home case...   (no case: every case)
  long_interrupts.py --time kelb home case...   the uninterrupted times
"""
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

# name: the S code that makes the data, the call that takes seconds, and
# when to interrupt it: the routine itself, after the vector steps the
# call makes first (between which an interrupt was always taken).
CASES = {
    'svd': ('set.seed(1); A <- matrix(runif(1500^2), 1500)', 'svd(A)', 0.5),
    'diana': ('set.seed(1); d <- matrix(runif(10000), 2000, 5)', 'diana(d)', 0.5),
    'cor': ('set.seed(1); X <- matrix(runif(5000 * 2000), 5000)', 'cor(X)', 0.5),
    'kmeans': ('set.seed(1); X <- matrix(runif(1e6 * 5), 1e6); C <- X[1:200, ]', 'kmeans(X, C, 50)', 0.5),
    'sort': ('set.seed(1); v <- runif(3e7)', 'sort(v)', 1.8),
    'tree': ('set.seed(1); D <- data.frame(y = runif(1e6), a = runif(1e6), b = runif(1e6))', 'tree(y ~ a + b, D)',
             0.5),
    'timeSeq': ('from <- timeDate("1/1/2000"); to <- timeDate("1/1/2001")', 'timeSeq(from, to, by = "seconds")', 0.5),
    'pdf': ('set.seed(1); x <- runif(1e7); y <- runif(1e7)', '{ pdf.graph("p.pdf"); plot(x, y); dev.off() }', 2.0),
    'import': ('file <- "big.csv"', 'importData(file, type = "ASCII")', 0.5),
}
BOUND = 5.0 if os.environ.get('KELB_SANITIZED') else 1.0


class session:
    def __init__(self, kelb, home, work):
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1', S_PROJ=work)
        env.pop('SHOME', None)
        self.p = subprocess.Popen([kelb], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  cwd=work, env=env, start_new_session=True)
        self.lines = []
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in iter(self.p.stdout.readline, b''):
            self.lines.append((time.monotonic(), line.decode(errors='replace')))

    def type(self, text):
        self.p.stdin.write((text + '\n').encode())
        self.p.stdin.flush()

    # The time the text showed, or None after timeout seconds.
    def wait_for(self, text, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for when, line in list(self.lines):
                if text in line:
                    return when
            time.sleep(0.01)
        return None

    def output(self):
        return ''.join(line for _, line in self.lines)

    def close(self):
        try:
            self.type('q()')
            self.p.wait(60)
        except (OSError, subprocess.TimeoutExpired):
            self.p.kill()
            self.p.wait()


def run(kelb, home, name, timing):
    setup, call, delay = CASES[name]
    with tempfile.TemporaryDirectory() as work:
        if name == 'import':
            with open(os.path.join(work, 'big.csv'), 'w') as f:
                f.write('a,b,c,d\n')
                for _ in range(10):
                    f.write('1,2.5,text,4\n' * 1000000)
        s = session(kelb, home, work)
        try:
            # In a function, so that the data are no assignments to commit.
            s.type('(function() { %s; cat("running\\n"); z <- %s; cat("finished\\n") })()' % (setup, call))
            started = s.wait_for('running', 300)
            if started is None:
                return 'no "running": ' + s.output()[-500:]
            if timing:
                done = s.wait_for('finished', 600)
                print('%s: %.1f s uninterrupted' % (name, done - started) if done else '%s: no end' % name)
                return None
            time.sleep(delay)
            if s.wait_for('finished', 0):
                return 'finished before the interrupt: the input takes too little time'
            sent = time.monotonic()
            os.kill(s.p.pid, signal.SIGINT)
            got = s.wait_for('Interrupt', 120)
            if got is None:
                return 'no "Interrupt" within 120 s: ' + s.output()[-500:]
            latency = got - sent
            print('%s: interrupted after %.3f s' % (name, latency))
            s.type('cat("after\\n")')
            if s.wait_for('after', 60) is None:
                return 'the session did not go on: ' + s.output()[-500:]
            if 'finished' in s.output():
                return 'the call ran on to its end'
            if latency > BOUND:
                return 'the interrupt took %.2f s, more than %.1f s' % (latency, BOUND)
            return None
        finally:
            s.close()


def main():
    args = sys.argv[1:]
    timing = args[:1] == ['--time']
    if timing:
        args = args[1:]
    kelb, home = os.path.realpath(args[0]), os.path.realpath(args[1])
    failed = False
    for name in args[2:] or list(CASES):
        problem = run(kelb, home, name, timing)
        if problem:
            print('long_interrupts: %s: %s' % (name, problem), file=sys.stderr)
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
