#!/bin/sh
# Norvika Door under ENiGMA 0.5.0-beta, through the abracadabra module (see enigma/menu.hjson):
#   cmd: /home/bbs/doors/norvika/enigma/norvika.sh
#   args: [ "{node}", "{dropFilePath}" ], io: stdio, dropFileType: DOOR32 (or DOOR)
# {dropFilePath} is the drop file's full path ({dropFile} is only its name). ENiGMA writes
# DOOR32.SYS with comm type 2 and handle -1, and gives the door the caller on its standard input
# and output: -1 means COM1's line, and COM1 is stdio. An env block on the menu entry replaces the
# door's whole environment: this script sets what the door needs itself.
#
# Copy it keeping its mode:  install -m 755 /usr/share/norvika-door/hosts/enigma/norvika.sh DIR/enigma/
# Check it once as the user ENiGMA runs as, before the first call:
#   sudo -u bbs /home/bbs/doors/norvika/enigma/norvika.sh --test 1
# Given no drop file after the node, it checks ENIGMA/drop/nodeN/door32.sys, where ENiGMA
# writes node N's for each call.
door=${NORVIKA_DIR:-/home/bbs/doors/norvika}   # the door's directory: NORVIKA.DAT, door.ERR
board=${NORVIKA_BOARD:-The Home Board}         # the board the caller returns to
enigma=${ENIGMA_DIR:-/home/bbs/enigma-bbs}     # ENiGMA's own directory, with drop/

# What a host may leave out of the door's environment.
PATH=${PATH:-/usr/local/bin:/usr/bin:/bin}
[ -n "${HOME:-}" ] || HOME=$(getent passwd "$(id -u)" | cut -d: -f6)
HOME=${HOME:-$door}
LANG=${LANG:-C.UTF-8}
# Where a sysop attaches to the calls of this board (norvika-door --attach NODE): one per board.
NORVIKA_RUN_DIR=${NORVIKA_RUN_DIR:-$door/run}
export PATH HOME LANG NORVIKA_RUN_DIR
# ENiGMA converts the door's code page 437 for a UTF-8 terminal itself (the entry's encoding,
# cp437), but pipes what the caller types on as it is: utf-8-input sends code page 437 and takes a
# UTF-8 caller's typing as the code page 437 characters it has. (utf-8, as an old env block may
# still say, would have every box character converted twice.) Another value the sysop set is kept.
case "${NORVIKA_CALLER_CHARSET:-}" in
    '' | [Uu][Tt][Ff]-8 | [Uu][Tt][Ff]8) NORVIKA_CALLER_CHARSET=utf-8-input ;;
esac
export NORVIKA_CALLER_CHARSET

check=
if [ "${1:-}" = --test ]; then check=--test; shift; fi
node=$1
dropfile=${2:-$enigma/drop/node$node/door32.sys}
case "$dropfile" in
    /*) ;;
    *) echo "norvika.sh: \"$dropfile\" is no full path: give ENiGMA's args {dropFilePath}" >&2; exit 1 ;;
esac
case "$dropfile" in
    *[Dd][Oo][Oo][Rr]32.[Ss][Yy][Ss]) layout=DOOR32 ;;
    *) layout=DOORSYS ;;
esac
cd "$door" || exit 1
config="$door/enigma-node$node.cfg"
printf '%s\r\n\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    "$board" "$dropfile" "$layout" \
    "$door/norvika.txt" "$door/norvika.ans" NONE >"$config" || exit 1
NORVIKA_COM1=stdio exec "${NORVIKA_DOOR:-norvika-door}" $check "$config"
