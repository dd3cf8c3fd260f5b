#!/bin/sh
# Norvika Door under ENiGMA½, through the abracadabra module (see enigma/menu.hjson):
#   args: [ "{node}", "{dropFile}" ], io: stdio, dropFileType: DOOR32 (or DOOR)
# ENiGMA writes DOOR32.SYS with comm type 2 and handle -1, and gives the door the caller on its
# standard input and output: -1 means COM1's line, and COM1 is stdio. For callers whose terminal
# is UTF-8 (SSH), a second menu entry sets NORVIKA_CALLER_CHARSET=utf-8 in its env block.
door=${NORVIKA_DIR:-/home/bbs/doors/norvika}
node=$1
dropfile=$2
case "$dropfile" in
    *[Dd][Oo][Oo][Rr]32.[Ss][Yy][Ss]) layout=DOOR32 ;;
    *) layout=DOORSYS ;;
esac
cd "$door" || exit 1
config="$door/enigma-node$node.cfg"
printf '%s\r\n\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    "${NORVIKA_BOARD:-The Home Board}" "$dropfile" "$layout" \
    "$door/norvika.txt" "$door/norvika.ans" NONE >"$config" || exit 1
NORVIKA_COM1=stdio exec "${NORVIKA_DOOR:-norvika-door}" "$config"
