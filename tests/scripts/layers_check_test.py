"""The layering check run whole on a small planted tree: it passes on the
tree as it is and fails, naming the use, on an upcall through a function
pointer outside the declared upcall table, on a second table declared
elsewhere, on a call by name from storage to the evaluator, on an include
of an evaluator header from storage, and, for the core, whose face is
done, on an include of its private header from storage (which also fails
to compile), on a private header without its guard and on a README that
does not name the face.  The tree's object files and library are compiled
here (g++) with the defines the build gives, so no build of the engine is
needed."""
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from structure_checks_test import load, write_tree  # noqa: E402

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts')
CHECK = os.path.join(SCRIPTS, 'check-layers')
sys.path.insert(0, SCRIPTS)
import layering  # noqa: E402

RULES = '''
The core is seen through core/core.h.

## Allowed dependencies

```
core: nothing
storage: core
eval: storage
```

## Next
'''

# The evaluator fills the declared upcall table of core that storage calls
# through (a known upcall, listed), and storage sorts with a comparator of
# its own.
TREE = {
    'src/core/core.h': '''
        #pragma once
        struct s_upcalls {
            int (*evaluate)(int x);  // filled by eval
        };
        extern s_upcalls upcall_table;
        inline s_upcalls &upcalls() { return upcall_table; }
    ''',
    'src/core/upcalls.cc': '''
        #include "core/core.h"
        #include "core/limits.h"
        s_upcalls upcall_table{};
        int upcall_limit() { return UPCALL_LIMIT; }
    ''',
    # The core's face is done: its other header is private, with the guard
    # that scripts/layer-faces writes.
    'src/core/limits.h': '#pragma once\n' + load('layer-faces').GUARD.format(
        define='KELB_IN_CORE', header='core/limits.h', folder='core', face='core/core.h')
        + '#define UPCALL_LIMIT 8\n',
    'src/core/README.md': 'The core: its face is core/core.h.\n',
    'src/storage/store.h': '''
        #pragma once
        int store(int x);
    ''',
    'src/storage/store.cc': '''
        #include "storage/store.h"
        #include "core/core.h"
        namespace {
        struct sorter { int (*compare)(int a, int b); };
        int less(int a, int b) { return a < b; }
        }
        int store(int x) {
            sorter s{less};
            return s.compare(x, 1) + upcalls().evaluate(x);
        }
    ''',
    'src/eval/eval.h': '''
        #pragma once
        int evaluate(int x);
        void wire();
    ''',
    'src/eval/eval.cc': '''
        #include "eval/eval.h"
        #include "core/core.h"
        #include "storage/store.h"
        int evaluate(int x) { return x > 0 ? store(x - 1) : 0; }
        void wire() { upcalls().evaluate = evaluate; }
    ''',
}

FACES = 'core: core/core.h\n'

BASELINE = '''
    upcall storage -> eval: s_upcalls.evaluate
    cycle 2 folders
'''

# A record of storage whose pointer the evaluator fills: an upcall outside
# the declared table.
OUTSIDE = {
    'src/storage/record.h': '''
        #pragma once
        struct storage_record { int (*measure)(int x); };
        extern storage_record the_record;
        int measured(int x);
    ''',
    'src/storage/record.cc': '''
        #include "storage/record.h"
        storage_record the_record{};
        int measured(int x) { return the_record.measure ? the_record.measure(x) : x; }
    ''',
    'src/eval/install.cc': '''
        #include "eval/eval.h"
        #include "storage/record.h"
        void install() { the_record.measure = evaluate; }
    ''',
}
# The same record named as a table is a second table declared elsewhere.
SECOND_TABLE = {path.replace('record', 'hooks'): text.replace('record', 'hooks') for path, text in OUTSIDE.items()}

# Each plant: the files it changes, and the lines the check must print.
PLANTS = {
    'pointer upcall outside the table': (OUTSIDE, ['new: pointer storage -> eval: storage_record.measure']),
    'second table declared elsewhere': (SECOND_TABLE, [
        'a second upcall table: storage_hooks (storage/hooks.h); its entries belong in s_upcalls (core/core.h)',
        'new: pointer storage -> eval: storage_hooks.measure']),
    'call by name from storage to the evaluator': ({
        'src/storage/store.cc': TREE['src/storage/store.cc'] + '''
            int evaluate(int x);
            int store_evaluated(int x) { return evaluate(x); }
        ''',
    }, ['not allowed: call storage/store.cc -> eval: evaluate']),
    'include of an evaluator header from storage': ({
        'src/storage/store.cc': '#include "eval/eval.h"\n' + TREE['src/storage/store.cc'],
    }, ['not allowed: include storage/store.cc -> eval/eval.h']),
    'include of a private header of the core from storage': ({
        'src/storage/store.cc': '#include "core/limits.h"\n' + TREE['src/storage/store.cc'],
    }, ['private header: include storage/store.cc -> core/limits.h (the face of core is core/core.h)']),
    'private header without its guard': ({
        'src/core/spare.h': '#pragma once\nint spare();\n',
    }, ['private header without its guard: core/spare.h (#ifndef KELB_IN_CORE, then #error)']),
    'face not named by the README': ({
        'src/core/README.md': 'The core.\n',
    }, ['src/core/README.md does not name the face core/core.h']),
}
# What the compiler says of a plant (none of the others fails to compile).
COMPILE_ERRORS = {
    'include of a private header of the core from storage':
        '#error "core/limits.h is private to src/core/: include core/core.h"',
}


def run_check(files):
    """(exit status, output, compiler errors) of the check on the tree with
    files changed; a source that fails to compile is left out of the
    objects."""
    with tempfile.TemporaryDirectory() as tmp:
        write_tree(tmp, {**TREE, **files})
        write_tree(tmp, {'ARCHITECTURE.md': RULES, 'layers.txt': '', 'upcalls.txt': BASELINE,
                         'faces.txt': FACES})
        faces = layering.read_faces(os.path.join(tmp, 'faces.txt'))
        src, objects = os.path.join(tmp, 'src'), os.path.join(tmp, 'objects')
        sources = sorted(os.path.relpath(os.path.join(d, n), src)
                         for d, _, names in os.walk(src) for n in names if n.endswith('.cc'))
        # One object directory per layer, as the build lays them out.
        outputs = [os.path.join(objects, 'kelb_%s_objects.dir' % rel.split(os.sep)[0], rel + '.o')
                   for rel in sources]
        for out in outputs:
            os.makedirs(os.path.dirname(out), exist_ok=True)

        def compile_one(pair):
            # A folder whose face is done compiles with its define, as the build does.
            folder = pair[0].split(os.sep)[0]
            defines = [f'-D{layering.guard_define(folder)}'] if folder in faces else []
            return subprocess.run(['g++', '-std=c++20', '-fPIC', '-c', '-I', src, *defines,
                                   os.path.join(src, pair[0]), '-o', pair[1]], capture_output=True, text=True)

        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            compiled = list(pool.map(compile_one, zip(sources, outputs)))
        errors = ''.join(c.stderr for c in compiled if c.returncode)
        library = os.path.join(tmp, 'libtree.so')
        subprocess.run(['g++', '-shared', '-o', library, *[o for o in outputs if os.path.exists(o)]], check=True)
        done = subprocess.run([sys.executable, CHECK, '--src', src, '--objects', objects, '--library', library,
                               '--rules', os.path.join(tmp, 'ARCHITECTURE.md'),
                               '--baseline', os.path.join(tmp, 'layers.txt'),
                               '--upcall-baseline', os.path.join(tmp, 'upcalls.txt'),
                               '--faces', os.path.join(tmp, 'faces.txt')],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr, errors


class LayersCheck(unittest.TestCase):
    def test_the_unplanted_tree_passes(self):
        status, out, errors = run_check({})
        self.assertEqual(errors, '')
        self.assertEqual(status, 0, out)
        self.assertIn('check-layers: 2 function-pointer members, 1 in the table, 1 outside; '
                      '0 upcalls outside the table', out)

    def test_each_plant_fails_with_its_line(self):
        with concurrent.futures.ThreadPoolExecutor(len(PLANTS)) as pool:
            results = dict(zip(PLANTS, pool.map(lambda p: run_check(p[0]), PLANTS.values())))
        for name, (_, lines) in PLANTS.items():
            status, out, errors = results[name]
            with self.subTest(name):
                if name in COMPILE_ERRORS:
                    self.assertIn(COMPILE_ERRORS[name], errors)
                else:
                    self.assertEqual(errors, '')
                self.assertEqual(status, 1, out)
                for line in lines:
                    self.assertIn(line + '\n', out)
                self.assertIn(f'check-layers: {len(lines)} problems', out)


if __name__ == '__main__':
    unittest.main()
