#!/usr/bin/env python3
"""The tree checker on small trees: each fault it must find, and a clean tree."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tools'))
import check_includes  # noqa: E402

CLEAN = {
    'src/engine/core/bitmap.h': '#pragma once\n#include <vector>\n',
    'src/engine/scan/wand.h': '#include "engine/core/bitmap.h"\n',
    'src/engine/scan/wand.cpp': '#include "engine/scan/wand.h"\n',
    'src/engine/recognition/features.h': '#include "engine/scan/wand.h"\n',
    'src/gui/scan/tasks/task_host.h': '#include "engine/scan/wand.h"\n',
    'src/gui/scan/tasks/wand_task.cpp': '#include "gui/scan/tasks/task_host.h"\n#include <QMouseEvent>\n',
    'src/gui/scan/scan_form.h': '#include "gui/scan/tasks/task_host.h"\n#include <QWidget>\n',
    'src/gui/scan/scan_form.cpp': '#include "gui/scan/scan_form.h"\n',
}


class CheckIncludes(unittest.TestCase):
    def faults(self, changes):
        files = dict(CLEAN, **changes)
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, 'w') as f:
                    f.write(text)
            return check_includes.check(root)

    def test_a_clean_tree_passes(self):
        self.assertEqual(self.faults({}), [])

    def test_each_fault_is_found_and_named(self):
        cases = [
            ('module cycle', {'src/engine/scan/wand.cpp': '#include "engine/recognition/features.h"\n'},
             'engine modules in a cycle: recognition -> scan -> recognition'),
            ('Qt in the engine', {'src/engine/core/bitmap.h': '#include <QImage>\n'}, 'includes Qt <QImage>'),
            ('Qt module header', {'src/engine/core/bitmap.h': '#include <QtGui/QImage>\n'}, 'includes Qt'),
            ('engine above itself', {'src/engine/core/bitmap.h': '#include "gui/scan/scan_form.h"\n'},
             'a layer above engine'),
            ('platform above itself', {'src/platform/qt/io.cpp': '#include "gui/scan/scan_form.h"\n'},
             'a layer above platform'),
            ('task reaches window', {'src/gui/scan/tasks/wand_task.cpp': '#include "gui/scan/scan_form.h"\n'},
             'wand_task.cpp: reaches its window gui/scan/scan_form.h'),
            ('task reaches window through a header',
             {'src/gui/scan/pel.h': '#include "gui/scan/scan_form.h"\n',
              'src/gui/scan/tasks/wand_task.cpp': '#include "gui/scan/pel.h"\n'},
             'wand_task.cpp: reaches its window'),
            ('long file', {'src/gui/scan/scan_form.cpp': '\n' * 601}, 'scan_form.cpp: 601 lines'),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                found = self.faults(changes)
                self.assertTrue(any(expected in f for f in found), found)

    def test_six_hundred_lines_are_allowed(self):
        self.assertEqual(self.faults({'src/gui/scan/scan_form.cpp': '\n' * 600}), [])


if __name__ == '__main__':
    unittest.main()
