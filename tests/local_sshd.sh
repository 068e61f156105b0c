# shellcheck shell=bash
# Sourced by bash scripts (set -euo pipefail) that need hosts to run fl2 on:
# starts an sshd of its own on 127.0.0.1 (a free port, a host key and an
# authorized key made here, in a scratch directory), and stops it and removes
# the scratch directory on any exit, even when the script is killed outright.
# Nothing but 127.0.0.1 is ever contacted; the machine's own sshd, ~/.ssh and
# /etc/ssh are not used, and HOME is set to a scratch directory.
#
# Gives: $tmp, the scratch directory; $port, where sshd listens; and
# `login JOBS NAME [PORT [SSH]]`, which prints a --sshlogin entry for GNU
# parallel: JOBS job slots on the host NAME (one of fl2-host-a, fl2-host-b,
# fl2-host-c, fl2-host-down), all of them this sshd unless PORT says otherwise.
# With shared_connection=yes set before it is sourced, those logins share one
# ssh connection (below).
#
# Needs /usr/sbin/sshd (openssh-server), ssh, ssh-keygen and parallel. Where
# one is missing the script fails under CI (CI=true), which installs them,
# and exits with $skip_status (default 77, ctest's SKIP_RETURN_CODE)
# elsewhere. A user that sshd cannot run a command for (no user name, or a
# login shell such as nologin, as build daemons have) exits with
# $skip_status too, CI or not: the tests cannot run there, and that is no
# fault of fl2's.

skip() { # skip REASON
  local status=${skip_status:-77}
  if ((status == 77)); then
    echo "local_sshd: skipped: $*"
  else
    echo "local_sshd: $*" >&2
  fi
  skipping=yes
  exit "$status"
}
missing=()
for tool in /usr/sbin/sshd ssh ssh-keygen parallel; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  [[ ${CI:-} == true ]] && {
    echo "local_sshd: missing ${missing[*]} (Debian: openssh-server, parallel)" >&2
    exit 1
  }
  skip "missing ${missing[*]} (Debian: openssh-server, parallel)"
fi
user=$(id -un 2>/dev/null) || skip "user ID $(id -u) has no name, which sshd needs to log in"

# A process is known here by its ID and its start time, never by its ID
# alone: bash reaps a background job as soon as it ends, after which the ID
# may go to another process (IDs wrap, at 32768 on many machines), and a kill
# by ID alone could end some other test's process.
start_time() { # start_time PID: the start time in clock ticks; nothing if gone
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  # Fields 3 onwards follow the command name in parentheses, which may
  # itself hold spaces and parentheses: the state, then 19 more, then the
  # start time. A process that has ended but is not yet reaped counts as gone.
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  [[ $1 == [ZX] ]] || echo "${20}"
}
is_running() { # is_running PID START: the process started then is still there
  [[ -n $1 && -n $2 && $(start_time "$1") == "$2" ]]
}
stop() { # stop PID START: SIGTERM, if it is still that process
  if is_running "$1" "$2"; then
    kill "$1" 2>/dev/null || true
  fi
}

tmp=$(mktemp -d)
sshd_pid=
sshd_start=
mux_pid=
mux_start=
watchdog_pid=
watchdog_start=
cleanup() {
  local status=$?
  stop "$watchdog_pid" "$watchdog_start"
  if [[ -n $mux_pid ]]; then
    stop "$mux_pid" "$mux_start"
    wait "$mux_pid" 2>/dev/null || true
  fi
  if [[ -n $sshd_pid ]]; then
    stop "$sshd_pid" "$sshd_start"
    wait "$sshd_pid" 2>/dev/null || true
  fi
  if ((status != 0)) && [[ -z ${skipping:-} && -s $tmp/sshd.log ]]; then
    echo "--- sshd log" >&2
    tail -n 20 "$tmp/sshd.log" >&2
  fi
  rm -rf "$tmp"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# sshd run by root drops privileges into this directory; a chroot or a
# container without a system sshd lacks it. Made as the openssh-server
# package makes it at boot, and left in place: another run of this script
# may be using it at the same time.
if ((EUID == 0)) && [[ ! -d /run/sshd ]]; then
  mkdir -m 755 /run/sshd 2>/dev/null || [[ -d /run/sshd ]]
fi

ssh-keygen -q -t ed25519 -N '' -C fl2-test-host -f "$tmp/host_key"
ssh-keygen -q -t ed25519 -N '' -C fl2-test-client -f "$tmp/client_key"
cp "$tmp/client_key.pub" "$tmp/authorized_keys"

# A free port: try random ones until sshd reports that it listens.
start_sshd() {
  local port=$1
  cat >"$tmp/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $tmp/host_key
AuthorizedKeysFile $tmp/authorized_keys
PidFile $tmp/sshd.pid
AllowUsers $user
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PrintMotd no
X11Forwarding no
AllowTcpForwarding no
MaxStartups 64
MaxSessions 64
LogLevel INFO
# bash reads ~/.bashrc for a command sent through sshd, but only as the
# first shell level: this keeps the user's shell set-up out of the test.
SetEnv SHLVL=1
EOF
  : >"$tmp/sshd.log"
  /usr/sbin/sshd -D -e -f "$tmp/sshd_config" 2>>"$tmp/sshd.log" &
  sshd_pid=$!
  sshd_start=$(start_time "$sshd_pid")
  # A generous limit: on a loaded machine sshd may take seconds to start.
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    grep -q "Server listening on 127.0.0.1 port $port" "$tmp/sshd.log" && return 0
    if ! is_running "$sshd_pid" "$sshd_start"; then
      wait "$sshd_pid" 2>/dev/null || true
      sshd_pid=
      sshd_start=
      return 1
    fi
    sleep 0.05
  done
  echo "local_sshd: sshd did not come up in 60 s" >&2
  exit 1
}
port=
for _ in $(seq 30); do
  candidate=$((20000 + RANDOM % 40000))
  if start_sshd "$candidate"; then
    port=$candidate
    break
  fi
  grep -qi 'address already in use\|cannot bind' "$tmp/sshd.log" || {
    echo "local_sshd: sshd would not start" >&2
    cat "$tmp/sshd.log" >&2
    exit 1
  }
done
[[ -n $port ]] || {
  echo "local_sshd: no free port found" >&2
  exit 1
}
# Should this script be killed outright (a test time-out), the watchdog stops
# sshd and the shared connection below, and removes the scratch directory.
# All are known by ID and start time: the script's ID may be taken by another
# process once it has gone.
self_start=$(start_time $$)
(
  while is_running $$ "$self_start"; do sleep 1; done
  if [[ -s $tmp/mux.id ]]; then
    # shellcheck disable=SC2046 # the ID and the start time
    stop $(cat "$tmp/mux.id")
  fi
  stop "$sshd_pid" "$sshd_start"
  rm -rf "$tmp"
) </dev/null >/dev/null 2>&1 &
watchdog_pid=$!
watchdog_start=$(start_time "$watchdog_pid")

# Each host has a name of its own (HostKeyAlias) under which its key is
# known; all of them are 127.0.0.1. The ssh client reads no configuration
# and no file of the user's.
host_key=$(cut -d' ' -f1,2 "$tmp/host_key.pub")
for name in fl2-host-a fl2-host-b fl2-host-c fl2-host-down; do
  echo "$name $host_key"
done >"$tmp/known_hosts"
ssh_options() { # ssh_options NAME PORT MASTER: the options for host NAME at PORT
  echo "-F /dev/null -i $tmp/client_key -o IdentitiesOnly=yes -o BatchMode=yes" \
    "-o StrictHostKeyChecking=yes -o UserKnownHostsFile=$tmp/known_hosts" \
    "-o GlobalKnownHostsFile=/dev/null -o HostKeyAlias=$1 -o ConnectTimeout=60" \
    "-o ControlMaster=$3 -o ControlPath=$tmp/mux-%p -o LogLevel=ERROR -p $2 -l $user 127.0.0.1"
}
login() { # login JOBS NAME [PORT [SSH]]
  echo "$1/${4:-ssh} $(ssh_options "$2" "${3:-$port}" no)"
}

# The ssh client must not even create ~/.ssh, and parallel keeps its own
# files in the scratch directory too.
export HOME=$tmp/home
mkdir -p "$HOME"

# sshd taking the key is not enough: the user's login shell must run the
# command (nologin does not, and a home directory that is not there is
# only warned about). A trivial command first says which.
# shellcheck disable=SC2046 # the options are words
if ! said=$(ssh $(ssh_options fl2-host-a "$port" no) -n true 2>&1 </dev/null); then
  skip "sshd takes $user's key, but cannot run a command as $user" \
    "(login shell $(getent passwd "$user" | cut -d: -f7), home $(getent passwd "$user" | cut -d: -f6)):" \
    "$(echo "$said" | grep . | head -n 3 | paste -sd' ')"
fi

# With shared_connection=yes set before this script is sourced, every login to
# this sshd runs as a session of one ssh connection made here (OpenSSH's
# connection sharing), instead of a connection, a key exchange and a login of
# its own, which cost about 0.3 s a block. The shared connection's socket is
# named by the port, so a login to any other port (a host that is down) still
# connects on its own, and should the shared connection be gone, each login
# connects on its own again. Tools that time a login leave it unset.
if [[ ${shared_connection:-} == yes ]]; then
  # shellcheck disable=SC2046 # the options are words
  ssh $(ssh_options fl2-host-a "$port" yes) -n -N &
  mux_pid=$!
  mux_start=$(start_time "$mux_pid")
  echo "$mux_pid $mux_start" >"$tmp/mux.id"
  deadline=$((SECONDS + 60))
  # shellcheck disable=SC2046
  until ssh $(ssh_options fl2-host-a "$port" no) -O check 2>/dev/null; do
    if ! is_running "$mux_pid" "$mux_start" || ((SECONDS >= deadline)); then
      echo "local_sshd: the shared ssh connection did not come up" >&2
      exit 1
    fi
    sleep 0.05
  done
fi
