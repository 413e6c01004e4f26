#!/usr/bin/env python3
"""The test-pattern check on small CMake files: a ';' that would divide a
pass or fail pattern into pieces is found and named with its test and line,
an escaped one and a ';' elsewhere are left alone."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_test_regexes  # noqa: E402

HEAD = "add_test(NAME t COMMAND kerbline --frames 30)\n"


def faults(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return check_test_regexes.check(root)


class TestRegexCheck(unittest.TestCase):
    def test_each_dividing_semicolon_is_found_naming_its_test(self):
        cases = [
            ("a pass pattern divided",
             HEAD + 'set_tests_properties(t PROPERTIES\n'
                    '  PASS_REGULAR_EXPRESSION "frames: 30; state: 0x1"\n  TIMEOUT 60)\n',
             "CMakeLists.txt:3: t: PASS_REGULAR_EXPRESSION holds an unescaped ';'"),
            ("a fail pattern divided",
             HEAD + 'set_tests_properties(t PROPERTIES FAIL_REGULAR_EXPRESSION "car 2;PANIC")\n',
             "CMakeLists.txt:2: t: FAIL_REGULAR_EXPRESSION holds an unescaped ';'"),
            ("a ';' after a '#' inside the quotes",
             HEAD + 'set_tests_properties(t PROPERTIES PASS_REGULAR_EXPRESSION "#1; done") # a comment\n',
             "CMakeLists.txt:2: t: PASS_REGULAR_EXPRESSION"),
            ("a ';' on a later line of a pattern",
             HEAD + 'set_tests_properties(t u PROPERTIES PASS_REGULAR_EXPRESSION "first\n.*second; third")\n',
             "CMakeLists.txt:2: t u: PASS_REGULAR_EXPRESSION"),
            ("a ';' in a bracket argument",
             HEAD + 'set_tests_properties(t PROPERTIES PASS_REGULAR_EXPRESSION [=[a;b]=])\n',
             "CMakeLists.txt:2: t: PASS_REGULAR_EXPRESSION"),
            ("a ';' in an unquoted argument",
             HEAD + 'set_tests_properties(t PROPERTIES PASS_REGULAR_EXPRESSION a;b)\n',
             "CMakeLists.txt:2: t: PASS_REGULAR_EXPRESSION"),
            ("a pattern given to add_test's wrapper by name",
             'kl_add_test(NAME w COMMAND x PASS_REGULAR_EXPRESSION "a;b")\n',
             "CMakeLists.txt:1: w: PASS_REGULAR_EXPRESSION"),
            ("a shared run's pass pattern divided",
             'kl_shared_run_test(s run_600\n  PASS "frames: 600; seed: 0x1")\n',
             "CMakeLists.txt:2: s: PASS holds a ';'"),
            ("a shared run's pattern divided though escaped",
             'kl_shared_run_test(s run_600 FAIL "a\\;b")\n',
             "CMakeLists.txt:1: s: FAIL holds a ';'"),
            ("a pattern in a script beside the tests",
             {"tests/run.cmake": 'set_tests_properties(t PROPERTIES PASS_REGULAR_EXPRESSION "a;b")\n'},
             "tests/run.cmake:1: t: PASS_REGULAR_EXPRESSION"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                found = faults(files if isinstance(files, dict) else {"CMakeLists.txt": files})
                self.assertEqual(len(found), 1, f"{name}: {found}")
                self.assertTrue(found[0].startswith(expected), f"{name}: {found}")

    def test_an_escaped_or_unrelated_semicolon_passes(self):
        cases = [
            ("escaped", 'set_tests_properties(t PROPERTIES PASS_REGULAR_EXPRESSION "frames: 30\\; state")\n'),
            ("escaped with a doubled backslash",
             'set_tests_properties(t PROPERTIES PASS_REGULAR_EXPRESSION "frames: 30\\\\; state")\n'),
            ("in another property's list",
             'set_tests_properties(t PROPERTIES ENVIRONMENT "A=1;B=2" PASS_REGULAR_EXPRESSION "a|b")\n'),
            ("in a comment", '# PASS_REGULAR_EXPRESSION "a;b"\nset_tests_properties(t PROPERTIES TIMEOUT 9)\n'),
            ("in a bracket comment",
             '#[[ set_tests_properties(t PROPERTIES PASS_REGULAR_EXPRESSION "a;b") ]]\n'),
            ("a shared run's other arguments", 'kl_shared_run(run_600 ARGS "--frames 600;x" TIMEOUT 9)\n'),
            ("the keyword's name as a pattern's text",
             'set_tests_properties(t PROPERTIES PASS_REGULAR_EXPRESSION "PASS_REGULAR_EXPRESSION")\n'),
        ]
        for name, text in cases:
            with self.subTest(name):
                self.assertEqual(faults({"CMakeLists.txt": text}), [], name)

    def test_a_build_tree_is_left_out(self):
        self.assertEqual(faults({"build/dev/CMakeLists.txt":
                                 'set_tests_properties(t PROPERTIES PASS_REGULAR_EXPRESSION "a;b")\n'}), [])


if __name__ == "__main__":
    unittest.main()
