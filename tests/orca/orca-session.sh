# Sourced by the screen-reader checks: starts a private X display, D-Bus
# session, accessibility bus, speech-dispatcher (its dummy voice, played to
# ALSA's null device) and Orca, and offers `press` and `expect_speech` to
# drive a program by keys and wait for what Orca says in its debug log.
# Everything started here is stopped on exit, failed or not.

orca_work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-orca.XXXXXX")
orca_log=$orca_work/orca-debug.out
# Lines of the log already looked at by expect_speech.
orca_seen=0

orca_cleanup() {
  local status=$?
  trap - EXIT INT TERM
  # Every descendant of this shell, deepest first: the daemons, the
  # services D-Bus started for us and the program under test.
  local pids=() queue=($$) pid child
  while [ ${#queue[@]} -gt 0 ]; do
    pid=${queue[0]}
    queue=("${queue[@]:1}")
    for child in $(pgrep -P "$pid" 2>/dev/null); do
      pids=("$child" "${pids[@]}")
      queue+=("$child")
    done
  done
  if [ ${#pids[@]} -gt 0 ]; then
    kill -TERM "${pids[@]}" 2>/dev/null || true
    local tries=0
    while [ $tries -lt 20 ] && kill -0 "${pids[@]}" 2>/dev/null; do
      sleep 0.1
      tries=$((tries + 1))
    done
    kill -KILL "${pids[@]}" 2>/dev/null || true
  fi
  if [ "$status" -ne 0 ] && [ -s "$orca_work/orca.out" ]; then
    echo "--- Orca's own output ---" >&2
    tail -n 20 "$orca_work/orca.out" >&2
  fi
  if [ "$status" -ne 0 ] && [ -f "$orca_log" ]; then
    echo "--- what Orca spoke ---" >&2
    grep -a 'SPEECH OUTPUT' "$orca_log" | tail -n 60 >&2 || true
    cp "$orca_log" "${ORCA_KEEP_LOG:-/dev/null}" 2>/dev/null || true
  fi
  rm -rf "$orca_work"
  exit "$status"
}
trap orca_cleanup EXIT
trap 'exit 130' INT TERM

die() {
  echo "orca: $*" >&2
  exit 1
}

# wait_for TIMEOUT CONDITION...: polls the condition (a command) until it
# holds; false after TIMEOUT seconds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

orca_start() {
  for tool in Xvfb xdotool dbus-daemon orca speech-dispatcher /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh installs it)"
  done

  # A home of its own: Orca's settings, speech-dispatcher's and D-Bus's
  # sockets stay inside the work folder.
  export HOME=$orca_work/home XDG_RUNTIME_DIR=$orca_work/run XDG_CONFIG_HOME=$orca_work/home/.config
  export XDG_DATA_HOME=$orca_work/home/.local/share XDG_CACHE_HOME=$orca_work/home/.cache
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=0 LC_ALL=C.UTF-8
  unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SESSION_MANAGER

  # Xvfb picks a display number nobody uses and writes it once it listens;
  # -noreset as in scripts/test.sh.
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$orca_work/display" 2>"$orca_work/xvfb.log" &
  wait_for 20 test -s "$orca_work/display" || die "Xvfb did not start: $(cat "$orca_work/xvfb.log")"
  export DISPLAY=:$(cat "$orca_work/display")

  dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
    --print-address=3 3>"$orca_work/bus" &
  wait_for 20 test -s "$orca_work/bus" || die "the D-Bus session did not start"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$orca_work/bus")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$orca_work/at-spi.log" 2>&1 &

  # speech-dispatcher in the foreground, on a socket of its own, with the
  # dummy module as its only voice, playing to ALSA's null device.
  mkdir -p "$orca_work/speechd"
  cat >"$orca_work/speechd/speechd.conf" <<CONF
LogLevel 2
LogDir "$orca_work/speechd"
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
DefaultLanguage "zh"
AudioOutputMethod "alsa"
AudioALSADevice "null"
CONF
  export SPEECHD_ADDRESS=unix_socket:$orca_work/speechd.sock
  speech-dispatcher -s -t 0 -C "$orca_work/speechd" -c unix_socket -S "$orca_work/speechd.sock" \
    -P "$orca_work/speechd.pid" >"$orca_work/speechd.out" 2>&1 &
  wait_for 20 test -S "$orca_work/speechd.sock" || die "speech-dispatcher did not start: $(cat "$orca_work/speechd.out")"

  mkdir -p "$orca_work/orca-prefs"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/run-orca.py" "$orca_log" --replace -d braille \
    -u "$orca_work/orca-prefs" >"$orca_work/orca.out" 2>&1 &
  orca_pid=$!
  # Orca greets once it listens to the accessibility bus.
  expect_speech 'Screen reader on' 60
}

# The SPEECH OUTPUT lines Orca wrote after the last expect_speech.
new_speech() {
  tail -n +"$((orca_seen + 1))" "$orca_log" 2>/dev/null | grep -a 'SPEECH OUTPUT' || true
}

# expect_speech PATTERN [TIMEOUT]: waits until Orca speaks a line matching
# the extended regular expression PATTERN; fails with what it did speak.
expect_speech() {
  expect_in_log 'SPEECH OUTPUT' "$@"
}

# expect_continued_speech PATTERN [TIMEOUT]: the same for the lines that
# continue a speech of several lines (the log indents them).
expect_continued_speech() {
  expect_in_log '^ +' "$@"
}

expect_in_log() {
  local kind=$1 pattern=$2 timeout=${3:-30}
  local deadline=$((SECONDS + timeout)) found
  while :; do
    found=$(tail -n +"$((orca_seen + 1))" "$orca_log" 2>/dev/null | grep -a -n -E -- "$kind" | grep -a -E -m 1 -- "$pattern" || true)
    if [ -n "$found" ]; then
      orca_seen=$((orca_seen + ${found%%:*}))
      echo "orca: heard ${found#*:}"
      return 0
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "orca: expected speech matching /$pattern/ within ${timeout}s; Orca said since:" >&2
      new_speech | sed 's/^/  /' >&2
      return 1
    fi
    kill -0 "$orca_pid" 2>/dev/null || die "Orca stopped: $(tail -n 20 "$orca_work/orca.out")"
    sleep 0.1
  done
}

# refuse_speech PATTERN: fails when Orca spoke a line matching PATTERN
# since the last expect_speech.
refuse_speech() {
  if new_speech | grep -a -q -E -- "$1"; then
    echo "orca: did not expect speech matching /$1/; Orca said:" >&2
    new_speech | sed 's/^/  /' >&2
    return 1
  fi
}

# Skips what was spoken so far: the next expectation looks at new lines.
forget_speech() {
  orca_seen=$(wc -l <"$orca_log")
}

# press KEY...: the keys, one after another, as xdotool names them.
press() {
  xdotool key --delay 80 "$@"
}

type_text() {
  xdotool type --delay 80 "$1"
}

# focus_window TITLE: gives the keyboard to the newest window called TITLE
# once it is mapped. There is no window manager on the private display to
# do it as a desktop would.
focus_window() {
  local id
  id=$(xdotool search --sync --onlyvisible --name "^$1\$" | tail -n 1)
  xdotool windowfocus --sync "$id"
}
