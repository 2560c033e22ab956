#!/usr/bin/env python3
"""README's tables of options and keys say what `bbsad --help` says, row for
row: every entry of --help is a row of README's tables, with the same
words, and README lists nothing --help does not."""
import argparse
import re
import subprocess
import sys

HELP_COLUMN = 26


def help_entries(text):
    """(heading, name, description) for each entry of --help's lists."""
    entries, heading = [], None
    for line in text.splitlines():
        if re.match(r'^\S.*:$', line):
            heading = line[:-1]
        elif heading and line.startswith(' ' * HELP_COLUMN) and entries:
            # A name too long for its column has its description on the next line.
            entries[-1][2] = (entries[-1][2] + ' ' + line.strip()).strip()
        elif heading and line.startswith('  ') and line.strip():
            name, _, description = line.strip().partition('  ')
            entries.append([heading, name.strip(), description.strip()])
        elif not line.strip():
            heading = None if heading is None else heading
    return entries


def readme_row(name, description):
    if name.startswith('-'):
        name = ', '.join('`%s`' % part for part in name.split(', '))
    return '| %s | %s |' % (name, description)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bbsad', required=True)
    parser.add_argument('--readme', required=True)
    args = parser.parse_args()
    help_text = subprocess.run([args.bbsad, '--help'], check=True, capture_output=True,
                               text=True).stdout
    readme = open(args.readme, encoding='utf-8').read()
    section = readme.split('## Running it', 1)[1].split('\n## ', 1)[0]
    rows = {line for line in section.splitlines() if line.startswith('| ') and '---' not in line
            and not line.startswith('| key') and not line.startswith('| option')}
    wanted = {readme_row(name, description) for _, name, description in help_entries(help_text)}
    missing, extra = wanted - rows, rows - wanted
    for row in sorted(missing):
        print('README lacks this row of --help:\n  ' + row, file=sys.stderr)
    for row in sorted(extra):
        print('README has a row --help does not:\n  ' + row, file=sys.stderr)
    if len(wanted) < 15:
        print('--help has only %d entries: is its layout still read right?' % len(wanted),
              file=sys.stderr)
        return 1
    return 1 if missing or extra else 0


if __name__ == '__main__':
    sys.exit(main())
