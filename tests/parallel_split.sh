#!/bin/sh
# usage: parallel_split.sh FL2 DRIVER
# A large file run in blocks on all cores with GNU parallel, order kept, must
# give exactly the output of a single run.
set -eu
fl2=$1
driver=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$driver" gen small >"$tmp/in"
"$driver" gen mixed >>"$tmp/in"
"$fl2" <"$tmp/in" >"$tmp/one"
parallel --will-cite --pipe -k --block 256k "$fl2" <"$tmp/in" >"$tmp/split" || {
  echo "FAIL: parallel failed (status $?)" >&2
  exit 1
}
cmp "$tmp/one" "$tmp/split"
test "$(wc -l <"$tmp/one")" -eq "$(wc -l <"$tmp/in")"
echo "parallel split: $(wc -l <"$tmp/in") lines, identical"
