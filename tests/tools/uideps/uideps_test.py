#!/usr/bin/env python3
"""The folder rule of tools/uideps over small trees: which includes and QML uses pass."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools", "uideps"))
import uideps  # noqa: E402

# A small tree: a shared control, a status piece, two areas and a composition.
BASE = {
    "controls/Chip.qml": "import QtQuick\nItem {}\n",
    "status/RingView.qml": "import QtQuick\nItem {}\n",
    "status/home_state.h": "#pragma once\n",
    "home/MacHome.qml": "import QtQuick\nimport Tolvo.Ui\nItem { RingView {} }\n",
    "home/home_pieces.h": '#pragma once\n#include "ui/status/home_state.h"\n',
    "sidebar/Sidebar.qml": "import QtQuick\nimport Tolvo.Ui\nItem { Chip {} }\n",
    "sidebar/sidebar_rows.h": "#pragma once\n",
    "window/MacMain.qml": "import QtQuick\nimport Tolvo.Ui\nItem { MacHome {} Sidebar {} }\n",
    "window/home_layout.h": '#pragma once\n#include "ui/sidebar/sidebar_rows.h"\n',
    "MainScene.qml": "import QtQuick\nimport Tolvo.Ui\nItem { MacMain {} }\n",
}


class RuleTest(unittest.TestCase):
    def test_may_use(self):
        cases = [
            # (user, used, allowed)
            ("home", "home", True),
            ("home", "status", True),
            ("home", "controls", True),
            ("home", "sidebar", False),
            ("settings", "account", False),
            ("status", "common", True),
            ("status", "home", False),
            ("controls", "page", True),
            ("common", "window", False),
            ("panel", "home", True),
            ("window", "settings", True),
            ("", "update", True),
            ("home", "panel", False),
            ("home", "", False),
        ]
        for user, used, allowed in cases:
            with self.subTest(user=user, used=used):
                self.assertEqual(uideps.may_use(user, used), allowed)

    def test_trees(self):
        cases = [
            # (what is added to the tree, the breaches expected)
            ({}, []),
            ({"sidebar/sidebar_rows.cc": '#include "ui/home/home_pieces.h"\n'},
             ['sidebar/sidebar_rows.cc: includes "ui/home/home_pieces.h" from home']),
            ({"status/home_banner.cc": '#include "ui/window/home_layout.h"\n'},
             ['status/home_banner.cc: includes "ui/window/home_layout.h" from window']),
            ({"home/home_plan.cc": '#include "ui/screen_types.h"\n'},
             ['home/home_plan.cc: includes "ui/screen_types.h" from the root']),
            ({"home/Pulse.qml": "import Tolvo.Ui\nItem { Sidebar { } }\n"},
             ["home/Pulse.qml: uses Sidebar from sidebar"]),
            ({"sidebar/Row.qml": "import Tolvo.Ui\nItem { x: MacHome.width }\n"},
             ["sidebar/Row.qml: uses MacHome from home"]),
            ({"controls/Tag.qml": "import Tolvo.Ui\nItem { Sidebar {} }\n"},
             ["controls/Tag.qml: uses Sidebar from sidebar"]),
            # Names in comments and strings are not uses.
            ({"home/Note.qml": 'Item {\n    // Sidebar { }\n    property string s: "Sidebar {"\n}\n'},
             []),
            # A folder outside the rule is named, not silently passed.
            ({"misc/Thing.qml": "Item {}\n"},
             ["misc/Thing.qml: folder 'misc' is neither shared, an area nor a composition"]),
        ]
        for added, expected in cases:
            with self.subTest(added=sorted(added)):
                self.assertEqual(uideps.scan({**BASE, **added}), expected)

    def test_tree_on_disk(self):
        import tempfile
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**BASE, "home/Pulse.qml": "Item { Sidebar {} }\n"}.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            self.assertEqual(uideps.main(["uideps", root]), 1)
            os.remove(os.path.join(root, "home", "Pulse.qml"))
            self.assertEqual(uideps.main(["uideps", root]), 0)


if __name__ == "__main__":
    unittest.main()
