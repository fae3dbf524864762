"""Tests of the structure checks in scripts/: the mutable-object filter on a
compiled fixture, the table and function-pointer scans on small source
trees, the layered build, the faces' declarations and guards, and the
header rules of the native-header check."""
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.dont_write_bytecode = True
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts')
sys.path.insert(0, SCRIPTS)
import upcall_tables  # noqa: E402


def load(script):
    loader = importlib.machinery.SourceFileLoader(script.replace('-', '_'), os.path.join(SCRIPTS, script))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(textwrap.dedent(text))


class MutableObjects(unittest.TestCase):
    SOURCE = '''
        #include <string>
        struct shape { virtual ~shape() = default; virtual int sides() const { return 0; } };
        int counter;                                  // exported, .bss
        int limit = 7;                                // exported, .data
        static int calls;                             // file-static
        namespace { double scale = 2.0; }             // file-static
        void set_scale(double s) { scale = s; }
        extern const int table[3];                    // const: .rodata
        const int table[3] = {1, 2, 3};
        int twice(int x) { return 2 * x; }
        extern int (*const ops[1])(int);              // const, relocated: .data.rel.ro
        int (*const ops[1])(int) = {twice};
        int *next_id() { static int id = 0; calls += int(scale); ++id; return &id; }
        const std::string &name() { static const std::string n("x"); return n; }  // guard variable
        shape *make() { return new shape; }           // vtable and typeinfo
    '''

    def test_kinds_and_toolchain_objects(self):
        check = load('check-mutable')
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, {'src/core/fixture.cc': self.SOURCE})
            obj = os.path.join(tmp, 'obj', 'core', 'fixture.cc.o')
            os.makedirs(os.path.dirname(obj))
            subprocess.run(['g++', '-std=c++20', '-O2', '-fPIC', '-c', os.path.join(tmp, 'src/core/fixture.cc'),
                            '-o', obj], check=True)
            found = sorted((k, n) for _, k, n in check.mutable_objects({obj: 'core/fixture.cc'}))
        # The function-local std::string is constant in the source but made at
        # run time, so it sits in .bss: it is state the engine keeps.
        self.assertEqual(found, [('exported', 'counter'), ('exported', 'limit'),
                                 ('file-static', '(anonymous namespace)::scale'), ('file-static', 'calls'),
                                 ('function-local', 'name[abi:cxx11]()::n'),
                                 ('function-local', 'next_id()::id')])


class Tables(unittest.TestCase):
    TREE = {
        'low/hooks.h': '''
            // low's table of what the high folder does for it.
            struct low_hooks {
                int (*measure)(int x);   // filled by high
                void (*flush)();         // never filled
            };
            extern low_hooks hooks_in_use;
            struct low_services { int (*ask)(); };
            void set_low_services(const low_services *s);
        ''',
        'low/low.cc': '''
            #include "low/hooks.h"
            low_hooks hooks_in_use{};
            namespace { const low_services *given = nullptr; }
            void set_low_services(const low_services *s) { given = s; }
            int use(int x) {
                // hooks_in_use.flush() in a comment is no call, nor is "hooks_in_use.flush()"
                return hooks_in_use.measure(x) + given->ask();
            }
            void stop() { hooks_in_use.measure = nullptr; }  // switching off is no filling
        ''',
        'high/install.cc': '''
            #include "low/hooks.h"
            namespace {
            int measure(int x) { return x; }
            int ask() { return 1; }
            const low_services services{ask};
            struct installer { installer() { set_low_services(&services); } } install;
            }
            void high_install() {
                low_hooks &h = hooks_in_use;
                h.measure = measure;
            }
            void start() { high_install(); }
        ''',
        'high/shadow.cc': '''
            #include "low/hooks.h"
            namespace { const low_services *hooks_in_use = nullptr; }
            int relay() { return hooks_in_use->ask(); }
        ''',
    }

    def test_fills_calls_installers_and_upcalls(self):
        layers = load('check-layers')
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, self.TREE)
            a = upcall_tables.Analysis(tmp, {'low', 'high'})
            self.assertEqual(a.tables, {'low_hooks': ('low/hooks.h', ['measure', 'flush']),
                                        'low_services': ('low/hooks.h', ['ask'])})
            self.assertEqual(sorted(a.calls), [('low_hooks', 'measure', 'low/low.cc'),
                                               ('low_services', 'ask', 'high/shadow.cc'),
                                               ('low_services', 'ask', 'low/low.cc')])
            self.assertEqual(a.installers('low_hooks'),
                             [('high/install.cc', 'high_install(), called from start() (high/install.cc)')])
            self.assertEqual(a.installers('low_services'),
                             [('high/install.cc', 'set_low_services() with a file-level table, '
                               'the static constructor of installer')])
            self.assertEqual(a.shadows, [('high/shadow.cc', 'hooks_in_use', 'low_services', 'low_hooks')])
            ups = layers.upcalls(a, {'low': set(), 'high': {'low'}})
        self.assertEqual(ups, {('low', 'high', 'low_hooks.measure'), ('low', 'high', 'low_services.ask')})
        self.assertEqual(layers.strongly_connected({'high': {'low'}, 'low': {'high'}, 'top': {'high'}}),
                         [['high', 'low']])


class PointerMembers(unittest.TestCase):
    TREE = {
        'low/forms.h': '''
            #include <functional>
            using counter = int (*)(int);
            typedef void (*notice)(void);
            using counting = int(int);
            struct forms {
                int (*direct)(int);
                int (*rows[3])(int);
                counter aliased;
                notice typed;
                counting *to_function;
                std::function<int(int)> wrapped;
                counter with_default = nullptr;
                int plain;
                static counter shared;
                int method(int (*param)(int));    // a member function taking one
                counter returns() const;          // one returning one
            };
            struct state { counter hook; counter spare; int count; };
            state &st();
            void set_hook(counter f);
            struct reader { counter get; };
            struct table_hooks { counter ask; };  // a declared table
        ''',
        'low/low.cc': '''
            #include "low/forms.h"
            #include <memory>
            void set_hook(counter f) { st().hook = f; }     // the setter's callers fill
            counter &spare_ref() { return st().spare; }
            int use(reader r, std::unique_ptr<int> p, forms &x) {
                auto &guess = pick();
                guess.get(1);                   // a receiver of unknown type, a common name
                p.get();                        // a std type
                st().hook = nullptr;            // switching off is no filling
                counter copy = st().hook;
                return r.get(1) + copy(2) + spare_ref()(3) + (*x.direct)(4) + x.rows[1](5);
            }
            int low_count(int x) { return x; }
            state local_state() { return {low_count, nullptr, 0}; }
        ''',
        'high/high.cc': '''
            #include "low/forms.h"
            int count(int x) { return x; }
            void install() { set_hook(count); spare_ref() = count; }
            reader make_reader() { return reader{.get = count}; }
        ''',
    }

    def test_members_fills_and_calls(self):
        layers = load('check-layers')
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, self.TREE)
            a = upcall_tables.Analysis(tmp, {'low', 'high'})
            p = upcall_tables.Pointers(a)
        self.assertEqual(sorted(p.members), sorted(
            [('forms', m) for m in ('direct', 'rows', 'aliased', 'typed', 'to_function', 'wrapped', 'with_default',
                                    'shared')]
            + [('state', 'hook'), ('state', 'spare'), ('reader', 'get'), ('table_hooks', 'ask')]))
        fills = {(s, m, f) for s, m, f, *_ in p.fills}
        self.assertEqual(fills, {('state', 'hook', 'high/high.cc'), ('state', 'spare', 'high/high.cc'),
                                 ('reader', 'get', 'high/high.cc'), ('state', 'hook', 'low/low.cc')})
        self.assertEqual(sorted(set(p.calls)), [('forms', 'direct', 'low/low.cc'), ('forms', 'rows', 'low/low.cc'),
                                                ('reader', 'get', 'low/low.cc'), ('state', 'hook', 'low/low.cc'),
                                                ('state', 'spare', 'low/low.cc')])
        self.assertEqual(p.unresolved, 1)
        self.assertEqual(layers.pointer_upcalls(p, {'low': set(), 'high': {'low'}}),
                         {('low', 'high', 'state.hook'), ('low', 'high', 'state.spare'),
                          ('low', 'high', 'reader.get')})


class LayerOrder(unittest.TestCase):
    RULES = '''
        ## Allowed dependencies

        ```
        core: nothing
        db: core
        graphics/engine: db
        graphics/devices: graphics/engine
        ```

        ```
        graphics/engine/hook.cc: core
        ```

        ## Next
        '''

    def test_lines_name_the_folders_below_and_uses_close_over_them(self):
        layers = load('check-layers')
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, {'ARCHITECTURE.md': self.RULES})
            rules = layers.read_rules(os.path.join(tmp, 'ARCHITECTURE.md'))
            entries = layers.read_entries(os.path.join(tmp, 'ARCHITECTURE.md'))
        self.assertEqual(rules, {'core': set(), 'db': {'core'}, 'graphics/engine': {'db', 'core'},
                                 'graphics/devices': {'graphics/engine', 'db', 'core'}})
        self.assertEqual(entries, {'graphics/engine/hook.cc': {'core'}})
        self.assertRaises(SystemExit, layers.closed, {'a': {'b'}, 'b': {'a'}})

    def test_a_path_belongs_to_the_deepest_folder_that_holds_it(self):
        import checks_common
        units = {'db', 'graphics/engine', 'graphics/devices'}
        cases = {'db/commit.cc': 'db', 'graphics/engine/mathtext/math_text.cc': 'graphics/engine',
                 'graphics/devices/pdf_device.cc': 'graphics/devices', 'graphics/README.md': None,
                 'stats/models/terms.cc': None}
        self.assertEqual({p: checks_common.unit_of(p, units) for p in cases}, cases)


class LayerLinks(unittest.TestCase):
    """The layered build (scripts/layering.py) and the link of each layer
    alone (scripts/check-links) on a tree of three folders and an entry."""
    RULES = LayerOrder.RULES
    SOURCES = {
        'core/base.cc': 'int core_value() { return 1; }\n',
        'db/table.cc': 'int core_value(); int db_value() { return core_value(); }\n',
        # The folder calls its entry by name; the entry is linked on its own.
        'graphics/engine/draw.cc': 'int db_value(); int hook_value(); int draw_value() { return db_value() + hook_value(); }\n',
        # The entry may use core only besides its folder's line.
        'graphics/engine/hook.cc': 'int core_value(); int hook_value() { return core_value(); }\n',
        'graphics/devices/device.cc': 'int draw_value(); int device_value() { return draw_value(); }\n',
    }

    def test_libraries_follow_the_block_with_entries_and_baseline_calls(self):
        import layering
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, {'ARCHITECTURE.md': self.RULES})
            folders, entries = layering.read_block(os.path.join(tmp, 'ARCHITECTURE.md'))
        self.assertEqual(layering.bottom_up(folders), ['core', 'db', 'graphics/engine', 'graphics/devices'])
        self.assertEqual(entries, {'graphics/engine/hook.cc': ('graphics/engine', ['core'])})
        uses = layering.link_uses(folders, entries, {('db', 'graphics/engine')})
        self.assertEqual(uses, {'core': [], 'db': ['core', 'graphics/engine'],
                                'graphics/engine': ['db', 'graphics/engine/hook.cc'],
                                'graphics/devices': ['graphics/engine'],
                                'graphics/engine/hook.cc': ['graphics/engine', 'db', 'core']})
        self.assertEqual(layering.library('graphics/engine/hook.cc'), 'kelb_graphics_engine_hook')
        self.assertRaises(SystemExit, layering.bottom_up, {'a': ['b'], 'b': ['a']})
        # A folder whose face is done compiles with its define, its entry too.
        text = layering.cmake_text(folders, entries, set(), {'graphics/engine': ['graphics/engine/engine.h']})
        self.assertIn('set(KELB_LAYER_graphics/engine_DEFINES KELB_IN_GRAPHICS_ENGINE)\n', text)
        self.assertIn('set(KELB_LAYER_graphics/engine/hook.cc_DEFINES KELB_IN_GRAPHICS_ENGINE)\n', text)
        self.assertIn('set(KELB_LAYER_db_DEFINES)\n', text)

    def check(self, tmp, baseline):
        write_tree(tmp, {'ARCHITECTURE.md': self.RULES, 'baseline.txt': baseline})
        return subprocess.run([sys.executable, os.path.join(SCRIPTS, 'check-links'), '--build', tmp,
                               '--rules', os.path.join(tmp, 'ARCHITECTURE.md'),
                               '--baseline', os.path.join(tmp, 'baseline.txt')],
                              capture_output=True, text=True)

    def test_a_call_up_fails_the_link_unless_the_baseline_lists_it(self):
        import layering
        with tempfile.TemporaryDirectory() as tmp:
            sources = dict(self.SOURCES)
            # db calls up into graphics/engine.
            sources['db/table.cc'] += 'int draw_value(); int db_up() { return draw_value(); }\n'
            write_tree(tmp, {'src/' + rel: text for rel, text in sources.items()})
            units = {rel: rel if rel == 'graphics/engine/hook.cc' else os.path.dirname(rel) for rel in sources}
            for rel, unit in units.items():
                lib = layering.library(unit)
                obj = os.path.join(tmp, 'src', 'CMakeFiles', lib + '_objects.dir', rel + '.o')
                os.makedirs(os.path.dirname(obj), exist_ok=True)
                subprocess.run(['c++', '-fPIC', '-c', os.path.join(tmp, 'src', rel), '-o', obj], check=True)
                subprocess.run(['ar', 'rcs', os.path.join(tmp, 'src', 'lib' + lib + '.a'), obj], check=True)
            run = self.check(tmp, '')
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            self.assertIn('db: db/table.cc names draw_value() of graphics/engine, which it may not use', run.stdout)
            self.assertIn('check-links: 1 problems', run.stdout)
            run = self.check(tmp, 'call db/table.cc -> graphics/engine: draw_value\n')
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn('(1 calls of the baseline let through)', run.stdout)


class LayerFaces(unittest.TestCase):
    """scripts/layer-faces: the names a header declares, and the guard it
    writes into a folder's private headers."""
    # Each case: a header's text and the names it declares, with their kinds.
    DECLARATIONS = {
        'functions': ('int f(int x, evaluator_record *ev);\n[[noreturn]] void g();\n'
                      'S_EXPORT s_object *alcvec(long mode, long n, evaluator_record *ev) S_PRINTF(1, 2);\n'
                      'inline int h(int x) { return x + (x ? 1 : 0); }\ntemplate <class T> T pick(T a, T b);\n',
                      {'f': 'function', 'g': 'function', 'alcvec': 'function', 'h': 'function', 'pick': 'function'}),
        'types': ('struct rec { int a; int (*f)(int); };\nstruct fwd;\nusing handle = int *;\n'
                  'typedef void (*callback)(int);\nenum class step { none, settle };\n',
                  {'rec': 'type', 'handle': 'type', 'callback': 'type', 'step': 'type'}),
        'constants and macros': ('#ifndef KELB_X_H\n#define KELB_X_H\n#define MAX_X 3\nenum { A = 1, B };\n'
                                 'extern int counter;\ninline constexpr int LIMIT = 64;\n'
                                 'constexpr int table[] = {1, 2};\n#endif\n',
                                 {'MAX_X': 'macro', 'A': 'constant', 'B': 'constant', 'counter': 'constant',
                                  'LIMIT': 'constant', 'table': 'constant'}),
        'blocks': ('namespace n {\nint k();\n}\nextern "C" {\nvoid j_(const int *n);\n}\n',
                   {'k': 'function', 'j_': 'function'}),
    }

    def test_declared_names(self):
        faces = load('layer-faces')
        for name, (text, names) in self.DECLARATIONS.items():
            with self.subTest(name):
                self.assertEqual(faces.declared(text), names)

    def test_guard_goes_into_each_private_header_once(self):
        faces = load('layer-faces')
        guarded = '#pragma once\n#ifndef KELB_IN_CORE\n#error "x"\n#endif\nint b();\n'
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, {'docs/ARCHITECTURE.md': LayerOrder.RULES,
                             'src/core/core.h': '#pragma once\nint face();\n',
                             'src/core/a.h': '// A.\n#pragma once\nint a();\n',
                             'src/core/b.h': guarded,
                             'src/core/inner/c.h': 'int c();\n',
                             'src/db/d.h': '#pragma once\n'})
            table = {'core': ['core/core.h']}
            changed = faces.guard(faces.Tree(tmp), 'core', table)
            again = faces.guard(faces.Tree(tmp), 'core', table)
            texts = {rel: faces.read(os.path.join(tmp, 'src', rel))
                     for rel in ('core/core.h', 'core/a.h', 'core/b.h', 'core/inner/c.h', 'db/d.h')}
        self.assertEqual(changed, ['core/a.h', 'core/inner/c.h'])
        self.assertEqual(again, [])
        self.assertEqual(texts['core/a.h'], '// A.\n#pragma once\n#ifndef KELB_IN_CORE\n'
                         '#error "core/a.h is private to src/core/: include core/core.h"\n#endif\nint a();\n')
        self.assertTrue(texts['core/inner/c.h'].startswith('#ifndef KELB_IN_CORE\n'))
        self.assertEqual((texts['core/core.h'], texts['core/b.h'], texts['db/d.h']),
                         ('#pragma once\nint face();\n', guarded, '#pragma once\n'))


class NativeHeaders(unittest.TestCase):
    def test_rules(self):
        check = load('check-posix')
        cases = {'csignal': True, 'cstdio': True, 'vector': True, 'math.h': True, 'S.h': True,
                 'sanitizer/asan_interface.h': True, 'signal.h': False, 'unistd.h': False,
                 'sys/stat.h': False, 'dlfcn.h': False, 'strings.h': False, 'malloc.h': False}
        self.assertEqual({h: check.allowed(h) for h in cases}, cases)

    def test_platform_is_exempt(self):
        check = load('check-posix')
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, {'src/platform/posix.cc': '#include <unistd.h>\n',
                             'src/io/x.cc': '#include <cstdio>\n#  include <sys/mman.h>\n',
                             'include/S.h': '#include <pthread.h>\n'})
            self.assertEqual(check.native_includes(tmp), {'src/io/x.cc sys/mman.h', 'include/S.h pthread.h'})


if __name__ == '__main__':
    unittest.main()
