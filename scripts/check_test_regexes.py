#!/usr/bin/env python3
"""Checks that no test's PASS_REGULAR_EXPRESSION or FAIL_REGULAR_EXPRESSION
holds an unescaped ';'.

A property value is a CMake list, so a ';' in the pattern splits it in pieces,
and ctest passes a test when any one piece of its pass pattern matches: a long
pattern with a ';' in the middle then checks only as much as its shortest
piece. A literal ';' is written '\\;'; alternatives are written with '|'.

Usage: check_test_regexes.py [--root DIR] [FILE...]. Without files, every
CMakeLists.txt and *.cmake file under the root (build trees left out). Prints
each fault as "file:line: test: property ...", exits 1 on any.
"""
import argparse
import os
import sys

PROPERTIES = ("PASS_REGULAR_EXPRESSION", "FAIL_REGULAR_EXPRESSION")
# kl_shared_run_test's PASS and FAIL (cmake/kerbline.cmake) go through its
# argument parsing and a command line, each a list split of its own, where no
# escape survives: there any ';' divides the pattern.
SHARED_RUN_TEST = "kl_shared_run_test"
SHARED_RUN_KEYWORDS = ("PASS", "FAIL")
SKIP_DIRS = {".git", ".ci", "build"}


class Arg:
    def __init__(self, value, line):
        self.value = value  # as CMake reads it, before any list splitting
        self.line = line


def _quoted(text, i, line):
    """Reads the quoted argument opening at text[i]; returns (Arg, end, line)."""
    start_line = line
    out = []
    i += 1
    while i < len(text):
        c = text[i]
        if c == '"':
            return Arg("".join(out), start_line), i + 1, line
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "\n":
                line += 1
            elif n == ";":
                out.append("\\;")  # CMake keeps the escape; the list split reads it as a literal ';'
            else:
                out.append({"n": "\n", "t": "\t", "r": "\r"}.get(n, n))
            i += 2
            continue
        if c == "\n":
            line += 1
        out.append(c)
        i += 1
    return Arg("".join(out), start_line), i, line


def _bracket_open(text, i):
    """The '=' count of a bracket opening at text[i] ('[', '[=[', ...), or -1."""
    j = i + 1
    while j < len(text) and text[j] == "=":
        j += 1
    return j - i - 1 if j < len(text) and text[j] == "[" else -1


def _skip_bracket(text, i, level, line):
    close = "]" + "=" * level + "]"
    end = text.find(close, i)
    end = len(text) if end < 0 else end
    return text[i:end], end + len(close), line + text.count("\n", i, end + len(close))


def _skip_comment(text, i, line):
    """Past the comment opening at text[i], a bracket comment or to the line's end."""
    level = _bracket_open(text, i + 1) if i + 1 < len(text) and text[i + 1] == "[" else -1
    if level >= 0:
        _, end, line = _skip_bracket(text, i + level + 3, level, line)
        return end, line
    end = text.find("\n", i)
    return (len(text) if end < 0 else end), line


def commands(text):
    """The (command, [Arg]) calls of a CMake file."""
    i, line = 0, 1
    while i < len(text):
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c == "#":
            i, line = _skip_comment(text, i, line)
        elif c.isalpha() or c == "_":
            j = i
            while j < len(text) and (text[j].isalnum() or text[j] == "_"):
                j += 1
            k = j
            while k < len(text) and text[k] in " \t":
                k += 1
            if k < len(text) and text[k] == "(":
                name = text[i:j]
                args, i, line = _arguments(text, k + 1, line)
                yield name, args
            else:
                i = j
        else:
            i += 1


def _arguments(text, i, line):
    args, depth = [], 0
    while i < len(text):
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c in " \t\r":
            i += 1
        elif c == "#":
            i, line = _skip_comment(text, i, line)
        elif c == '"':
            arg, i, line = _quoted(text, i, line)
            args.append(arg)
        elif c == "[" and _bracket_open(text, i) >= 0:
            level = _bracket_open(text, i)
            start = line
            value, i, line = _skip_bracket(text, i + level + 2, level, line)
            args.append(Arg(value, start))
        elif c == "(":
            depth += 1
            i += 1
        elif c == ")":
            if depth == 0:
                return args, i + 1, line
            depth -= 1
            i += 1
        else:
            j = i
            while j < len(text) and text[j] not in ' \t\r\n()"#':
                j += 2 if text[j] == "\\" else 1
            args.append(Arg(text[i:j], line))
            i = j
    return args, i, line


def splits(value):
    """Whether a value holds a ';' that a list split would divide it on."""
    return any(c == ";" and (k == 0 or value[k - 1] != "\\") for k, c in enumerate(value))


def _test_names(command, args):
    values = [a.value for a in args]
    if command.lower() == "set_tests_properties":
        return values[:values.index("PROPERTIES")] if "PROPERTIES" in values else values[:1]
    if "NAME" in values and values.index("NAME") + 1 < len(values):
        return [values[values.index("NAME") + 1]]
    return values[:1]


def check_file(path, shown):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = []
    for command, args in commands(text):
        shared = command.lower() == SHARED_RUN_TEST
        for k, arg in enumerate(args[:-1]):
            value = args[k + 1].value
            if shared and arg.value in SHARED_RUN_KEYWORDS and ";" in value:
                found.append(f"{shown}:{args[k + 1].line}: {args[0].value}: {arg.value} holds a ';', which"
                             f" divides it and leaves only its first piece checked (match a ';' with '.',"
                             f" alternatives with '|')")
            elif arg.value in PROPERTIES and splits(value):
                names = " ".join(_test_names(command, args))
                found.append(f"{shown}:{args[k + 1].line}: {names}: {arg.value} holds an unescaped ';',"
                             f" which divides it into patterns of which any one matching is enough"
                             f" (write a literal ';' as '\\;', alternatives with '|')")
    return found


def check(root, files=None):
    if files is None:
        files = []
        for dirpath, dirnames, filenames in os.walk(root):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("build"))
            files += [os.path.join(dirpath, n) for n in sorted(filenames)
                      if n == "CMakeLists.txt" or n.endswith(".cmake")]
    found = []
    for path in files:
        found += check_file(path, os.path.relpath(path, root))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("files", nargs="*")
    opts = parser.parse_args()
    found = check(opts.root, opts.files or None)
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
