#!/usr/bin/env bash
# Builds Velmora.dll and velmora-host.exe for 32-bit Windows on Debian 12, from
# nothing but Debian's packages and Debian's Qt 5.15 sources:
#   1. installs the host's compiler (for Qt's and Firebird's build tools),
#      MinGW-w64 (i686, posix threads), Wine, Xvfb, firebird-dev and the
#      Firebird server the Windows leg's tests use;
#   2. cross-builds Qt 5.15 (qtbase with the QIBASE driver, qtcharts) into a
#      cache folder outside the work tree, reused while the Qt version and the
#      configure options stay the same;
#   3. cross-builds the Firebird client fbclient.dll from Debian's sources
#      (scripts/build-windows-client.sh, cached the same way) into
#      build-windows/client/, for the tests and for hosts that have none;
#   4. builds the project in build-windows/, Qt's InterBase driver among it
#      (linked against velmoraib.dll, not a client), and gathers
#      build-windows/deploy/: everything a host program needs beside it but
#      the vendor's client.
# Environment: VELMORA_CACHE (default /var/cache/velmora for root, else
# ${XDG_CACHE_HOME:-~/.cache}/velmora), VELMORA_JOBS (default: cores, at most 8
# for Qt and the client, every core for the project),
# VELMORA_WINDOWS_BUILD (default build-windows), VELMORA_WINDOWS_TESTS=ON to
# build the test programs too.
# Prints the Qt prefix as its last line.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

die() { echo "build-windows: $*" >&2; exit 1; }
note() { echo "build-windows: $*" >&2; }

# shellcheck source=windows-settings.sh
source "$here/scripts/windows-settings.sh"
tests=${VELMORA_WINDOWS_TESTS:-OFF}

# --- packages -----------------------------------------------------------------
packages=(
  build-essential cmake ninja-build make perl python3 dpkg-dev file
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 xvfb xauth firebird-dev fonts-liberation fonts-dejavu-core fonts-noto-cjk
  firebird3.0-utils libicu-dev
  # the server the Windows leg's tests run against, on the Linux side
  # (/usr/sbin/firebird is in firebird3.0-server, not in its -core)
  firebird3.0-server
)
# (sudo drops the environment: the setting goes on the command line.)
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -q)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# Qt's sources come from Debian's own mirror, signed by the archive keyring.
src_list=/etc/apt/sources.list.d/velmora-debian-src.sources
need_update=
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  note "enabling the i386 architecture (for wine32)"
  $sudo dpkg --add-architecture i386
  need_update=1
fi
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src ' /etc/apt/sources.list; then
  # The mirror of the system's own entry: deb822 (Debian's images) or a
  # one-line sources.list (the installer, debootstrap).
  mirror=$({
    sed -n 's/^URIs: *\(http[^ ]*debian\/\?\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true
    sed -n 's/^deb  *\(\[[^]]*\]  *\)\?\(http[^ ]*debian\/\?\) .*/\2/p' /etc/apt/sources.list 2>/dev/null || true
  } | head -n1)
  note "adding a deb-src entry for bookworm main (${mirror:-http://deb.debian.org/debian})"
  printf '%s\n' 'Types: deb-src' "URIs: ${mirror:-http://deb.debian.org/debian}" 'Suites: bookworm' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    $sudo tee "$src_list" >/dev/null
  need_update=1
fi
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ] || [ -n "$need_update" ]; then
  $sudo "${apt[@]}" update
fi
if [ ${#missing[@]} -gt 0 ]; then
  note "installing ${missing[*]}"
  $sudo "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
fi
for p in "${packages[@]}"; do installed "$p" || die "$p is still not installed"; done

# --- Qt sources and the cache key --------------------------------------------------
qtbase_version=$(apt-cache showsrc qtbase-opensource-src | sed -n 's/^Version: //p' | sort -V | tail -n1)
qtcharts_version=$(apt-cache showsrc qtcharts-opensource-src | sed -n 's/^Version: //p' | sort -V | tail -n1)
[ -n "$qtbase_version" ] && [ -n "$qtcharts_version" ] || die "apt knows no Qt sources (is the deb-src entry there?)"
mingw_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-i686-posix)

# Debian's +dfsg tarball lacks src/3rdparty/{sqlite,wintab,iaccessible2}, hence
# no SQLite and no tablet events. Qt Network stays: QtTest on Windows needs it.
qt_configure=(
  -xplatform win32-g++ -device-option CROSS_COMPILE=i686-w64-mingw32-
  -opensource -confirm-license -release -shared -strip
  -nomake examples -nomake tests
  -no-opengl -no-angle -no-vulkan -no-dbus -no-icu -no-openssl -no-direct2d
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-pcre -qt-harfbuzz -no-fontconfig
  -no-feature-xml -no-feature-concurrent -no-feature-tabletevent
  -sql-ibase -no-sql-sqlite -no-sql-odbc -no-sql-psql -no-sql-mysql -no-sql-db2 -no-sql-oci
  -no-sql-tds -no-sql-sqlite2
)
key=$(printf '%s\n' "$qtbase_version" "$qtcharts_version" "$mingw_version" "${qt_configure[@]}" |
  sha256sum | cut -c1-12)
qt=$cache/qt-${qtbase_version%%+*}-win32-$key
qt=${qt//[:~]/_}
fb=$cache/fbclient-$key

# An import library for fbclient.dll: the names the QIBASE driver calls, from
# ibase.h's own Windows declarations (stdcall). No Windows fbclient.dll is in
# reach, so the driver builds against this and the real DLL is the host's.
make_fbclient_import() {
  local src=$1 work names
  work=$(mktemp -d)
  rm -rf "$fb" && mkdir -p "$fb/include" "$fb/lib"
  cp /usr/include/ibase.h "$fb/include/"
  [ ! -f /usr/include/iberror.h ] || cp /usr/include/iberror.h "$fb/include/"
  names=$(grep -oE '\b(isc|fb)_[a-z0-9_]+[[:space:]]*\(' "$src/src/plugins/sqldrivers/ibase/qsql_ibase.cpp" |
    tr -d '( \t' | sort -u)
  {
    echo '#include <ibase.h>'
    echo 'void *velmora_fbclient_refs[] = {'
    for n in $names; do
      # only what ibase.h declares as a function (not the driver's own helpers)
      if grep -qE "ISC_EXPORT(_VARARG)?[[:space:]]+$n[[:space:]]*\(" "$fb/include/ibase.h"; then echo "  (void *)$n,"; fi
    done
    echo '};'
  } >"$work/refs.c"
  i686-w64-mingw32-gcc -w -c -I"$fb/include" "$work/refs.c" -o "$work/refs.o"
  {
    echo 'LIBRARY fbclient.dll'
    echo 'EXPORTS'
    i686-w64-mingw32-nm -u "$work/refs.o" | awk '{print $2}' | sed 's/^_//'
  } >"$fb/lib/fbclient.def"
  [ "$(grep -c @ "$fb/lib/fbclient.def")" -gt 10 ] || die "too few client functions found: $(cat "$fb/lib/fbclient.def")"
  i686-w64-mingw32-dlltool -k -d "$fb/lib/fbclient.def" -D fbclient.dll -l "$fb/lib/libfbclient.a"
  rm -rf "$work"
}

build_qt() {
  local tmp=$cache/tmp-$key start=$SECONDS
  rm -rf "$tmp" "$qt" && mkdir -p "$tmp/src" "$tmp/qtbase" "$tmp/qtcharts"
  # apt's sandbox user must be able to write the download
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$tmp/src"; fi
  (cd "$tmp/src" && apt-get -q source "qtbase-opensource-src=$qtbase_version" \
    "qtcharts-opensource-src=$qtcharts_version" >/dev/null)
  local base charts
  base=$(find "$tmp/src" -maxdepth 1 -type d -name 'qtbase-opensource-src-*' | head -n1)
  charts=$(find "$tmp/src" -maxdepth 1 -type d -name 'qtcharts-opensource-src-*' | head -n1)
  [ -n "$base" ] && [ -n "$charts" ] || die "apt-get source gave no Qt sources in $tmp/src"
  make_fbclient_import "$base"
  note "configuring qtbase $qtbase_version for Windows (log: $tmp/configure.log)"
  (cd "$tmp/qtbase" && MAKEFLAGS=-j$jobs "$base/configure" -prefix "$qt" "${qt_configure[@]}" \
    IBASE_INCDIR="$fb/include" IBASE_LIBDIR="$fb/lib" IBASE_LIBS=-lfbclient >"$tmp/configure.log" 2>&1) ||
    { tail -n 40 "$tmp/configure.log" >&2; die "qtbase configure failed"; }
  note "building qtbase (log: $tmp/make.log)"
  (cd "$tmp/qtbase" && make -j"$jobs" >"$tmp/make.log" 2>&1 && make install >>"$tmp/make.log" 2>&1) ||
    { tail -n 40 "$tmp/make.log" >&2; die "qtbase build failed"; }
  [ -f "$qt/plugins/sqldrivers/qsqlibase.dll" ] || die "qtbase built without the QIBASE driver"
  note "building qtcharts"
  (cd "$tmp/qtcharts" && "$qt/bin/qmake" "$charts/qtcharts.pro" >"$tmp/charts.log" 2>&1 &&
    make -j"$jobs" >>"$tmp/charts.log" 2>&1 && make install >>"$tmp/charts.log" 2>&1) ||
    { tail -n 40 "$tmp/charts.log" >&2; die "qtcharts build failed"; }
  printf '%s\n' "qtbase $qtbase_version" "qtcharts $qtcharts_version" "mingw $mingw_version" \
    "${qt_configure[@]}" >"$qt/velmora-build.txt"
  rm -rf "$tmp"
  note "Qt for Windows built in $((SECONDS - start)) s: $qt"
}

if [ -f "$qt/velmora-build.txt" ] && [ -f "$fb/lib/libfbclient.a" ]; then
  note "using the cached Qt in $qt"
else
  build_qt
fi

# Qt's InterBase driver is built again with the project, against
# velmoraib.dll instead of a client of a fixed name: its sources, kept apart
# from the Qt build, by the Qt version alone.
ibase_src=$cache/qtbase-ibase-${qtbase_version%%+*}-$(printf '%s' "$qtbase_version" | sha256sum | cut -c1-8)
if [ ! -f "$ibase_src/qsql_ibase.cpp" ]; then
  tmp=$cache/tmp-ibase-$key
  rm -rf "$tmp" "$ibase_src" && mkdir -p "$tmp"
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$tmp"; fi
  (cd "$tmp" && apt-get -q source "qtbase-opensource-src=$qtbase_version" >/dev/null 2>&1) ||
    die "apt-get source qtbase-opensource-src failed"
  base=$(find "$tmp" -maxdepth 1 -type d -name 'qtbase-opensource-src-*' | head -n1)
  [ -f "$base/src/plugins/sqldrivers/ibase/qsql_ibase.cpp" ] || die "no InterBase driver in Qt's sources"
  cp -r "$base/src/plugins/sqldrivers/ibase" "$ibase_src"
  rm -rf "$tmp"
fi

client=$(bash "$here/scripts/build-windows-client.sh" "$cache" "$jobs" | tail -n1)
[ -f "$client/fbclient.dll" ] || die "no fbclient.dll in '$client'"

# --- the project -------------------------------------------------------------------
start=$SECONDS
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DVELMORA_WINDOWS_QT="$qt" -DVELMORA_QT_MAJOR=5 -DBUILD_TESTING="$tests" \
  -DFIREBIRD_INCLUDE_DIR="$fb/include" -DVELMORA_QT_IBASE_SOURCE="$ibase_src" >/dev/null
# The cap of 8 jobs is for the caches' builds; the project's take every core.
cmake --build "$build" -j "${VELMORA_JOBS:-$(nproc)}"
note "project built in $((SECONDS - start)) s"
rm -rf "$build/client" && mkdir -p "$build/client" && cp "$client/fbclient.dll" "$build/client/"

# --- deploy folder: what a host program needs beside it ----------------------------
deploy=$build/deploy
rm -rf "$deploy" && mkdir -p "$deploy"
cp "$build/bin/Velmora.dll" "$build/bin/velmoraib.dll" "$build/bin/velmora-host.exe" "$deploy/"
for m in Core Gui Widgets Sql PrintSupport Charts; do cp "$qt/bin/Qt5$m.dll" "$deploy/"; done
for d in platforms styles printsupport imageformats; do
  mkdir -p "$deploy/$d"
  cp "$qt/plugins/$d/"*.dll "$deploy/$d/"
done
mkdir -p "$deploy/sqldrivers" && cp "$build/bin/sqldrivers/qsqlibase.dll" "$deploy/sqldrivers/"
gcc_dir=$(dirname "$(i686-w64-mingw32-g++-posix -print-libgcc-file-name)")
cp "$gcc_dir/libgcc_s_dw2-1.dll" "$gcc_dir/libstdc++-6.dll" /usr/i686-w64-mingw32/lib/libwinpthread-1.dll "$deploy/"

# Every DLL the library and its plugins import must be in the folder or
# Windows'. None is a client library: that is the one VendorLib names.
system_dlls='kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|winspool\.drv|imm32|winmm|ws2_32|uxtheme|dwmapi|version|netapi32|userenv|mpr|msvcrt|shlwapi|uuid|wtsapi32|crypt32|iphlpapi|dnsapi|secur32|setupapi|rpcrt4|comctl32|usp10|opengl32|d3d11|dxgi|d3d9|dwrite'
while IFS= read -r f; do
  while IFS= read -r dll; do
    case ${dll,,} in fbclient.dll | gds32.dll) die "$(basename "$f") imports the client library $dll" ;; esac
    grep -qiE "^($system_dlls)(\.dll)?$" <<<"$dll" && continue
    [ -n "$(find "$deploy" -maxdepth 1 -iname "$dll")" ] || die "$(basename "$f") needs $dll, which is not in $deploy"
  done < <(i686-w64-mingw32-objdump -p "$f" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$deploy" -name '*.dll' -o -name '*.exe')
note "deploy folder: $deploy ($(du -sh "$deploy" | cut -f1))"
echo "$qt"
