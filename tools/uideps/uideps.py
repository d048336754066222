#!/usr/bin/env python3
"""Checks the direction of dependencies between the folders of app/ui.

Shared folders come first and use only shared folders; an area uses the shared folders
and itself; only the compositions (panel, window and the scenes at the root) use areas.
A C++ file's "ui/<folder>/..." includes and a QML file's uses of the types defined by
the QML files of other folders ("Name {" or "Name.") are checked against that rule.
Usage: uideps.py APP_UI_DIR; prints each breach and exits 1 if there is any.
"""
import os
import re
import sys

SHARED = {"common", "controls", "page", "stage", "status"}
AREAS = {"home", "sidebar", "onboarding", "signin", "settings", "account", "plan", "update"}
COMPOSITIONS = {"", "panel", "window"}  # "" is the root, where the scenes live

INCLUDE = re.compile(r'^\s*#\s*include\s+"ui/(?:([a-z_]+)/)?[^"/]+"', re.M)
QML_USE = re.compile(r"\b([A-Z][A-Za-z0-9_]*)\s*(?:\{|\.)")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'')


def may_use(user, used):
    """Whether a file in folder `user` may use what folder `used` defines."""
    if user == used or user in COMPOSITIONS:
        return True
    if user in SHARED:
        return used in SHARED
    if user in AREAS:
        return used in SHARED
    return False


def folder_kind_known(folder):
    return folder in SHARED or folder in AREAS or folder in COMPOSITIONS


def qml_uses(text):
    """The capitalised names a QML text uses as a type or a namespace, outside comments
    and strings."""
    text = STRING.sub('""', COMMENT.sub("", text))
    return set(QML_USE.findall(text))


def scan(files):
    """files: {relative path under app/ui: text}. Returns the breaches, one line each."""
    qml_types = {}
    for path in files:
        if path.endswith(".qml"):
            qml_types[os.path.splitext(os.path.basename(path))[0]] = os.path.dirname(path)
    breaches = []
    for path, text in sorted(files.items()):
        folder = os.path.dirname(path)
        if not folder_kind_known(folder):
            breaches.append(f"{path}: folder '{folder}' is neither shared, an area nor a composition")
            continue
        if path.endswith((".h", ".cc")):
            for match in INCLUDE.finditer(text):
                used = match.group(1) or ""
                if not may_use(folder, used):
                    breaches.append(f"{path}: includes {match.group(0).split()[-1]} from {used or 'the root'}")
        elif path.endswith(".qml"):
            for name in sorted(qml_uses(text)):
                used = qml_types.get(name)
                if used is not None and not may_use(folder, used):
                    breaches.append(f"{path}: uses {name} from {used or 'the root'}")
    return breaches


def read_tree(root):
    files = {}
    for dirpath, _, names in os.walk(root):
        for name in names:
            if name.endswith((".h", ".cc", ".qml")):
                full = os.path.join(dirpath, name)
                with open(full, encoding="utf-8") as f:
                    files[os.path.relpath(full, root)] = f.read()
    return files


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    files = read_tree(argv[1])
    if not files:
        print(f"no sources under {argv[1]}", file=sys.stderr)
        return 2
    breaches = scan(files)
    for line in breaches:
        print(line)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
