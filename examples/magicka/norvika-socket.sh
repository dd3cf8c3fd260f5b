#!/bin/sh
# Norvika Door under Magicka 0.9, the socket route: a section of Magicka's doors.ini
#   [Norvika]
#   command  = /home/bbs/doors/norvika/magicka/norvika-socket.sh
#   stdio    = false
#   codepage = CP437
# and a menu item that runs it (HOTKEY, COMMAND RUNDOOR, DATA Norvika). Magicka reads doors.ini
# once, when it starts: restart it after adding the section. Magicka runs the command through
# /bin/sh with the node number and the caller's socket as its arguments (standard input, output
# and error are Magicka's own: /dev/null for a Magicka started so, the sysop's terminal for one
# started from a terminal), and writes door32.sys, comm type 2 with that socket as the handle, in
# the node's directory of the BBS (node1 for node 1, off Magicka's own directory). After a caller hangs up
# in a socket door, Magicka keeps that user out ("already logged in") until it restarts: the
# stdio route (norvika.sh) does not.
#
# Copy it keeping its mode:  install -m 755 /usr/share/norvika-door/hosts/magicka/norvika-socket.sh DIR/magicka/
# Check it once as the user Magicka runs as, before the first call:
#   sudo -u bbs /home/bbs/doors/norvika/magicka/norvika-socket.sh --test 1
# Given no drop file after the node, it checks MAGICKA/nodeN/door32.sys, where Magicka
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
# On this route Magicka hands over the caller's socket untouched: the door asks each caller's
# terminal at the start of the call whether it speaks UTF-8, and converts code page 437 for one that does:
NORVIKA_CALLER_CHARSET=auto; export NORVIKA_CALLER_CHARSET

check=
if [ "${1:-}" = --test ]; then check=--test; shift; fi
node=$1
dropfile=$magicka/node$node/door32.sys
# For a call the second argument is the caller's socket; with --test a full path there
# names a drop file to check.
if [ -n "$check" ]; then case "${2:-}" in /*) dropfile=$2 ;; esac; fi
cd "$door" || exit 1
config="$door/magicka-node$node.cfg"
printf '%s\r\n\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    "$board" "$dropfile" DOOR32 \
    "$door/norvika.txt" "$door/norvika.ans" NONE >"$config" || exit 1
NORVIKA_CONSOLE=none exec "${NORVIKA_DOOR:-norvika-door}" $check "$config"
