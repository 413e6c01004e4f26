#!/usr/bin/env python3
"""The layering check on a small fixture tree: it passes as built, and each
deliberate break of the rules (an upward or sideways include, a declared
cycle, a folder-private header used from outside, ...) makes it fail with the
fault named."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

# A lower layer, two game subsystems over it, main over everything and a
# writer in tools/ that the lower layer's tests use.
FIXTURE = {
    "CMakeLists.txt": "add_subdirectory(platform)\nadd_subdirectory(foundation)\n",
    "platform/CMakeLists.txt": "kl_add_subsystem(platform SOURCES os.cpp)\n",
    "platform/os.h": "#pragma once\n",
    "platform/os.cpp": '#include "platform/os.h"\n#include <cstdio>\n',
    "foundation/CMakeLists.txt": "kl_add_split_library(foundation DEPS platform)\nadd_subdirectory(files)\n",
    "foundation/files/CMakeLists.txt": (
        "target_sources(foundation PRIVATE bfile.cpp)\n"
        "kl_add_tests(foundation_files DEPS tools_chunks foundation TESTS bfile_test.cpp)\n"),
    "foundation/files/bfile.h": '#pragma once\n#include "platform/os.h"\n',
    "foundation/files/bfile_internal.h": "#pragma once\n",
    "foundation/files/bfile.cpp": '#include "foundation/files/bfile.h"\n#include "foundation/files/bfile_internal.h"\n',
    "foundation/files/bfile_test.cpp": '#include "foundation/files/bfile.h"\n#include "tools/chunks/writer.h"\n',
    "physics/CMakeLists.txt": "# Physics.\nkl_add_subsystem(physics\n  SOURCES body.cpp\n  DEPS foundation)\n",
    "physics/body.h": '#pragma once\n#include "foundation/files/bfile.h"\n',
    "physics/body.cpp": '#include "physics/body.h"\n',
    "render/CMakeLists.txt": "kl_add_subsystem(render SOURCES view.cpp DEPS foundation)\n",
    "render/view.h": "#pragma once\n",
    "render/view.cpp": '#include "render/view.h"\n#include "platform/os.h"\n',
    "main/CMakeLists.txt": "kl_add_subsystem(main SOURCES main.cpp DEPS physics render)\n",
    "main/main.cpp": '#include "physics/body.h"\n#include "render/view.h"\n#include "tools/chunks/writer.h"\n',
    "tools/CMakeLists.txt": "add_library(tools_chunks STATIC chunks/writer.cpp)\n",
    "tools/chunks/writer.h": '#pragma once\n#include "foundation/files/bfile.h"\n',
    "tools/chunks/writer.cpp": '#include "tools/chunks/writer.h"\n#include "physics/body.h"\n',
}


def make_tree(root, changes):
    files = dict(FIXTURE)
    files.update(changes)
    for rel, text in files.items():
        if text is None:
            continue
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def faults(changes):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, changes)
        return check_layering.check(root)


class LayeringCheck(unittest.TestCase):
    def test_the_fixture_as_built_passes(self):
        self.assertEqual(faults({}), [])

    def test_each_break_of_the_rules_fails_naming_it(self):
        cases = [
            ("an upward include from a lower layer",
             {"foundation/files/bfile.cpp": '#include "foundation/files/bfile.h"\n#include "physics/body.h"\n'},
             "foundation/files/bfile.cpp:2: includes physics/body.h"),
            ("a lower layer's test using a game subsystem",
             {"foundation/files/bfile_test.cpp": '#include "render/view.h"\n'},
             "foundation/files/bfile_test.cpp:1: includes render/view.h"),
            ("a sibling include not declared",
             {"render/view.cpp": '#include "physics/body.h"\n'},
             "render/view.cpp:1: includes physics/body.h"),
            ("a game subsystem including main",
             {"physics/body.cpp": '#include "main/main.cpp"\n'},
             "physics/body.cpp:1: includes main/main.cpp"),
            ("a new folder, checked by its own declaration",
             {"audio/CMakeLists.txt": "kl_add_subsystem(audio SOURCES a.cpp DEPS foundation)\n",
              "audio/a.cpp": '#include "render/view.h"\n'},
             "audio/a.cpp:1: includes render/view.h"),
            ("a declared cycle",
             {"render/CMakeLists.txt": "kl_add_subsystem(render SOURCES view.cpp DEPS physics)\n",
              "physics/CMakeLists.txt": "kl_add_subsystem(physics SOURCES body.cpp DEPS render foundation)\n"},
             "declared dependencies form a cycle"),
            ("a lower layer declaring a game subsystem",
             {"foundation/CMakeLists.txt": "kl_add_split_library(foundation DEPS platform physics)\n"
                                           "add_subdirectory(files)\n"},
             "lower layer foundation declares physics"),
            ("a folder-private header used from another folder",
             {"physics/body.cpp": '#include "foundation/files/bfile_internal.h"\n'},
             "physics/body.cpp:1: includes foundation/files/bfile_internal.h, internal to foundation/files/"),
            ("a folder adding sources to another's library",
             {"render/CMakeLists.txt": "kl_add_subsystem(render SOURCES view.cpp DEPS foundation)\n"
                                       "target_sources(foundation PRIVATE extra.cpp)\n"},
             "render/CMakeLists.txt: adds sources to foundation"),
            ("two folders including each other",
             {"physics/CMakeLists.txt": "kl_add_subsystem(physics SOURCES body.cpp DEPS foundation main)\n",
              "physics/body.cpp": '#include "main/main.cpp"\n'},
             "folders include each other"),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                found = faults(changes)
                self.assertTrue(any(expected in f for f in found), f"{name}: {found}")

    def test_main_and_tools_include_everything(self):
        # The fixture's main/ and tools/ already include across the tree; a
        # local include resolved next to the includer is followed too.
        self.assertEqual(faults({"render/view.cpp": '#include "view.h"\n#include "not_in_tree.h"\n'}), [])

    def test_the_stack_lists_each_library_above_what_it_declares(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {})
            stack = check_layering.library_stack(root)
        self.assertEqual(stack, (
            "- 0: `platform` (`platform/`) over nothing of the tree\n"
            "- 0: `tools_chunks` (`tools/chunks/`) over nothing of the tree\n"
            "- 1: `foundation` (`foundation/`) over `platform`\n"
            "- 2: `physics` (`physics/`) over `foundation`\n"
            "- 2: `render` (`render/`) over `foundation`\n"
            "- 3: `main` (`main/`) over `physics`, `render`\n"))

    def test_a_declared_cycle_still_lists(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"render/CMakeLists.txt": "kl_add_subsystem(render SOURCES view.cpp DEPS physics)\n",
                             "physics/CMakeLists.txt": "kl_add_subsystem(physics SOURCES body.cpp DEPS render)\n"})
            stack = check_layering.library_stack(root)
        self.assertIn("`physics` (`physics/`) over `render`", stack)
        self.assertIn("`render` (`render/`) over `physics`", stack)


if __name__ == "__main__":
    unittest.main()
