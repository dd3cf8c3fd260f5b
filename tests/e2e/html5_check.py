#!/usr/bin/env python3
"""Parses a web page of the door with html5lib, a parser of the WHATWG HTML5 algorithm, in its
strict mode: any parse error fails. Prints what a reader sees: the title, the heading and what
follows it, the table's caption and column headings, each board's cells as "Heading=text" and its
links. Prints too what is wrong beyond the markup: an element the page does not use, a heading
without its scope, a time that is not ISO 8601 with its zone, a resource from elsewhere, a script
or style sheet whose hash the Content-Security-Policy does not name, a colour of the style sheet
on its background below WCAG AA's 4.5:1."""
import base64
import hashlib
import re
import sys

import html5lib

USED = {"html", "head", "meta", "title", "style", "script", "body", "header", "main", "h1", "p", "time", "div",
        "label", "input", "output", "table", "caption", "thead", "tbody", "tr", "th", "td", "a", "span"}
ISO_8601 = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
# The style sheet's colours by custom property; the backgrounds text stands on, the rest is text.
COLOUR = re.compile(r"--([a-z]+): #([0-9a-fA-F]{3}|[0-9a-fA-F]{6});")
BACKGROUNDS = ("bg", "band")


def text_of(element):
    return "".join(element.itertext())


def luminance(hex_colour):
    if len(hex_colour) == 3:
        hex_colour = "".join(c * 2 for c in hex_colour)
    channels = []
    for k in range(3):
        c = int(hex_colour[2 * k:2 * k + 2], 16) / 255
        channels.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return 0.2126 * channels[0] + 0.7152 * channels[1] + 0.0722 * channels[2]


def contrast(a, b):
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def sha256_source(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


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
        for attribute in ("src", "href", "action", "data"):
            value = element.get(attribute, "")
            if re.match(r"^[a-z]+:", value) and not value.startswith("telnet://"):
                out.append("resource from elsewhere " + value)

    policy = ""
    for meta in document.iter("meta"):
        if meta.get("http-equiv", "").lower() == "content-security-policy":
            policy = meta.get("content", "")
    directives = {d.split()[0]: d.split()[1:] for d in policy.split(";") if d.strip()}
    if directives.get("default-src") != ["'none'"]:
        out.append("policy without default-src 'none': " + policy)
    for tag, directive in (("script", "script-src"), ("style", "style-src")):
        for element in document.iter(tag):
            if sha256_source(element.text or "") not in directives.get(directive, []):
                out.append(tag + " not allowed by its hash: " + policy)
    for style in document.iter("style"):
        colours = dict(COLOUR.findall(style.text or ""))
        for name, colour in sorted(colours.items()):
            if name in BACKGROUNDS or name == "rule":
                continue
            for background in BACKGROUNDS:
                if background in colours and contrast(colour, colours[background]) < 4.5:
                    out.append("contrast of --%s on --%s %.2f" % (name, background,
                                                                 contrast(colour, colours[background])))

    for title in document.iter("title"):
        out.append("title " + text_of(title))
    for header in document.iter("header"):
        for element in header:
            if element.tag == "h1":
                out.append("h1 " + text_of(element))
            for paragraph in element.iter("p"):
                times = list(paragraph.iter("time"))
                words = paragraph.text or ""
                for time in times:
                    if not ISO_8601.match(time.get("datetime", "")) or time.get("datetime") != text_of(time):
                        out.append("time not ISO 8601 with its zone: " + time.get("datetime", ""))
                    words += "TIME" + (time.tail or "")
                for link in paragraph.iter("a"):
                    words += "link " + link.get("href", "") + " " + text_of(link) + (link.tail or "")
                out.append("p " + words)
    for label in document.iter("label"):
        out.append("label " + text_of(label))
    for table in document.iter("table"):
        for caption in table.iter("caption"):
            out.append("caption " + text_of(caption))
        headings = []
        for head in table.iter("thead"):
            for cell in head.iter("th"):
                if cell.get("scope") != "col":
                    out.append("column heading without scope=col")
                headings.append(text_of(cell))
        out.append("columns " + " | ".join(headings))
        for body in table.iter("tbody"):
            for row in body.iter("tr"):
                out.append("row" + (" seen=" + row.get("data-seen") if row.get("data-seen") else ""))
                cells = [cell for cell in row if cell.tag in ("th", "td")]
                if not cells or cells[0].tag != "th" or cells[0].get("scope") != "row":
                    out.append("  row without its name as a heading")
                for heading, cell in zip(headings, cells):
                    out.append("  " + heading + "=" + text_of(cell))
                for link in row.iter("a"):
                    out.append("  link " + link.get("href", "") + " " + text_of(link))
    for main_part in document.iter("main"):
        for paragraph in main_part.iter("p"):
            out.append("p " + text_of(paragraph))
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
