"""scripts/structure-figures on small trees: where a use of the global
evaluator sits, and the whole run on a planted tree without a build and
without the duplicates command."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from structure_checks_test import load, write_tree  # noqa: E402

FIGURES = load('structure-figures')
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'structure-figures')


class EvaluatorUses(unittest.TestCase):
    # Each case: a file's text, the functions declared with C linkage in
    # other files, and the kinds of its uses in order.
    CASES = {
        'an extern "C" block': ('extern "C" {\nint f(int *x) { return g(S_evaluator); }\n}', (), [FIGURES.ENTRY]),
        'an extern "C" definition': ('extern "C" S_EXPORT int f(int *x) { return g(S_evaluator); }', (),
                                     [FIGURES.ENTRY]),
        'declared extern "C" in a header': ('int f_(int *x) { return g(S_evaluator); }', {'f_'},
                                            [FIGURES.ENTRY]),
        'given an evaluator': ('extern "C" int f(int *x, evaluator_record *ev) { return g(S_evaluator); }', (),
                               [FIGURES.GIVEN]),
        'a C++ helper': ('namespace {\nint helper(int x) {\n  if (x) { return g(S_evaluator); }\n'
                         '  return [] { return g(S_evaluator); }();\n}\n}', (), [FIGURES.OTHER, FIGURES.OTHER]),
        'a member function': ('struct s { int f() { return g(S_evaluator); } };', (), [FIGURES.OTHER]),
        'the definition': ('evaluator_record *S_evaluator = nullptr;', (), [FIGURES.OUTSIDE]),
        'comments and texts': ('// S_evaluator\nconst char *t = "S_evaluator";', (), []),
    }

    def test_kinds(self):
        for name, (text, linked, kinds) in self.CASES.items():
            with self.subTest(name):
                self.assertEqual([k for k, _ in FIGURES.evaluator_uses(text, set(linked))], kinds)

    def test_names_with_c_linkage(self):
        text = FIGURES.upcall_tables.blank(
            'extern "C" {\nS_EXPORT int a(int x);\nvoid b_(const int32_t *n, void (*cb)(int));\n}\n'
            'extern "C" int c(void);\nint d(int);\n')
        self.assertEqual(FIGURES.c_names(text) & {'a', 'b_', 'c', 'd', 'cb'}, {'a', 'b_', 'c'})


RULES = '''
## Allowed dependencies

```
core: nothing
storage: core
builtins: storage
eval: builtins
```

## Next
'''

TREE = {
    'docs/ARCHITECTURE.md': RULES,
    'scripts/upcall-baseline.txt': 'cycle 3 folders\n',
    'src/core/README.md': 'The core.\n',
    'src/core/evaluator.h': 'extern evaluator_record *S_evaluator;\n',
    'src/core/errors.h': '#pragma once\n',
    'src/core/unused.h': '#pragma once\n',
    'src/storage/alloc.h': '#include "core/evaluator.h"\n#include "core/errors.h"\n',
    'src/storage/coerce.cc': '''
        #include "storage/alloc.h"
        #include "core/errors.h"
        // upcalls().as_class is what this needs
        int coerce(int x, evaluator_record *ev) { return upcalls().as_class(x, ev) + upcalls().deparse(x, ev); }
        int deparsed(int x) { return upcalls().deparse(x, S_evaluator); }
    ''',
    'src/builtins/math.cc': '#include "storage/alloc.h"\n#include "core/errors.h"\n',
    'src/builtins/math.h': '#pragma once\n',
    'src/builtins/strings/paste.cc': '#include "builtins/math.h"\n',
    'src/eval/eval.cc': '''
        #include "builtins/math.h"
        #include "storage/alloc.h"
        #include "core/evaluator.h"
        #include "core/unused.h"
        extern "C" int entry(int *x) { return *x + deparsed(1) + (S_evaluator != nullptr); }
    ''',
}


class WholeRun(unittest.TestCase):
    def test_planted_tree(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, TREE)
            done = subprocess.run([sys.executable, SCRIPT, '--root', tmp], capture_output=True, text=True,
                                  env={**os.environ, 'PATH': os.path.join(tmp, 'no-tools')})
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        for line in [
                'headers used from outside their layer folder: 1 of 4 folders expose more than two (5 headers in all)',
                '  core                         3  core/errors.h 3, core/evaluator.h 2, core/unused.h 1',
                '  builtins                     1  builtins/math.h 1',
                '  none used from outside: eval',
                'files directly in src/builtins: 1 sources, 1 headers, 2 in all',
                f'run-time cycle: no objects in {os.path.join(tmp, "build")}: scripts/upcall-baseline.txt keeps 3 folders',
                'upcall uses in src/storage: 3 (deparse 2, as_class 1)',
                'uses of the global evaluator S_evaluator: 3 lines in 3 files of src/; in the code 3 uses:',
                '      1 in functions with C linkage and no evaluator parameter (1 function)',
                '      1 in other functions (1 function)',
                '      1 outside functions',
                'duplicate pairs: the duplicates command is not on PATH, so they are not counted',
                'docs/ARCHITECTURE.md: 11 lines',
                'layer folders without a README of their own: 3 of 4; outside the wings: storage builtins eval']:
            self.assertIn(line, lines, done.stdout)
        self.assertIn('  storage                      1  storage/alloc.h 2', lines)


if __name__ == '__main__':
    unittest.main()
