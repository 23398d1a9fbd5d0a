#!/usr/bin/env python3
"""The arrow check over the tree and over fixtures that break it: the tree
passes; an upward include and an upward link each fail it, naming the file
and line of the arrow; a map with a cycle is refused."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SCRIPT = os.path.join(ROOT, 'scripts', 'check_layers')
FIXTURES = os.path.join(ROOT, 'tests', 'fixtures', 'layers')


def run(*args):
    done = subprocess.run([sys.executable, SCRIPT] + list(args), capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


class CheckLayers(unittest.TestCase):
    def test_tree_keeps_its_arrows(self):
        code, output = run('--root', ROOT)
        self.assertEqual(code, 0, output)

    def test_upward_include_fails(self):
        code, output = run('--root', os.path.join(FIXTURES, 'upward_include'))
        self.assertEqual(code, 1, output)
        self.assertIn('src/low/low.cpp:3: #include "high/high.h"  (low -> high)', output)
        # The downward include of the upper area is no finding.
        self.assertNotIn('high.h:', output)

    def test_upward_link_fails(self):
        code, output = run('--root', os.path.join(FIXTURES, 'upward_link'))
        self.assertEqual(code, 1, output)
        self.assertIn('src/low/CMakeLists.txt:2: qarn_low links qarn_high  (low -> high)', output)
        self.assertNotIn('qarn_high links', output)

    def test_map_with_a_cycle_is_refused(self):
        with tempfile.NamedTemporaryFile('w', suffix='.md', delete=False) as f:
            f.write('```layers\nlow: high\nhigh: low\n```\n')
        try:
            code, output = run('--root', os.path.join(FIXTURES, 'upward_include'), '--map', f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual(code, 2, output)
        self.assertIn('cycle', output)


if __name__ == '__main__':
    unittest.main()
