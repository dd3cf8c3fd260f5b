#!/bin/sh
# Norvika Door under Mystic BBS on Linux, a menu command D3 (Exec DOOR32 door) with the data
#   /home/bbs/doors/norvika/mystic/norvika.sh %3
# %3 is the node number. Mystic writes door32.sys in the node's temporary directory (temp1 for
# node 1, off Mystic's own directory) with comm type 2 and the caller's socket as the handle,
# which the door inherits and speaks telnet on. Mystic's terminal is not the sysop's console.
door=${NORVIKA_DIR:-/home/bbs/doors/norvika}
mystic=${MYSTIC_DIR:-/home/bbs/mystic}
node=$1
cd "$door" || exit 1
config="$door/mystic-node$node.cfg"
printf '%s\r\n\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    "${NORVIKA_BOARD:-The Home Board}" "$mystic/temp$node/door32.sys" DOOR32 \
    "$door/norvika.txt" "$door/norvika.ans" NONE >"$config" || exit 1
NORVIKA_CONSOLE=none exec "${NORVIKA_DOOR:-norvika-door}" "$config"
