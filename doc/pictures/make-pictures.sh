#!/bin/sh
# The pictures of the documentation: the directory's web page as headless Chromium draws it.
# Usage: make-pictures.sh DOOR OUTPUT-FOLDER
#   DOOR           the door's program (build/norvika-door)
#   OUTPUT-FOLDER  where directory-page.png goes (doc/pictures)
# Chromium is the PATH's chromium, or the program $CHROMIUM names;
# pngquant, on the PATH, keeps the picture small.
set -eu

door=$(realpath "$1")
out=$(realpath "$2")

chromium=${CHROMIUM:-chromium}
if ! command -v "$chromium" >/dev/null 2>&1; then
    echo "make-pictures.sh: no Chromium: $chromium is not on the PATH (CHROMIUM=PROGRAM names another)" >&2
    exit 1
fi
if ! command -v pngquant >/dev/null 2>&1; then
    echo "make-pictures.sh: no pngquant on the PATH" >&2
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM HUP
mkdir "$scratch/door" "$scratch/profile"
cd "$scratch/door"

export NORVIKA_CAPACITY=20
add() { "$door" --add "$@" >/dev/null; }

# Twenty boards as sysops write them: telnet addresses in the notes, a field holding markup,
# code page 437's accented letters and box characters.
add name="The Norvika Harbour" phone=555-0100 baud=9600 sysop="Ingrid Halvorsen" type=Wildcat hours=24h \
    notes="Telnet: telnet://harbour.norvika.example:2323 - door games, FidoNet"
add name="Café Übersee" phone=555-0101 baud=2400 sysop="Jürgen Müller" type=PCBoard hours=22-06 \
    notes="Grüße aus Köln: Ärzte, Öl & Äpfel"
add name="<script>alert(1)</script>" phone=555-0102 baud=1200 sysop="Tom & Jerry" type=WWIV hours=24h \
    notes="Fields like <b>this</b> & \"quotes\" stay text"
add name="╔═ Box Drawing BBS ═╗" phone=555-0103 baud=14.4 sysop="Ansi Artist" type=Renegade hours=24h \
    notes="░▒▓█ ANSI art ▓▒░ at bbs.boxart.example:23"
add name="Midnight Modem" phone=555-0104 baud=2400 sysop="Ola Nordmann" type=Telegard hours=00-06 \
    notes="Only at night"
add name="Fjord Net" phone=555-0105 baud=9600 sysop="Kari Berg" type=Maximus hours=24h \
    notes="fjord.example.net:23 and FidoNet 2:502/1"
add name="Señor Módem" phone=555-0106 baud=2400 sysop="José Peña" type=Synchron hours=18-08 \
    notes="¡Hola! Español y ñandú"
add name="The Byte Barn" phone=555-0107 baud=1200 sysop="Earl Hayes" type=RBBS hours=24h \
    notes="Farm files, weather"
add name="Dial-Up Diner" phone=555-0108 baud=9600 sysop="Mel Sharples" type=Wildcat hours=24h \
    notes="telnet://diner.example.com - eat at Mel's"
add name="Satellite Nine" phone=555-0109 baud=14.4 sysop="Ned Blake" type=WWIV hours=24h \
    notes="192.0.2.9:2323 (IPv4)"
add name="Polar Express" phone=555-0110 baud=2400 sysop="Nils Åberg" type=Opus hours=20-08 \
    notes="Nordic echoes, ½ price memberships"
add name="Retro Room" phone=555-0111 baud=300 sysop="Ada Byte" type=Citadel hours=24h \
    notes="300 baud only, as it should be"
add name="Sunrise Systems" phone=555-0112 baud=9600 sysop="Rita Sol" type=PCBoard hours=06-22 \
    notes="Shareware library, 2 GB"
add name="The Lighthouse" phone=555-0113 baud=2400 sysop="Harald Fyr" type=Wildcat hours=24h \
    notes="lighthouse.example.org:2323"
add name="Maze of Doors" phone=555-0114 baud=9600 sysop="Doris Gate" type=Renegade hours=24h \
    notes="Over 100 doors: LORD, TradeWars"
add name="Null Modem" phone=555-0115 baud=1200 sysop="Zed Zero" type=Spitfire hours=21-05 \
    notes="No notes"
add name="Echo Valley" phone=555-0116 baud=9600 sysop="Eva Lund" type=Maximus hours=24h \
    notes="Search me: entry 17, telnet://echo.example.org"
add name="Ground Loop" phone=555-0117 baud=2400 sysop="Ben Volt" type=WWIV hours=24h \
    notes="Ham radio, packet"
add name="Québec Connexion" phone=555-0118 baud=9600 sysop="Émile Côté" type=Telegard hours=24h \
    notes="Français: être, élève, ça"
add name="Last Stop BBS" phone=555-0119 baud=14.4 sysop="Omega Finch" type=Wildcat hours=24h \
    notes="The twentieth board: laststop.example.net:23"

"$door" --export --html page.html >/dev/null

# A window 1200 pixels wide and tall enough for the twenty boards.
height=1840
# As root Chromium starts only without its sandbox.
sandbox=""
if [ "$(id -u)" = 0 ]; then sandbox="--no-sandbox"; fi
# shellcheck disable=SC2086
"$chromium" --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$scratch/profile" $sandbox \
    --hide-scrollbars --screenshot="$scratch/directory-page.png" --window-size=1200,$height \
    "file://$scratch/door/page.html" 2>"$scratch/chromium.log" || {
    cat "$scratch/chromium.log" >&2
    echo "make-pictures.sh: Chromium drew no picture" >&2
    exit 1
}
if [ ! -s "$scratch/directory-page.png" ]; then
    cat "$scratch/chromium.log" >&2
    echo "make-pictures.sh: Chromium drew no picture" >&2
    exit 1
fi
mkdir -p "$out"
# 256 colours are plenty for text in the PC's sixteen.
pngquant --strip --speed 1 --force --output "$out/directory-page.png" "$scratch/directory-page.png"
echo "== $out/directory-page.png: the web page of $(grep -c '<article>' page.html) boards"
