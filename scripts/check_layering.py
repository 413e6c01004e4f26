#!/usr/bin/env python3
"""Checks the include layering of the tree against its CMake definitions.

Every library folder (kl_add_subsystem, kl_add_split_library, add_library)
may include only itself and what its DEPS reach; its tests, test helpers and
fuzz targets may also use what their test definitions (TEST_DEPS, kl_add_tests,
kl_add_fuzzer) declare. The lower layers (platform, foundation, luavm, sim with
its interface tier, messages) declare no dependency above themselves, their
tests none but the tools/ writers. Only main/ and tools/ include everything.
Declared dependencies form no cycle, and no two folders include each other.
A *_internal.h is included only from its own directory, and a folder adds
sources only to its own library.

Usage: check_layering.py [--root DIR] [--stack]. Prints each fault, exits 1 on
any. --stack prints instead the library stack, lowest first, as the Markdown
list that docs/layout.md holds.
"""
import argparse
import os
import re
import sys

LOWER_LAYERS = {"platform", "foundation", "luavm", "sim", "messages"}
UNRESTRICTED = {"main", "tools"}
SKIP_DIRS = {"build", ".git", ".ci", "scripts"}
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".c")
TEST_NAME = re.compile(r"(^|_)(test|tests|fuzz)(_|\.|$)")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CALL = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(([^()]*)\)", re.S)
KEYWORDS = {"SOURCES", "DEPS", "TESTS", "TEST_DEPS", "PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "OBJECT"}


def cmake_calls(path):
    """The (command, arguments) of a CMakeLists.txt, comments removed."""
    with open(path, encoding="utf-8") as f:
        text = "\n".join(line.split("#", 1)[0] for line in f.read().splitlines())
    for m in CALL.finditer(text):
        yield m.group(1), m.group(2).split()


def sections(args):
    """Arguments grouped by keyword: {"": [name ...], "DEPS": [...], ...}."""
    out = {"": []}
    key = ""
    for a in args:
        if a in KEYWORDS:
            key = a
            out.setdefault(key, [])
        elif "${" not in a and "$<" not in a:
            out[key].append(a)
    return out


class Tree:
    def __init__(self, root):
        self.root = root
        self.home = {}        # library -> folder (relative, "/"-separated)
        self.deps = {}        # library -> declared dependencies
        self.test_deps = {}   # folder -> extra dependencies of its tests
        self.added_sources = []  # (cmake file, library it adds sources to)
        self.faults = []
        self._read_cmake()

    def _cmake_files(self):
        for dirpath, dirnames, filenames in os.walk(self.root):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("."))
            if "CMakeLists.txt" in filenames:
                yield os.path.relpath(dirpath, self.root).replace(os.sep, "/")

    def _read_cmake(self):
        test_decls = []  # (folder, deps)
        links = []       # (target, deps)
        for folder in self._cmake_files():
            base = "" if folder == "." else folder
            path = os.path.join(self.root, base, "CMakeLists.txt")
            for cmd, args in cmake_calls(path):
                s = sections(args)
                if not s[""]:
                    continue
                name = s[""][0]
                if cmd in ("kl_add_subsystem", "kl_add_split_library"):
                    self.home[name] = base
                    self.deps.setdefault(name, []).extend(s.get("DEPS", []))
                    if s.get("TESTS"):
                        test_decls.append((base, s.get("TEST_DEPS", [])))
                elif cmd == "add_library":
                    sources = [a for a in s[""][1:] + s.get("STATIC", []) + s.get("OBJECT", []) if a.endswith(SOURCE_EXT)]
                    if sources:
                        dirs = {os.path.dirname(os.path.join(base, a)).replace(os.sep, "/") for a in sources}
                        self.home[name] = os.path.commonpath(sorted(dirs)).replace(os.sep, "/")
                        self.deps.setdefault(name, [])
                elif cmd in ("kl_add_tests", "kl_add_fuzzer", "kl_add_bench"):
                    test_decls.append((base, s.get("DEPS", [])))
                elif cmd in ("kl_link_whole", "target_link_libraries"):
                    links.append((name, s[""][1:] + s.get("PUBLIC", []) + s.get("PRIVATE", []) + s.get("INTERFACE", [])))
                elif cmd == "target_sources":
                    self.added_sources.append((base, name))
        for target, deps in links:
            if target in self.home:
                self.deps[target].extend(deps)
        for lib in self.deps:
            self.deps[lib] = sorted({d for d in self.deps[lib] if d in self.home and d != lib})
        for folder, deps in test_decls:
            unit = self.unit_of(folder + "/x") or folder
            self.test_deps.setdefault(unit, set()).update(d for d in deps if d in self.home)

    def unit_of(self, rel):
        """The folder of the library that owns a file: the deepest library home above it."""
        best = None
        for home in self.home.values():
            if home == "" or rel.startswith(home + "/"):
                if best is None or len(home) > len(best):
                    best = home
        if best is None:
            # A folder that only builds programs (benchmarks) is checked against what they link.
            top = rel.split("/", 1)[0]
            if top in self.test_deps:
                return top
        return best

    def library_at(self, home):
        return next((lib for lib, h in self.home.items() if h == home), None)

    def closure(self, libs):
        seen, todo = set(), list(libs)
        while todo:
            lib = todo.pop()
            if lib in seen or lib not in self.home:
                continue
            seen.add(lib)
            todo.extend(self.deps.get(lib, []))
        return {self.home[lib] for lib in seen}

    def allowed(self, unit, test):
        lib = self.library_at(unit)
        libs = set(self.deps.get(lib, [])) if lib else set()
        if test or lib is None:
            libs |= self.test_deps.get(unit, set())
        return {unit} | self.closure(libs)

    @staticmethod
    def top(unit):
        return unit.split("/", 1)[0]


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("."))
        for f in sorted(filenames):
            if f.endswith(SOURCE_EXT):
                yield os.path.relpath(os.path.join(dirpath, f), root).replace(os.sep, "/")


def resolve(root, includer, target):
    if os.path.isfile(os.path.join(root, target)):
        return os.path.normpath(target).replace(os.sep, "/")
    local = os.path.join(os.path.dirname(includer), target)
    if os.path.isfile(os.path.join(root, local)):
        return os.path.normpath(local).replace(os.sep, "/")
    return None


def find_cycle(graph):
    """One cycle of the graph (a list of nodes), or None."""
    state = {}

    def visit(node, path):
        state[node] = 1
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def check(root):
    tree = Tree(root)
    faults = []
    name = lambda unit: unit or "(top)"

    # Declarations: lower layers stay below the game subsystems; no cycle.
    for lib, home in sorted(tree.home.items()):
        if tree.top(home) not in LOWER_LAYERS:
            continue
        for dep in tree.deps[lib]:
            if tree.top(tree.home[dep]) not in LOWER_LAYERS:
                faults.append(f"{home}/CMakeLists.txt: lower layer {lib} declares {dep} ({tree.home[dep]}/) above it")
        for dep in sorted(tree.test_deps.get(home, ())):
            if tree.top(tree.home[dep]) not in LOWER_LAYERS | {"tools"}:
                faults.append(f"{home}/CMakeLists.txt: the tests of lower layer {lib} declare {dep} ({tree.home[dep]}/)")
    cycle = find_cycle({lib: set(deps) for lib, deps in tree.deps.items()})
    if cycle:
        faults.append("declared dependencies form a cycle: " + " -> ".join(cycle))

    # A folder adds sources only to its own library.
    for folder, lib in tree.added_sources:
        home = tree.home.get(lib)
        if home is not None and not (folder == home or folder.startswith(home + "/") or home == ""):
            faults.append(f"{folder}/CMakeLists.txt: adds sources to {lib}, the library of {name(home)}/")

    # Includes.
    uses = {}  # unit -> units its non-test files include
    for rel in source_files(root):
        unit = tree.unit_of(rel)
        if unit is None:
            continue
        test = bool(TEST_NAME.search(os.path.basename(rel)))
        allowed = None if tree.top(unit) in UNRESTRICTED else tree.allowed(unit, test)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, rel, m.group(1))
                if target is None:
                    continue
                if target.endswith("_internal.h") and os.path.dirname(target) != os.path.dirname(rel):
                    faults.append(f"{rel}:{number}: includes {target}, internal to {os.path.dirname(target)}/")
                other = tree.unit_of(target)
                if other is None or other == unit:
                    continue
                if not test:
                    uses.setdefault(unit, set()).add(other)
                if allowed is not None and other not in allowed:
                    kind = "its tests declare" if test else "its CMake definition declares"
                    faults.append(f"{rel}:{number}: includes {target}, but {name(unit)}/ may include only what "
                                  f"{kind}: {', '.join(sorted(name(u) + '/' for u in allowed))}")
    cycle = find_cycle(uses)
    if cycle:
        faults.append("folders include each other: " + " -> ".join(name(u) + "/" for u in cycle))
    return faults


def library_stack(root):
    """The libraries as a Markdown list, lowest first: a library's level is one
    above the highest of what it declares, so each line may use only lines
    above it. Within a level, by name."""
    tree = Tree(root)
    level = {}

    def level_of(lib, path=()):
        if lib not in level:
            if lib in path:  # a cycle, which the check names; list it rather than recurse forever
                return 0
            level[lib] = 1 + max((level_of(d, path + (lib,)) for d in tree.deps[lib]), default=-1)
        return level[lib]

    lines = []
    for lib in sorted(tree.home, key=lambda lib: (level_of(lib), lib)):
        over = ", ".join(f"`{d}`" for d in tree.deps[lib]) or "nothing of the tree"
        lines.append(f"- {level[lib]}: `{lib}` (`{tree.home[lib] or '.'}/`) over {over}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--stack", action="store_true", help="print the library stack instead of checking")
    args = parser.parse_args()
    if args.stack:
        sys.stdout.write(library_stack(os.path.abspath(args.root)))
        return 0
    faults = check(os.path.abspath(args.root))
    for fault in faults:
        print("layering: " + fault)
    if faults:
        print(f"layering: {len(faults)} fault(s)")
        return 1
    print("layering: every include follows the declared dependencies")
    return 0


if __name__ == "__main__":
    sys.exit(main())
