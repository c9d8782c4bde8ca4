#!/usr/bin/env bash
# Builds Qt 6 base for 64-bit Windows with MinGW-w64, once per machine, from Debian's source package
# of the very Qt that the Linux build uses: static libraries, release, only Core, Gui, Widgets,
# Test (with OpenGL, which the windows platform plugin needs loaded at run time), the windows and
# offscreen platform plugins and the Windows styles.
#
#   scripts/qt_windows.sh            # builds when the cache lacks it, then prints the Qt prefix
#   scripts/qt_windows.sh --prefix   # prints the prefix it would use, builds nothing
#   scripts/qt_windows.sh --key      # prints the cache key
#
# The cache is $VANTREL_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/vantrel), outside the checkout,
# so that a second run and a fresh clone reuse it. The folder's name carries the Debian source
# version, the compiler's version and a hash of this script and the toolchain file below, so that
# a change of any of them builds anew. A build happens in a temporary folder beside the cache and
# is moved into place only when it is whole, under a lock: a half-built Qt is never used.
# Everything but the final prefix is removed afterwards. The source comes through a private apt
# configuration (its own source list, lists and archive folders); the machine's is not touched.
#
# Needs: qt6-base-dev and qt6-base-dev-tools (the host Qt of the same version: moc, rcc, uic and
# its CMake files), g++-mingw-w64-x86-64-posix, cmake, ninja-build, dpkg-dev, xz-utils; deps.sh
# test installs them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:-build}

triplet=x86_64-w64-mingw32
cxx=$triplet-g++-posix
host_cmake=/usr/lib/x86_64-linux-gnu/cmake

# The source version of the host Qt: the Windows build is made from the same source.
qt_source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$qt_source_version" ]; then
  echo "qt_windows.sh: qt6-base-dev is not installed (scripts/deps.sh test installs it)" >&2
  exit 2
fi
if ! command -v "$cxx" >/dev/null; then
  echo "qt_windows.sh: $cxx is not installed (scripts/deps.sh test installs it)" >&2
  exit 2
fi
compiler_version=$("$cxx" -dumpfullversion)

toolchain_text="set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_CXX_COMPILER $triplet-g++-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
"

script_hash=$(cat "$0" | sha256sum | cut -c1-12)
key="qt6-windows-$(tr -c 'A-Za-z0-9.+\n' '_' <<<"$qt_source_version")-gcc$compiler_version-$script_hash"
cache=${VANTREL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrel}
prefix=$cache/$key

case "$mode" in
  --key) echo "$key"; exit 0 ;;
  --prefix) echo "$prefix"; exit 0 ;;
  build) ;;
  *) echo "usage: qt_windows.sh [--prefix|--key]" >&2; exit 2 ;;
esac

whole() { [ -f "$1/.vantrel-complete" ] && [ -f "$1/lib/cmake/Qt6/Qt6Config.cmake" ]; }

if whole "$prefix"; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/$key.lock"
echo "qt_windows.sh: waiting for the lock on $cache/$key.lock" >&2
flock 9
if whole "$prefix"; then
  echo "$prefix"
  exit 0
fi
# A folder left by a build that was stopped, or one without its mark, is not trusted.
rm -rf "$prefix"

work=$(mktemp -d "$cache/.build-$key.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$SECONDS
log() { echo "qt_windows.sh: $* ($((SECONDS - started)) s)" >&2; }

# --- The source, through a private apt configuration ------------------------------------------
# The archive and suite are those that serve the machine's host Qt.
origin=$(apt-cache madison qt6-base-dev | awk -F'|' -v v="$(dpkg-query -W -f='${Version}' qt6-base-dev)" \
  '{gsub(/^ +| +$/, "", $2); gsub(/^ +| +$/, "", $3)} $2 == v && $3 ~ / Packages$/ {print $3; exit}')
uri=$(awk '{print $1}' <<<"$origin")
suite=$(awk '{split($2, s, "/"); print s[1]}' <<<"$origin")
if [ -z "$uri" ] || [ -z "$suite" ]; then
  echo "qt_windows.sh: no archive of apt's serves qt6-base-dev $qt_source_version" >&2
  exit 1
fi
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/parts" "$apt_dir/prefs"
echo "deb-src [signed-by=$keyring] $uri $suite main" >"$apt_dir/sources.list"
apt_options=(
  -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/parts"
  -o "Dir::Etc::preferencesparts=$apt_dir/prefs"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir" -o "Dir::Cache::archives=$apt_dir/archives"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root"
)
log "fetching qt6-base $qt_source_version from $uri $suite"
apt-get "${apt_options[@]}" -qq update >&2
(cd "$work" && apt-get "${apt_options[@]}" -qq source --download-only "qt6-base=$qt_source_version" >&2)
dsc=$(ls "$work"/qt6-base_*.dsc)
# dpkg-source applies Debian's patches.
(cd "$work" && dpkg-source --no-check -x "$dsc" source >/dev/null)
rm -f "$work"/qt6-base_*
log "source unpacked"

# --- Configure and build -----------------------------------------------------------------------
printf '%s' "$toolchain_text" >"$work/toolchain.cmake"
features_off=(
  sql network dbus printsupport concurrent xml vulkan
  # Wacom's header is not in Debian's source (not free): no tablet events.
  tabletevent
  # The designer reads and writes its own BMPs; Qt's PNG and ICO suffice for icons.
  jpeg gif
  # GDI draws text as Windows' own menus do.
  directwrite directwrite3
  # Bundled copies only: nothing of the host's /usr may leak into a Windows build.
  pkg_config system_zlib system_png system_jpeg system_pcre2 system_harfbuzz system_freetype
  system_doubleconversion
)
feature_args=()
for f in "${features_off[@]}"; do feature_args+=("-DFEATURE_$f=OFF"); done
# FreeType stays on: the offscreen platform, on which the tests run, is built only with it.
feature_args+=(-DFEATURE_freetype=ON -DFEATURE_testlib=ON -DFEATURE_opengl=ON)

# ccache, where installed, makes a build that was stopped cheap to make again: the paths it hashes
# are taken relative to the temporary folder, whose name changes.
launcher=$(command -v ccache || true)
export CCACHE_BASEDIR=$work CCACHE_NOHASHDIR=1
log "configuring"
cmake -S "$work/source" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" -DQt6HostInfo_DIR="$host_cmake/Qt6HostInfo" \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF \
  -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
  "${feature_args[@]}" >"$work/configure.log" 2>&1 || { tail -n 60 "$work/configure.log" >&2; exit 1; }
grep -E 'Qt Gui|Qt Widgets|FreeType|Windows|Offscreen|Fusion|OpenGL' "$work/configure.log" | head -n 40 >&2 || true
log "building"
cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 || { tail -n 80 "$work/build.log" >&2; exit 1; }
log "installing"
DESTDIR="$work/stage" cmake --install "$work/build" >/dev/null
staged=$work/stage$prefix
for plugin in platforms/libqwindows.a platforms/libqoffscreen.a styles/libqwindowsvistastyle.a; do
  if [ ! -f "$staged/plugins/$plugin" ]; then
    echo "qt_windows.sh: the build made no plugins/$plugin" >&2
    exit 1
  fi
done
{
  echo "qt6-base $qt_source_version from $uri $suite"
  echo "compiler $cxx $compiler_version"
  echo "built in $((SECONDS - started)) s"
} >"$staged/.vantrel-complete"
mv "$staged" "$prefix"
log "done: $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
