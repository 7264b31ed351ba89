# Shared by scripts/run and scripts/test: install what is missing, then build what is stale.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages the program is built from.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev console-data
                libvterm-dev)
# And those the tests, benchmarks and fuzzers need besides.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
               xvfb xdotool tmux libsixel-bin desktop-file-utils)

ensure_packages() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These Debian packages are missing and sudo is not available: ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get install -y -q "${missing[@]}" >&2; then
    # A fresh machine may have no package lists yet.
    "${sudo[@]}" apt-get update -q >&2 && "${sudo[@]}" apt-get install -y -q "${missing[@]}" >&2
  fi
}

# configure_and_build DIR [CMAKE OPTIONS...]: configures DIR once, then lets the build tool rebuild
# whatever is stale. With QUIET=1 the build's output is shown only when it fails.
configure_and_build() {
  local dir="$1"
  shift
  local log="$dir/last-build.log"
  mkdir -p "$dir"
  [ -f "$dir/build.ninja" ] || echo "Building in $dir (the first time takes a minute)..." >&2
  if ! {
    { [ -f "$dir/build.ninja" ] || cmake -S "$ROOT" -B "$dir" -G Ninja "$@"; } &&
      cmake --build "$dir"
  } >"$log" 2>&1; then
    cat "$log" >&2
    echo "The build in $dir failed." >&2
    return 1
  fi
  [ "${QUIET:-0}" = 1 ] || cat "$log" >&2
}
