#!/bin/sh
# The pictures of the documentation: the directory's web page as headless Chromium draws it, for
# 3 and for 150 boards, in a window 1280 pixels wide (a desktop) and 390 (a phone).
# Usage: make-pictures.sh DOOR OUTPUT-FOLDER
#   DOOR           the door's program (build/norvika-door)
#   OUTPUT-FOLDER  where directory-page-WIDTH-BOARDS.png go (doc/pictures)
# Chromium is the PATH's chromium, or the program $CHROMIUM names;
# pngquant, on the PATH, keeps the pictures small.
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
mkdir "$scratch/profile"

export NORVIKA_CAPACITY=150
add() { "$door" --add "$@" >/dev/null; }
# A board's configuration: its name on the first line, the page on an HTML= line.
configure() {
    printf '%s\r\n\r\n\r\nDOOR.SYS\r\nGAP\r\nNORVIKA.BBS\r\nNORVIKA.SCR\r\nNONE\r\nHTML=page.html\r\n' "$1" >node1.cfg
}

# Three boards, one with empty fields.
mkdir "$scratch/three"
cd "$scratch/three"
configure "The Norvika Harbour BBS"
add name="The Norvika Harbour" phone=555-0100 baud=9600 sysop="Ingrid Halvorsen" type=Wildcat hours=24h \
    notes="Telnet: telnet://harbour.norvika.example:2323 - door games, FidoNet"
add name="Café Übersee" phone=555-0101 baud=2400 sysop="Jürgen Müller" type=PCBoard hours=22-06 \
    notes="Grüße aus Köln: Ärzte, Öl & Äpfel"
add name="Oak Hollow" sysop="Pat Oakley" notes="oak.example.org:23, new board, no modem yet"
"$door" --export node1.cfg >/dev/null

# 150 boards: twenty as sysops write them (telnet addresses in the notes, a field holding markup,
# code page 437's accented letters and box characters), then 130 more of the same kinds.
mkdir "$scratch/many"
cd "$scratch/many"
configure "The Norvika Harbour BBS"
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

words="Amber Birch Cedar Delta Ember Frost Granite Harbor Iron Jade Kestrel Lunar Maple Nova Onyx Prairie Quartz Raven Summit Tundra"
places="Hub Outpost Station Lounge Tavern Vault Node Forge Haven Grid"
kinds="Wildcat PCBoard WWIV Renegade Telegard Maximus Synchronet Mystic"
n=20
for word in $words; do
    for place in $places; do
        [ $n -lt 150 ] || break 2
        n=$((n + 1))
        set -- $kinds
        shift $((n % 8))
        kind=${1:-Wildcat}
        host=$(printf '%s-%s' "$word" "$place" | tr 'A-Z' 'a-z')
        case $((n % 3)) in
            0) notes="telnet://$host.example.net:2323 - message bases and doors" ;;
            1) notes="$host.example.org:23, ANSI art and files" ;;
            *) notes="Dial-up only, $((n % 5 + 1)) nodes" ;;
        esac
        add name="$word $place" phone=$(printf '555-%04d' "$n") baud=$((n % 2 ? 2400 : 9600)) \
            sysop="Sysop $n" type="$kind" hours=$( [ $((n % 4)) = 0 ] && echo 22-06 || echo 24h) notes="$notes"
    done
done
"$door" --export node1.cfg >/dev/null

# As root Chromium starts only without its sandbox.
sandbox=""
if [ "$(id -u)" = 0 ]; then sandbox="--no-sandbox"; fi
mkdir -p "$out"
# The page of BOARDS boards in a window WIDTH by HEIGHT, as directory-page-WIDTH-BOARDS.png.
draw() {
    folder=$1 width=$2 height=$3 boards=$4
    picture="$scratch/directory-page-$width-$boards.png"
    # shellcheck disable=SC2086
    "$chromium" --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --user-data-dir="$scratch/profile" $sandbox \
        --hide-scrollbars --screenshot="$picture" --window-size="$width,$height" \
        "file://$scratch/$folder/page.html" 2>"$scratch/chromium.log" || {
        cat "$scratch/chromium.log" >&2
        echo "make-pictures.sh: Chromium drew no picture" >&2
        exit 1
    }
    if [ ! -s "$picture" ]; then
        cat "$scratch/chromium.log" >&2
        echo "make-pictures.sh: Chromium drew no picture" >&2
        exit 1
    fi
    # 256 colours are plenty for text in the PC's sixteen.
    pngquant --strip --speed 1 --force --output "$out/directory-page-$width-$boards.png" "$picture"
    echo "== $out/directory-page-$width-$boards.png: the web page of $(grep -c '<th scope="row">' "$scratch/$folder/page.html") boards, $width x $height"
}
# The three boards whole; of the 150, the first screen a visitor sees.
draw three 1280 400 3
draw three 390 660 3
draw many 1280 1000 150
draw many 390 844 150
