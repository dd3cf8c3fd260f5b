#!/bin/sh
# Unpacks the package into a temporary folder and runs the door it holds: its --version, and a
# local call's title screen on a pty of the end-to-end harness, so no terminal is needed here.
#   packaging/check-deb.sh PACKAGE E2E-TESTS
set -eu
package=$1
e2e=$2
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
door="$unpacked/usr/bin/norvika-door"

expected="Norvika Door $(dpkg-deb -f "$package" Version)"
# The first line names the version; the lines after it, the licence.
shown=$("$door" --version </dev/null | head -n 1)
if [ "$shown" != "$expected" ]; then
    echo "the packaged door says \"$shown\", not \"$expected\"" >&2
    exit 1
fi
"$door" --version </dev/null | grep -q 'MIT' || { echo "the packaged door's --version names no licence" >&2; exit 1; }
echo "$shown"
for file in usr/share/man/man1/norvika-door.1.gz usr/share/bash-completion/completions/norvika-door \
    usr/share/doc/norvika-door/copyright usr/share/doc/norvika-door/examples/norvika.cfg; do
    [ -f "$unpacked/$file" ] || { echo "the package holds no $file" >&2; exit 1; }
done
# Every host's door script, where the guide has the sysop copy it from, runs as it is.
hosts="$unpacked/usr/share/norvika-door/hosts"
for script in "$hosts"/*/*.sh; do
    [ -f "$script" ] || { echo "the package holds no door scripts in /usr/share/norvika-door/hosts" >&2; exit 1; }
    [ "$(stat -c %a "$script")" = 755 ] || { echo "${script#"$unpacked"} is not mode 0755" >&2; exit 1; }
done
for host in "$hosts"/*; do
    link="$unpacked/usr/share/doc/norvika-door/examples/$(basename "$host")"
    [ "$(readlink -f "$link")" = "$(readlink -f "$host")" ] ||
        { echo "${link#"$unpacked"} does not lead to ${host#"$unpacked"}" >&2; exit 1; }
done
grep -qx 'License: MIT' "$unpacked/usr/share/doc/norvika-door/copyright" ||
    { echo "the package's copyright file does not give the MIT licence" >&2; exit 1; }
case ", $(dpkg-deb -f "$package" Suggests), " in
    *", bash-completion, "*) ;;
    *) echo "the package does not suggest bash-completion" >&2; exit 1 ;;
esac
NORVIKA_DOOR_UNDER_TEST="$door" "$e2e" --gtest_brief=1 \
    --gtest_filter='TitleScreen.*:CommandLine/InformationOption.*:CommandLine/LocalInAnyCase.*' </dev/null
echo "the packaged door shows its title screen"
# Each host's set-up as that host starts it, with the scripts and the door of the package.
NORVIKA_DOOR_UNDER_TEST="$door" NORVIKA_HOSTS_UNDER_TEST="$hosts" "$e2e" --gtest_brief=1 \
    --gtest_filter='*HostSetUp*:*HostScript*:*BeforeTheFirstCall*:*Utf8Typing*' </dev/null
echo "the packaged door scripts serve a call under every host"
