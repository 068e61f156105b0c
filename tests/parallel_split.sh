#!/bin/sh
# A large file run in blocks on all cores with GNU parallel, order kept, must
# give exactly the output of a single run. Skipped (77) without parallel.
set -eu
# The same results in any locale: numbers and sorting as in C.
export LC_ALL=C

usage() {
  cat <<'EOF'
usage: tests/parallel_split.sh FL2 DRIVER
Runs FL2 in blocks with GNU parallel on a large input that DRIVER (bench's
fl2_bench_driver) makes, and requires the output of one run. Exits 77
(skipped) without parallel.
EOF
}
case ${1-} in -h | --help) usage; exit 0 ;; esac
if [ $# != 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  usage >&2
  exit 2
fi
if ! command -v parallel >/dev/null; then
  echo "parallel_split: skipped: no GNU parallel (on Debian: apt-get install parallel)"
  exit 77
fi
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
