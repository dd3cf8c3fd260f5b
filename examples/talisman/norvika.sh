#!/bin/sh
# Norvika Door under Talisman BBS, a door in Talisman's door configuration with
#   command  = /home/bbs/doors/norvika/talisman/norvika.sh
#   stdio    = false
#   codepage = CP437
# Without stdio Talisman hands the door the caller's socket (socket inheritance): it runs the
# command with the node number and the socket as its arguments, and writes door32.sys, with comm
# type 2 and that socket as the handle, in the node's directory of the BBS (node1 for node 1).
# Talisman's terminal is not the sysop's console.
#
# Copy it keeping its mode:  install -m 755 /usr/share/norvika-door/hosts/talisman/norvika.sh DIR/talisman/
# Check it once as the user Talisman runs as, before the first call:
#   sudo -u bbs /home/bbs/doors/norvika/talisman/norvika.sh --test 1
# Given no drop file after the node, it checks TALISMAN/nodeN/door32.sys, where Talisman writes
# node N's for each call.
door=${NORVIKA_DIR:-/home/bbs/doors/norvika}   # the door's directory: NORVIKA.DAT, door.ERR
board=${NORVIKA_BOARD:-The Home Board}         # the board the caller returns to
talisman=${TALISMAN_DIR:-/home/bbs/talisman}   # Talisman's own directory

# What a host may leave out of the door's environment.
PATH=${PATH:-/usr/local/bin:/usr/bin:/bin}
[ -n "${HOME:-}" ] || HOME=$(getent passwd "$(id -u)" | cut -d: -f6)
HOME=${HOME:-$door}
LANG=${LANG:-C.UTF-8}
# Where a sysop attaches to the calls of this board (norvika-door --attach NODE): one per board.
NORVIKA_RUN_DIR=${NORVIKA_RUN_DIR:-$door/run}
export PATH HOME LANG NORVIKA_RUN_DIR
# Talisman hands over the caller's socket untouched: the door asks each caller's terminal at the
# start of the call whether it speaks UTF-8, and converts code page 437 for one that does:
NORVIKA_CALLER_CHARSET=auto; export NORVIKA_CALLER_CHARSET

check=
if [ "${1:-}" = --test ]; then check=--test; shift; fi
node=$1
dropfile=$talisman/node$node/door32.sys
if [ -n "$check" ]; then case "${2:-}" in /*) dropfile=$2 ;; esac; fi
cd "$door" || exit 1
config="$door/talisman-node$node.cfg"
printf '%s\r\n\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    "$board" "$dropfile" DOOR32 \
    "$door/norvika.txt" "$door/norvika.ans" NONE >"$config" || exit 1
NORVIKA_CONSOLE=none exec "${NORVIKA_DOOR:-norvika-door}" $check "$config"
