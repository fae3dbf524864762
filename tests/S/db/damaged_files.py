#!/usr/bin/python3
"""Damaged object files in the working data and a damaged __Objects index.

Usage: damaged_files.py kelb home   (run under run-isolated: S_PROJ is the
project of its own)

Object files are made here byte by byte in the engine's format (version 3,
little-endian, 4-byte longs) and then damaged: empty, a short header, a
header that is not "S V", the deleted marker, an image cut short inside
each item the reader reads, and lists nested deeper than a stored object
can be.  A session reads each with get, exists and a look-up of the name
on the search list, and every message is compared with the one the reader
gives for that damage.  A chapter whose __Objects index is not an S
object, is in the other byte order or is cut short is refused by attach
with its message.  Nothing brings the session down, and the undamaged
objects beside them read as written.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

kelb, home = sys.argv[1], sys.argv[2]
project = os.environ['S_PROJ']
data = os.path.join(project, '.Data')
os.makedirs(data, exist_ok=True)
failures = []

HEADER = b'\0S V4-M\3'


def word(n):
    return struct.pack('<I', n)


def pad(image, k=4):
    return image + b'\0' * (-len(image) % k)


def head(class_name, mode, length):
    """The image up to its values, with the offsets where each item starts."""
    items = {}
    image = HEADER
    items['class length'] = len(image)
    image += word(len(class_name) + 1)
    items["object's class"] = len(image)
    image = pad(image + class_name.encode() + b'\0')
    items['mode'] = len(image)
    image += word(mode)
    items['length'] = len(image)
    image += word(length)
    return image, items


def integers(values):
    image, items = head('integer', 2, len(values))
    items['data values'] = len(image)
    return image + b''.join(word(v) for v in values), items


def characters(texts):
    image, items = head('character', 5, len(texts))
    block = b''.join(t.encode() + b'\0' for t in texts)
    items['string lengths'] = len(image)
    image += word(len(block))
    items['character data'] = len(image)
    return image + block, items


def name(text):
    image, items = head('name', 257, 0)
    items['name length'] = len(image)
    image += word(len(text) + 1)
    items['name data'] = len(image)
    return image + text.encode() + b'\0', items


def integer_list(named):
    """A list of integer vectors (name, values), each after the list's parts."""
    image, items = head('list', 6, len(named))
    classes = b'integer\0' * len(named)
    names = b''.join(n.encode() + b'\0' for n, _ in named)
    items['class lengths'] = len(image)
    image += word(len(classes))
    items['component classes'] = len(image)
    image += classes
    items['name lengths'] = len(image)
    image += word(len(names))
    items['component names'] = len(image)
    image += names
    items['modes'] = len(image)
    image += b''.join(word(2) for _ in named)
    items['lengths'] = len(image)
    image += b''.join(word(len(v)) for _, v in named)
    items['value ptrs'] = len(image)
    # Each component's values on a 4-byte boundary, as the writer puts them.
    at = len(image) + 4 * len(named)
    at += -at % 4
    offsets, values = [], b''
    for _, v in named:
        offsets.append(at + len(values))
        values += b''.join(word(x) for x in v)
    image += b''.join(word(o) for o in offsets)
    return pad(image) + values, items


def nested(lists):
    """A list holding a list ... holding an empty list: `lists` of them
    not empty, each one level deeper than the one that holds it."""
    image, _ = head('list', 6, 1)
    for i in range(lists):
        # The values part of a list of one list (no component names).
        length = 1 if i < lists - 1 else 0
        image += word(5) + b'list\0' + word(0) + word(6) + word(length) + word(len(image) + 25)
    return image


def reading(item, obj):
    return 'Error in reading: "%s" (object or file %s)' % (item, obj)


# name -> (bytes, the message a read of it gives)
cases = {}
cases['empty'] = (b'', 'Not an S object: %s/empty')
cases['short'] = (HEADER[:5], reading('data_header', 'short'))
cases['header'] = (b'\0S X4-M\3' + integers([1])[0][8:], 'Not an S object: %s/header')
cases['deleted'] = (b'\0S DELE\1' + integers([1])[0][8:], 'apparently deleted S object: %s/deleted')
# Each item cut short, in the first kind of image that has it, and the item
# the reader reports: a text is refused by the total before it when the
# file cannot hold that many bytes, and a list's parts by the room its
# components need.
REPORTED = {"object's class": 'class length', 'character data': 'string lengths', 'name data': 'name length',
            'class lengths': 'modes', 'component classes': 'modes', 'name lengths': 'modes',
            'component names': 'name lengths'}
HEADER_ITEMS = ('class length', "object's class", 'mode', 'length')
exists_said = {}
seen = set()
for build, sample in ((integers, [1, 2, 3]), (characters, ['ab', 'c']), (name, 'abc'),
                      (integer_list, [('a', [1, 2]), ('b', [3])])):
    image, items = build(sample)
    for item, at in items.items():
        if item in seen:
            continue
        seen.add(item)
        # Short and in lower case: a longer name or a capital letter takes
        # a special file name.
        key = 'cut%02d' % len(seen)
        # Cut one byte into the item.
        cases[key] = (image[:at + 1], reading(REPORTED.get(item, item), key))
        # exists reads the header: a cut in it is reported, a cut after it
        # is not seen.
        exists_said[key] = cases[key][1] if item in HEADER_ITEMS else 'value T'
# A list without the class names of its components.
image, items = integer_list([('a', [1, 2]), ('b', [3])])
cases['noclass'] = (image[:items['class lengths']] + word(0) + b'\0' * 40, reading('class lengths', 'noclass'))
cases['deep'] = (nested(5001), 'Not an S object: components nested more than 5000 deep (object or file deep)')
# As deep as a stored object may be.
cases['deepok'] = (nested(5000), 'value')
exists_said.update(empty='value F', header='value F', deleted='value F', short=cases['short'][1])

for key, (image, _) in cases.items():
    with open(os.path.join(data, key), 'wb') as f:
        f.write(image)
# Whole objects beside them.
for key, image in (('goodint', integers([7, 8])[0]), ('goodlist', integer_list([('x', [5])])[0])):
    with open(os.path.join(data, key), 'wb') as f:
        f.write(image)

# Chapters with a damaged __Objects index.
chapters = {}
work = tempfile.mkdtemp(dir=project)
for key, image in (('badObjects', b'not an object file at all, long enough to be mapped'),
                   ('swappedObjects', b'\0S V4-M\3' + struct.pack('>I', 8) + b'integer\0' + struct.pack('>II', 2, 3)
                    + struct.pack('>III', 1, 0, 0)),
                   ('cutObjects', integers([1, 0, 0, 0])[0][:20])):
    chapter = os.path.join(work, key)
    os.makedirs(os.path.join(chapter, '.Data'))
    with open(os.path.join(chapter, '.Data', '__Objects'), 'wb') as f:
        f.write(image)
    chapters[key] = chapter

program = ['one <- function(expr) { r <- try(expr, silent = T)',
           '  if(inherits(r, "Error") || inherits(r, "try-error")) gsub("\\n", " ", as.character(r))',
           '  else paste("value", paste(format(unlist(r)), collapse = " ")) }']
for key in cases:
    program.append('cat("%s", "get", one(get("%s")), "\\n", sep = "|")' % (key, key))
    program.append('cat("%s", "exists", one(exists("%s")), "\\n", sep = "|")' % (key, key))
    program.append('cat("%s", "lookup", one(%s), "\\n", sep = "|")' % (key, key))
for key in ('goodint', 'goodlist'):
    program.append('cat("%s", "get", one(get("%s")), "\\n", sep = "|")' % (key, key))
for key, chapter in chapters.items():
    program.append('cat("%s", "attach", one(attach("%s")), "\\n", sep = "|")' % (key, chapter))
program.append('cat("done\\n")')
script = os.path.join(work, 'read.S')
with open(script, 'w') as f:
    f.write('\n'.join(program) + '\n')
env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work)


def message_of(said):
    """The message of a refusal without its quotes and its "Problem in ...: "
    (a value is kept as it is)."""
    if said.startswith('"') and said.endswith('"'):
        said = said[1:-1].replace('\\"', '"')
    return re.sub(r'^Problem( in .*?)?: ', '', said)


lines = {}
for line in run.stdout.splitlines():
    parts = line.split('|')
    if len(parts) >= 3:
        lines[(parts[0], parts[1])] = message_of('|'.join(parts[2:-1]).strip())
if run.returncode != 0 or 'done' not in run.stdout:
    failures.append('the session did not end well (status %d):\n%s%s' % (run.returncode, run.stdout, run.stderr))


def expect(key, how, want):
    got = lines.get((key, how))
    if got != want:
        failures.append('%s by %s: %r, not %r' % (key, how, got, want))


for key, (_, message) in cases.items():
    message = message.replace('%s', data)
    expect(key, 'get', message)
    expect(key, 'lookup', message)
    expect(key, 'exists', exists_said.get(key, 'value T'))
expect('goodint', 'get', 'value 7 8')
expect('goodlist', 'get', 'value 5')
refused = {'badObjects': 'Not an S object: @', 'cutObjects': 'Not an S object: @',
           'swappedObjects': 'Cannot attach database because file "@" has wrong byte order'}
for key, chapter in chapters.items():
    expect(key, 'attach', refused[key].replace('@', os.path.join(chapter, '.Data', '__Objects')))

if failures:
    sys.exit('\n'.join(failures))
print('1 passed, 0 failed')
