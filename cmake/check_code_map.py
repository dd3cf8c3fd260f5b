#!/usr/bin/env python3
"""The code map (doc/ARCHITECTURE.md, "One line per file") held against the code: every file of src/ has
its line under its folder's heading, every file a line names is there, and each line says what the
file's own opening comment says (they share a word that means something), so that the map cannot
drift from the code. Run as: check_code_map.py CHECKOUT"""
import os
import re
import sys

STOP = set("which where their there these those about after before every other whose while without within "
           "through with that this from each when then them they only into does what also more most have over "
           "under than".split())
SUFFIX = re.compile(r"\.(h|cpp|h\.in)$")


def map_lines(text):
    """The entries under each folder's heading: {folder: [entry text]}, continuation lines joined."""
    start = text.index("## One line per file")
    end = text.find("\n## ", start + 5)
    section = text[start:end if end != -1 else len(text)]
    folders, current = {}, None
    for line in section.split("\n"):
        if line.startswith("### "):
            # A folder of src/ is a heading "### folder/"; any other heading ends the folder before it.
            heading = re.match(r"### (\S+)/$", line)
            current = heading.group(1) if heading else None
            if current is not None:
                folders[current] = []
        elif current is not None and line.startswith("- "):
            folders[current].append(line[2:])
        elif current is not None and line.startswith("  ") and folders[current]:
            folders[current][-1] += " " + line.strip()
    return folders


def opening_comment(path):
    """The comment lines a file starts with (after #pragma once)."""
    lines = []
    with open(path, encoding="utf-8") as source:
        for line in source:
            if line.startswith("#pragma"):
                continue
            if not line.startswith("//"):
                break
            lines.append(line[2:].strip())
    return " ".join(lines)


def words(text):
    return [w.lower() for w in re.findall(r"[A-Z]?[a-z0-9]+", text) if len(w) >= 4 and w.lower() not in STOP]


def faults(checkout):
    with open(os.path.join(checkout, "doc", "ARCHITECTURE.md"), encoding="utf-8") as document:
        folders = map_lines(document.read())
    found = []
    source = os.path.join(checkout, "src")
    for top, _, files in os.walk(source):
        folder = os.path.relpath(top, source)
        if any(SUFFIX.search(f) for f in files) and folder != "." and folder not in folders:
            found.append(f"src/{folder}/ has no heading '### {folder}/' in the map")
    for folder, entries in folders.items():
        where = os.path.join(source, folder)
        if not os.path.isdir(where):
            continue
        stems = {}
        for name in sorted(os.listdir(where)):
            if os.path.isfile(os.path.join(where, name)) and SUFFIX.search(name):
                stems.setdefault(SUFFIX.sub("", name), []).append(name)
        named = set()
        for entry in entries:
            head, _, description = entry.partition(" — ")
            named_files = re.findall(r"`([^`]+)`", head)
            # Files other than the code (a style sheet, a script of the web page) need only be there.
            others = [t for t in named_files if "." in t and not SUFFIX.search(t)]
            for other in others:
                if not os.path.isfile(os.path.join(where, other)):
                    found.append(f"the map names {folder}/{other}, which is no file there: moved or renamed?")
            heads = [SUFFIX.sub("", t) for t in named_files if t not in others]
            for stem in heads:
                if stem not in stems:
                    found.append(f"the map names {folder}/{stem}, which is no file there: moved or renamed?")
            named.update(SUFFIX.sub("", t) for t in re.findall(r"`([^`]+)`", entry) if SUFFIX.sub("", t) in stems)
            if not heads or heads[0] not in stems:
                continue
            # The header says what a file is; a file without one says it itself.
            paths = sorted(stems[heads[0]], key=lambda name: not name.endswith(".h"))
            comment = " ".join(opening_comment(os.path.join(where, p)) for p in paths).lower()
            if not comment.strip():
                found.append(f"src/{folder}/{heads[0]} opens with no comment saying what it is")
            elif not any(w in comment for w in words(description)):
                found.append(f"the map says of {folder}/{heads[0]} \"{description}\", which its opening comment "
                             f"(\"{comment[:100]}\") does not say")
        for stem in stems:
            if stem not in named:
                found.append(f"src/{folder}/{stem} has no line in the map")
    return found


if __name__ == "__main__":
    problems = faults(sys.argv[1] if len(sys.argv) > 1 else ".")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} faults: doc/ARCHITECTURE.md's one line per file and the code disagree")
        sys.exit(1)
    print("the code map names every file of src/, and each line says what its file says")
