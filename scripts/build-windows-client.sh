#!/usr/bin/env bash
# Builds the Firebird 3 client, fbclient.dll for 32-bit Windows, from Debian's
# own firebird3.0 and libtommath source packages with MinGW-w64 (i686, posix
# threads): the y-valve, the remote provider (INET, XNET, WNET), the Srp,
# Legacy and SSPI client logins, Arc4 wire encryption and libtommath. No
# engine, no utilities: a client for a server, as a host program has one.
#
#   build-windows-client.sh CACHE JOBS
#
# The result goes to CACHE/fbclient-VERSION-KEY/fbclient.dll, KEY a hash of the
# source versions, the MinGW version and this script; a later run with the
# same ones reuses it. Prints that folder as its last line.
# Needs what scripts/build-windows.sh installs, plus firebird3.0-utils (isql-fb
# and gpre make the two embedded-SQL sources), libicu-dev (headers only) and a
# deb-src entry.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=$1
jobs=${2:-4}

die() { echo "build-windows-client: $*" >&2; exit 1; }
note() { echo "build-windows-client: $*" >&2; }

fb_version=$(apt-cache showsrc firebird3.0 | sed -n 's/^Version: //p' | sort -V | tail -n1)
tm_version=$(apt-cache showsrc libtommath | sed -n 's/^Version: //p' | sort -V | tail -n1)
[ -n "$fb_version" ] && [ -n "$tm_version" ] || die "apt knows no firebird3.0/libtommath sources (is the deb-src entry there?)"
mingw_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-i686-posix)
key=$( (printf '%s\n' "$fb_version" "$tm_version" "$mingw_version" && cat "$0") | sha256sum | cut -c1-12)
out=$cache/fbclient-${fb_version%%.ds*}-$key
out=${out//[:~+]/_}
if [ -f "$out/fbclient.dll" ] && [ -f "$out/velmora-build.txt" ]; then
  note "using the cached client in $out"
  echo "$out"
  exit 0
fi

start=$SECONDS
tmp=$cache/tmp-fbclient-$key
rm -rf "$tmp" "$out" && mkdir -p "$tmp/src" "$tmp/obj" "$tmp/inc"
trap 'rm -rf "$tmp"' EXIT
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$tmp/src"; fi
(cd "$tmp/src" && apt-get -q source "firebird3.0=$fb_version" "libtommath=$tm_version" >/dev/null 2>&1) ||
  die "apt-get source firebird3.0 libtommath failed"
fb=$(find "$tmp/src" -maxdepth 1 -type d -name 'firebird3.0-*' | head -n1)
tm=$(find "$tmp/src" -maxdepth 1 -type d -name 'libtommath-*' | head -n1)
[ -n "$fb" ] && [ -n "$tm" ] || die "apt-get source gave no sources in $tmp/src"

# --- generated on the Linux side --------------------------------------------------
# The C++ interfaces from their IDL, by Firebird's own cloop.
make -C "$fb/extern/cloop" -j"$jobs" TARGET=release mkdirs output/release/bin/cloop >"$tmp/cloop.log" 2>&1 ||
  { tail -n 20 "$tmp/cloop.log" >&2; die "cloop build failed"; }
"$fb/extern/cloop/output/release/bin/cloop" "$fb/src/include/firebird/FirebirdInterface.idl" c++ \
  "$fb/src/include/firebird/IdlFbInterfaces.h" IDL_FB_INTERFACES_H Firebird I
# The parser's token numbers, which the keyword table needs, by btyacc.
make -C "$fb/extern/btyacc" -j"$jobs" >"$tmp/btyacc.log" 2>&1 ||
  { tail -n 20 "$tmp/btyacc.log" >&2; die "btyacc build failed"; }
mkdir -p "$tmp/parse"
sed -n '/%type .*/p' <"$fb/src/dsql/parse.y" >"$tmp/parse/types.y"
sed 's/%type .*//' <"$fb/src/dsql/parse.y" >"$tmp/parse/y.y"
(cd "$tmp/parse" && "$fb/extern/btyacc/btyacc" -l -d -S "$fb/src/dsql/btyacc_fb.ske" y.y >/dev/null) ||
  die "btyacc failed on parse.y"
cp "$tmp/parse/y_tab.h" "$fb/src/include/gen/parse.h"
# The array and blob helpers are embedded SQL: gpre reads them against an
# empty database under the name they expect.
mkdir -p "$fb/gen/yvalve" "$tmp/gpre/lock"
(
  cd "$tmp/gpre"
  export FIREBIRD_LOCK=$tmp/gpre/lock
  echo "create database '$tmp/gpre/yachts.lnk'; commit;" | isql-fb -q -b -user SYSDBA >/dev/null 2>&1 ||
    die "isql-fb could not make the scratch database"
  for f in array blob; do
    gpre -n -m "$fb/src/yvalve/$f.epp" "$fb/gen/yvalve/$f.cpp" >"$tmp/gpre-$f.log" 2>&1 ||
      { cat "$tmp/gpre-$f.log" >&2; die "gpre failed on $f.epp"; }
  done
)

# --- what MinGW needs that the sources do not have ------------------------------------
# Windows header names as the sources spell them.
for h in Windows.h WinSock2.h Winsock2.h Ws2tcpip.h Wspiapi.h Security.h; do
  echo "#include <$(tr '[:upper:]' '[:lower:]' <<<"$h")>" >"$tmp/inc/$h"
done
# The MSVC configuration header, for MinGW on i386, without zlib.
mkdir -p "$tmp/inc/gen"
cat >"$tmp/inc/gen/autoconfig.h" <<'EOF'
#ifndef MINGW
#define MINGW
#endif
#ifndef _M_IX86
#define _M_IX86 600
#endif
#include "../../src/include/gen/autoconfig_msvc.h"
#undef HAVE_ZLIB_H
EOF
sed -i "s|../../src/include/gen/autoconfig_msvc.h|$fb/src/include/gen/autoconfig_msvc.h|" "$tmp/inc/gen/autoconfig.h"
# ICU's headers only: the library is looked for at run time, if ever.
mkdir -p "$tmp/icu" && ln -s /usr/include/unicode "$tmp/icu/unicode"
# MinGW's msvcrt has no __control87_2; on i386 _controlfp sets the same word.
sed -i 's/__control87_2(\([^,]*\), *\([^,]*\), *&cw, *NULL)/_controlfp(\1, \2)/; s/__control87_2(0, 0, &m, NULL)/m = _controlfp(0, 0)/' \
  "$fb/src/common/classes/FpeControl.h"
! grep -q __control87_2 "$fb/src/common/classes/FpeControl.h" || die "FpeControl.h still calls __control87_2"
# Debian's start-up signal to a parent process is POSIX only (server side).
sed -i 's/^\(\t*\)if (parent_pid = getenv("FB_SIGNAL_PROCESS"))/#ifndef WIN_NT\n&/; /kill(atoi(parent_pid), SIGUSR1);/{n;s/$/\n#endif/}' \
  "$fb/src/remote/inet.cpp"

# --- compile and link ---------------------------------------------------------------
sources() {
  sed -n 's/.*<ClCompile Include="\([^"]*\)".*/\1/p' "$fb/builds/win32/msvc14/$1.vcxproj" | tr '\\' '/' |
    sed "s|^\.\./\.\./\.\./|$fb/|"
}
defines=(-DWIN32 -DNDEBUG -D_LIB -DSUPERSERVER -DMINGW -DWIN32_LEAN_AND_MEAN -D_WIN32_WINNT=0x0600)
includes=(-I"$tmp/inc" -I"$fb/src/include" -I"$fb/src/include/gen" -I"$tm" -idirafter "$tmp/icu")
cxxflags=(-O2 -w -std=gnu++03 -fno-delete-null-pointer-checks -mthreads -fexceptions "${defines[@]}" "${includes[@]}")
cflags=(-O2 -w -mthreads "${defines[@]}" -I"$tm")
{
  echo "rule cxx"
  echo "  command = i686-w64-mingw32-g++-posix \$flags -c \$in -o \$out"
  echo "rule cc"
  echo "  command = i686-w64-mingw32-gcc-posix $(printf '%q ' "${cflags[@]}") -c \$in -o \$out"
  n=0
  for f in $(sources yvalve) $(sources remote) $(sources common); do
    [ -f "$f" ] || die "source $f is missing"
    n=$((n + 1))
    extra=
    # the file holds only the SSE 4.2 hash, chosen at run time by cpuid
    case $f in */CRC32C.cpp) extra=-msse4.2 ;; esac
    echo "build $tmp/obj/$n.o: cxx $f"
    echo "  flags = $(printf '%q ' "${cxxflags[@]}") $extra"
  done
  for f in "$tm"/*.c; do
    n=$((n + 1))
    echo "build $tmp/obj/$n.o: cc $f"
  done
} >"$tmp/build.ninja"
note "compiling the client ($(grep -c '^build' "$tmp/build.ninja") files; log: $tmp/compile.log)"
ninja -C "$tmp" -j"$jobs" >"$tmp/compile.log" 2>&1 || { grep -E 'error|FAILED' "$tmp/compile.log" | head -n 30 >&2; die "compile failed"; }

# Firebird's own export list. The shared libgcc, not a static one: inside a
# program that has libgcc_s_dw2-1.dll loaded (any Qt program built with
# MinGW) the client's unwind tables register with that copy, and a static
# unwinder of its own would find none at the first exception the client
# throws (it throws on ordinary paths), ending in std::terminate.
mkdir -p "$out"
sed 's/^LIBRARY.*//' "$fb/builds/win32/defs/firebird.def" >"$tmp/fbclient.def"
i686-w64-mingw32-g++-posix -shared -o "$out/fbclient.dll" "$tmp"/obj/*.o "$tmp/fbclient.def" \
  -static-libstdc++ -shared-libgcc -mthreads -Wl,--enable-stdcall-fixup -Wl,--kill-at -s \
  -lws2_32 -lmpr -lpsapi -ladvapi32 -lole32 -lshell32 -luser32 -lsecur32 >"$tmp/link.log" 2>&1 ||
  { tail -n 30 "$tmp/link.log" >&2; die "link failed"; }
printf '%s\n' "firebird3.0 $fb_version" "libtommath $tm_version" "mingw $mingw_version" \
  "built in $((SECONDS - start)) s" >"$out/velmora-build.txt"
note "fbclient.dll built in $((SECONDS - start)) s: $out ($(du -h "$out/fbclient.dll" | cut -f1))"
echo "$out"
