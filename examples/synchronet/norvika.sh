#!/bin/sh
# Norvika Door under Synchronet on Linux, an online program (SCFG > External Programs > Online
# Programs) with:
#   Start-up Directory        /home/bbs/doors/norvika
#   Command Line              /home/bbs/doors/norvika/synchronet/norvika.sh %# %f
#   Native Executable/Script  Yes
#   I/O Method                Standard
#   BBS Drop File Type        Mystic DOOR32.SYS
#   Place Drop File In        Node Directory
# %# is the node number and %f the drop file's full path. With Standard I/O the caller is on the
# door's standard input and output, and DOOR32.SYS says comm type 0, handle -1: where COM1 is
# stdio the door takes that for the caller on stdio.
door=${NORVIKA_DIR:-/home/bbs/doors/norvika}
node=$1
dropfile=$2
cd "$door" || exit 1
config="$door/synchronet-node$node.cfg"
printf '%s\r\n\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    "${NORVIKA_BOARD:-The Home Board}" "$dropfile" DOOR32 \
    "$door/norvika.txt" "$door/norvika.ans" NONE >"$config" || exit 1
NORVIKA_COM1=stdio exec "${NORVIKA_DOOR:-norvika-door}" "$config"
