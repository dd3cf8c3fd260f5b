#!/bin/sh
# Norvika Door under WWIV 5 on Linux, from a chain (//CHAINEDIT):
#   B) Filename     : /home/bbs/doors/norvika/wwiv/norvika.sh %N %R
#   E) Exec Mode    : STDIO
# %N is the instance (node) number and %R the full path of the instance's DOOR.SYS. WWIV gives
# the door the caller on its standard input and output.
door=${NORVIKA_DIR:-/home/bbs/doors/norvika}
node=$1
dropfile=$2
cd "$door" || exit 1
# The node's configuration: return-to name, two unused lines, the drop file, the layout (anything
# but WILDCAT or DOOR32 is DOOR.SYS), the two bulletins, the locked speed.
config="$door/wwiv-node$node.cfg"
printf '%s\r\n\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    "${NORVIKA_BOARD:-The Home Board}" "$dropfile" DOORSYS \
    "$door/norvika.txt" "$door/norvika.ans" NONE >"$config" || exit 1
NORVIKA_COM1=stdio exec "${NORVIKA_DOOR:-norvika-door}" "$config"
