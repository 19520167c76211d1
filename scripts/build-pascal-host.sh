#!/usr/bin/env bash
# Builds the Object Pascal test host (tests/windows/lclhost) for 32-bit
# Windows on Debian 12, from Debian's packages only:
#   1. installs the native Free Pascal compiler and the sources of Free Pascal
#      (fpc-source) and Lazarus (lazarus-src);
#   2. builds from them, with the native compiler, a Free Pascal cross
#      compiler for i386-win32, its run-time library and packages, and the
#      LCL with its win32 widget set, into a cache folder outside the work
#      tree, reused while the package versions stay the same;
#   3. compiles the host into BUILD/bin/lclhost.exe.
# Free Pascal's own assembler and linker make the .exe: no MinGW is needed.
# Environment: VELMORA_CACHE (as scripts/build-windows.sh), VELMORA_JOBS,
# VELMORA_WINDOWS_BUILD (default build-windows).
# Prints the toolchain folder as its last line.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

die() { echo "build-pascal-host: $*" >&2; exit 1; }
note() { echo "build-pascal-host: $*" >&2; }

# shellcheck source=windows-settings.sh
source "$here/scripts/windows-settings.sh"

# --- packages -------------------------------------------------------------------------
packages=(fpc fp-utils fpc-source lazarus-src make xdotool)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  note "installing ${missing[*]}"
  # (sudo drops the environment: the setting goes on the command line.)
  apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -q)
  $sudo "${apt[@]}" install -y --no-install-recommends "${missing[@]}" ||
    { $sudo "${apt[@]}" update && $sudo "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; }
fi
for p in "${packages[@]}"; do installed "$p" || die "$p is still not installed"; done

fpc_version=$(fpc -iV)
fpc_src=/usr/share/fpcsrc/$fpc_version
laz_src=$(find /usr/lib/lazarus -mindepth 2 -maxdepth 2 -name lcl -type d | sort -V | tail -n1)
laz_src=${laz_src%/lcl}
[ -d "$fpc_src/rtl" ] || die "no Free Pascal $fpc_version sources in $fpc_src"
[ -d "$laz_src/lcl/interfaces/win32" ] || die "no Lazarus sources under /usr/lib/lazarus"
native=/usr/bin/$(basename "$(readlink -f "$(command -v ppcx64 || command -v ppc386)")")
msg=$(find /usr/lib -path "*/fpc/$fpc_version/msg/errore.msg" | head -n1)
[ -n "$msg" ] || die "no errore.msg of Free Pascal $fpc_version"

# Keyed by what goes into the build: the package versions and this recipe.
recipe=2
key=$(for p in fpc fpc-source lazarus-src; do dpkg-query -W -f='${Package} ${Version}\n' "$p"; done |
  { cat; echo "recipe $recipe"; } | sha256sum | cut -c1-12)
tools=$cache/fpc-$fpc_version-i386-win32-$key

# The units the LCL's win32 widget set uses, besides the run-time library.
lcl_packages=(rtl-objpas fcl-base fcl-image winunits-base paszlib hash pasjpeg fcl-process chm fcl-json fcl-xml)

build_tools() {
  local tmp=$cache/tmp-fpc-$key start=$SECONDS
  rm -rf "$tmp" "$tools" && mkdir -p "$tmp" "$tools/units" "$tools/lcl"
  cp -r "$fpc_src" "$tmp/fpc"
  cp -r "$laz_src" "$tmp/lazarus"
  local fpc=$tmp/fpc
  # Debian ships the sources without their generated Makefiles, the compiler's
  # message file and the i386 include list: put them back.
  printf '%s\n' 'CPUNAMES=i386 math set' 'CPUINCNAMES=$(addsuffix .inc,$(CPUNAMES))' >"$fpc/rtl/i386/makefile.cpu"
  mkdir -p "$fpc/compiler/msg" && cp "$msg" "$fpc/compiler/msg/"
  (cd "$fpc/compiler" && fpcmake -Tall >/dev/null && cd ../rtl && fpcmake -r -Tall >/dev/null &&
    cd ../packages && fpcmake -r -Tall >/dev/null) || die "fpcmake failed"

  note "building the Free Pascal cross compiler for i386-win32 (log: $tmp/fpc.log)"
  make -C "$fpc/compiler" compiler PPC_TARGET=i386 FPC="$native" -j"$jobs" >"$tmp/fpc.log" 2>&1 ||
    { tail -n 30 "$tmp/fpc.log" >&2; die "the cross compiler failed"; }
  local ppc=$fpc/compiler/ppc386
  local target=(OS_TARGET=win32 CPU_TARGET=i386 FPC="$ppc")
  make -C "$fpc/rtl" all "${target[@]}" -j"$jobs" >>"$tmp/fpc.log" 2>&1 ||
    { tail -n 30 "$tmp/fpc.log" >&2; die "the win32 run-time library failed"; }
  note "building the Free Pascal packages for i386-win32"
  make -C "$fpc/packages" all "${target[@]}" FPCFPMAKE="$native" FPMAKEOPT="-T $jobs" >>"$tmp/fpc.log" 2>&1 ||
    { tail -n 30 "$tmp/fpc.log" >&2; die "the win32 packages failed"; }
  cp "$ppc" "$tools/ppc386"
  cp -r "$fpc/rtl/units/i386-win32" "$tools/units/rtl"
  for p in "${lcl_packages[@]}"; do cp -r "$fpc/packages/$p/units/i386-win32" "$tools/units/$p"; done
  # The LCL is built against every package, the host against the units kept.
  unit_config() { echo '-Twin32'; echo '-Pi386'; for d in "$@"; do echo "-Fu$d"; done; }
  unit_config "$fpc/rtl/units/i386-win32" "$fpc"/packages/*/units/i386-win32 >"$tmp/all.cfg"
  unit_config "$tools/units/"* >"$tools/fpc.cfg"

  note "building the LCL with its win32 widget set (log: $tmp/lcl.log)"
  # It goes on to other widget sets after win32 and stops in Qt's, which
  # needs Qt's Pascal bindings: only the win32 units are wanted.
  make -C "$tmp/lazarus" registration lazutils lcl LCL_PLATFORM=win32 "${target[@]}" \
    FPC="$tools/ppc386" OPT="-n @$tmp/all.cfg" >"$tmp/lcl.log" 2>&1 || true
  local lcl=$tmp/lazarus/lcl/units/i386-win32
  [ -f "$lcl/win32/interfaces.ppu" ] || { tail -n 30 "$tmp/lcl.log" >&2; die "the LCL's win32 widget set failed"; }
  find "$lcl" -maxdepth 1 -type f -exec cp {} "$tools/lcl/" \;
  cp -r "$lcl/win32" "$tools/lcl/win32"
  cp -r "$tmp/lazarus/components/lazutils/lib/i386-win32" "$tools/lazutils"
  printf '%s\n' "fpc $fpc_version" "lazarus $(basename "$laz_src")" "recipe $recipe" >"$tools/velmora-build.txt"
  rm -rf "$tmp"
  note "Free Pascal and the LCL for i386-win32 built in $((SECONDS - start)) s: $tools"
}

if [ -f "$tools/velmora-build.txt" ]; then
  note "using the cached Free Pascal and LCL in $tools"
else
  build_tools
fi

# --- the host ------------------------------------------------------------------------
out=$build/lclhost
mkdir -p "$out" "$build/bin"
"$tools/ppc386" -n @"$tools/fpc.cfg" -MObjFPC -O1 -XX -Xs -CX -WG \
  -Fu"$tools/lcl/win32" -Fu"$tools/lcl" -Fu"$tools/lazutils" -FU"$out" -FE"$build/bin" \
  "$here/tests/windows/lclhost/lclhost.lpr" >"$out/compile.log" 2>&1 ||
  { grep -vE '(Note|Hint):' "$out/compile.log" >&2; die "the host did not compile"; }
note "host: $build/bin/lclhost.exe"
echo "$tools"
