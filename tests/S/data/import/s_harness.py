"""What the import tests written in python share: running an S program in
batch over a work folder (@DIR@ in the program stands for it) and
gathering failed expectations."""
import os
import subprocess
import sys

failures = []

# An S function that prints each column of a frame on one line: its name,
# then class|value|value..., times as julian/ms, factors as their levels.
SHOW_COLUMNS = r'''
show <- function(x) {
	for(tag in names(x)) {
		v <- x[[tag]]
		if(inherits(v, "timeDate")) v <- paste(v@.Data[[1]], v@.Data[[2]], sep = "/")
		else if(is.factor(v)) v <- as.character(v)
		cat(tag, paste(class(x[[tag]])[1], paste(as.character(v), collapse = "|"), sep = "|"), "\n")
	}
}
'''


def run_s(kelb, home, work, program, problems_allowed=False):
    """The output of the program; a failed run, text on standard error or
    (unless allowed) an S error message ends the test."""
    script = os.path.join(work, 'prog.S')
    open(script, 'w').write(program.replace('@DIR@', work))
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work)
    if run.returncode != 0 or (not problems_allowed and 'Problem' in run.stdout) or run.stderr.strip():
        sys.exit('the S program failed:\n%s%s' % (run.stdout, run.stderr))
    return run.stdout


def missing_in_order(texts, said):
    """What is wrong with said, which must hold the texts in this order (the
    refusals of a program, as they were raised): an empty list when nothing."""
    problems, at = [], 0
    for text in texts:
        found = said.find(text, at)
        if found < 0:
            problems.append('no refusal %r in:\n%s' % (text, said))
        at = max(at, found)
    return problems


def expect(ok, what):
    if not ok:
        failures.append(what)


def finish():
    """Ends the test: the failures, or the closing line of a pass."""
    if failures:
        sys.exit('\n'.join(failures))
    print('1 passed, 0 failed')
