#!/usr/bin/env python3
"""Finds file-local names that two files of a test program share, which stop its batches
(unity build) from compiling: all of the program's files are compiled as one file, syntax
only, and the compiler's errors are printed.

    tests/support/unityClashes.py <build folder> <program>...

The build folder's compile_commands.json names the program's files, or its batches, whose
files are read from them."""
import json
import re
import shlex
import subprocess
import sys
import tempfile


def sources_and_command(commands, program):
    entries = [e for e in commands if '/%s.dir/' % program in e['command']]
    if not entries:
        sys.exit('%s: no files in compile_commands.json' % program)
    # In a unity build the files compiled alone are kept out of the batches on purpose.
    batches = [e for e in entries if re.search(r'/Unity/unity_\d+_cxx\.cxx$', e['file'])]
    if batches:
        sources = []
        for entry in batches:
            sources += re.findall(r'^#include "([^"]+)"', open(entry['file']).read(), re.M)
    else:
        sources = [entry['file'] for entry in entries]
    words = shlex.split(entries[0]['command'])
    command = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in ('-o', '-c'):
            skip = True
        elif not word.startswith('-fsanitize') and word != '-g':
            command.append(word)
    return sources, command, entries[0]['directory']


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    commands = json.load(open(sys.argv[1] + '/compile_commands.json'))
    clashes = 0
    for program in sys.argv[2:]:
        sources, command, folder = sources_and_command(commands, program)
        with tempfile.NamedTemporaryFile('w', suffix='.cpp') as whole:
            whole.write(''.join('#include "%s"\n' % source for source in sources))
            whole.flush()
            run = subprocess.run(command + ['-fsyntax-only', '-fmax-errors=0',
                                            '-Wno-subobject-linkage', whole.name],
                                 cwd=folder, capture_output=True, text=True)
        errors = [line for line in run.stderr.splitlines() if ' error: ' in line]
        print('%s: %d files, %d errors' % (program, len(sources), len(errors)))
        for line in errors:
            print('  ' + line)
        clashes += len(errors)
    return 1 if clashes else 0


if __name__ == '__main__':
    sys.exit(main())
