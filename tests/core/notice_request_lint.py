#!/usr/bin/env python3
"""Fails when a class or view declares a signal of its own to ask for a notice.

A notice reaches the window one way only: SnackBarService::instance()->show() in C++ (the
SnackBar singleton in QML), drawn by SnackBarHost.qml. A signal named like a notice request
(snackBarRequested, showNotice, toast...) is a second way that needs a listener nobody is
made to write: its notices silently never show. Such signals are refused everywhere.

Usage: notice_request_lint.py <src folder> <qml folder>   Prints each offender as file:line.
"""
import pathlib
import re
import sys

NOTICE_NAME = re.compile(r"snack|notice|toast", re.IGNORECASE)
# An access section: "signals:", "Q_SIGNALS:", "public:", "private slots:", ...
SECTION = re.compile(r"^\s*(signals|Q_SIGNALS|public|protected|private)(\s+(slots|Q_SLOTS))?\s*:", re.MULTILINE)
DECLARED = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(")
QML_SIGNAL = re.compile(r"^\s*signal\s+([A-Za-z_][A-Za-z0-9_]*)", re.MULTILINE)


def without_comments(src):
    """The text with comments blanked (line breaks kept, so line numbers stay)."""
    src = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), src, flags=re.DOTALL)
    return re.sub(r"//[^\n]*", "", src)


def cpp_offenders(path):
    src = without_comments(path.read_text(encoding="utf-8"))
    found = []
    sections = list(SECTION.finditer(src))
    for i, section in enumerate(sections):
        if section.group(1) not in ("signals", "Q_SIGNALS"):
            continue
        end = sections[i + 1].start() if i + 1 < len(sections) else len(src)
        # A class ends the section too.
        close = src.find("};", section.end(), end)
        body_end = close if close >= 0 else end
        for m in DECLARED.finditer(src, section.end(), body_end):
            if NOTICE_NAME.search(m.group(1)):
                found.append((src.count("\n", 0, m.start()) + 1, m.group(1)))
    return found


def qml_offenders(path):
    src = without_comments(path.read_text(encoding="utf-8"))
    return [(src.count("\n", 0, m.start()) + 1, m.group(1))
            for m in QML_SIGNAL.finditer(src) if NOTICE_NAME.search(m.group(1))]


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    src, qml = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    offenders = []
    for path in sorted(src.rglob("*.h")):
        offenders += [(path, line, name) for line, name in cpp_offenders(path)]
    for path in sorted(qml.rglob("*.qml")):
        offenders += [(path, line, name) for line, name in qml_offenders(path)]
    for path, line, name in offenders:
        print(f"{path}:{line}: signal '{name}' asks for a notice; call SnackBarService::instance()->show() instead")
    checked = len(list(src.rglob("*.h"))) + len(list(qml.rglob("*.qml")))
    if checked == 0:
        print("nothing to check: wrong folders?")
        return 1
    return 1 if offenders else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
