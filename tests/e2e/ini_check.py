#!/usr/bin/env python3
"""Parses an INI text (a file, or - for standard input) with the system Python's configparser in
its strict mode, as a host's doors.ini is read: every line a section header, a key = value, a
comment or blank; no key before the first section, no section or key twice. Prints each section
and its keys; a parse error is printed and ends with status 1."""
import configparser
import sys


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "-"
    text = sys.stdin.read() if path == "-" else open(path, encoding="utf-8").read()
    parser = configparser.ConfigParser(strict=True, interpolation=None, delimiters=("=",))
    try:
        parser.read_string(text)
    except configparser.Error as error:
        print("INI parse error:", error)
        return 1
    for section in parser.sections():
        print("[" + section + "]")
        for key, value in parser.items(section):
            print(key + " = " + value)
    return 0


if __name__ == "__main__":
    sys.exit(main())
