#!/usr/bin/env bash
# Configures and builds one build directory: tools/build.sh <dir> [cmake options...] [-- targets...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"; shift
options=(); targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
  options+=("$1"); shift
done

# One compiler cache for every checkout of the project, precompiled headers included.
export CCACHE_BASEDIR="$here"
# The build folder differs between checkouts; leaving it out of the hash lets
# them share entries (debug info then names the folder of the first build).
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

cmake -S "$here" -B "$here/build/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
# VYR_NINJA_ARGS (say "-j6 -l20") shares a machine between several builds.
ninja -C "$here/build/$dir" ${VYR_NINJA_ARGS:-} "${targets[@]}"
