#!/bin/sh
# Norvika Door under WWIV 5.9 on Linux: a chain (//CE, or * at the "Which Chain" prompt) with
#   B) Filename  : /home/bbs/doors/norvika/wwiv/norvika.sh %N %R
#   E) Exec Mode : STDIO
# %N is the instance (node) number and %R the full path of the instance's DOOR.SYS. WWIV gives the
# door the caller on its standard input and output, and writes DOOR.SYS with LF line ends and
# "COM1" on line 1; the door reads both.
#
# Copy it keeping its mode:  install -m 755 /usr/share/norvika-door/hosts/wwiv/norvika.sh DIR/wwiv/
# Check it once as the user WWIV runs as, before the first call:
#   sudo -u bbs /home/bbs/doors/norvika/wwiv/norvika.sh --test 1
# Given no drop file after the node, it checks WWIV/e/N/temp/door.sys, where WWIV writes
# node N's for each call.
door=${NORVIKA_DIR:-/home/bbs/doors/norvika}   # the door's directory: NORVIKA.DAT, door.ERR
board=${NORVIKA_BOARD:-The Home Board}         # the board the caller returns to
wwiv=${WWIV_DIR:-/home/bbs/wwiv}               # WWIV's own directory (BBSDIR)

# What a host may leave out of the door's environment.
PATH=${PATH:-/usr/local/bin:/usr/bin:/bin}
[ -n "${HOME:-}" ] || HOME=$(getent passwd "$(id -u)" | cut -d: -f6)
HOME=${HOME:-$door}
LANG=${LANG:-C.UTF-8}
# Where a sysop attaches to the calls of this board (norvika-door --attach NODE): one per board.
NORVIKA_RUN_DIR=${NORVIKA_RUN_DIR:-$door/run}
export PATH HOME LANG NORVIKA_RUN_DIR

check=
if [ "${1:-}" = --test ]; then check=--test; shift; fi
node=$1
dropfile=${2:-$wwiv/e/$node/temp/door.sys}
cd "$door" || exit 1
# The node's configuration: return-to name, two unused lines, the drop file, the layout (anything
# but WILDCAT or DOOR32 is DOOR.SYS), the two bulletins, the locked speed.
config="$door/wwiv-node$node.cfg"
printf '%s\r\n\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    "$board" "$dropfile" DOORSYS \
    "$door/norvika.txt" "$door/norvika.ans" NONE >"$config" || exit 1
NORVIKA_COM1=stdio exec "${NORVIKA_DOOR:-norvika-door}" $check "$config"
