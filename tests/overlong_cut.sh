#!/usr/bin/env bash
# The README's cut before the first line longer than nine characters,
#   LC_ALL=C sed '/.\{10\}/Q'
# on the table overlong_cases.txt: it must leave exactly the bytes the table
# gives, fl2 must answer every line of what is left, and the answers must be
# those of one run of fl2 on the whole input. Where GNU parallel is installed,
# the cut input split into blocks of about one line must give them too.
# The inputs are written in printf's notation.
# shellcheck disable=SC2059
set -euo pipefail
# The same results in any locale: numbers and sorting as in C.
export LC_ALL=C

usage() {
  cat <<'EOF'
usage: tests/overlong_cut.sh FL2
Checks the README's cut before the first line longer than nine characters
on tests/overlong_cases.txt, with FL2 answering what is left (split by GNU
parallel too, where it is installed).
EOF
}
case ${1-} in -h | --help) usage; exit 0 ;; esac
if (($# != 1)) || [[ ! -x $1 ]]; then
  usage >&2
  exit 2
fi
fl2=$1
cases=$(dirname "$0")/overlong_cases.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail=0
n=0
while IFS='|' read -r input want note; do
  [[ $input == '#'* ]] && continue
  n=$((n + 1))
  printf "$input" >"$tmp/in"
  printf "$want" >"$tmp/want"
  LC_ALL=C sed '/.\{10\}/Q' <"$tmp/in" >"$tmp/cut"
  # A run that fails, or writes anything to stderr, names the case.
  for run in "in one" "cut one.cut"; do
    read -r from to <<<"$run"
    status=0
    "$fl2" <"$tmp/$from" >"$tmp/$to" 2>"$tmp/err" || status=$?
    if ((status != 0)) || [[ -s $tmp/err ]]; then
      echo "FAIL: $note ($input): fl2 on the $from input: status $status, stderr:"
      head -c 2000 "$tmp/err"
      exit 1
    fi
  done
  # Lines in what is left: newlines, plus a last line without one.
  lines=$(($(tr -cd '\n' <"$tmp/cut" | wc -c) + $(tail -c 1 "$tmp/cut" | tr -d '\n' | wc -c)))
  problem=
  if ! cmp -s "$tmp/want" "$tmp/cut"; then
    problem="left $(od -An -c "$tmp/cut" | tr -s ' \n' ' ')"
  elif ! cmp -s "$tmp/one" "$tmp/one.cut"; then
    problem="fl2 answers the cut input differently"
  elif (($(wc -l <"$tmp/one.cut") != lines)); then
    problem="fl2 does not answer every line left"
  elif command -v parallel >/dev/null; then
    status=0
    parallel --will-cite --pipe -k --block 12 "$fl2" <"$tmp/cut" >"$tmp/split" 2>"$tmp/err" ||
      status=$?
    if ((status != 0)); then
      problem="split into blocks, parallel failed (status $status): $(head -c 2000 "$tmp/err")"
    elif ! cmp -s "$tmp/one" "$tmp/split"; then
      problem="split into blocks, the answers differ"
    fi
  fi
  if [[ -n $problem ]]; then
    echo "FAIL: $note ($input): $problem"
    fail=1
  fi
done <"$cases"
((n >= 10)) || { echo "FAIL: only $n cases read from $cases"; exit 1; }
((fail == 0)) && echo "cut before the first overlong line: $n cases exact"
exit "$fail"
