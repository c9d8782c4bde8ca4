#!/usr/bin/env bash
# Builds a library for 64-bit Windows with MinGW-w64, once per machine, from Debian's source
# package of the very version that the Linux build uses, into a cache outside the checkout:
#
#   qt         Qt 6 base: static, release, only Core, Gui, Widgets and Test (with OpenGL, which
#              the windows platform plugin loads at run time), the windows and offscreen platform
#              plugins and the Windows styles. From qt6-base, the source of qt6-base-dev.
#   benchmark  Google Benchmark, static: the designer's benchmarks under Wine. From benchmark,
#              the source of libbenchmark-dev.
#
#   scripts/windows_library.sh NAME            # builds when the cache lacks it, prints its folder
#   scripts/windows_library.sh NAME --prefix   # prints the folder it would use, builds nothing
#
# The cache is $VANTREL_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/vantrel). A folder's name
# carries the Debian source version, the compiler's version and a hash of how it is made (the
# recipe below, the toolchain, the fetch), so that a change of any of them builds anew and a
# change of another library's recipe does not. A build happens in a temporary folder beside the
# cache and is moved into place only when it is whole, under a lock: a half-built library is
# never used. The source comes through a private apt configuration (its own source list, lists
# and archive folders, the archive's keyring); the machine's apt is not touched.
#
# Needs cmake, ninja-build, dpkg-dev, xz-utils, g++-mingw-w64-x86-64-posix, and the host's
# package of the same version (qt6-base-dev with qt6-base-dev-tools: moc, rcc, uic and the CMake
# files; libbenchmark-dev); scripts/deps.sh test installs them.
set -euo pipefail
name=${1:-}
mode=${2:-build}

triplet=x86_64-w64-mingw32
cxx=$triplet-g++-posix
host_cmake=/usr/lib/x86_64-linux-gnu/cmake

toolchain() {
    cat <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_CXX_COMPILER $triplet-g++-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

# Fetches the source of the installed binary package $1 at its installed version, from the archive
# and suite that serve it, and unpacks it with dpkg-source (Debian's patches applied) into
# $2/source. Sets source_version and source_origin.
fetch_source() {
    local package=$1 work=$2 version origin uri suite source_package apt_dir
    version=$(dpkg-query -W -f='${Version}' "$package")
    source_package=$(dpkg-query -W -f='${source:Package}' "$package")
    source_version=$(dpkg-query -W -f='${source:Version}' "$package")
    origin=$(apt-cache madison "$package" | awk -F'|' -v v="$version" \
        '{gsub(/^ +| +$/, "", $2); gsub(/^ +| +$/, "", $3)} $2 == v && $3 ~ / Packages$/ {print $3; exit}')
    uri=$(awk '{print $1}' <<<"$origin")
    suite=$(awk '{split($2, s, "/"); print s[1]}' <<<"$origin")
    if [ -z "$uri" ] || [ -z "$suite" ]; then
        echo "windows_library.sh: no archive of apt's serves $package $version" >&2
        return 1
    fi
    source_origin="$source_package $source_version from $uri $suite"
    apt_dir=$work/apt
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/parts" "$apt_dir/prefs"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" >"$apt_dir/sources.list"
    local options=(
        -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/parts"
        -o "Dir::Etc::preferencesparts=$apt_dir/prefs"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir" -o "Dir::Cache::archives=$apt_dir/archives"
        -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root"
    )
    apt-get "${options[@]}" -qq update >&2
    # apt checks the files against the archive's signed index; dpkg-source checks their sums again
    # (it cannot check the uploader's signature without the debian-keyring package, and says so).
    (cd "$work" && apt-get "${options[@]}" -qq source --download-only "$source_package=$source_version" >&2)
    (cd "$work" && dpkg-source -x "$source_package"_*.dsc source >/dev/null 2>"$work/dpkg-source.log") || {
        cat "$work/dpkg-source.log" >&2
        return 1
    }
    rm -rf "$apt_dir" "$work/$source_package"_*
}

# Configures, builds and installs the source in $1/source into $2 (the staged prefix), for $3 (the
# final prefix). Each recipe names the host package whose source it builds.
recipe_qt() {
    local work=$1 stage=$2 prefix=$3 f
    local features_off=(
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
    local feature_args=()
    for f in "${features_off[@]}"; do feature_args+=("-DFEATURE_$f=OFF"); done
    # FreeType stays on: the offscreen platform, on which the tests run, is built only with it.
    feature_args+=(-DFEATURE_freetype=ON -DFEATURE_testlib=ON -DFEATURE_opengl=ON)
    cmake -S "$work/source" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" -DQt6HostInfo_DIR="$host_cmake/Qt6HostInfo" \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF \
        -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
        "${feature_args[@]}" >"$work/configure.log" 2>&1 || { tail -n 60 "$work/configure.log" >&2; return 1; }
    grep -E 'Qt Gui|Qt Widgets|FreeType|Dynamic OpenGL|Styles' "$work/configure.log" >&2 || true
    cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 || { tail -n 80 "$work/build.log" >&2; return 1; }
    DESTDIR="$work/destdir" cmake --install "$work/build" >/dev/null
    mv "$work/destdir$prefix" "$stage"
    for f in platforms/libqwindows.a platforms/libqoffscreen.a styles/libqwindowsvistastyle.a; do
        [ -f "$stage/plugins/$f" ] || { echo "windows_library.sh: the build made no plugins/$f" >&2; return 1; }
    done
    [ -f "$stage/lib/cmake/Qt6/Qt6Config.cmake" ]
}
recipe_qt_package=qt6-base-dev

recipe_benchmark() {
    local work=$1 stage=$2 prefix=$3
    # The version that the library is named with, as Debian's own build gives it (there is no Git).
    cmake -S "$work/source" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
        -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_INSTALL_DOCS=OFF \
        -DGIT_VERSION="${source_version%-*}" \
        -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
        >"$work/configure.log" 2>&1 || { tail -n 60 "$work/configure.log" >&2; return 1; }
    cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 || { tail -n 80 "$work/build.log" >&2; return 1; }
    DESTDIR="$work/destdir" cmake --install "$work/build" >/dev/null
    mv "$work/destdir$prefix" "$stage"
    [ -f "$stage/lib/cmake/benchmark/benchmarkConfig.cmake" ]
}
recipe_benchmark_package=libbenchmark-dev

case "$name" in
    qt | benchmark) ;;
    *) echo "usage: windows_library.sh qt|benchmark [--prefix]" >&2; exit 2 ;;
esac
package_variable=recipe_${name}_package
package=${!package_variable}
if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    echo "windows_library.sh: $package is not installed (scripts/deps.sh test installs it)" >&2
    exit 2
fi
if ! command -v "$cxx" >/dev/null; then
    echo "windows_library.sh: $cxx is not installed (scripts/deps.sh test installs it)" >&2
    exit 2
fi
version=$(dpkg-query -W -f='${source:Version}' "$package" | tr -c 'A-Za-z0-9.+\n' '_')
compiler=$("$cxx" -dumpfullversion)
recipe_hash=$({ declare -f toolchain fetch_source "recipe_$name"; echo "$package"; } | sha256sum | cut -c1-12)
cache=${VANTREL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrel}
key=$name-windows-$version-gcc$compiler-$recipe_hash
prefix=$cache/$key

case "$mode" in
    --prefix) echo "$prefix"; exit 0 ;;
    build) ;;
    *) echo "usage: windows_library.sh qt|benchmark [--prefix]" >&2; exit 2 ;;
esac

whole() { [ -f "$prefix/.vantrel-complete" ]; }
if whole; then
    echo "$prefix"
    exit 0
fi
mkdir -p "$cache"
exec 9>"$cache/$key.lock"
if ! flock -n 9; then
    echo "windows_library.sh: another build of $key is under way; waiting for it" >&2
    flock 9
fi
if whole; then
    echo "$prefix"
    exit 0
fi
# A folder without its mark, and a temporary folder, were left by a build that was stopped (only
# the holder of the lock builds): they are not trusted.
rm -rf "$prefix" "$cache/.build-$key".*
work=$(mktemp -d "$cache/.build-$key.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$SECONDS
log() { echo "windows_library.sh: $name: $* ($((SECONDS - started)) s)" >&2; }

log "fetching the source of $package"
fetch_source "$package" "$work"
log "building $source_origin"
toolchain >"$work/toolchain.cmake"
# ccache, where installed, makes a build that was stopped cheap to make again: it hashes paths
# relative to the temporary folder, whose name changes.
launcher=$(command -v ccache || true)
export CCACHE_BASEDIR=$work CCACHE_NOHASHDIR=1
"recipe_$name" "$work" "$work/stage" "$prefix"
{
    echo "$source_origin"
    echo "compiler $cxx $compiler"
    echo "built in $((SECONDS - started)) s"
} >"$work/stage/.vantrel-complete"
mv "$work/stage" "$prefix"
log "done: $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
