#!/bin/sh
# usage: package.sh BUILD_DIR
# Installs into a scratch prefix and checks that the installed fl2 answers and
# its manual page renders; then builds the Debian package and checks its
# fields, its file list, and that its program is stripped, without the
# .comment and .note sections, as Debian's own packages are. Both run with
# umask 002, and must still give directories and programs mode 0755 and
# other files 0644. The package must be the same bytes when made again in
# another directory with another umask, time zone and locale, every file
# owned by root and every time in it the source's date; with
# SOURCE_DATE_EPOCH set, that time.
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package: $*"; exit 1; }
umask 002

cmake --install "$build" --prefix "$tmp/usr" >/dev/null
test "$(printf 'ab12\nab6\n' | "$tmp/usr/bin/fl2")" = "$(printf '8\n5')"
find "$tmp/usr" -printf '%y %m %p\n' >"$tmp/modes"
awk '!(($1 == "d" && $2 == 755) || ($1 == "f" && $2 == 644) || ($1 == "f" && $2 == 755 && $3 ~ /\/bin\/fl2$/))' \
  "$tmp/modes" >"$tmp/bad-modes"
test ! -s "$tmp/bad-modes" || fail "installed with umask 002, wrong modes: $(cat "$tmp/bad-modes")"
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

# The source's date: that of CHANGELOG.md's latest entry, midnight UTC or
# the time it gives (UTC).
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
latest=$(sed -n 's/^## [0-9][^ ]* - \([0-9-]*\)\( [0-9:]*\)\{0,1\}$/\1\2/p' "$source_dir/CHANGELOG.md" | head -n 1)
test -n "$latest" || fail "no dated entry in $source_dir/CHANGELOG.md"
epoch=${SOURCE_DATE_EPOCH:-$(date -u -d "$latest" +%s)}

# ar_members DEB: name, time, owner, group and mode of each member of the
# ar archive that a .deb is, one line each.
ar_members() {
  size=$(stat -c %s "$1")
  offset=8
  while [ "$offset" -lt "$size" ]; do
    header=$(dd if="$1" bs=1 skip="$offset" count=60 2>/dev/null)
    printf '%s\n' "$header" | cut -c1-16,17-28,29-34,35-40,41-48 | tr -s ' '
    length=$(printf '%s\n' "$header" | cut -c49-58 | tr -d ' ')
    offset=$((offset + 60 + length + length % 2))
  done
}
# check_times DEB EPOCH: modes, owners and every time in the package.
check_times() {
  ar_members "$1" >"$tmp/ar"
  awk -v t="$2" '$2 != t || $3 != 0 || $4 != 0 || $5 != 100644' "$tmp/ar" >"$tmp/bad-ar"
  test "$(wc -l <"$tmp/ar")" -eq 3 && test ! -s "$tmp/bad-ar" ||
    fail "ar members not all mode 100644, owned by 0:0 and dated $2: $(cat "$tmp/ar")"
  when=$(date -u -d "@$2" '+%Y-%m-%d %H:%M:%S')
  for part in --ctrl-tarfile --fsys-tarfile; do
    dpkg-deb "$part" "$1" | tar -tv --full-time --utc >"$tmp/list"
    awk -v when="$when" '
      $2 != "root/root" || $4 " " $5 != when { print; next }
      $1 ~ /^d/ && $1 != "drwxr-xr-x" { print; next }
      $1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print; next }
      $1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print; next }
      $1 !~ /^[-d]/ { print }' "$tmp/list" >"$tmp/bad-list"
    test -s "$tmp/list" && test ! -s "$tmp/bad-list" ||
      fail "$part: not every entry root/root, dated $when, 0755 or 0644: $(cat "$tmp/bad-list")"
  done
}
check_times "$deb" "$epoch"

# Made again elsewhere, later, with another umask, time zone and locale: the
# same bytes.
(
  umask 022
  TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/again" >/dev/null
)
cmp "$deb" "$tmp"/again/*.deb || fail "made twice, the package differs"

# Another SOURCE_DATE_EPOCH: every time is that one.
SOURCE_DATE_EPOCH=1700000000 cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/epoch" >/dev/null
check_times "$(ls "$tmp"/epoch/*.deb)" 1700000000
echo "installed and packaged: $(basename "$deb"), the same bytes when made again, dated $epoch"
