#!/usr/bin/env bash
# Checks tools/release-tarball on the commit that SOURCE_DIR has checked out:
# made twice, in two directories, at two times, with other umasks, time zones
# and locales, the tarball is the same bytes; it holds exactly the files git
# tracks there, under fl2-VERSION/, owned by root, dated by the commit, with
# modes 0644, or 0755 for directories and programs; its gzip header has no
# name and no time. Run from another directory, it writes into that one and
# takes a relative DIR from there; without git on PATH it says that it needs
# git. Skipped (77) without git, or where SOURCE_DIR is not a git checkout
# that git takes, as in a tree unpacked from such a tarball.
set -euo pipefail
# The second tarball is made in the caller's locale; this script's own
# sorting and parsing is done as in C, whatever that locale is.
caller_locale=${LC_ALL-}
export LC_ALL=C

usage() {
  cat <<'EOF'
usage: tests/release_tarball.sh SOURCE_DIR
Checks that tools/release-tarball makes the same bytes from SOURCE_DIR's
commit however it is made, with exactly the files git tracks. Exits 77
(skipped) without git or a git checkout.
EOF
}
case ${1-} in -h | --help) usage; exit 0 ;; esac
if (($# != 1)) || [[ ! -d $1 ]]; then
  usage >&2
  exit 2
fi
src=$(cd "$1" && pwd)
if ! command -v git >/dev/null; then
  echo "release_tarball: skipped: no git"
  exit 77
fi
# git's reason is shown: besides no checkout at all, it may be one that git
# will not use (a checkout owned by another user).
if ! said=$(git -C "$src" rev-parse --verify HEAD 2>&1); then
  echo "release_tarball: skipped: $src is not a git checkout that git takes: $(echo "$said" | grep . | head -n 3 | paste -sd' ')"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "release_tarball: $*"
  exit 1
}

mkdir "$tmp/a" "$tmp/b"
first=$(umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 "$src/tools/release-tarball" HEAD "$tmp/a")
sleep 1
second=$(umask 002 && TZ=America/Adak LC_ALL=$caller_locale "$src/tools/release-tarball" HEAD "$tmp/b")
cmp "$first" "$second" || fail "made twice, the tarballs differ"

# Where it is run, not in the checkout: no DIR, then a relative DIR.
mkdir -p "$tmp/elsewhere/rel"
here=$(cd "$tmp/elsewhere" && "$src/tools/release-tarball")
test "$here" = "./$(basename "$first")" && cmp "$first" "$tmp/elsewhere/$here" ||
  fail "run from another directory without DIR, it printed $here, and that directory has no such tarball"
there=$(cd "$tmp/elsewhere" && "$src/tools/release-tarball" HEAD rel)
test "$there" = "rel/$(basename "$first")" && cmp "$first" "$tmp/elsewhere/$there" ||
  fail "run from another directory with DIR rel, it printed $there, and that directory has no such tarball"
! ls "$src"/fl2-*.tar.gz.part >/dev/null 2>&1 || fail "a partial tarball was left in the checkout"

# Without git, the message names git and how to get it.
mkdir "$tmp/bin"
ln -s "$(command -v bash)" "$(command -v dirname)" "$(command -v gzip)" "$tmp/bin/"
if missing=$(PATH=$tmp/bin "$src/tools/release-tarball" HEAD "$tmp" 2>&1); then
  fail "without git on PATH it succeeded"
fi
test "$missing" = "release-tarball: needs git (on Debian: apt-get install git)" ||
  fail "without git on PATH it said: $missing"

version=$(sed -n 's/^project(fl2 VERSION \([0-9.]*\) .*/\1/p' <(git -C "$src" show HEAD:CMakeLists.txt))
test "$(basename "$first")" = "fl2-$version.tar.gz" || fail "named $(basename "$first"), not fl2-$version.tar.gz"

# gzip header: flags (byte 3) without FNAME, and MTIME (bytes 4 to 7) zero.
header=$(od -An -tx1 -j3 -N5 "$first" | tr -d ' \n')
test "$header" = 0000000000 || fail "the gzip header keeps a name or a time: $header"

when=$(TZ=UTC date -d "@$(git -C "$src" log -1 --format=%ct HEAD)" '+%Y-%m-%d %H:%M:%S')
tar -tvzf "$first" --full-time --utc >"$tmp/list"
awk -v when="$when" -v top="fl2-$version/" '
  $2 != "root/root" || $4 " " $5 != when || index($6, top) != 1 { print; next }
  $1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/ || ($1 ~ /^d/) != ($6 ~ /\/$/) { print }
' "$tmp/list" >"$tmp/bad"
test -s "$tmp/list" && test ! -s "$tmp/bad" ||
  fail "not every entry root/root, dated $when, 0644 or 0755, under fl2-$version/: $(cat "$tmp/bad")"

# Programs keep their execute bit; the file list is git's, nothing more.
tar -tzf "$first" | sed -n "s|^fl2-$version/||p" | grep -v '/$' | grep -v '^$' | sort >"$tmp/files"
git -C "$src" ls-tree -r --name-only HEAD | sort >"$tmp/tracked"
diff "$tmp/tracked" "$tmp/files" >/dev/null || fail "the files are not those git tracks: $(diff "$tmp/tracked" "$tmp/files")"
grep -q ' fl2-[^ ]*/tools/release-tarball$' <(grep '^-rwxr-xr-x' "$tmp/list") ||
  fail "tools/release-tarball lost its execute bit"
echo "release_tarball: $(basename "$first"), $(wc -l <"$tmp/files") files, the same bytes when made again"
