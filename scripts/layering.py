"""The layers of the engine's build, read from the "## Allowed dependencies"
block of docs/ARCHITECTURE.md: one static library per folder of the block,
and one small library per S-facing entry listed under it (a file, or a
subfolder ending in "/"), each linked against the libraries of the folders
it may use.  The uses by call in scripts/layer-baseline.txt that the block
does not allow yet are links too, so that the programs linking the top of
the engine still find them; they go when the baseline loses them.

  layering.py --cmake OUT [--rules FILE] [--baseline FILE] [--faces FILE]
      writes the CMake include that src/CMakeLists.txt reads.

A folder whose face is done (a line of scripts/layer-faces.txt) has its
sources and its unit tests compiled with KELB_IN_<FOLDER> defined
(KELB_IN_GRAPHICS_ENGINE for graphics/engine), and each of its other
headers refuses to compile without it.
  layering.py --links BUILD
      prints, for each unit program of the build, the folder libraries it
      links (the transitive closure of what its link line names) and the
      folders whose objects it takes from them.
"""
import argparse
import os
import re
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def block_lines(path):
    inside = False
    with open(path) as f:
        for line in f:
            if line.startswith('## '):
                inside = line.strip() == '## Allowed dependencies'
            elif inside and not line.startswith('```'):
                yield line


def read_block(path):
    """({folder: [folders just below]}, {entry: (folder, [extra folders])})
    in the order of the block."""
    folders, entries = {}, {}
    for line in block_lines(path):
        m = re.match(r'^\s*([a-z_]+(?:/[a-z_0-9]+)*(?:\.[a-z]+|/))\s*:\s*(.*)$', line)
        if m:
            entries[m.group(1)] = re.findall(r'[a-z_/]+', m.group(2))
            continue
        m = re.match(r'^\s*-?\s*`?([a-z_]+(?:/[a-z_]+)*)`?\s*:\s*(.*)$', line)
        if m:
            folders[m.group(1)] = [u for u in re.findall(r'[a-z_/]+', m.group(2)) if u != 'nothing']
    if not folders:
        sys.exit(f'layering: no "## Allowed dependencies" block in {path}')
    owned = {}
    for entry, extra in entries.items():
        owner = folder_of(entry, folders)
        if owner is None:
            sys.exit(f'layering: the entry {entry} lies in no folder of the block')
        owned[entry] = (owner, extra)
    return folders, owned


def folder_of(rel, folders):
    """The folder of the block holding the path rel under src/ (the longest)."""
    parts = rel.rstrip('/').split('/')
    for n in range(len(parts) - 1, 0, -1):
        name = '/'.join(parts[:n])
        if name in folders:
            return name
    return rel.rstrip('/') if rel.rstrip('/') in folders else None


def bottom_up(folders):
    """The folders, each after those it uses; a circle is refused."""
    order, busy = [], set()

    def visit(folder):
        if folder in order:
            return
        if folder in busy:
            sys.exit(f'layering: the allowed dependencies go round through {folder}')
        busy.add(folder)
        for used in folders[folder]:
            if used not in folders:
                sys.exit(f'layering: {folder} may use "{used}", which is not a folder')
            visit(used)
        busy.discard(folder)
        order.append(folder)

    for folder in folders:
        visit(folder)
    return order


def read_faces(path):
    """{folder: [its face header, and its types header if it has one]} of
    the folders whose face is done, in the order of the file; none when
    there is no file.  A line is "folder: face.h [types.h]"; "#" starts a
    comment."""
    faces = {}
    if not path or not os.path.exists(path):
        return faces
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split('#')[0].strip()
            if not line:
                continue
            m = re.match(r'^([a-z_]+(?:/[a-z_]+)*)\s*:\s*(\S.*)$', line)
            if not m:
                sys.exit(f'layering: {path}:{number}: not "folder: face.h [types.h]": {line}')
            faces[m.group(1)] = m.group(2).split()
    return faces


def guard_define(folder):
    """The macro defined while the sources and tests of a folder compile,
    which its private headers require."""
    return 'KELB_IN_' + re.sub(r'[^A-Za-z0-9]', '_', folder).upper()


def library(name):
    """The CMake name of the library of a folder or an entry."""
    return 'kelb_' + re.sub(r'[/.]', '_', name.rstrip('/')).removesuffix('_cc')


def unit_of(rel, folders, entries):
    """The folder or entry whose library holds the source rel under src/."""
    for entry in entries:
        if rel == entry or (entry.endswith('/') and rel.startswith(entry)):
            return entry
    return folder_of(rel, folders)


def baseline_links(path, folders, entries):
    """{(unit, folder)} of the calls the baseline still lets through."""
    links = set()
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                m = re.match(r'^call (\S+) -> (\S+):', line)
                if m:
                    links.add((unit_of(m.group(1), folders, entries), m.group(2)))
    return links


def link_uses(folders, entries, baseline):
    """{folder or entry: [the folders and entries its library links]}: a
    folder's line, the baseline's calls that go further, and its own
    entries, which its other files may call by name; an entry's folder, that
    folder's line and the entry's own extra folders."""
    uses = {}
    for folder in folders:
        uses[folder] = list(folders[folder]) + sorted(f for u, f in baseline if u == folder) \
            + [e for e, (owner, _) in entries.items() if owner == folder]
    for entry, (owner, extra) in entries.items():
        uses[entry] = list(dict.fromkeys([owner, *folders[owner], *extra,
                                          *sorted(f for u, f in baseline if u == entry)]))
    return uses


def cmake_text(folders, entries, baseline, faces=None):
    out = ['# Made by scripts/layering.py from the allowed dependencies of',
           '# docs/ARCHITECTURE.md, scripts/layer-baseline.txt and',
           '# scripts/layer-faces.txt; do not edit.']
    order = bottom_up(folders)
    uses = link_uses(folders, entries, baseline)
    out.append('set(KELB_LAYERS ' + ' '.join(order) + ')')
    # The longest folders first, so that the first prefix that fits is the
    # folder of a source.
    out.append('set(KELB_LAYERS_LONGEST_FIRST '
               + ' '.join(sorted(order, key=lambda f: (-f.count('/'), f))) + ')')
    out.append('set(KELB_LAYER_ENTRIES ' + ' '.join(entries) + ')')
    for unit in order + list(entries):
        out.append(f'set(KELB_LAYER_{unit}_LIBRARY {library(unit)})')
        out.append(f'set(KELB_LAYER_{unit}_USES ' + ' '.join(library(u) for u in uses[unit]) + ')')
        # The define of a folder whose face is done (an entry's folder's).
        folder = unit if unit in folders else entries[unit][0]
        out.append(f'set(KELB_LAYER_{unit}_DEFINES' + (f' {guard_define(folder)}' if folder in (faces or {}) else '')
                   + ')')
    return '\n'.join(out) + '\n'


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    with open(path + '.tmp', 'w') as f:
        f.write(text)
    os.replace(path + '.tmp', path)


def objects_of(build, unit):
    """The object files of the library of a folder or an entry, with those
    of its parts kept apart from it (<library>__<part>_objects: the data
    back-ends, which its archive holds and libKelb.so opens as modules)."""
    top = os.path.join(build, 'src', 'CMakeFiles')
    roots = [library(unit) + '_objects.dir']
    if os.path.isdir(top):
        roots += sorted(d for d in os.listdir(top)
                        if d.startswith(library(unit) + '__') and d.endswith('_objects.dir'))
    found = []
    for root in roots:
        for dirpath, _, names in os.walk(os.path.join(top, root)):
            found += [os.path.join(dirpath, n) for n in names if n.endswith('.o')]
    return sorted(found)


def symbols(paths, *flags):
    """The names the files define (nm --defined-only), one list per run."""
    out = subprocess.run(['nm', '--defined-only', *flags, *paths], capture_output=True, text=True,
                         check=True).stdout.splitlines()
    return [line.split(None, 2) for line in out]


def program_links(build):
    """{program: [folder libraries]} from the link lines of the build's
    unit programs (build.ninja), with what those libraries link in turn
    (the layers' include, for the closure)."""
    folders, entries = read_block(os.path.join(TOP, 'docs', 'ARCHITECTURE.md'))
    baseline = baseline_links(os.path.join(TOP, 'scripts', 'layer-baseline.txt'), folders, entries)
    names = {library(u): u for u in bottom_up(folders) + list(entries)}
    uses = {library(u): {library(v) for v in used}
            for u, used in link_uses(folders, entries, baseline).items()}
    # Which layer defines each external name, to tell what a program took
    # from the archives it names.
    # (strong definitions only: inline functions and template instances are
    # defined in many objects.)
    owner, shared = {}, set()
    for unit in list(folders) + list(entries):
        for parts in symbols(objects_of(build, unit), '-g'):
            if len(parts) == 3 and parts[1] in 'TDBR':
                if owner.setdefault(parts[2], unit) != unit:
                    shared.add(parts[2])
    for name in shared:
        del owner[name]
    order = list(names.values())
    programs = {}
    with open(os.path.join(build, 'build.ninja')) as f:
        text = f.read()
    for m in re.finditer(r'^build tests/unit/(unit_\w+)[ |][^\n]*?CXX_EXECUTABLE_LINKER__\S+ ([^\n]*)\n((?:  [^\n]*\n)*)',
                         text, re.M):
        named = set(re.findall(r'lib(kelb_\w+)\.a', m.group(2) + m.group(3)))
        if 'kelb_engine' in named:
            programs[m.group(1)] = ('all (the whole engine)', 'all')
            continue
        closure, todo = set(), [n for n in named if n in uses]
        while todo:
            lib = todo.pop()
            if lib not in closure:
                closure.add(lib)
                todo.extend(uses[lib])
        path = os.path.join(build, 'tests', 'unit', m.group(1))
        took = {owner[p[2]] for p in (symbols([path]) if os.path.exists(path) else []) if len(p) == 3 and p[2] in owner}
        programs[m.group(1)] = (' '.join(names[n] for n in sorted(closure, key=lambda n: order.index(names[n]))),
                                ' '.join(u for u in order if u in took) or '(not built)')
    return programs


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--cmake')
    p.add_argument('--links')
    p.add_argument('--rules', default=os.path.join(TOP, 'docs', 'ARCHITECTURE.md'))
    p.add_argument('--baseline', default=os.path.join(TOP, 'scripts', 'layer-baseline.txt'))
    p.add_argument('--faces', default=os.path.join(TOP, 'scripts', 'layer-faces.txt'))
    a = p.parse_args()
    if a.cmake:
        folders, entries = read_block(a.rules)
        write_if_changed(a.cmake, cmake_text(folders, entries, baseline_links(a.baseline, folders, entries),
                                             read_faces(a.faces)))
    elif a.links:
        programs = program_links(a.links)
        print(f'layering: the folder libraries each of the {len(programs)} unit programs links, '
              'and the folders whose objects it takes from them')
        for program, (linked, took) in sorted(programs.items()):
            print(f'  {program:40} links: {linked}')
            if took != 'all':
                print(f'  {"":40} takes: {took}')
    else:
        p.error('give --cmake OUT or --links BUILD')
    return 0


if __name__ == '__main__':
    sys.exit(main())
