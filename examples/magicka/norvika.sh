#!/bin/sh
# Norvika Door under Magicka 0.9, the stdio route: a section of Magicka's doors.ini
#   [Norvika]
#   command  = /home/bbs/doors/norvika/magicka/norvika.sh
#   stdio    = true
#   codepage = CP437
# and a menu item that runs it (HOTKEY, COMMAND RUNDOOR, DATA Norvika). Magicka reads doors.ini
# once, when it starts: restart it after adding the section. On this route Magicka runs the
# command itself (execvp, no shell) with the node number and the socket as its arguments, gives
# the door the caller on its standard input and output, and writes door.sys in the node's
# directory of the BBS (node1 for node 1, off Magicka's own directory). A script that is not
# executable fails without a word anywhere, and the call is left stuck: keep this file's mode 755.
# After a hang-up this route leaves Magicka's node free; the socket route (norvika-socket.sh)
# does not.
#
# Copy it keeping its mode:  install -m 755 /usr/share/norvika-door/hosts/magicka/norvika.sh DIR/magicka/
# Check it once as the user Magicka runs as, before the first call:
#   sudo -u bbs /home/bbs/doors/norvika/magicka/norvika.sh --test 1
# Given no drop file after the node, it checks MAGICKA/nodeN/door.sys, where Magicka
# writes node N's for each call. Magicka never removes it: after a call, --test checks that
# call's file.
door=${NORVIKA_DIR:-/home/bbs/doors/norvika}   # the door's directory: NORVIKA.DAT, door.ERR
board=${NORVIKA_BOARD:-The Home Board}         # the board the caller returns to
magicka=${MAGICKA_DIR:-/home/bbs/magicka}      # Magicka's own directory

# What a host may leave out of the door's environment.
PATH=${PATH:-/usr/local/bin:/usr/bin:/bin}
[ -n "${HOME:-}" ] || HOME=$(getent passwd "$(id -u)" | cut -d: -f6)
HOME=${HOME:-$door}
LANG=${LANG:-C.UTF-8}
# Where a sysop attaches to the calls of this board (norvika-door --attach NODE): one per board.
NORVIKA_RUN_DIR=${NORVIKA_RUN_DIR:-$door/run}
export PATH HOME LANG NORVIKA_RUN_DIR
# codepage = CP437 tells Magicka what the door speaks, and on this route Magicka converts it for a
# UTF-8 terminal and what such a caller types back: leave NORVIKA_CALLER_CHARSET unset.

check=
if [ "${1:-}" = --test ]; then check=--test; shift; fi
node=$1
dropfile=$magicka/node$node/door.sys
# For a call the second argument is Magicka's socket; with --test a full path there
# names a drop file to check.
if [ -n "$check" ]; then case "${2:-}" in /*) dropfile=$2 ;; esac; fi
cd "$door" || exit 1
config="$door/magicka-node$node.cfg"
printf '%s\r\n\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    "$board" "$dropfile" DOORSYS \
    "$door/norvika.txt" "$door/norvika.ans" NONE >"$config" || exit 1
NORVIKA_COM1=stdio exec "${NORVIKA_DOOR:-norvika-door}" $check "$config"
