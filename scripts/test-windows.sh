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

# --- d. the test programs (started here, they run beside the hosts) ------------------------
# Three groups of programs by their CTest label, side by side and beside
# the hosts, each in a copy of the prefix and on a display of its own:
# within a group one program at a time (their windows are real windows on
# one display).
gcc_dir=$(dirname "$(i686-w64-mingw32-g++-posix -print-libgcc-file-name)")
WINEPATH="$(winepath -w "$build/bin");$(winepath -w "$qt/bin");$(winepath -w "$gcc_dir");$(winepath -w /usr/i686-w64-mingw32/lib)"
export WINEPATH
rm -f "$build"/tests/tst_*.log
# The server tests' programs find the client beside them, under the name
# the tests' configuration gives (VendorLib=gds32.dll).
cp "$build/client/fbclient.dll" "$build/tests/gds32.dll"
# The round-trip relay runs on the Linux side, a program of its own.
g++ -std=c++17 -O2 -pthread -I"$here/tests/support" "$here/tests/support/roundtripproxy.cpp" \
  "$here/tests/support/roundtriprelay.cpp" -o "$build/tests/roundtrip-relay"
# ctest_group LABEL PREFIX DISPLAY: that label's programs; the exit code in $work/LABEL.rc
ctest_group() {
  local rc=0
  (cd "$build" && WINEPREFIX=$2 DISPLAY=$3 ctest -L "^$1\$" -j "${VELMORA_CTEST_JOBS:-$(nproc)}" </dev/null) \
    >"$work/$1.ctest" 2>&1 || rc=$?
  echo "$rc" >"$work/$1.rc"
}
# The wine-gui group then checks the grid's rows with the fonts Wine has,
# and with Windows' font names mapped to the metrically compatible
# Liberation fonts, as on Windows; the exit code in $work/grid-rows.rc.
gui_group() {
  local rc=0 font
  ctest_group wine-gui "$1" "$2"
  export WINEPREFIX=$1 DISPLAY=$2
  (cd "$build/bin" && timeout 120 wine tst_gridrows.exe -o grid-rows-wine-fonts.txt,txt </dev/null >/dev/null 2>&1) ||
    rc=1
  for font in "Arial" "MS Sans Serif" "Microsoft Sans Serif" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2"; do
    timeout 60 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /d "Liberation Sans" /f \
      </dev/null >/dev/null 2>&1 || rc=1
  done
  (cd "$build/bin" && timeout 120 wine tst_gridrows.exe -o grid-rows-mapped-fonts.txt,txt </dev/null >/dev/null 2>&1) ||
    rc=1
  # The bar chart's labels, whole with those fonts too (with Wine's own, CTest ran it).
  (cd "$build/tests" && timeout 120 wine tst_chartlabels.exe -o chart-labels-mapped-fonts.txt,txt \
    </dev/null >/dev/null 2>&1) || rc=1
  echo "$rc" >"$work/grid-rows.rc"
}
for group in wine-gui wine-detail wine-server; do
  cp -a "$work/prefix" "$work/prefix-$group"
  new_display "$group"
  set -m
  if [ "$group" = wine-gui ]; then
    gui_group "$work/prefix-$group" ":$(cat "$work/$group.display")" &
  else
    ctest_group "$group" "$work/prefix-$group" ":$(cat "$work/$group.display")" &
  fi
  group_pids+=($!)
  set +m
done

failures=()
# run NAME SECONDS FOLDER PROGRAM ARGS...: one Windows program, bounded
run() {
  local name=$1 limit=$2 folder=$3 rc=0
  shift 3
  (cd "$folder" && timeout "$limit" wine "$@" </dev/null >"$work/$name.log" 2>&1) || rc=$?
  sed "s/^/  $name: /" "$work/$name.log" >&2
  if [ "$rc" -ne 0 ]; then failures+=("$name (exit $rc)"); fi
}

# --- b, c. the hosts, beside the DLL and its configuration files -------------------------
# In C:\Velmora, as on a Windows machine, with Wine's drive Z: (the whole
# Linux file system, the Qt build among it) hidden meanwhile: what the
# window needs must come from the deploy folder.
app=$WINEPREFIX/drive_c/Velmora
cp -r "$deploy" "$app"
cp "$build/bin/"{gui-host,pascal-host,reload-host,lclhost}.exe "$app/"
timeout 30 wineserver -k || true
mv "$WINEPREFIX/dosdevices/z:" "$work/z-drive"
crlf() { sed 's/$/\r/'; }
printf '%s\n' '[Quandor]' 'DriverName=Interbase' 'Database=dbserver/3050:C:\Data\ledger.fdb' 'User_Name=sysdba' \
  'Password=secret' 'RoleName=RoleName' 'SQLDialect=3' | crlf >"$app/dbxconnections.ini"
printf '%s\n' '[Interbase]' 'GetDriverFunc=getSQLDriverINTERBASE' 'LibraryName=dbexpint.dll' 'VendorLib=gds32.dll' |
  crlf >"$app/dbxdrivers.ini"
run gui-host 120 "$app" 'C:\Velmora\gui-host.exe' gds32.dll
run pascal-host 120 "$app" 'C:\Velmora\pascal-host.exe'
run reload-host 120 "$app" 'C:\Velmora\reload-host.exe'
# A first call from a worker thread is refused, and the reason reaches the
# debugger's output, the one place a program without a console shows it
# (Wine traces what OutputDebugString is given on its channel seh).
(cd "$app" && WINEDEBUG=warn+seh timeout 120 wine 'C:\Velmora\velmora-host.exe' --worker-first \
  </dev/null >"$work/worker-first.log" 2>&1) || true
if ! grep -q 'OutputDebugString.*ShowDlg must be called on the thread' "$work/worker-first.log"; then
  sed 's/^/  worker-first: /' "$work/worker-first.log" >&2
  failures+=("worker-first (the refusal is not in the debugger's output)")
fi
# As saved on a Windows machine in the Big5 code page.
printf '%s\n' '; 驅動程式設定' '[Interbase]' 'GetDriverFunc=getSQLDriverINTERBASE' 'LibraryName=dbexpint.dll' \
  'VendorLib=客戶端.dll' | crlf | iconv -f UTF-8 -t BIG5 >"$app/dbxdrivers.ini"
run gui-host-big5 120 "$app" 'C:\Velmora\gui-host.exe' big5
timeout 30 wineserver -k || true
mv "$work/z-drive" "$WINEPREFIX/dosdevices/z:"
hosts_done=$SECONDS

# --- e. the window after a Query on the sample ledger, through the real client -----------
sample=$work/sample
mkdir -p "$sample/lock"
FIREBIRD_LOCK=$sample/lock bash "$here/scripts/make-sample-ledger.sh" "$sample/ledger.fdb" >/dev/null
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
password=Vm$RANDOM$RANDOM
bash "$here/tests/support/fbserver.sh" start "$sample/server" "$port" "$password" "$sample/lock" >/dev/null ||
  die "the private server did not start"
cp "$build/client/fbclient.dll" "$app/gds32.dll"
cp "$build/bin/grab-window.exe" "$app/"
printf '%s\n' '[Quandor]' 'DriverName=Interbase' "Database=127.0.0.1/$port:$sample/ledger.fdb" 'User_Name=SYSDBA' \
  "Password=$password" 'RoleName=RoleName' 'SQLDialect=3' | crlf >"$app/dbxconnections.ini"
printf '%s\n' '[Interbase]' 'GetDriverFunc=getSQLDriverINTERBASE' 'LibraryName=dbexpint.dll' 'VendorLib=gds32.dll' |
  crlf >"$app/dbxdrivers.ini"
timeout 30 wineserver -k || true
mv "$WINEPREFIX/dosdevices/z:" "$work/z-drive"
run grab-window 120 "$app" 'C:\Velmora\grab-window.exe' 'C:\Velmora\window.png' 2026 03
timeout 30 wineserver -k || true
# The Object Pascal host, clicked and keyed from the X side, two rounds, the
# second with a Query on the same server through the real client.
mkdir -p "$work/lclhost-config"
cp "$app/dbxconnections.ini" "$app/dbxdrivers.ini" "$work/lclhost-config/"
VELMORA_WINDOWS_CLIENT=$build/client/fbclient.dll VELMORA_WINDOWS_CONFIG=$work/lclhost-config \
  bash "$here/tests/windows/lclhost/run-lclhost.sh" "$app" 'C:\Velmora' || failures+=("lclhost")
timeout 30 wineserver -k || true
mv "$work/z-drive" "$WINEPREFIX/dosdevices/z:"
bash "$here/tests/support/fbserver.sh" stop "$sample/server" >/dev/null 2>&1 || true
if [ -s "$app/window.png" ]; then
  cp "$app/window.png" "$build/window-wine.png"
  note "e. the window after a Query under Wine: $build/window-wine.png"
else
  failures+=("grab-window (no picture)")
fi
picture_done=$SECONDS

# --- d. the test programs' results ------------------------------------------------------------
for done in wine-detail.rc wine-server.rc grid-rows.rc; do
  while [ ! -s "$work/$done" ]; do sleep 1; done
done
group_pids=()
for group in wine-gui wine-detail wine-server; do
  sed "s/^/  $group: /" "$work/$group.ctest" >&2
  [ "$(cat "$work/$group.rc")" = 0 ] || failures+=("ctest $group")
done
for rows in grid-rows-wine-fonts grid-rows-mapped-fonts; do
  sed "s/^/  $rows: /" "$build/bin/$rows.txt" >&2 || true
done
sed "s/^/  chart-labels-mapped-fonts: /" "$build/tests/chart-labels-mapped-fonts.txt" >&2 || true
[ "$(cat "$work/grid-rows.rc")" = 0 ] || failures+=("grid rows")
if [ ${#failures[@]} -gt 0 ]; then
  grep -hE '^(FAIL!|   (Actual|Expected|Loc)|Totals)' "$build"/tests/tst_*.log >&2 || true
fi
note "timings: build $((built - start)) s, Wine prefix $((prefixed - built)) s, hosts $((hosts_done - prefixed)) s," \
  "picture $((picture_done - hosts_done)) s, test programs (beside them) $((SECONDS - prefixed)) s," \
  "whole leg $((SECONDS - start)) s"
[ ${#failures[@]} -eq 0 ] || die "failed: ${failures[*]}"
note "all passed"
