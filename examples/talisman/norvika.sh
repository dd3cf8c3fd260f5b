#!/bin/sh
# Norvika Door under Talisman BBS, a door in Talisman's door configuration with
#   command = /home/bbs/doors/norvika/talisman/norvika.sh
#   stdio   = false
# Without stdio Talisman hands the door the caller's socket (socket inheritance): it runs the
# command with the node number and the socket as its arguments, and writes door32.sys, with comm
# type 2 and that socket as the handle, in the node's directory of the BBS (node1 for node 1).
# Talisman's terminal is not the sysop's console.
door=${NORVIKA_DIR:-/home/bbs/doors/norvika}
talisman=${TALISMAN_DIR:-/home/bbs/talisman}
node=$1
cd "$door" || exit 1
config="$door/talisman-node$node.cfg"
printf '%s\r\n\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    "${NORVIKA_BOARD:-The Home Board}" "$talisman/node$node/door32.sys" DOOR32 \
    "$door/norvika.txt" "$door/norvika.ans" NONE >"$config" || exit 1
NORVIKA_CONSOLE=none exec "${NORVIKA_DOOR:-norvika-door}" "$config"
