#!/usr/bin/env bash
# Private Firebird 3 SuperServer for the tests.
#
#   fbserver.sh start DIR PORT PASSWORD [LOCKDIR]
#   fbserver.sh stop DIR       SIGTERM, then SIGKILL if it does not go away
#   fbserver.sh kill DIR       SIGKILL at once (simulated crash)
#   fbserver.sh env DIR        print the client environment again
#
# `start` builds a Firebird root in DIR/root (own firebird.conf, databases.conf,
# plugins.conf; copies of the installed message file and intl modules), a
# security database DIR/security3.fdb whose SYSDBA (Srp) has PASSWORD, and runs
# /usr/sbin/firebird as the calling user, listening on 127.0.0.1:PORT only.
# The system configuration, security database and server are never used.
#
# Clients connect to "127.0.0.1/PORT:/abs/path.fdb" as SYSDBA with PASSWORD;
# the stock client configuration will do (it offers Srp).
#
# Sharing a database file with an embedded client: in the default Super mode
# the server holds an exclusive lock on every file it has open, and an embedded
# open of such a file fails with "Database already opened with engine instance,
# incompatible with current". With FBSERVER_MODE=SuperClassic both can use the
# file at once, provided the embedded client also runs SuperClassic
# (FIREBIRD=DIR/root does that) and uses the server's lock directory
# (FIREBIRD_LOCK=LOCKDIR, default DIR/lock). With a different lock directory
# the two engines do not see each other's locks (the open succeeds) and can
# corrupt the file.
# `start` prints these variables as export lines (also in DIR/server.env).
#
# Files in DIR: root/, security3.fdb, lock/ (unless LOCKDIR given), tmp/,
# log/firebird3.0.log (root only, see below), server.out, server.pid, server.env.
#
# Tunables: FBSERVER_MODE (Super or SuperClassic, default Super),
#           FBSERVER_TIMEOUT (seconds to wait for the port, default 20),
#           FBSERVER_STOP_GRACE (seconds `stop` waits after SIGTERM, default 5),
#           FBSERVER_BIN (default /usr/sbin/firebird).
set -euo pipefail

prog=${0##*/}
fb_lib=/usr/lib/x86_64-linux-gnu/firebird/3.0
fb_conf=/etc/firebird/3.0
fb_bin=${FBSERVER_BIN:-/usr/sbin/firebird}
timeout=${FBSERVER_TIMEOUT:-20}
mode=${FBSERVER_MODE:-Super}
grace=${FBSERVER_STOP_GRACE:-5}

die() { echo "$prog: $*" >&2; exit 1; }

usage() {
  cat >&2 <<EOF
usage: $prog start DIR PORT PASSWORD [LOCKDIR]
       $prog stop DIR
       $prog kill DIR
       $prog env DIR
EOF
  exit 2
}

abs_dir() { (cd "$1" && pwd -P); }

# True if something accepts TCP connections on 127.0.0.1:$1.
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The pid recorded in DIR/server.pid if that process is still our server.
live_pid() {
  local dir=$1 pid exe
  [ -r "$dir/server.pid" ] || return 1
  pid=$(<"$dir/server.pid")
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  [ -d "/proc/$pid" ] || return 1
  # a zombie or a recycled pid does not count
  [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ] || return 1
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
  [ -z "$exe" ] || [ "${exe##*/}" = "${fb_bin##*/}" ] || return 1
  echo "$pid"
}

wait_gone() {
  local pid=$1 tenths=$2 i state
  for ((i = 0; i < tenths; i++)); do
    [ -d "/proc/$pid" ] || return 0
    state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || true)
    [ -n "$state" ] && [ "$state" != Z ] || return 0
    sleep 0.1
  done
  return 1
}

print_env() {
  local dir=$1
  [ -r "$dir/server.env" ] || die "no server was started in $dir"
  cat "$dir/server.env"
}

sql_quote() { printf "'%s'" "${1//\'/\'\'}"; }

cmd_start() {
  [ $# -ge 3 ] && [ $# -le 4 ] || usage
  local dir=$1 port=$2 password=$3 lockdir=${4:-}
  [[ $port =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] ||
    die "bad port '$port'"
  [ -n "$password" ] || die "empty password"
  [[ $timeout =~ ^[0-9]+$ ]] || die "bad FBSERVER_TIMEOUT '$timeout'"
  case $mode in Super | SuperClassic) ;; *) die "bad FBSERVER_MODE '$mode' (Super or SuperClassic)" ;; esac
  [ -x "$fb_bin" ] || die "$fb_bin not found (install firebird3.0-server)"
  command -v isql-fb >/dev/null || die "isql-fb not found (install firebird3.0-utils)"
  [ -d "$fb_lib/plugins" ] || die "$fb_lib/plugins not found"

  mkdir -p "$dir" || die "cannot create $dir"
  dir=$(abs_dir "$dir")
  if [ -z "$lockdir" ]; then lockdir=$dir/lock; fi
  mkdir -p "$lockdir" "$dir/tmp" "$dir/root" "$dir/log" || die "cannot create directories in $dir"
  lockdir=$(abs_dir "$lockdir")

  local pid
  if pid=$(live_pid "$dir"); then
    die "a server from $dir is already running (pid $pid)"
  fi
  rm -f "$dir/server.pid" "$dir/server.env"
  port_open "$port" && die "port $port on 127.0.0.1 is already in use"

  local root=$dir/root secdb=$dir/security3.fdb
  cat >"$root/firebird.conf" <<EOF
# private test server; see tests/support/fbserver.sh
ServerMode = $mode
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $secdb
AuthServer = Srp
UserManager = Srp
UdfAccess = None
EOF
  cat >"$root/databases.conf" <<EOF
security.db = $secdb
{
	RemoteAccess = false
}
EOF
  cp "$fb_conf/plugins.conf" "$root/plugins.conf"
  [ -e "$fb_conf/fbtrace.conf" ] && cp "$fb_conf/fbtrace.conf" "$root/fbtrace.conf"
  # The engine looks for these below its root. Copies, not links: with
  # intl/ a link to the system's folder the engine loads its character set
  # module but has no BIG_5 or ISO8859_1 ("CHARACTER SET ... is not
  # installed"); and nothing below DIR leads into the system's files.
  rm -rf "$root/intl" "$root/firebird.msg"
  cp -L "$fb_lib/firebird.msg" "$root/firebird.msg"
  cp -rL "$fb_lib/intl" "$root/intl"

  export FIREBIRD=$root FIREBIRD_LOCK=$lockdir FIREBIRD_TMP=$dir/tmp
  unset ISC_USER ISC_PASSWORD

  # Create (first time) the security database and set SYSDBA's password,
  # through the embedded engine with the private root.
  local setpw out
  setpw="create or alter user SYSDBA password $(sql_quote "$password") using plugin Srp;"
  if [ ! -e "$secdb" ]; then
    out=$(printf '%s\n%s\ncommit;\n' "create database $(sql_quote "$secdb");" "$setpw" |
      isql-fb -q -b -user SYSDBA 2>&1) || die "cannot create security database $secdb: $out"
  else
    out=$(printf '%s\ncommit;\n' "$setpw" | isql-fb -q -b -user SYSDBA "$secdb" 2>&1) ||
      die "cannot set SYSDBA password in $secdb: $out"
  fi

  # Debian's build writes the server log to /var/log/firebird whatever the root
  # is; as root, give the server a private mount namespace with DIR/log there.
  local -a launch=("$fb_bin")
  if [ "$(id -u)" -eq 0 ] && [ -d /var/log/firebird ] && command -v unshare >/dev/null &&
    unshare --mount --propagation private true 2>/dev/null; then
    launch=(unshare --mount --propagation private
      sh -c 'mount --bind "$1" /var/log/firebird && exec "$2"' sh "$dir/log" "$fb_bin")
  fi

  # setsid: the server must not die with the caller's terminal or process group
  setsid "${launch[@]}" </dev/null >"$dir/server.out" 2>&1 &
  pid=$!
  disown "$pid"
  echo "$pid" >"$dir/server.pid"

  local i
  for ((i = 0; i < timeout * 10; i++)); do
    if ! kill -0 "$pid" 2>/dev/null || [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ]; then
      rm -f "$dir/server.pid"
      die "server exited during startup; output: $(cat "$dir/server.out" 2>/dev/null)"
    fi
    if port_open "$port"; then
      {
        echo "export FIREBIRD_LOCK=$(printf '%q' "$lockdir")"
        echo "export FBSERVER_ROOT=$(printf '%q' "$root")"
        echo "export FBSERVER_MODE=$mode"
        echo "export FBSERVER_PORT=$port"
        echo "export FBSERVER_URL_PREFIX=127.0.0.1/$port:"
      } >"$dir/server.env"
      echo "$prog: server pid $pid listening on 127.0.0.1:$port" >&2
      print_env "$dir"
      return 0
    fi
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$dir/server.pid"
  die "server did not accept connections on 127.0.0.1:$port within ${timeout}s; output: $(cat "$dir/server.out" 2>/dev/null)"
}

cmd_stop() {
  [ $# -eq 1 ] || usage
  local dir pid
  dir=$(abs_dir "$1") || die "no directory $1"
  if ! pid=$(live_pid "$dir"); then
    rm -f "$dir/server.pid"
    echo "$prog: no server running from $dir" >&2
    return 0
  fi
  [[ $grace =~ ^[0-9]+$ ]] || die "bad FBSERVER_STOP_GRACE '$grace'"
  # Now and then (a few runs in a hundred) Firebird 3 hangs in its shutdown
  # after SIGTERM; SIGKILL is safe for the database files.
  kill -TERM "$pid" 2>/dev/null || true
  if ! wait_gone "$pid" $((grace * 10)); then
    echo "$prog: server pid $pid still running ${grace}s after SIGTERM, killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
    wait_gone "$pid" 50 || die "server pid $pid does not exit"
  fi
  rm -f "$dir/server.pid"
}

cmd_kill() {
  [ $# -eq 1 ] || usage
  local dir pid
  dir=$(abs_dir "$1") || die "no directory $1"
  if ! pid=$(live_pid "$dir"); then
    rm -f "$dir/server.pid"
    echo "$prog: no server running from $dir" >&2
    return 0
  fi
  kill -KILL "$pid" 2>/dev/null || true
  wait_gone "$pid" 50 || die "server pid $pid does not exit"
  rm -f "$dir/server.pid"
}

[ $# -ge 1 ] || usage
cmd=$1
shift
case $cmd in
  start) cmd_start "$@" ;;
  stop) cmd_stop "$@" ;;
  kill) cmd_kill "$@" ;;
  env) [ $# -eq 1 ] || usage; print_env "$(abs_dir "$1")" ;;
  *) usage ;;
esac
