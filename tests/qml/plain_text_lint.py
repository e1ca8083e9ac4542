#!/usr/bin/env python3
"""Fails when a Text or Label in the app's QML does not name its textFormat.

A Text left at its default (AutoText) draws any string that looks like markup as rich text:
a channel, programme, file or device name such as <img src="http://..."> makes the engine
fetch that address, and <font size=7> takes over the screen. Every Text states its format
(Text.PlainText for anything that shows outside data).

Usage: plain_text_lint.py <qml folder>...   Prints each offending item as file:line.
"""
import pathlib
import re
import sys

CHECKED_TYPES = {"Text", "Label"}
IDENT = re.compile(r"[A-Za-z_$][A-Za-z0-9_$.]*")


def tokens(src):
    """Yields (kind, value, line) for identifiers and the punctuation that matters: { } :.
    Comments, strings and template literals are skipped."""
    i, line, n = 0, 1, len(src)
    while i < n:
        c = src[i]
        if c == "\n":
            line += 1
            i += 1
        elif src.startswith("//", i):
            while i < n and src[i] != "\n":
                i += 1
        elif src.startswith("/*", i):
            end = src.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += src.count("\n", i, end)
            i = end
        elif c in "\"'`":
            j = i + 1
            while j < n and src[j] != c:
                j += 2 if src[j] == "\\" else 1
            line += src.count("\n", i, j)
            i = j + 1
        elif c in "{}:":
            yield c, c, line
            i += 1
        else:
            m = IDENT.match(src, i)
            if m and not (i > 0 and (src[i - 1].isalnum() or src[i - 1] in "_$.")):
                yield "id", m.group(0), line
                i = m.end()
            else:
                i += 1


def offenders(path):
    """Line numbers of Text/Label objects in `path` that have no textFormat of their own."""
    src = path.read_text(encoding="utf-8")
    frames = []  # per open brace: [type name or None, line, has textFormat]
    found = []
    previous = None  # the previous token
    for kind, value, line in tokens(src):
        if kind == "{":
            is_object = previous is not None and previous[0] == "id" and previous[1] in CHECKED_TYPES
            frames.append([previous[1] if is_object else None, previous[2] if is_object else line, False])
        elif kind == "}":
            if frames:
                name, opened, has_format = frames.pop()
                if name and not has_format:
                    found.append(opened)
        elif kind == ":" and previous is not None and previous[0] == "id" and previous[1] == "textFormat":
            if frames and frames[-1][0]:
                frames[-1][2] = True
        previous = (kind, value, line)
    return found


def main(folders):
    bad = []
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*.qml")):
            bad += [f"{path}:{line}" for line in offenders(path)]
    for entry in bad:
        print(f"{entry}: Text without textFormat (use textFormat: Text.PlainText)")
    print(f"{len(bad)} Text/Label item(s) without textFormat")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:] or ["qml"]))
