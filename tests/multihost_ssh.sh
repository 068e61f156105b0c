#!/usr/bin/env bash
# The README's multi-host recipe, run for real: with an sshd of its own on
# 127.0.0.1 (local_sshd.sh) and fl2 installed into a scratch prefix, GNU
# parallel runs fl2 in blocks on two "hosts" reached through that sshd, answers
# kept in input order. The output must be byte for byte that of one local run:
#   - on a few hundred thousand mixed lines, NUL bytes, carriage returns and a
#     last line without a newline among them, where both hosts must get blocks;
#   - with a line longer than nine characters in the middle, cut off first with
#     the README's sed command, and on the small inputs of overlong_cases.txt;
#   - with a third host that is down, which --retries works around; without
#     --retries parallel must fail instead of handing back short output.
# Without sshd or parallel the test fails under CI (CI=true) and is skipped
# elsewhere; where sshd cannot run a command as this user it is skipped.
# The inputs are written in printf's notation.
# shellcheck disable=SC2059
set -euo pipefail
# The same results in any locale: numbers and sorting as in C.
export LC_ALL=C

usage() {
  cat <<'EOF'
usage: tests/multihost_ssh.sh FL2 DRIVER
Runs the README's multi-host recipe (GNU parallel over ssh) on two "hosts"
served by an sshd of its own on 127.0.0.1, and requires the output of one
run of FL2; DRIVER is bench's fl2_bench_driver, which makes the input.
Exits 77 (skipped) where it cannot log in. Needs openssh-server and parallel.
EOF
}
case ${1-} in -h | --help) usage; exit 0 ;; esac
if (($# != 2)) || [[ ! -x $1 || ! -x $2 ]]; then
  usage >&2
  exit 2
fi
fl2=$1
driver=$2

# Every block as a session of one shared ssh connection: a connection of its
# own per block cost the test most of its time.
shared_connection=yes
# shellcheck source-path=SCRIPTDIR source=local_sshd.sh
. "$(dirname "$0")/local_sshd.sh"
host_a=$(login 2 fl2-host-a)
host_b=$(login 2 fl2-host-b)

# fl2 as installed on each host: the same path everywhere.
mkdir -p "$tmp/prefix/bin"
install -m 755 "$fl2" "$tmp/prefix/bin/fl2"
remote_fl2=$tmp/prefix/bin/fl2

# A port on 127.0.0.1 where nothing listens: the host that is down. Checked
# with a connect attempt, loopback only.
down_port=
for _ in $(seq 30); do
  candidate=$((20000 + RANDOM % 40000))
  ((candidate == port)) && continue
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    down_port=$candidate
    break
  fi
done
[[ -n $down_port ]] || {
  echo "multihost_ssh: no closed port found" >&2
  exit 1
}

# The host that is down is reached through a wrapper that notes each attempt.
cat >"$tmp/ssh-down" <<EOF
#!/bin/sh
echo attempt >>"$tmp/down.attempts"
exec ssh "\$@"
EOF
chmod +x "$tmp/ssh-down"
host_down=$(login 1 fl2-host-down "$down_port" "$tmp/ssh-down")

# split OUT JOBLOG SSHLOGIN [OPTION...] < INPUT: the README's recipe.
split() {
  local out=$1 joblog=$2 logins=$3
  shift 3
  parallel --will-cite --pipe -k --block 64k --joblog "$joblog" --sshlogin "$logins" "$@" \
    "$remote_fl2" >"$out"
}
# The hosts named in a joblog for jobs that succeeded.
hosts_used() {
  awk -F'\t' 'NR > 1 && $7 == 0 { print $2 }' "$1" | sed 's/.*HostKeyAlias=\([^ ]*\).*/\1/' |
    sort -u | paste -sd' '
}

# The input: a few hundred thousand lines, n from 1 to 9999999, and in
# several places lines of every shape fl2 accepts (NUL bytes, a carriage
# return, signs, white space, no digits, fewer than two characters, nine
# characters exactly); the last line has no newline.
odd_lines() {
  for _ in $(seq 300); do
    printf 'ab\0\n\nx\nab\nab-17\nab +42\r\nab\t\t99\nabzz\n\0\0\0\0\0\0\0\0\0\nab123456\r\n'
  done
}
"$driver" gen small >"$tmp/small"
{
  head -n 100000 "$tmp/small"
  odd_lines
  "$driver" gen mixed
  odd_lines
  tail -n 100000 "$tmp/small"
  odd_lines
  printf 'ab65536'
} >"$tmp/in"
lines=$(($(wc -l <"$tmp/in") + 1))
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# A command that fails outside the checks names its line: without this, a
# failure there ends the test with nothing said.
trap 'echo "multihost_ssh: the command on line $LINENO failed (status $?)" >&2' ERR
"$fl2" <"$tmp/in" >"$tmp/one"
test "$(wc -l <"$tmp/one")" -eq "$lines" || fail "the input holds a line that ends the run"

# 1. Two hosts, order kept: the output of one run, and both hosts worked.
split "$tmp/two" "$tmp/log.two" "$host_a,$host_b" <"$tmp/in" || fail "two hosts: parallel failed"
cmp "$tmp/one" "$tmp/two" || fail "two hosts: output differs from one run"
used=$(hosts_used "$tmp/log.two")
[[ $used == "fl2-host-a fl2-host-b" ]] || fail "two hosts: blocks ran on: $used"
echo "two hosts: $lines lines, $(($(wc -l <"$tmp/log.two") - 1)) blocks on $used, identical"

# 2. A host that is down: with --retries its blocks go to another host and the
# output is still that of one run; without, parallel reports the failure.
split "$tmp/retry" "$tmp/log.retry" "$host_a,$host_b,$host_down" --retries 3 <"$tmp/in" ||
  fail "host down, --retries: parallel failed"
cmp "$tmp/one" "$tmp/retry" || fail "host down, --retries: output differs from one run"
test -s "$tmp/down.attempts" || fail "host down, --retries: the host that is down was never tried"
echo "host down, --retries 3: $(wc -l <"$tmp/down.attempts") attempts failed there, identical"
head -n 50000 "$tmp/in" >"$tmp/in.head"
status=0
split "$tmp/noretry" "$tmp/log.noretry" "$host_a,$host_down" <"$tmp/in.head" 2>/dev/null ||
  status=$?
((status != 0)) || fail "host down, no --retries: parallel reported success"
echo "host down, no --retries: parallel fails (status $status)"

# 3. The stopping rule: a line longer than nine characters in the middle ends
# the single run. Cut off there before the split, the output is the same; not
# cut off, the blocks after it would be answered too, and parallel may count
# the block that holds it as failed: its fl2 stops before it has read the whole
# block, and should that happen before parallel has handed over the rest, the
# feeder parallel puts in front of each job ends by SIGPIPE (signal 13). With
# these small blocks that is a race, lost now and then on a loaded machine; when
# more of a block is left than the pipe and the ssh channel hold, it is lost
# every time.
cut_overlong() { LC_ALL=C sed '/.\{10\}/Q'; }
{
  head -n 150000 "$tmp/in"
  printf 'ab\0\0\0\0\0\0\0\0\n'
  tail -n +150001 "$tmp/in"
} >"$tmp/in.long"
"$fl2" <"$tmp/in.long" >"$tmp/one.long"
test "$(wc -l <"$tmp/one.long")" -eq 150000 || fail "the overlong line does not end the run"
cut_overlong <"$tmp/in.long" | split "$tmp/two.long" "$tmp/log.long" "$host_a,$host_b" ||
  fail "overlong line: parallel failed"
cmp "$tmp/one.long" "$tmp/two.long" || fail "overlong line, cut off first: output differs"
status=0
split "$tmp/uncut.long" "$tmp/log.uncut" "$host_a,$host_b" <"$tmp/in.long" || status=$?
# The jobs that failed, as exit value/signal: none, or that one by SIGPIPE.
failed=$(awk -F'\t' 'NR > 1 && ($7 != 0 || $8 != 0) { print $7 "/" $8 }' "$tmp/log.uncut" |
  paste -sd' ')
[[ $status:$failed == 0: || $status:$failed == 1:0/13 ]] ||
  fail "overlong line, not cut off: parallel status $status, failed jobs (exit/signal): $failed"
# The answers of one run come first, then those of the blocks after the line.
cmp -s -n "$(stat -c %s "$tmp/one.long")" "$tmp/one.long" "$tmp/uncut.long" ||
  fail "overlong line, not cut off: the answers up to the line differ from one run"
(($(wc -l <"$tmp/uncut.long") > 150000)) ||
  fail "overlong line, not cut off: the test input does not show the difference"
echo "overlong line after 150000 lines: cut off first, identical;" \
  "not cut off, $(wc -l <"$tmp/uncut.long") answers instead of 150000"

# 4. The small inputs of overlong_cases.txt, the line that ends the run at
# their edges, each through the same recipe: the answers of one run.
n=0
while IFS='|' read -r input _ note; do
  [[ $input == '#'* ]] && continue
  n=$((n + 1))
  printf "$input" >"$tmp/case"
  "$fl2" <"$tmp/case" >"$tmp/case.one"
  cut_overlong <"$tmp/case" | split "$tmp/case.two" "$tmp/log.case" "$host_a,$host_b" ||
    fail "$note: parallel failed"
  cmp "$tmp/case.one" "$tmp/case.two" || fail "$note: output differs from one run"
done <"$(dirname "$0")/overlong_cases.txt"
((n >= 10)) || fail "only $n cases in overlong_cases.txt"
echo "$n small cases: identical"
