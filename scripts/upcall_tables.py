"""The function-pointer tables of src/ (the *_hooks and *_services records)
found in the sources: their entries, where each is filled and called, and
the upcalls they make; and every function-pointer member of any record
(Pointers, below).  Used by scripts/check-layers.

One table is declared for the upcalls, TABLE in HEADER below; check-layers
takes any other record that this module finds to be a table for a second
table (a failure) and scans its members as plain pointers.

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
import collections
import os
import re

# The one declared upcall table and the header that declares it (src/-relative).
TABLE = 's_upcalls'
HEADER = 'core/core.h'

TABLE_NAME = re.compile(r'hooks|services|upcalls')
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
            entries = ENTRY.findall(text[m.end():matching(text, m.end() - 1)])
            if entries:
                tables[m.group(1)] = (rel, entries)
    return tables


def matching(text, i):
    """The position of the bracket that closes the one at i (the end of the
    text when none does)."""
    opening = text[i]
    closing, depth = {'(': ')', '{': '}', '[': ']'}[opening], 0
    for j in range(i, len(text)):
        depth += 1 if text[j] == opening else -1 if text[j] == closing else 0
        if depth == 0:
            return j
    return len(text)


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


# ---- every function-pointer member ------------------------------------------
#
# Beside the tables, any struct or class member of function-pointer type can
# carry an upcall: a record of one folder whose pointer another folder fills.
# A member is of function-pointer type when it is declared R (*name)(...) or
# R (*name[N])(...), with a typedef or using name of a pointer type, as a
# pointer to a function type, or as a std::function.  A member is filled at
# x.name = f, x->name = f, x.name[i] = f, by a designated initialiser
# {.name = f} and by a default member initialiser; a setter that stores its
# parameter (x.name = parameter) is filled by the setter's callers.  It is
# called at x.name(...), x->name[i](...), (*x.name)(...) and, inside its own
# struct, name(...).  Member names repeat (get, open, step ...), so an access
# counts for a struct when its receiver (x above) is declared of that struct's
# type in the file or in a header (a variable, a member, an accessor's return
# type); a receiver of unknown type (auto, a template parameter) counts only
# when no other struct has a member of that name.  A pointer copied out of
# its record and called elsewhere, or filled by a positional brace list, is
# missed.

POINTER_TYPEDEF = re.compile(r'\btypedef\b[^;{}]*?\(\s*\*\s*(\w+)\s*\)\s*\(')
POINTER_USING = re.compile(r'\busing\s+(\w+)\s*=\s*(?:[^;{}]*?\(\s*\*\s*\)\s*\(|std::function\s*<)')
FUNCTION_USING = re.compile(r'\busing\s+(\w+)\s*=\s*[\w:\s*&<>]+?\(\s*(?!\*)[^;{}]*\)\s*;')
DIRECT_POINTER = re.compile(r'\(\s*\*\s*(\w+)\s*(?:\[[^\]]*\]\s*)*\)\s*\(|[()]')
ACCESS_LABEL = re.compile(r'^\s*(?:(?:public|private|protected)\s*:\s*)+')
STRUCT_HEAD = re.compile(r'\b(struct|class|union)\s+(\w+)\s*(?:final\s*)?(?::[^;{}()]*)?\{')
# Member functions of the standard library's types, which share names with
# pointer members (v.get(i), f.open(path)): a receiver of unknown type
# calling one of them is not taken for a pointer.
STD_MEMBERS = {'get', 'put', 'open', 'close', 'read', 'write', 'compare', 'find', 'free', 'reset', 'release',
               'values', 'value', 'data', 'size', 'begin', 'end', 'clear', 'insert', 'erase', 'swap', 'at',
               'front', 'back', 'count', 'empty', 'str', 'c_str', 'flush', 'seek', 'step', 'finish'}


def pointer_aliases(files, context):
    """(names of function-pointer types, names of function types) declared
    outside function bodies."""
    pointers, functions = set(), set()
    for rel, text in files.items():
        for pattern, into in ((POINTER_TYPEDEF, pointers), (POINTER_USING, pointers), (FUNCTION_USING, functions)):
            for m in pattern.finditer(text):
                if m.group(1) in text and context(rel).function(m.start())[0] is None:
                    into.add(m.group(1))
    return pointers, functions


def member_statements(body):
    """(offset, text) of each declaration at the top level of a struct body;
    a member function's body is left out (its text ends in "{}") and a
    nested record's body kept out of the statement's splitting."""
    out, depth, start, i = [], 0, 0, 0
    while i < len(body):
        c = body[i]
        if c in '([':
            depth += 1
        elif c in ')]':
            depth -= 1
        elif c == '{':
            d, j = 0, i
            while j < len(body):
                d += {'{': 1, '}': -1}.get(body[j], 0)
                if d == 0:
                    break
                j += 1
            head = body[start:i]
            if depth == 0 and re.search(r'\)\s*(?:const|noexcept|override|final|\s)*(?:->[^{]*)?(?::[^{;]*)?$', head) \
                    and not re.search(r'=\s*$', head):
                out.append((start, head + '{}'))
                start = j + 1
            i = j + 1
            continue
        elif c == ';' and depth == 0:
            out.append((start, body[start:i]))
            start = i + 1
        i += 1
    return out


def declared_members(statement, pointers, functions):
    """([(member, default initialiser or '')] of function-pointer type,
    [other member names]) that one member declaration declares; a member
    function's name counts among the others, marked by a trailing "()"."""
    s = re.sub(r'\[\[[^\]]*\]\]', ' ', ACCESS_LABEL.sub('', statement)).strip()
    if not s or re.match(r'(?:typedef|using|friend|static_assert|enum)\b', s) or \
            re.match(r'(?:struct|class|union)\b[^;]*\{', s):
        return [], []
    found, depth = [], 0
    for m in DIRECT_POINTER.finditer(s):
        if m.group(1) is not None:
            if depth == 0:
                init = re.match(r'[^=;]*?\)\s*=\s*([^;]*)$', s[m.end():], re.S)
                found.append((m.group(1), init.group(1).strip() if init else ''))
            depth += 1
        else:
            depth += 1 if m.group(0) == '(' else -1
    if found:
        return found, []
    head = re.sub(r'^(?:(?:static|const|mutable|inline|constexpr|volatile|template\s*<[^<>]*>)\s*)*', '', s)
    m = re.match(r'(?:::)?((?:\w+::)*)(\w+)\s*(<.*>)?\s*(.*)$', head, re.S)
    if not m:
        return [], []
    scope, typ, rest = m.group(1), m.group(2), m.group(4)
    std_function = typ == 'function' and scope == 'std::'
    if m.group(3) and not std_function:
        typ = ''
    plain = re.match(r'.*?(~?\w+)\s*\(', rest, re.S)
    if plain:  # a member function: its name is still a member name
        return [], [plain.group(1) + '()']
    names = []
    for d in top_level_items(re.sub(r'=[^,]*', '', rest)):
        dm = re.match(r'(?:const\s*)?(\*?)\s*(?:const\s+)?(\w+)', d.strip())
        if not dm:
            continue
        if std_function or typ in pointers or (typ in functions and dm.group(1)):
            found.append((dm.group(2), ''))
        else:
            names.append(dm.group(2))
    return found, names


def parameters(text, fn, pos):
    """The parameter names of the last definition of fn before pos (the one
    that holds it)."""
    names = set()
    for m in re.finditer(rf'(?<![\w.>]){re.escape(fn)}\s*\(', text[:pos]):
        j = matching(text, m.end() - 1)
        if not re.match(r'\s*(?:const|noexcept|override|\s)*(?:->[^{;]*)?\{', text[j + 1:]):
            continue
        names = set()
        for item in top_level_items(text[m.end():j]):
            p = re.search(r'\(\s*\*\s*(\w+)\s*\)', item) or \
                re.search(r'(\w+)\s*(?:\[[^\]]*\]\s*)?$', item.split('=')[0])
            if p:
                names.add(p.group(1))
    return names


NOT_TYPES = {'return', 'else', 'case', 'delete', 'new', 'throw', 'goto', 'do', 'sizeof', 'typename', 'struct',
             'class', 'union', 'enum', 'const', 'static', 'operator', 'co_return', 'using', 'namespace'}
DECLARATION = re.compile(r'\b(\w+)\s*(<[^;{}()]*>)?\s*(?:const\s*)?(?:[*&]\s*)*(?:const\s+)?\b(\w+)\s*(?=[;=,)\[{:])')


class Pointers:
    """The function-pointer members of src/, where each is filled and called."""

    def __init__(self, analysis):
        self.analysis = a = analysis
        pointers, functions = pointer_aliases(a.files, a.context)
        self.members = {}                                  # (struct, member) -> header
        self.order = {}        # struct of a header -> [(data member, is a pointer)]
        self.local_order = {}  # (file, struct of that file) -> the same
        self.named = collections.defaultdict(set)          # member name -> structs with a member of it
        self.pointer_named = collections.defaultdict(set)  # ... with a pointer member of it
        self.bodies = collections.defaultdict(list)        # file -> [(struct, start, end)]
        self.fills = []    # (struct, member, filling file, file of the fill, how)
        self.calls = []    # (struct, member, file)
        self.unresolved = 0  # accesses whose receiver's type was not found
        defaults = []
        for rel, text in a.files.items():
            for m in STRUCT_HEAD.finditer(text):
                if re.search(r'\benum\s*$', text[max(0, m.start() - 12):m.start()]):
                    continue
                struct, body = m.group(2), brace_body(text, m.end() - 1)
                self.bodies[rel].append((struct, m.end(), m.end() + len(body)))
                order = []
                for _, statement in member_statements(body):
                    found, others = declared_members(statement, pointers, functions)
                    static = re.match(r'\s*(?:(?:public|private|protected)\s*:\s*)*static\b', statement)
                    for name, init in found:
                        self.members.setdefault((struct, name), rel)
                        self.named[name].add(struct)
                        self.pointer_named[name].add(struct)
                        if not static:
                            order.append((name, True))
                        if init and not re.fullmatch(r'nullptr|NULL|0|\{\s*\}', init):
                            defaults.append((struct, name, rel))
                    for name in others:
                        self.named[name.rstrip('()')].add(struct)
                        if not static and not name.endswith('()'):
                            order.append((name, False))
                if rel.endswith('.h'):
                    self.order.setdefault(struct, order)
                else:
                    self.local_order[rel, struct] = order
        self.structs = set(self.order) | {s for _, s in self.local_order}
        self.returns = collections.defaultdict(set)   # function -> struct types it returns
        self.header_decls = collections.defaultdict(set)
        self.file_decls = {}
        for rel, text in a.files.items():
            for m in re.finditer(r'KELB_STATE_ACCESSOR\s*\(\s*(\w+)\s*,\s*\w+\s*,\s*(\w+)\s*\)', text):
                self.returns[m.group(2)].add(m.group(1))
            for m in re.finditer(r'\b(\w+)\s*(?:const\s*)?(?:[&*]+\s*|\s)\s*(\w+)\s*\(', text):
                if m.group(1) in self.structs:
                    self.returns[m.group(2)].add(m.group(1))
            if rel.endswith('.h'):
                decls = self.file_decls[rel] = self.declarations(text)
                for var, found in decls.items():
                    for _, types in found:
                        self.header_decls[var] |= types
        for struct, name, rel in defaults:
            self.fills.append((struct, name, rel, rel, 'a default member initialiser'))
        self.with_pointers = None  # the structs of headers with pointer members
        self.access = None         # x.member and x->member of any pointer member
        self.pointer_structs = {s for s, _ in self.members}
        self.accessors = {}  # function returning a member (or its address) -> (structs, member)
        for rel, text in a.files.items():
            self.scan_file(rel, text)
        for rel, text in a.files.items():
            self.scan_accessors(rel, text)
            self.scan_brace_lists(rel, text)

    def declarations(self, text):
        """{variable: [(position, the type words it is declared with)]} of a file."""
        found = collections.defaultdict(list)
        for m in DECLARATION.finditer(text):
            typ, args, var = m.groups()
            if typ in NOT_TYPES or var in NOT_TYPES:
                continue
            inner = set(re.findall(r'\w+', args or '')) & self.structs
            found[var].append((m.start(), inner if inner else {typ}))
        return found

    def receiver_types(self, rel, text, pos):
        """The type words of the expression before the . or -> at pos."""
        j = pos - 1
        while j >= 0 and text[j].isspace():
            j -= 1
        if j >= 0 and text[j] in '{,':   # a designated initialiser: the braces' type
            depth = 0
            while j >= 0:
                depth += {'}': 1, '{': -1}.get(text[j], 0)
                if depth < 0:
                    break
                j -= 1
            m = re.search(r'(\w+)\s*(\w+)?\s*(?:\[[^\]]*\]\s*)?=?\s*$', text[max(0, j - 200):j])
            if not m:
                return set()
            return {m.group(2) if m.group(1) in NOT_TYPES and m.group(2) else m.group(1)}
        kind = 'name'
        if j >= 0 and text[j] in ')]':
            close, opening, depth = text[j], '(' if text[j] == ')' else '[', 0
            while j >= 0:
                depth += 1 if text[j] == close else -1 if text[j] == opening else 0
                if depth == 0:
                    break
                j -= 1
            kind = 'call' if close == ')' else 'index'
            j -= 1
            while j >= 0 and text[j].isspace():
                j -= 1
        end = j + 1
        while j >= 0 and (text[j].isalnum() or text[j] == '_'):
            j -= 1
        name = text[j + 1:end]
        if not name:
            return set()
        if name == 'this':
            _, owner = self.analysis.context(rel).function(pos)
            return {owner} if owner else set()
        if kind == 'call':
            return set(self.returns.get(name, ()))
        # The nearest declaration before the use, else one after it (a
        # member declared below its use), else a header's.
        if rel not in self.file_decls:
            self.file_decls[rel] = self.declarations(text)
        found = self.file_decls[rel].get(name, ())
        before = [types for at, types in found if at < pos]
        if before:
            return set(before[-1])
        if found:
            return set().union(*(types for _, types in found))
        return set(self.header_decls.get(name, ()))

    def structs_of(self, rel, text, pos, member):
        """The structs with the pointer member whose access is at pos."""
        candidates = self.pointer_named[member]
        types = self.receiver_types(rel, text, pos)
        if types & candidates:
            return types & candidates
        if types - {'auto'}:
            return set()
        if len(self.named[member]) == 1 and member not in STD_MEMBERS:
            return set(candidates)
        self.unresolved += 1
        return set()

    def scan_file(self, rel, text):
        if self.access is None:
            names = '|'.join(sorted(self.pointer_named, key=len, reverse=True))
            self.access = re.compile(rf'(\.|->)\s*({names})\b\s*(?:\[[^\]]*\]\s*)?(=(?!=)|\(|\)\s*\(|;)')
        for m in self.access.finditer(text):
            member = m.group(2)
            structs = self.structs_of(rel, text, m.start(), member)
            if not structs:
                continue
            if m.group(3) == ';':
                self.copied(structs, member, rel, text, m.start())
            elif m.group(3) != '=':
                self.calls += [(s, member, rel) for s in structs]
            elif not EMPTIED.match(text, m.end()):
                self.filled(structs, member, rel, text, m)
        for struct, start, end in self.bodies.get(rel, ()):
            for member in {m for s, m in self.members if s == struct} if struct in self.pointer_structs else ():
                for m in re.finditer(rf'(?<![\w.>:*]){member}\s*\(', text[start:end]):
                    self.calls.append((struct, member, rel))

    def copied(self, structs, member, rel, text, pos):
        """A member read whole (x.member;): returned by an accessor, or
        copied into a local that the function then calls."""
        line = text[text.rfind('\n', 0, pos) + 1:pos]
        fn, _ = self.analysis.context(rel).function(pos)
        if re.search(r'\breturn\s*&?\s*[\w.>()\[\]-]*$', line) and fn:
            self.accessors[fn] = (structs, member)
            return
        m = re.search(r'(?:(\w+)|\(\s*\*\s*(\w+)\s*\)\s*\([^()]*\))\s*=\s*[\w.>()\[\]-]*$', line)
        if not m or not fn:
            return
        rest, local = text[pos:], m.group(1) or m.group(2)
        for c in re.finditer(rf'(?<![\w.>]){re.escape(local)}\s*\(', rest):
            if self.analysis.context(rel).function(pos + c.start())[0] == fn:
                self.calls += [(s, member, rel) for s in structs]
                return

    def filled(self, structs, member, rel, text, m):
        for filler, how in self.fillers(rel, text, m):
            self.fills += [(s, member, filler, rel, how) for s in structs]

    def fillers(self, rel, text, m):
        """(file, how) of who fills at the assignment m: its own file, or the
        callers of a setter that stores its parameter."""
        fn, _ = self.analysis.context(rel).function(m.start())
        value = re.match(r'\s*&?\s*(\w+)\s*[;,)]', text[m.end():])
        if fn and value and value.group(1) in parameters(text, fn, m.start()):
            return [(r, f'{fn}() called from {c}()') for r, c in self.analysis.callers(fn)]
        return [(rel, f'{fn}()' if fn else 'at file level')]

    def scan_accessors(self, rel, text):
        """fn()(...) calls and fn() = f fills through an accessor of a member."""
        for fn, (structs, member) in self.accessors.items():
            if fn not in text:
                continue
            for m in re.finditer(rf'(?<![\w.>:])(\(\s*\*\s*)?{re.escape(fn)}\s*\(\s*\)\s*(\)\s*)?(\(|=(?!=))', text):
                if self.analysis.context(rel).function(m.start())[0] == fn:
                    continue
                if m.group(3) == '(':
                    self.calls += [(s, member, rel) for s in structs]
                elif not EMPTIED.match(text, m.end()):
                    self.filled(structs, member, rel, text, m)

    def scan_brace_lists(self, rel, text):
        """Positional fills: S x{f, g}, S x = {f, g}, S{f, g}, return {f, g}
        in a function returning S, and the rows of an array of S."""
        if self.with_pointers is None:
            self.with_pointers = {s for s, order in self.order.items() if any(p for _, p in order)}
        orders = {s: self.order[s] for s in self.with_pointers if s in text}
        orders.update({s: order for (r, s), order in self.local_order.items()
                       if r == rel and any(p for _, p in order)})
        with_pointers = set(orders)
        if not with_pointers:
            return
        names = '|'.join(sorted(with_pointers))
        heads = rf'(?<![\w:])(?<!struct )(?<!class )(?<!union )({names})\b\s*(?:\w+\s*(\[[^\]]*\])?\s*=?\s*)?\{{'
        for m in re.finditer(heads, text):
            fn, _ = self.analysis.context(rel).function(m.start())
            self.positional(orders[m.group(1)], bool(m.group(2)), m.group(1), rel, fn, brace_body(text, m.end() - 1))
        for m in re.finditer(r'\breturn\s*\{', text):
            fn, _ = self.analysis.context(rel).function(m.start())
            for struct in self.returns.get(fn, set()) & with_pointers:
                self.positional(orders[struct], False, struct, rel, fn, brace_body(text, m.end() - 1))

    def positional(self, order, rows, struct, rel, fn, body):
        items = top_level_items(body)
        if rows:
            for item in items:
                if item.startswith('{'):
                    self.positional(order, False, struct, rel, fn, item[1:-1])
            return
        if not items or all(re.match(r'\.\w+\s*=', x) for x in items):
            return
        for (name, pointer), item in zip(order, items):
            if pointer and not re.fullmatch(r'nullptr|NULL|0|\{\s*\}', item):
                self.fills.append((struct, name, rel, rel, f'{fn}()' if fn else 'a brace list'))
