# The settings the Windows build scripts share, read with `source` after
# they set $here (the project's folder):
#   sudo   empty for root, else "sudo"
#   cache  VELMORA_CACHE, else /var/cache/velmora for root and
#          ${XDG_CACHE_HOME:-~/.cache}/velmora for anyone else (made here)
#   jobs   VELMORA_JOBS, else the cores, at most 8
#   build  VELMORA_WINDOWS_BUILD, else build-windows in the project
if [ "$(id -u)" -eq 0 ]; then
  sudo=
  cache=${VELMORA_CACHE:-/var/cache/velmora}
else
  sudo=sudo
  cache=${VELMORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora}
fi
jobs=${VELMORA_JOBS:-$(nproc)}
if [ -z "${VELMORA_JOBS:-}" ] && [ "$jobs" -gt 8 ]; then jobs=8; fi
build=${VELMORA_WINDOWS_BUILD:-$here/build-windows}
mkdir -p "$cache"
