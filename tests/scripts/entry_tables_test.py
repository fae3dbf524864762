"""scripts/entry-tables on a small tree: a folder's draft table gives back
exactly the signatures declared today, the source generated from a table
declares them again, a malformed table is refused with its line, and the road from an S function through the functions it calls
reaches the compiled routine and its definition."""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from structure_checks_test import load, write_tree  # noqa: E402

TABLES = load('entry-tables')

TREE = {
    'src/stats/cluster/signatures.cc': r'''
        #include "ffi/ffi_types.h"
        // Two routines share one signature.
        #define PAIR_SIGNATURE                 \
            "n:int x:dbl[n] "                  \
            "y:dbl[n*(n-1)/2+1]"
        KELB_ARG_SIGNATURES(cluster_signatures) = {
            {"daisy", "n:int p:int x:dbl[n*p] "
                      "diss:dbl[n*(n-1)/2+1]"},  // a comment {"not", "this"}
            {"pair1", PAIR_SIGNATURE},
            {"pair2", PAIR_SIGNATURE},
        };
        KELB_ARG_SIGNATURES(more_signatures) = {
            {"kmns_", "a:dbl[m*n] m:int n:int"},
        };
    ''',
    'src/stats/cluster/daisy.cc': '''
        extern "C" void daisy_(const int *n, const int *p, const double *x, double *diss) {
            (void)n;
        }
    ''',
    'src/stats/models/fit.cc': '''
        extern "C" S_EXPORT s_object *s_fit(s_object *x, s_object *y) {
            return x;
        }
    ''',
    'library/main/stats/cluster/cluster.S': '''
        daisy <- function(x)
        {
        	z <- .Fortran("daisy", n, p, x, diss = double(n))
        	pair <- .C("pair1", n, x, y)
        	z
        }
    ''',
    'library/main/stats/models/lm.S': '''
        # fits
        lm <- function(formula, data)
        {
        	.lm.fit(model.matrix(formula), data)
        }
        .lm.fit <- function(x, y) .Call("s_fit", x, y)
    ''',
}


class EntryTables(unittest.TestCase):
    def test_a_draft_table_gives_back_the_declared_signatures(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, TREE)
            table = TABLES.convert(tmp, 'stats/cluster')
            declared = TABLES.declared_signatures(os.path.join(tmp, 'src/stats/cluster/signatures.cc'))
        rows = TABLES.parse_table(table)
        self.assertEqual([(name, TABLES.signature_of(args)) for name, _, _, args, _ in rows],
                         [(routine, ' '.join(sig.split())) for routine, sig, _ in declared])
        self.assertEqual([(name, call, native) for name, call, native, _, _ in rows],
                         [('daisy', '.Fortran', 'daisy_'), ('pair1', '.C', 'pair1'), ('pair2', '.C', 'pair2'),
                          ('kmns_', '.Fortran', 'kmns_')])
        self.assertEqual([line.endswith('# not named by a call of library/') for line in table.splitlines()
                          if line[:1].isalpha()], [False, False, True, True])

    def test_the_generated_source_declares_the_table_again(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, TREE)
            declared = TABLES.declared_signatures(os.path.join(tmp, 'src/stats/cluster/signatures.cc'))
            table = os.path.join(tmp, 'entries.table')
            with open(table, 'w') as f:
                f.write(TABLES.convert(tmp, 'stats/cluster') +
                        's_fit  .Call  s_fit  x:obj y:obj\n'
                        'quoted  .C  quoted  t:chr[1] "a \\"quoted\\" message"\n')
            out = os.path.join(tmp, 'generated', 'stats_cluster_entries.cc')
            TABLES.write_whole(out, TABLES.generated_signatures(table, 'stats/cluster'))
            again = TABLES.declared_signatures(out)
            text = open(out).read()
            # Unchanged text: the file is left as it was.
            os.utime(out, (0, 0))
            TABLES.write_whole(out, TABLES.generated_signatures(table, 'stats/cluster'))
            self.assertEqual(os.stat(out).st_mtime, 0)
        self.assertEqual([(r, s) for r, s, _ in again],
                         [(r, ' '.join(s.split())) for r, s, _ in declared] + [('quoted', 't:chr[1]')])
        self.assertIn('KELB_ARG_SIGNATURES(stats_cluster_entries) = {', text)
        self.assertNotIn('s_fit', text)

    def test_arguments_and_faults(self):
        rows = TABLES.parse_table('# S name call native arguments\n'
                                  'set.seed  .Internal  S_setseed@0  seed:int[1]{0..1023} '
                                  '"seed must be one integer # from 0 to 1023"  # a comment\n'
                                  'dnorm  .Internal  S_dfuns@12  x:dbl\n'
                                  '    mean:dbl=0 sd:dbl{0..}=1\n')
        self.assertEqual([(name, native, [m.group(0).strip() for m in args]) for name, _, native, args, _ in rows],
                         [('set.seed', 'S_setseed@0', ['seed:int[1]{0..1023} "seed must be one integer # from 0 to 1023"']),
                          ('dnorm', 'S_dfuns@12', ['x:dbl', 'mean:dbl=0', 'sd:dbl{0..}=1'])])
        faults = {
            '  n:int\n': 'table:1: a continuation with no line above',
            'daisy .Fortan daisy_ n:int\n': 'table:1: not "S-name call native arguments"',
            'daisy .Fortran daisy_ n:integer\n': 'table:1: daisy: a malformed argument at "n:integer"',
        }
        for text, message in faults.items():
            with self.subTest(text):
                with self.assertRaises(SystemExit) as e:
                    TABLES.parse_table(text)
                self.assertIn(message, str(e.exception))

    def test_the_road_from_an_s_function_to_its_routine(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, TREE)
            from_s = TABLES.find(tmp, 'lm')
            to_routine = TABLES.find(tmp, 'daisy')
        self.assertEqual(from_s, ['lm -> .lm.fit (library/main/stats/models/lm.S:7) -> .Call("s_fit") -> '
                                  'src/stats/models/fit.cc:2'])
        # daisy is an S function and a routine: the S function's calls, then its callers.
        self.assertEqual(to_routine, ['daisy (library/main/stats/cluster/cluster.S:4) -> .Fortran("daisy") -> '
                                      'src/stats/cluster/daisy.cc:2, signature src/stats/cluster/signatures.cc:8',
                                      'daisy (library/main/stats/cluster/cluster.S:5) -> .C("pair1") -> '
                                      'no definition found in src/, signature src/stats/cluster/signatures.cc:10'])


if __name__ == '__main__':
    unittest.main()
