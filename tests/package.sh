#!/bin/sh
# usage: package.sh BUILD_DIR SOURCE_DIR
# Installs BUILD_DIR into a scratch DESTDIR with umask 002 and checks what
# went in: exactly the program, its manual page (which must render without
# a warning) and the README, changelog and licence, directories and the
# program 0755 and other files 0644, and the installed fl2 answers. Then
# checks the Debian packaging in SOURCE_DIR/debian against the source:
# debian/changelog's latest entry has the version of CHANGELOG.md's latest
# and of project(), and its date and time; the package is native (no
# Debian revision); each installed file is either packaged
# (debian/fl2.install) or said to be left out (debian/not-installed); the
# maintainer is "Name <address>", the address on neither Debian's domain
# (fl2 is not a Debian package) nor this machine's or an example's, and
# signs debian/changelog's latest entry. dpkg-buildpackage itself is too
# slow for here: CI runs it.
set -eu
# The same results in any locale: numbers and sorting as in C.
export LC_ALL=C
usage="usage: package.sh BUILD_DIR SOURCE_DIR"
case ${1:-} in
  -h | --help)
    echo "$usage"
    exit 0
    ;;
esac
if [ $# -ne 2 ] || [ ! -f "$1/CMakeCache.txt" ] || [ ! -d "$2/debian" ]; then
  echo "$usage" >&2
  exit 2
fi
build=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "package: $*"
  exit 1
}
umask 002

DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >/dev/null
(cd "$tmp/root" && find . -mindepth 1 -printf '%y %m %P\n' | sort -k3) >"$tmp/installed"
cat >"$tmp/expected" <<'EOF'
d 755 usr
d 755 usr/bin
f 755 usr/bin/fl2
d 755 usr/share
d 755 usr/share/doc
d 755 usr/share/doc/fl2
f 644 usr/share/doc/fl2/CHANGELOG.md
f 644 usr/share/doc/fl2/LICENSE
f 644 usr/share/doc/fl2/README.md
d 755 usr/share/man
d 755 usr/share/man/man1
f 644 usr/share/man/man1/fl2.1
EOF
diff "$tmp/expected" "$tmp/installed" >"$tmp/diff" ||
  fail "installed with umask 002, not the files and modes expected (- expected, + installed): $(cat "$tmp/diff")"
test "$(printf 'ab12\nab6\n' | "$tmp/root/usr/bin/fl2")" = "$(printf '8\n5')" ||
  fail "the installed fl2 does not answer 8 and 5 to ab12 and ab6"
MANWIDTH=80 man -l "$tmp/root/usr/share/man/man1/fl2.1" >"$tmp/man.txt" 2>"$tmp/man.err"
grep -q 'EXIT STATUS' "$tmp/man.txt" || fail "the installed manual page has no EXIT STATUS section"
test ! -s "$tmp/man.err" || fail "the installed manual page renders with warnings: $(cat "$tmp/man.err")"

# One version everywhere, and the date of CHANGELOG.md's latest entry,
# which dpkg-buildpackage takes as SOURCE_DATE_EPOCH.
deb_version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
deb_time=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Timestamp)
heading=$(grep -m 1 '^## ' "$src/CHANGELOG.md")
md_version=$(printf '%s\n' "$heading" | sed -n 's/^## \([0-9][^ ]*\) - .*/\1/p')
md_date=$(printf '%s\n' "$heading" | sed -n 's/^## [^ ]* - \([0-9-]*\)\( [0-9:]*\)\{0,1\}$/\1\2/p')
test -n "$md_date" || fail "CHANGELOG.md's latest heading is not \"## VERSION - YYYY-MM-DD [HH:MM]\": $heading"
cmake_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
test "$deb_version" = "$md_version" && test "$deb_version" = "$cmake_version" ||
  fail "versions differ: debian/changelog $deb_version, CHANGELOG.md $md_version, project() $cmake_version"
md_time=$(TZ=UTC date -d "$md_date" +%s)
test "$deb_time" = "$md_time" ||
  fail "debian/changelog's latest entry is dated $(date -u -d "@$deb_time"), CHANGELOG.md's $md_date UTC"
grep -qx '3.0 (native)' "$src/debian/source/format" || fail "debian/source/format is not 3.0 (native)"
case $deb_version in
  *-*) fail "a native package's version has no Debian revision: $deb_version" ;;
esac

# Each installed file is packaged or left out on purpose.
sed 's/#.*//; /^[[:space:]]*$/d; s/[[:space:]]*$//' "$src/debian/fl2.install" "$src/debian/not-installed" |
  sort >"$tmp/accounted"
awk '$1 == "f" { print $3 }' "$tmp/installed" >"$tmp/files"
comm -3 "$tmp/files" "$tmp/accounted" >"$tmp/unaccounted"
test ! -s "$tmp/unaccounted" ||
  fail "installed but in neither debian/fl2.install nor debian/not-installed, or listed but not installed: $(cat "$tmp/unaccounted")"

# A project's own address: until it has one that works, the placeholder its
# commits carry, under .invalid, the name reserved for addresses that are
# not real. Debian's domain is for Debian's packages.
maintainer=$(sed -n 's/^Maintainer: //p' "$src/debian/control")
case $maintainer in
  ?*' <'?*@?*.?*'>') ;;
  *) fail "the maintainer is not \"Name <address>\": $maintainer" ;;
esac
domain=$(printf '%s\n' "$maintainer" | sed 's/.*@\(.*\)>$/\1/' | tr '[:upper:]' '[:lower:]')
case $domain in
  debian.org | *.debian.org | debian.net | *.debian.net)
    fail "the maintainer's address is on Debian's domain, but fl2 is not a Debian package: $maintainer" ;;
  localhost | localhost.* | *.localdomain | *.local | example.* | *.example | *.example.*)
    fail "the maintainer's address is this machine's or an example's: $maintainer" ;;
esac
test "$(dpkg-parsechangelog -l "$src/debian/changelog" -S Maintainer)" = "$maintainer" ||
  fail "debian/changelog's latest entry is not signed by the maintainer, $maintainer"
echo "package: installed as expected; debian/ agrees with the source on $deb_version, $md_date UTC"
