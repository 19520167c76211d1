#!/usr/bin/env bash
# The Windows leg: builds Velmora.dll, its test hosts and the test programs
# that need no database for 32-bit Windows (scripts/build-windows.sh, Qt from
# its cache) and runs them under Wine on a private Xvfb display, in a fresh
# 32-bit Wine prefix that is removed afterwards:
#   a. the DLL exports exactly ShowDlg;
#   b. C hosts built with MinGW: a host window with its message loop, a host
#      in the Object Pascal floating-point state, a host that loads and frees
#      the library per call (and whose first call from a worker is refused);
#   c. the configuration files beside the host (UTF-8 and Big5), the Query
#      without a client library, Escape, a second call (inside the hosts);
#   d. the test programs through CTest, those on the private Firebird server
#      among them (it runs on the Linux side on 127.0.0.1, with the Firebird
#      client built for Windows in front of it): which client library the
#      Query runs on, the Query, wrong password, server down, killed and
#      restarted; and the grid's rows and the bar chart's labels with the
#      fonts Wine has, without and with Windows' font names mapped;
#   e. the window after a Query on the sample ledger through the deploy
#      folder and the real client, saved as build-windows/window-wine.png,
#      and an Object Pascal (Free Pascal + LCL) host driven with real clicks
#      and keys, its Query through the real client checked against isql
#      (scripts/build-pascal-host.sh, tests/windows/lclhost/).
# Runs unattended (CI, root, no display, no stdin); every wait is bounded.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
start=$SECONDS

die() { echo "test-windows: $*" >&2; exit 1; }
note() { echo "test-windows: $*" >&2; }

qt=$(VELMORA_WINDOWS_TESTS=ON bash "$here/scripts/build-windows.sh" </dev/null | tail -n1)
[ -f "$qt/bin/Qt5Core.dll" ] || die "no Qt for Windows in '$qt'"
build=${VELMORA_WINDOWS_BUILD:-$here/build-windows}
bash "$here/scripts/build-pascal-host.sh" </dev/null >/dev/null
[ -f "$build/bin/lclhost.exe" ] || die "no Object Pascal host in $build/bin"
deploy=$build/deploy
built=$SECONDS

# --- a. the export table ------------------------------------------------------------
exports=$(i686-w64-mingw32-objdump -p "$deploy/Velmora.dll" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
[ "$exports" = ShowDlg ] || die "Velmora.dll exports '$exports', not exactly ShowDlg"
note "a. Velmora.dll exports exactly ShowDlg"

# --- a display and a Wine prefix of our own ---------------------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-wine.XXXXXX")
xvfb_pids=()
group_pids=()
cleanup() {
  local p
  for p in "${group_pids[@]}"; do kill -- "-$p" 2>/dev/null || true; done
  if [ -d "$work/sample/server" ]; then bash "$here/tests/support/fbserver.sh" stop "$work/sample/server" >/dev/null 2>&1 || true; fi
  for p in "$work"/prefix*; do
    if [ -d "$p" ]; then WINEPREFIX=$p timeout 30 wineserver -k 2>/dev/null || true; fi
  done
  for p in "${xvfb_pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# new_display NAME: an Xvfb of our own (Unix socket only; -noreset as in
# scripts/test.sh); its number in $work/NAME.display
new_display() {
  Xvfb -displayfd 3 -noreset -screen 0 1280x900x24 -nolisten tcp 3>"$work/$1.display" >/dev/null 2>&1 &
  xvfb_pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$1.display" ] && break; sleep 0.1; done
  [ -s "$work/$1.display" ] || die "Xvfb did not start"
}
new_display main
export DISPLAY=:$(cat "$work/main.display")
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset QT_QPA_PLATFORM
timeout 120 wineboot -i </dev/null >/dev/null 2>&1 || die "wineboot failed"
# A crash ends the program instead of waiting in Wine's debugger.
timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f \
  </dev/null >/dev/null 2>&1
timeout 30 wineserver -k || true
prefixed=$SECONDS
note "Wine prefix made in $((prefixed - built)) s"

# --- the jobs: test program groups and host lanes, side by side --------------------------
# Each job runs in a copy of the prefix and on a display of its own: the
# test programs in groups by their CTest label (within a group one program
# at a time: their windows are real windows on one display), and the host
# programs in lanes. At most $slots jobs run at once, the longest first.
gcc_dir=$(dirname "$(i686-w64-mingw32-g++-posix -print-libgcc-file-name)")
WINEPATH="$(winepath -w "$build/bin");$(winepath -w "$qt/bin");$(winepath -w "$gcc_dir");$(winepath -w /usr/i686-w64-mingw32/lib)"
export WINEPATH
rm -f "$build"/tests/tst_*.log "$build/window-wine.png"
# The server tests' programs find the client beside them, under the name
# the tests' configuration gives (VendorLib=gds32.dll).
cp "$build/client/fbclient.dll" "$build/tests/gds32.dll"
# The round-trip relay runs on the Linux side, a program of its own.
g++ -std=c++17 -O2 -pthread -I"$here/tests/support" "$here/tests/support/roundtripproxy.cpp" \
  "$here/tests/support/roundtriprelay.cpp" -o "$build/tests/roundtrip-relay"

# A job's failures go to $work/failures, one line each (jobs are subshells).
fail() { echo "$*" >>"$work/failures"; }
# run NAME SECONDS FOLDER PROGRAM ARGS...: one Windows program, bounded
run() {
  local name=$1 limit=$2 folder=$3 rc=0
  shift 3
  (cd "$folder" && timeout "$limit" wine "$@" </dev/null >"$work/$name.log" 2>&1) || rc=$?
  if [ "$rc" -ne 0 ]; then fail "$name (exit $rc)"; fi
}
# The host lanes run in C:\Velmora, as on a Windows machine, with Wine's
# drive Z: (the whole Linux file system, the Qt build among it) hidden
# meanwhile: what the window needs must come from the deploy folder.
app_folder() {
  app=$WINEPREFIX/drive_c/Velmora
  cp -r "$deploy" "$app"
  cp "$build/bin/"{gui-host,pascal-host,reload-host,lclhost,grab-window}.exe "$app/"
}
hide_z() { timeout 30 wineserver -k || true; mv "$WINEPREFIX/dosdevices/z:" "$work/z-drive-${WINEPREFIX##*/}"; }
show_z() { timeout 30 wineserver -k || true; mv "$work/z-drive-${WINEPREFIX##*/}" "$WINEPREFIX/dosdevices/z:"; }
crlf() { sed 's/$/\r/'; }
# connection_config DATABASE USER PASSWORD: the host's two files in $app,
# the client named gds32.dll as in the host's own dbExpress set-up
connection_config() {
  printf '%s\n' '[Quandor]' 'DriverName=Interbase' "Database=$1" "User_Name=$2" "Password=$3" 'RoleName=RoleName' \
    'SQLDialect=3' | crlf >"$app/dbxconnections.ini"
  printf '%s\n' '[Interbase]' 'GetDriverFunc=getSQLDriverINTERBASE' 'LibraryName=dbexpint.dll' 'VendorLib=gds32.dll' |
    crlf >"$app/dbxdrivers.ini"
}
# A server that is not there: the hosts' Queries end at a message.
offline_config() { connection_config 'dbserver/3050:C:\Data\ledger.fdb' sysdba secret; }

# b, c. The C hosts beside the DLL and its configuration files, in two lanes.
hosts_lane() {
  app_folder
  offline_config
  hide_z
  run gui-host 120 "$app" 'C:\Velmora\gui-host.exe' gds32.dll
  run pascal-host 120 "$app" 'C:\Velmora\pascal-host.exe'
  show_z
}
reload_lane() {
  app_folder
  offline_config
  hide_z
  run reload-host 120 "$app" 'C:\Velmora\reload-host.exe'
  # A first call from a worker thread is refused, and the reason reaches the
  # debugger's output, the one place a program without a console shows it
  # (Wine traces what OutputDebugString is given on its channel seh).
  # The host's next call, from its main thread, opens the window, which
  # nothing closes here: it is ended once the refused call has returned.
  (cd "$app" && WINEDEBUG=warn+seh timeout 120 wine 'C:\Velmora\velmora-host.exe' --worker-first \
    </dev/null >"$work/worker-first.log" 2>&1) &
  local worker=$! i
  for ((i = 0; i < 1200; ++i)); do
    grep -q 'worker thread returned' "$work/worker-first.log" && break
    sleep 0.1
  done
  timeout 30 wineserver -k || true
  wait "$worker" || true
  grep -q 'OutputDebugString.*ShowDlg must be called on the thread' "$work/worker-first.log" ||
    fail "worker-first (the refusal is not in the debugger's output)"
  # As saved on a Windows machine in the Big5 code page.
  printf '%s\n' '; 驅動程式設定' '[Interbase]' 'GetDriverFunc=getSQLDriverINTERBASE' 'LibraryName=dbexpint.dll' \
    'VendorLib=客戶端.dll' | crlf | iconv -f UTF-8 -t BIG5 >"$app/dbxdrivers.ini"
  run gui-host-big5 120 "$app" 'C:\Velmora\gui-host.exe' big5
  show_z
}

# e. The window after a Query on the sample ledger through the deploy folder
# and the real client, and the Object Pascal host clicked and keyed from the
# X side, two rounds, the second with a Query on the same server.
window_lane() {
  local sample=$work/sample port password
  mkdir -p "$sample/lock"
  FIREBIRD_LOCK=$sample/lock bash "$here/scripts/make-sample-ledger.sh" "$sample/ledger.fdb" >/dev/null
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  password=Vm$RANDOM$RANDOM
  if ! bash "$here/tests/support/fbserver.sh" start "$sample/server" "$port" "$password" "$sample/lock" >/dev/null; then
    fail "the private server did not start"
    return
  fi
  app_folder
  cp "$build/client/fbclient.dll" "$app/gds32.dll"
  connection_config "127.0.0.1/$port:$sample/ledger.fdb" SYSDBA "$password"
  mkdir -p "$work/lclhost-config"
  cp "$app/dbxconnections.ini" "$app/dbxdrivers.ini" "$work/lclhost-config/"
  hide_z
  run grab-window 120 "$app" 'C:\Velmora\grab-window.exe' 'C:\Velmora\window.png' 2026 03
  timeout 30 wineserver -k || true
  VELMORA_WINDOWS_CLIENT=$build/client/fbclient.dll VELMORA_WINDOWS_CONFIG=$work/lclhost-config \
    bash "$here/tests/windows/lclhost/run-lclhost.sh" "$app" 'C:\Velmora' >"$work/lclhost.log" 2>&1 || fail "lclhost"
  show_z
  bash "$here/tests/support/fbserver.sh" stop "$sample/server" >/dev/null 2>&1 || true
  if [ -s "$app/window.png" ]; then
    cp "$app/window.png" "$build/window-wine.png"
  else
    fail "grab-window (no picture)"
  fi
}

# d. A label's test programs through CTest.
ctest_group() {
  (cd "$build" && ctest -L "^$1\$" -j "${VELMORA_CTEST_JOBS:-$(nproc)}" </dev/null) >"$work/$1.ctest" 2>&1 ||
    fail "ctest $1"
}
# The wine-gui group then checks the grid's rows with the fonts Wine has,
# and with Windows' font names mapped to the metrically compatible
# Liberation fonts, as on Windows.
gui_group() {
  local font
  ctest_group wine-gui
  (cd "$build/bin" && timeout 120 wine tst_gridrows.exe -o grid-rows-wine-fonts.txt,txt </dev/null >/dev/null 2>&1) ||
    fail "grid rows with Wine's fonts"
  for font in "Arial" "MS Sans Serif" "Microsoft Sans Serif" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2"; do
    timeout 60 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /d "Liberation Sans" /f \
      </dev/null >/dev/null 2>&1 || fail "mapping $font"
  done
  (cd "$build/bin" && timeout 120 wine tst_gridrows.exe -o grid-rows-mapped-fonts.txt,txt </dev/null >/dev/null 2>&1) ||
    fail "grid rows with mapped fonts"
  # The bar chart's labels, whole with those fonts too (with Wine's own, CTest ran it).
  (cd "$build/tests" && timeout 120 wine tst_chartlabels.exe -o chart-labels-mapped-fonts.txt,txt \
    </dev/null >/dev/null 2>&1) || fail "chart labels with mapped fonts"
}

# The groups, longest first (wine-detail holds the longest program), then the lanes.
mapfile -t labels < <(cd "$build" && ctest --print-labels | sed -n 's/^ *\(wine-[a-z-]*\)$/\1/p' | sort)
[ ${#labels[@]} -gt 1 ] || die "no Wine test labels in $build"
jobs_todo=(wine-detail)
for label in "${labels[@]}"; do [ "$label" = wine-detail ] || jobs_todo+=("$label"); done
jobs_todo+=(window_lane hosts_lane reload_lane)
slots=$(($(nproc) / 2 + 1))
[ "$slots" -ge 4 ] || slots=4
touch "$work/failures"
running=0
for job in "${jobs_todo[@]}"; do
  if [ "$running" -ge "$slots" ]; then
    # (Only jobs end: the other children are the displays.)
    wait -n || true
    running=$((running - 1))
  fi
  cp -a "$work/prefix" "$work/prefix-$job"
  new_display "$job"
  set -m
  (
    export WINEPREFIX=$work/prefix-$job DISPLAY=:$(cat "$work/$job.display")
    # A step that fails unexpectedly ends the job, and says so.
    set +e
    (
      set -e
      case $job in
        wine-gui) gui_group ;;
        wine-*) ctest_group "$job" ;;
        *) "$job" ;;
      esac
    )
    rc=$?
    [ "$rc" -eq 0 ] || fail "$job stopped (exit $rc)"
    echo "$SECONDS" >"$work/$job.ended"
  ) &
  group_pids+=($!)
  set +m
  running=$((running + 1))
done
for p in "${group_pids[@]}"; do wait "$p" 2>/dev/null || true; done
group_pids=()

# --- what the jobs say ------------------------------------------------------------------
for name in gui-host pascal-host reload-host gui-host-big5 grab-window lclhost; do
  [ ! -f "$work/$name.log" ] || sed "s/^/  $name: /" "$work/$name.log" >&2
done
for label in "${labels[@]}"; do sed "s/^/  $label: /" "$work/$label.ctest" >&2; done
for rows in grid-rows-wine-fonts grid-rows-mapped-fonts; do
  sed "s/^/  $rows: /" "$build/bin/$rows.txt" >&2 || true
done
sed "s/^/  chart-labels-mapped-fonts: /" "$build/tests/chart-labels-mapped-fonts.txt" >&2 || true
[ ! -s "$build/window-wine.png" ] || note "e. the window after a Query under Wine: $build/window-wine.png"
mapfile -t failures <"$work/failures"
if [ ${#failures[@]} -gt 0 ]; then
  grep -hE '^(FAIL!|   (Actual|Expected|Loc)|Totals)' "$build"/tests/tst_*.log >&2 || true
fi
ended=()
for job in "${jobs_todo[@]}"; do ended+=("$job $(($(cat "$work/$job.ended" 2>/dev/null || echo "$SECONDS") - prefixed)) s"); done
note "timings: build $((built - start)) s, Wine prefix $((prefixed - built)) s, jobs ($slots at a time) $((SECONDS - prefixed)) s" \
  "(${ended[*]}), whole leg $((SECONDS - start)) s"
[ ${#failures[@]} -eq 0 ] || die "failed: ${failures[*]}"
note "all passed"
