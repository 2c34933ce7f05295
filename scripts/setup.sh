# Shared set-up of ./play and ./test: install what is missing, then configure and build.
# Usage: source scripts/setup.sh; torqway_setup <preset> <extra packages...>
set -euo pipefail

TORQWAY_RUNTIME_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libgl-dev libgl1-mesa-dri libglm-dev libbullet-dev nlohmann-json3-dev
  libcurl4-openssl-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libfribidi-dev
  libpng-dev libfmt-dev libcli11-dev libdbus-1-dev
)
TORQWAY_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth mono-mcs mono-runtime libssl-dev dbus-daemon clang-format
)
# Only fuzz/run.sh (the fuzz preset) needs these: clang with libFuzzer and the sanitizer runtimes,
# and llvm-symbolizer for readable reports.
TORQWAY_FUZZ_PACKAGES=(
  clang libclang-rt-14-dev llvm
)

torqway_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

torqway_build() {
  local preset=$1
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  cd "$root"
  if [ ! -f "build/$preset/build.ninja" ]; then
    cmake --preset "$preset" >&2
  fi
  # Build output goes to stderr so that commands such as --print-save keep a clean stdout.
  cmake --build --preset "$preset" -- -j"$(nproc)" >&2
}
