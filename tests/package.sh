#!/bin/sh
# usage: package.sh BUILD_DIR
# Installs into a scratch prefix and checks that the installed fl2 answers and
# its manual page renders; then builds the Debian package and checks its
# fields, its file list, and that its program is stripped, without the
# .comment and .note sections, as Debian's own packages are.
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/usr" >/dev/null
test "$(printf 'ab12\nab6\n' | "$tmp/usr/bin/fl2")" = "$(printf '8\n5')"
MANWIDTH=80 man -l "$tmp/usr/share/man/man1/fl2.1.gz" >"$tmp/man.txt" 2>"$tmp/man.err"
grep -q 'EXIT STATUS' "$tmp/man.txt"
test ! -s "$tmp/man.err"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >/dev/null
deb=$(ls "$tmp"/pkg/*.deb)
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$tmp/files"
for f in ./usr/bin/fl2 ./usr/share/man/man1/fl2.1.gz ./usr/share/doc/fl2/copyright \
  ./usr/share/doc/fl2/changelog.gz ./usr/share/doc/fl2/README.md \
  ./usr/share/lintian/overrides/fl2; do
  grep -qx "$f" "$tmp/files" || { echo "missing from the package: $f"; cat "$tmp/files"; exit 1; }
done
test "$(dpkg-deb -f "$deb" Package)" = fl2
dpkg-deb -f "$deb" Version | grep -q '^[0-9]'
fail() { echo "package: $*"; exit 1; }
maintainer=$(dpkg-deb -f "$deb" Maintainer)
case $maintainer in
  *@localhost* | *@*.localdomain*) fail "the maintainer's mail host is bogus: $maintainer" ;;
  ?*' <'?*@?*.?*'>') ;;
  *) fail "the maintainer is not \"Name <address>\": $maintainer" ;;
esac
dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>= ' ||
  fail "Depends does not declare libc6: $(dpkg-deb -f "$deb" Depends)"
# The changelog is a Debian changelog whose latest entry is this version.
dpkg-deb -x "$deb" "$tmp/root"
zcat "$tmp/root/usr/share/doc/fl2/changelog.gz" >"$tmp/changelog"
test "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)" = "$(dpkg-deb -f "$deb" Version)" ||
  fail "the changelog's latest version is not the package's"
file "$tmp/root/usr/bin/fl2" | grep -q ', stripped' || fail "the program is not stripped"
readelf -SW "$tmp/root/usr/bin/fl2" >"$tmp/sections"
grep -q ' \.text ' "$tmp/sections" || fail "readelf lists no sections: $(cat "$tmp/sections")"
! grep -Eq ' \.(comment|note) ' "$tmp/sections" ||
  fail "the program keeps a .comment or .note section"
dpkg-deb -f "$deb" Description | grep -q 'x - n'
echo "installed and packaged: $(basename "$deb")"
