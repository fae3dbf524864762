#!/usr/bin/env python3
"""Another process holds the lock of the project's data and is stopped
(SIGSTOP), as a session stopped in its commit is.

1. A session that starts while a commit journal waits must take the lock:
   it says that it waits, naming the holder and that it is stopped, and an
   interrupt (SIGINT) ends the wait: a batch run or a typed session does not
   start, saying why (it waited without a word, and SIGINT did nothing).
2. When the holder goes on and lets the lock go, the waiting session
   starts and reads the project's objects.
3. A task whose commit waits for the lock is interrupted by SIGINT like any
   other: its assignment is not kept and the session goes on.

Usage: stopped_lock_holder.py kelb home
"""
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

WAIT = 'Waiting for process %d (stopped), which holds the lock of "%s" (an interrupt stops the wait)'


class Session:
    """A kelb process whose output is read as it comes."""

    def __init__(self, kelb, home, project, args=(), lines=None):
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1', S_PROJ=project)
        env.pop('SHOME', None)
        self.proc = subprocess.Popen([kelb, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, env=env, text=True, cwd=project)
        self.out = ''
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        if lines is not None:
            self.type(lines)
            self.proc.stdin.close()

    def _read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.out += line

    def type(self, text):
        self.proc.stdin.write(text)
        self.proc.stdin.flush()

    def wait_for(self, text, seconds=20):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            with self.lock:
                if text in self.out:
                    return True
            if self.proc.poll() is not None:
                time.sleep(0.2)
                return text in self.out
            time.sleep(0.05)
        return False

    def end(self, seconds=20):
        try:
            status = self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            status = None
        self.reader.join(5)  # the last of the output
        return status


def stopped_holder(data):
    """A child that takes the lock of the directory and stops itself."""
    ready = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(ready[0])
        fd = os.open(data, os.O_RDONLY | os.O_DIRECTORY)
        fcntl.flock(fd, fcntl.LOCK_EX)
        os.write(ready[1], b'1')
        os.kill(os.getpid(), signal.SIGSTOP)
        os._exit(0)
    os.close(ready[1])
    os.read(ready[0], 1)
    os.close(ready[0])
    os.waitpid(pid, os.WUNTRACED)  # stopped
    return pid


def release(pid):
    os.kill(pid, signal.SIGCONT)
    os.waitpid(pid, 0)


def main():
    kelb, home = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    work = tempfile.mkdtemp(prefix='kelb_lock_')
    problems = []

    def expect(ok, what):
        if not ok:
            problems.append(what)

    try:
        project = os.path.join(work, 'project')
        os.mkdir(project)
        data = os.path.join(project, '.Data')
        # A commit of many small objects leaves its journal of their images
        # resting; under the name it has while the files are written it
        # stands for a commit killed then, which the next session must
        # carry out under the lock.
        task = 'invisible({' + ''.join('o%d <- %d; ' % (i, i) for i in range(1, 101)) + 'NULL})\n'
        s = Session(kelb, home, project, lines=task)
        s.end()
        resting = os.path.join(data, '___commitd')
        expect(os.path.exists(resting), 'no journal of images rests after the commit')
        os.rename(resting, os.path.join(data, '___commitw'))
        saved = os.path.join(work, 'saved')
        shutil.copytree(data, saved, symlinks=True)

        # 1. Interrupted while starting: typed and batch.
        script = os.path.join(work, 'read.S')
        with open(script, 'w') as f:
            f.write('exists("o5")\n')
        for args, said in (((), 'Terminating S Session: the session is not started: the working data'),
                           (('/BATCH', script), 'Problem: the working data')):
            holder = stopped_holder(data)
            s = Session(kelb, home, project, args, lines='exists("o5")\n')
            told = s.wait_for(WAIT % (holder, data))
            expect(told, '%s: no word of the wait: %r' % (args, s.out))
            s.proc.send_signal(signal.SIGINT)
            status = s.end()
            expect(status == 1, '%s: the interrupted start ended with status %r: %r' % (args, status, s.out))
            expect(said in s.out and "can't be opened (Interrupt)" in s.out,
                   '%s: not told why it did not start: %r' % (args, s.out))
            expect('[1] T' not in s.out, '%s: the session ran its input: %r' % (args, s.out))
            release(holder)

        # 2. The holder goes on: the session starts and reads the objects.
        holder = stopped_holder(data)
        s = Session(kelb, home, project, lines='exists("o5")\n')
        expect(s.wait_for(WAIT % (holder, data)), 'no word of the wait before the release: %r' % s.out)
        release(holder)
        status = s.end()
        expect(status == 0 and '[1] T' in s.out, 'after the release (status %r): %r' % (status, s.out))

        # 3. A task's commit that waits is interrupted; the session goes on.
        shutil.rmtree(data)
        shutil.copytree(saved, data, symlinks=True)
        s = Session(kelb, home, project)
        s.type('cat("started\\n")\n')
        expect(s.wait_for('started'), 'the session did not start: %r' % s.out)
        holder = stopped_holder(data)
        s.type('x <- 1\n')
        expect(s.wait_for(WAIT % (holder, data)), "no word of the commit's wait: %r" % s.out)
        s.proc.send_signal(signal.SIGINT)
        expect(s.wait_for('Interrupt'), 'the commit was not interrupted: %r' % s.out)
        release(holder)
        s.type('exists("x")\ncat("done\\n")\n')
        s.proc.stdin.close()
        status = s.end()
        expect(status is not None and 'done' in s.out, 'the session did not go on: %r' % s.out)
        s = Session(kelb, home, project, lines='exists("x")\n')
        s.end()
        expect('[1] F' in s.out, 'the interrupted commit kept x: %r' % s.out)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        print('stopped_lock_holder:', p, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == '__main__':
    main()
