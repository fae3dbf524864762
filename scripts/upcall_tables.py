"""The function-pointer tables of src/ (the *_hooks and *_services records)
found in the sources: their entries, where each is filled and called, and
the upcalls they make.  Used by scripts/check-layers.

A table is a struct named *hooks* or *services* with function-pointer
members.  It is reached by a global of its type, an accessor returning a
reference or pointer to it, or a variable of its type in a file (a local
alias, a copy handed to a setter, a file-static); a variable of a file
hides a global of the same name in that file.  An entry is filled where
it is assigned (x.entry = f, x->entry = f; never = nullptr, which switches
an entry off) or where a whole table is
initialised or assigned with a non-empty brace list; it is called at
x.entry(...) or x->entry(...).  An entry filled by folder A and called
from folder B that may not use A is an upcall B -> A.

The sources are read as text with comments, literals and preprocessor
lines blanked, so the scan is fast but not a compiler: a table reached
only through a pointer passed around, or filled through a macro, is missed.
"""
import bisect
import os
import re

TABLE_NAME = re.compile(r'hooks|services')
ENTRY = re.compile(r'\(\s*\*\s*(\w+)\s*\)\s*\(')
EMPTIED = re.compile(r'\s*(?:nullptr|NULL|0)\s*;')  # x.entry = nullptr switches an entry off
CONTROL = {'if', 'for', 'while', 'switch', 'catch', 'do', 'else', 'return'}


LEXEMES = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^[ \t]*#(?:\\\n|[^\n])*',
                     re.S | re.M)


def blank(text):
    """The text with comments, string and character literals and
    preprocessor lines replaced by spaces (quotes and line breaks kept)."""
    def spaces(m):
        t = m.group(0)
        if t[0] in '"\'':
            return t[0] + ' ' * (len(t) - 2) + t[-1]
        return re.sub(r'[^\n]', ' ', t)
    return LEXEMES.sub(spaces, text)


class Contexts:
    """Which function and struct each position of a blanked file is in."""

    def __init__(self, text):
        self.starts, self.frames = [0], [()]
        stack, stmt = [], 0
        for m in re.finditer(r'[;{}]', text):
            i, c = m.start(), m.group(0)
            if c == ';':
                stmt = i + 1
            elif c == '{':
                stack.append(self.kind(text[stmt:i].strip(), stack))
                self.mark(i, stack)
                stmt = i + 1
            elif c == '}':
                if stack:
                    stack.pop()
                self.mark(i, stack)
                stmt = i + 1

    @staticmethod
    def kind(header, stack):
        inside_code = any(k in ('func', 'block') for k, _ in stack)
        if re.search(r'\bnamespace\b', header) or re.fullmatch(r'extern\s*"\s*"', header):
            return ('ns', '')
        m = re.search(r'(\w+)\s*=\s*\[[^\]]*\]\s*(?:\([^{}]*\))?$', header)
        if m and not inside_code:  # an immediately called lambda initialising a file-level object
            return ('func', '=' + m.group(1))
        m = re.match(r'(?:template\s*<.*>\s*)?(?:struct|class|union)\s+(\w+)[^(]*$', header, re.S)
        if m and not inside_code:
            return ('type', m.group(1))
        m = re.search(r'(~?\w+)\s*\([^{}]*\)\s*(?:const|noexcept|override|final|->[^{}]*)*\s*'
                      r'(?::[^{};]*)?$', header, re.S)
        if m and not inside_code and m.group(1) not in CONTROL and '=' not in header.split('(')[0]:
            return ('func', m.group(1))
        return ('block', '')

    def mark(self, i, stack):
        self.starts.append(i)
        self.frames.append(tuple(stack))

    def at(self, pos):
        return self.frames[bisect.bisect_right(self.starts, pos) - 1]

    def function(self, pos):
        """(function, struct it is a member of) around pos, or (None, None)."""
        frame = self.at(pos)
        for depth, (k, name) in enumerate(frame):
            if k == 'func':
                owner = [n for kk, n in frame[:depth] if kk == 'type']
                return name, owner[-1] if owner else None
        return None, None


def read_sources(src, folders):
    files = {}
    for folder in sorted(folders):
        for dirpath, dirs, names in os.walk(os.path.join(src, folder)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(('.cc', '.h', '.c')):
                    path = os.path.join(dirpath, name)
                    with open(path, errors='replace') as f:
                        files[os.path.relpath(path, src)] = blank(f.read())
    return files


def find_tables(files):
    """{struct name: (header, [entries])}"""
    tables = {}
    for rel, text in files.items():
        if not rel.endswith('.h'):
            continue
        for m in re.finditer(r'\bstruct\s+(\w+)\s*\{', text):
            if not TABLE_NAME.search(m.group(1)):
                continue
            depth, j = 0, m.end() - 1
            while j < len(text):
                depth += {'{': 1, '}': -1}.get(text[j], 0)
                if depth == 0:
                    break
                j += 1
            entries = ENTRY.findall(text[m.end():j])
            if entries:
                tables[m.group(1)] = (rel, entries)
    return tables


def top_level_items(body):
    items, depth, start = [], 0, 0
    for i, c in enumerate(body):
        if c in '({[':
            depth += 1
        elif c in ')}]':
            depth -= 1
        elif c == ',' and depth == 0:
            items.append(body[start:i])
            start = i + 1
    items.append(body[start:])
    return [x.strip() for x in items if x.strip()]


def brace_body(text, open_pos):
    depth = 0
    for j in range(open_pos, len(text)):
        depth += {'{': 1, '}': -1}.get(text[j], 0)
        if depth == 0:
            return text[open_pos + 1:j]
    return ''


def filled_by_list(body, entries):
    items = top_level_items(body)
    named = [re.match(r'\.(\w+)\s*=', x) for x in items]
    if items and all(named):
        return [m.group(1) for m in named if m.group(1) in entries]
    return entries[:len(items)]


class Analysis:
    def __init__(self, src, folders):
        self.files = read_sources(src, folders)
        self.tables = find_tables(self.files)
        self.contexts = {}
        self.fills = []      # (table, entry, file, function, struct, position)
        self.calls = []      # (table, entry, file)
        self.setters = {}    # setter function -> table
        self.installs = []   # (table, file, function, struct, setter, argument)
        self.shadows = []    # (file, name, its table, the global's table)
        self.access = {}     # global name or 'fn()' -> table
        self.scan()

    def context(self, rel):
        if rel not in self.contexts:
            self.contexts[rel] = Contexts(self.files[rel])
        return self.contexts[rel]

    def scan(self):
        names = '|'.join(map(re.escape, self.tables))
        if not names:
            return
        typ = rf'(?:const\s+)?\b({names})\b'
        for text in self.files.values():
            for m in re.finditer(rf'\bextern\s+{typ}\s+(\w+)\s*;', text):
                self.access[m.group(2)] = m.group(1)
            for m in re.finditer(rf'{typ}\s*[&*]\s*(\w+)\s*\(\s*\)', text):
                self.access[m.group(2) + '()'] = m.group(1)
            for m in re.finditer(rf'(\w+)\s*\(\s*const\s+({names})\s*\*\s*\w*\s*\)', text):
                self.setters[m.group(1)] = m.group(2)
        for rel, text in self.files.items():
            self.scan_file(rel, text, names, typ)

    def scan_file(self, rel, text, names, typ):
        local = {}
        for m in re.finditer(rf'(?:static\s+)?{typ}\s*[*&]?\s*(\w+)\s*(?=[=;{{,)\[])', text):
            table, var = m.group(1), m.group(2)
            if var in self.setters or var in names.split('|'):
                continue
            local[var] = table
            other = self.access.get(var)
            if other and other != table:
                self.shadows.append((rel, var, table, other))
            # A table defined with its entries: T name{f, g} or T name = {f, g}.
            brace = text.find('{', m.end()) if re.match(r'\s*=?\s*\{', text[m.end():]) else -1
            if brace >= 0:
                self.add_fills(table, filled_by_list(brace_body(text, brace), self.tables[table][1]),
                               rel, m.start())
        reach = dict(self.access)
        for var in local:
            reach.pop(var + '()', None)
        reach.update(local)
        for name, table in reach.items():
            if name.rstrip('()') not in text:
                continue
            entries = self.tables[table][1]
            pat = re.escape(name[:-2]) + r'\s*\(\s*\)' if name.endswith('()') else re.escape(name)
            pat = rf'(?<![\w.>])(?:\*\s*)?{pat}'
            for m in re.finditer(rf'{pat}\s*(?:\.|->)\s*(\w+)\s*(=(?!=)|\()', text):
                if m.group(1) not in entries:
                    continue
                if m.group(2) == '(':
                    self.calls.append((table, m.group(1), rel))
                elif not EMPTIED.match(text, m.end()):
                    self.add_fills(table, [m.group(1)], rel, m.start())
            for m in re.finditer(rf'{pat}\s*=(?!=)\s*(?:{re.escape(table)}\s*)?\{{', text):
                self.add_fills(table, filled_by_list(brace_body(text, m.end() - 1), entries),
                               rel, m.start())
        for setter in self.setters:
            if setter not in text:
                continue
            for m in re.finditer(rf'(?<![\w.>]){re.escape(setter)}\s*\(\s*&?\s*(\w+)', text):
                fn, owner = self.context(rel).function(m.start())
                if fn and fn != setter:
                    self.installs.append((self.setters[setter], rel, fn, owner, setter, m.group(1)))

    def add_fills(self, table, entries, rel, pos):
        fn, owner = self.context(rel).function(pos)
        for e in entries:
            self.fills.append((table, e, rel, fn, owner, pos))

    def callers(self, function):
        """(file, function) of each call of function outside its own body."""
        found = []
        for rel, text in self.files.items():
            if function not in text:
                continue
            for m in re.finditer(rf'(?<![\w.>:]){re.escape(function)}\s*\(', text):
                fn, _ = self.context(rel).function(m.start())
                if fn and fn != function:
                    found.append((rel, fn))
        return sorted(set(found))

    def installers(self, table):
        """[(file, how)] of the table: where its entries are filled in code,
        and where a table filled at file level is handed over."""
        result = set()
        handed = {(r, arg) for t, r, fn, o, s, arg in self.installs if t == table}
        for t, e, rel, fn, owner, _ in self.fills:
            if t != table:
                continue
            if fn is None:
                if not any(r == rel for r, _ in handed):
                    result.add((rel, 'a table initialised at file level'))
                continue
            result.add((rel, self.how(rel, fn, owner)))
        for t, rel, fn, owner, setter, arg in self.installs:
            if t == table and not any(f[2] == rel and f[3] == fn for f in self.fills if f[0] == t):
                result.add((rel, f'{setter}() with a file-level table, ' + self.how(rel, fn, owner)))
        return sorted(result)

    def how(self, rel, fn, owner):
        if owner and fn == owner:
            return f'the static constructor of {owner}'
        if fn.startswith('='):
            return f'the static initialiser of {fn[1:]}'
        callers = self.callers(fn)
        where = ', '.join(f'{c}() ({r})' for r, c in callers) if callers else 'no caller found'
        return f'{fn}(), called from {where}'
