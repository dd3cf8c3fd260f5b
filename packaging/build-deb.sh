#!/bin/sh
# Builds norvika-door_VERSION_ARCH.deb in OUT from a build of its own made with Debian's build
# flags: the door, its manual page, its bash completion, and its documentation and examples
# under /usr/share/doc/norvika-door. Depends comes from the shared libraries it links. The
# package's path goes into BUILD/package-name.
#   packaging/build-deb.sh BUILD OUT [MAINTAINER]
set -eu
mkdir -p "$1" "$2"
build=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
maintainer=${3:-"Norvika Door maintainers <maintainers@norvika.example>"}
source=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# Every file of the package carries the time of the last commit, so that two builds of one commit
# give the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH

# The door alone, hardened as Debian builds its packages, and linked to the shared libraries, as Debian
# asks: a security update of the C library or ncurses then reaches the door without a rebuild.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=None -DNORVIKA_TESTS=OFF -DNORVIKA_STATIC=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$jobs" --target norvika-door

version=$("$build/norvika-door" --version | awk 'NR == 1 { print $NF }')
arch=$(dpkg --print-architecture)
package="$out/norvika-door_${version}_${arch}.deb"

root="$build/package"
rm -rf "$root"
doc="$root/usr/share/doc/norvika-door"
install -d -m 755 "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/man/man1" "$doc/examples" \
    "$root/usr/share/bash-completion/completions" "$root/usr/share/lintian/overrides"
install -m 755 "$build/norvika-door" "$root/usr/bin/norvika-door"
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/norvika-door"
gzip -9n < "$source/doc/norvika-door.1" > "$root/usr/share/man/man1/norvika-door.1.gz"
install -m 644 "$source/completion/norvika-door.bash" "$root/usr/share/bash-completion/completions/norvika-door"
install -m 644 "$source/README.md" "$source/doc/HOSTING.md" "$doc/"
# Each host's folder (its door script and settings) goes to /usr/share/norvika-door/hosts/HOST, the
# scripts executable, so that a sysop copies them from there with their mode; the documentation's
# examples/HOST points there. The other examples (a configuration, drop files) are documentation.
hosts="$root/usr/share/norvika-door/hosts"
(cd "$source/examples" && find . -mindepth 2 -type f | LC_ALL=C sort) | while read -r example; do
    case "$example" in
        *.sh) mode=755 ;;
        *) mode=644 ;;
    esac
    install -D -m "$mode" "$source/examples/$example" "$hosts/$example"
done
(cd "$source/examples" && find . -maxdepth 1 -type f | LC_ALL=C sort) | while read -r example; do
    install -D -m 644 "$source/examples/$example" "$doc/examples/$example"
done
(cd "$source/examples" && find . -mindepth 1 -maxdepth 1 -type d | LC_ALL=C sort) | while read -r host; do
    ln -s "../../../norvika-door/hosts/${host#./}" "$doc/examples/${host#./}"
done
install -m 644 "$source/packaging/copyright" "$doc/copyright"
install -m 644 "$source/packaging/lintian-overrides" "$root/usr/share/lintian/overrides/norvika-door"
date=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
printf 'norvika-door (%s) unstable; urgency=medium\n\n  * Norvika Door %s.\n\n -- %s  %s\n' \
    "$version" "$version" "$maintainer" "$date" | gzip -9n > "$doc/changelog.gz"
# Documentation over 4 kB goes compressed, as Debian's policy asks.
find "$doc" -type f ! -name copyright ! -name '*.gz' -size +4k -exec gzip -9n {} +

# The libraries the door links, as the packages that bring them.
shlibs="$build/shlibs"
rm -rf "$shlibs"
mkdir -p "$shlibs/debian"
printf 'Source: norvika-door\n\nPackage: norvika-door\nArchitecture: any\n' > "$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "$root/usr/bin/norvika-door" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies for the door" >&2; exit 1; }

size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@MAINTAINER@|$maintainer|" \
    -e "s|@INSTALLED_SIZE@|$size|" -e "s|@DEPENDS@|$depends|" \
    "$source/packaging/control.in" > "$root/DEBIAN/control"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) > "$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$out"
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$package" > "$build/package-name"
