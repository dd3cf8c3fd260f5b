#!/usr/bin/python3
"""The door's code order: from the link map of build/norvika-door and the addresses a traced call
ran (door_trace_code), the linker script that lays out every piece of code the call ran ahead of
the rest, in the order first run. Usage: code_order.py MAP TOUCHED OUTPUT"""
import bisect
import re
import sys

HEADER = """/* The code a call runs, laid out together ahead of the rest of the door's code (CMakeLists.txt):
 * written by make code-order from a traced call (bench/code_order/). A piece named here that the
 * link no longer has is passed over; code not named here goes where the linker puts it. */
"""


def input_sections(map_path):
    """(address, size, section, file) of every piece of code in the link map's memory map."""
    lines = open(map_path).read().split("\n")
    start = lines.index("Linker script and memory map")
    whole = re.compile(r"^ (\.text[^\s]*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
    named = re.compile(r"^ (\.text[^\s]*)\s*$")
    placed = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
    found, name = [], None
    for line in lines[start:]:
        match = whole.match(line)
        if match:
            found.append((int(match.group(2), 16), int(match.group(3), 16), match.group(1), match.group(4).strip()))
            name = None
            continue
        match = named.match(line)
        if match:
            name = match.group(1)
            continue
        if name:
            match = placed.match(line)
            if match:
                found.append((int(match.group(1), 16), int(match.group(2), 16), name, match.group(3).strip()))
            name = None
    return sorted(piece for piece in found if piece[0] > 0 and piece[1] > 0)


def pattern(section, origin):
    member = re.match(r"^(?:.*/)?([^/()]+\.a)\(([^)]+)\)$", origin)
    if member:
        return "*%s:%s(%s)" % (member.group(1), member.group(2), section)
    name = origin.split("/")[-1]
    if not name.endswith(".o"):
        return None
    return "*%s(%s)" % (name, section)


def main(map_path, touched_path, output_path):
    pieces = input_sections(map_path)
    starts = [piece[0] for piece in pieces]
    first = {}
    for line in open(touched_path):
        order, address = line.split()
        order, address = int(order), int(address, 16)
        k = bisect.bisect_right(starts, address) - 1
        if k < 0 or not pieces[k][0] <= address < pieces[k][0] + pieces[k][1]:
            continue
        key = (pieces[k][2], pieces[k][3])
        first[key] = min(first.get(key, order), order)
    patterns = [p for p in (pattern(*key) for key in sorted(first, key=first.get)) if p]
    with open(output_path, "w") as out:
        out.write(HEADER + "SECTIONS\n{\n  .text.called :\n  {\n")
        for p in patterns:
            out.write("    " + p + "\n")
        out.write("  }\n}\nINSERT BEFORE .text;\n")
    print("%s: %d pieces of code, in the order a call first runs them" % (output_path, len(patterns)))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
