#!/usr/bin/env python3
"""The folders' layers, as the includes and the build files show them.

- The core (show/, fire/, artwork/) includes only the core.
- A host (a folder of platform/ but files/ and emulated/, which every host
  shares) includes no tool.
- A tool (a folder of tools/) includes no host and no other tool: what
  tools share lives in the kit (adkit/).
- The kit includes no tool and no host, but for the DOS program's own
  format and decoder headers, which the EXE packer checks each ad with.
- No build file of a host compiles a tool's source, nor the reverse.

usage: layering_test.py SOURCE_ROOT
"""
import pathlib
import re
import sys

CORE = ('show', 'fire', 'artwork')
SHARED_PLATFORM = ('files', 'emulated')
SOURCES = ('*.cpp', '*.h', '*.c', '*.S')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_PATH = re.compile(r'\$\{(?:PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR)\}/([\w./-]+)')


def layer(path):
    """('core', name), ('host', name), ('tool', name), ('kit', name) or None."""
    parts = pathlib.PurePosixPath(path).parts
    if not parts:
        return None
    if parts[0] in CORE:
        return ('core', parts[0])
    if parts[0] == 'platform' and len(parts) > 2:
        return ('shared', parts[1]) if parts[1] in SHARED_PLATFORM else ('host', parts[1])
    if parts[0] == 'tools' and len(parts) > 2:
        return ('tool', parts[1])
    if parts[0] == 'adkit':
        return ('kit', parts[1] if len(parts) > 2 else '')
    return None


def forbidden(source, target):
    """Why source may not use target, or None."""
    here, there = layer(source), layer(target)
    if here is None or there is None:
        return None
    if here[0] == 'core':
        return None if there[0] == 'core' else 'the core uses only the core'
    if here[0] == 'host' and there[0] == 'tool':
        return 'a host uses no tool'
    if here[0] == 'tool' and there[0] == 'host':
        return 'a tool uses no host'
    if here[0] == 'tool' and there[0] == 'tool' and here[1] != there[1]:
        return 'a tool uses no other tool (what they share belongs in adkit/)'
    if here[0] == 'kit' and there[0] == 'tool':
        return 'the kit uses no tool'
    if here[0] == 'kit' and there[0] == 'host':
        dos_format = there[1] == 'dos' and here[1] in ('dos_exe', 'tests')
        return None if dos_format and target.endswith('.h') else 'the kit uses no host'
    return None


def problems(root):
    found = []
    for patterns, uses, verb in ((SOURCES, INCLUDE, 'includes'),
                                 (('CMakeLists.txt',), SOURCE_PATH, 'builds')):
        for pattern in patterns:
            for path in sorted(root.rglob(pattern)):
                relative = path.relative_to(root).as_posix()
                if relative.startswith(('build', 'node_modules', '.')):
                    continue
                for target in uses.findall(path.read_text(errors='replace')):
                    if why := forbidden(relative, target):
                        found.append(f'{relative} {verb} "{target}": {why}')
    return found


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    found = problems(root)
    for line in found:
        print(f'FAIL: {line}', file=sys.stderr)
    if not found:
        print('layers: no host uses a tool, no tool a host or another tool')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
