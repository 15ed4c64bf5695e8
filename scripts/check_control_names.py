#!/usr/bin/env python3
"""Fails when a control name is written outside its constants header.

Control names (the object names that windows give their controls and that
UI packages, the logon logic and the tests find them by) are written once, as
constants in the *_control_names.h header of their window family. This check
reads src/ and tests/ and names every file and line that writes one again:

- a literal with a control prefix ("btnOK", "cbbSourceSchema") in src/ outside
  the headers, whether a header defines it yet or not;
- in tests/, a literal with a control prefix that a header defines (a test may
  name the controls of its own fixture windows as it likes);
- a literal equal to a defined name without a control prefix ("Ok",
  "SqlGrid") where a control name goes: given to setObjectName, findChild or
  FindRequired/FindOptional, and in tests/ also as the second argument of a
  call (Control<T>(window, "Ok")). Elsewhere such a text is a caption.
It also fails on a name defined in two headers, or a constant whose name is
not its value. Comments are not read.

Usage: scripts/check_control_names.py [ROOT]   (default: the project's root)
"""
import pathlib
import re
import sys

PREFIXED = re.compile(
    r'^(?:act|btn|cbb|cb|chk|edt|ed|grd|grp|lbl|lb|lnk|lst|lv|mdi|mem|mnu|pb|pc|pm|pnl|rg|spn'
    r'|tc|tme|ts|tv)[A-Z][A-Za-z0-9_]*$|^lbl[0-9]+$')
CONSTANT = re.compile(r'inline constexpr const char\* (\w+) = "([^"]*)";')
LITERAL = re.compile(r'"([A-Za-z][A-Za-z0-9_]*)"')
# A literal in the place of a control name: given to the Qt and UI package
# look-ups, and in tests also the second argument of a call (the helpers that
# find a window's control: Control<T>(window, "Ok"), Press(window, "btnOK")).
LOOKUP = (r'(?:setObjectName|findChildren?(?:<[^>]*>)?|Find(?:Required|Optional)<[^>]*>)'
          r'\(\s*(?:[^,()"]*,\s*)?"(\w+)"')
NAMING = {'src': re.compile(LOOKUP),
          'tests': re.compile(LOOKUP + r'|\b\w+(?:<[^>]*>)?\(\s*[^,()"]*,\s*"(\w+)"')}


def code_lines(path):
    """The lines of a C++ file without their // comments."""
    text = path.read_text(encoding='utf-8', errors='replace')
    for number, line in enumerate(text.split('\n'), 1):
        cut = re.search(r'(^|\s)//', line)
        if cut and line.count('"', 0, cut.start()) % 2 == 0:
            line = line[:cut.start()]
        yield number, line


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    headers = sorted((root / 'src').rglob('*_control_names.h'))
    problems = []
    defined = {}  # name -> (header, namespace)
    for header in headers:
        rel = header.relative_to(root)
        found = re.search(r'namespace quarlen::(\w+)', header.read_text())
        namespace = found.group(1) if found else '?'
        for number, line in code_lines(header):
            for constant, value in CONSTANT.findall(line):
                if constant != value:
                    problems.append(f'{rel}:{number}: constant {constant} is not named as its '
                                    f'value "{value}"')
                if value in defined:
                    problems.append(f'{rel}:{number}: "{value}" is already defined in '
                                    f'{defined[value][0]}')
                else:
                    defined[value] = (rel, namespace)

    def flag(rel, number, name):
        where = (f'{defined[name][1]}::{name} of {defined[name][0]}' if name in defined
                 else 'a constant in the *_control_names.h of its window family')
        problems.append(f'{rel}:{number}: control name "{name}" written outside its constants '
                        f'header; use {where}')

    for top in ('src', 'tests'):
        for path in sorted((root / top).rglob('*')):
            if path.suffix not in ('.h', '.cpp') or path in headers:
                continue
            rel = path.relative_to(root)
            for number, line in code_lines(path):
                seen = set()
                for name in LITERAL.findall(line):
                    if PREFIXED.match(name) and (top == 'src' or name in defined):
                        seen.add(name)
                for match in NAMING[top].finditer(line):
                    name = next(group for group in match.groups() if group)
                    if name in defined:
                        seen.add(name)
                for name in sorted(seen):
                    flag(rel, number, name)

    for problem in problems:
        print(problem)
    if problems:
        print('control name check failed: write each control name once, in its family\'s '
              '*_control_names.h (see docs/architecture.md)')
        return 1
    print(f'control name check passed: {len(defined)} names in {len(headers)} headers')
    return 0


if __name__ == '__main__':
    sys.exit(main())
