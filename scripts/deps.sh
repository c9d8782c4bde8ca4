#!/usr/bin/env bash
# Installs the Debian packages that are missing from a set: `run` (default) is what building and
# running the designer and the tool needs; `test` adds what the tests, the benchmarks, the
# sanitizer, Windows and fuzz builds and the Debian package need. `--list SET` prints the set.
set -euo pipefail
run_packages=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev qt6-base-dev libgl-dev
)
test_packages=(
  "${run_packages[@]}"
  ccache dpkg-dev clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  desktop-file-utils shared-mime-info
  xvfb xauth xdotool xclip x11-apps x11-utils fonts-dejavu-core fonts-liberation2 openbox
  imagemagick graphicsmagick python3-pil
  g++-mingw-w64-x86-64-posix googletest wine64 locales
  dbus at-spi2-core python3-pyatspi
  qt6-base-dev-tools dpkg-dev xz-utils nsis zip unzip
  fonts-wine libxrandr2 libxi6 libxcursor1 libxrender1 libxinerama1 libxcomposite1
)
list=0
if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
case "${1:-run}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *) echo "usage: deps.sh [--list] [run|test]" >&2; exit 2 ;;
esac
if [ "$list" -eq 1 ]; then
  echo "${packages[*]}"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi
