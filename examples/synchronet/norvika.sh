#!/bin/sh
# Norvika Door under Synchronet 3.22a on Linux, an online program (SCFG > External Programs >
# Online Programs (Doors) > a program section > Online Programs... > a new program) with:
#   Internal Code             NORVIKADOOR (SCFG's default for the name Norvika Door)
#   Start-up Directory        /home/bbs/doors/norvika
#   Command Line              /home/bbs/doors/norvika/synchronet/norvika.sh %# %f
#   Multiple Concurrent Users Yes
#   Native Executable         Yes (which sets I/O Method to Socket: set it back to Standard)
#   I/O Method                Standard
#   BBS Drop File Type        Mystic DOOR32.SYS (Use Real Names and Lowercase Filename: No)
#   Place Drop File In        Node Directory
# %# is the node number and %f the drop file's full path. With Standard I/O the caller is on the
# door's standard input and output, and DOOR32.SYS says comm type 0, handle -1: where COM1 is
# stdio the door takes that for the caller on stdio. It writes the node's configuration as
# synchronet-nodeN.cfg in the door's directory.
#
# Copy it keeping its mode:  install -m 755 /usr/share/norvika-door/hosts/synchronet/norvika.sh DIR/synchronet/
# Check it once as the user Synchronet runs as, before the first call:
#   sudo -u bbs /home/bbs/doors/norvika/synchronet/norvika.sh --test 1
# Given no drop file after the node, it checks SBBS/nodeN/DOOR32.SYS, where Synchronet
# writes node N's for each call: upper case, or door32.sys where SCFG's "Lowercase Filename" is Yes.
door=${NORVIKA_DIR:-/home/bbs/doors/norvika}   # the door's directory: NORVIKA.DAT, door.ERR
board=${NORVIKA_BOARD:-The Home Board}         # the board the caller returns to
sbbs=${SBBS_DIR:-/sbbs}                        # Synchronet's own directory, with node1, node2...
dropname=${SBBS_DROP_FILE:-DOOR32.SYS}         # door32.sys where "Lowercase Filename" is Yes

# What a host may leave out of the door's environment.
PATH=${PATH:-/usr/local/bin:/usr/bin:/bin}
[ -n "${HOME:-}" ] || HOME=$(getent passwd "$(id -u)" | cut -d: -f6)
HOME=${HOME:-$door}
LANG=${LANG:-C.UTF-8}
# Where a sysop attaches to the calls of this board (norvika-door --attach NODE): one per board.
NORVIKA_RUN_DIR=${NORVIKA_RUN_DIR:-$door/run}
export PATH HOME LANG NORVIKA_RUN_DIR
# Synchronet converts the door's code page 437 for a UTF-8 terminal itself ("Translate Character
# Set"), but hands on what the caller types as it is: utf-8-input sends code page 437 and takes a
# UTF-8 caller's typing as the code page 437 characters it has. (utf-8 would have every box
# character converted twice.) Another value the sysop set is kept.
case "${NORVIKA_CALLER_CHARSET:-}" in
    '' | [Uu][Tt][Ff]-8 | [Uu][Tt][Ff]8) NORVIKA_CALLER_CHARSET=utf-8-input ;;
esac
export NORVIKA_CALLER_CHARSET

check=
if [ "${1:-}" = --test ]; then check=--test; shift; fi
node=$1
dropfile=${2:-$sbbs/node$node/$dropname}
cd "$door" || exit 1
config="$door/synchronet-node$node.cfg"
printf '%s\r\n\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    "$board" "$dropfile" DOOR32 \
    "$door/norvika.txt" "$door/norvika.ans" NONE >"$config" || exit 1
NORVIKA_COM1=stdio exec "${NORVIKA_DOOR:-norvika-door}" $check "$config"
