#!/usr/bin/env python3
"""Parses a web page of the door with html5lib, a parser of the WHATWG HTML5 algorithm, in its
strict mode: any parse error fails. Prints what a reader sees: each article's paragraphs as text,
the links, the elements that are neither markup the page uses nor text."""
import sys

import html5lib

USED = {"html", "head", "meta", "title", "style", "body", "h1", "article", "p", "span", "a"}


def text_of(element):
    return "".join(element.itertext())


def main():
    with open(sys.argv[1], "rb") as page:
        source = page.read()
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        document = parser.parse(source, transport_encoding="utf-8")
    except html5lib.html5parser.ParseError as error:
        print("parse error:", error)
        return 1
    out = []
    if not source.startswith(b"<!DOCTYPE html>\n"):
        out.append("no doctype")
    for element in document.iter():
        if element.tag not in USED:
            out.append("element " + str(element.tag))
    for article in document.iter("article"):
        out.append("article")
        for paragraph in article.iter("p"):
            out.append("  " + text_of(paragraph))
        for link in article.iter("a"):
            out.append("  link " + link.get("href", "") + " " + text_of(link))
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
