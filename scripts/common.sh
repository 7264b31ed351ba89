# Shared by the scripts: install what is missing, build what is stale, run the fuzzers.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages the program is built from.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev console-data
                libvterm-dev)
# And those the tests, benchmarks and fuzzers need besides.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
               xvfb xdotool tmux libsixel-bin desktop-file-utils appstream)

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
  # Another apt or dpkg at work (an unattended upgrade, another build's set-up) is waited for:
  # apt-get install waits for dpkg's lock itself, saying "Waiting for cache lock".
  local apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$APT_LOCK_TIMEOUT")
  if ! "${apt[@]}" install -y -q "${missing[@]}" >&2; then
    # A fresh machine may have no package lists yet.
    apt_update "${sudo[@]}" && "${apt[@]}" install -y -q "${missing[@]}" >&2
  fi
}

# How long another package operation is waited for, in seconds.
APT_LOCK_TIMEOUT=${APT_LOCK_TIMEOUT:-600}

# apt_update [SUDO]: apt-get update, which does not wait for the lock of the package lists as
# install waits for dpkg's. While another update holds it (an unattended upgrade's), it is tried
# again every two seconds, saying so, for as long as install would wait. Its messages are read
# in English (LC_ALL=C) to know the lock's.
apt_update() {
  local errors waited=0
  errors="$(mktemp)"
  until "$@" env LC_ALL=C apt-get update -q 2>"$errors" >&2; do
    if ! grep -q 'Could not get lock' "$errors" || [ "$waited" -ge "$APT_LOCK_TIMEOUT" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    if [ "$waited" -eq 0 ]; then
      echo "Waiting for another package operation to release the package lists:" \
        "$(grep -m1 -o 'held by process.*' "$errors")" >&2
    fi
    sleep 2
    waited=$((waited + 2))
  done
  cat "$errors" >&2
  rm -f "$errors"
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

# The fuzz targets, each with the committed seeds in fuzz/corpus/NAME.
FUZZ_TARGETS=(turtle number_reader number_format key_script program)

# build_fuzzers: the libFuzzer build, with clang, in build/fuzz.
build_fuzzers() {
  QUIET=1 configure_and_build "$ROOT/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DOSC_FUZZ=ON -DOSC_WERROR=ON -DOSC_TESTS=OFF -DOSC_BENCH=OFF
}

# run_fuzzers SECONDS [NAME...]: runs the targets side by side for SECONDS each (from the random
# seed FUZZ_SEED when it is set, so that a run can be repeated). What they find
# goes to build/fuzz/corpus/NAME, leaving the committed seeds as they are; a crash leaves its input
# in build/fuzz/crashes. Fails when any target failed, showing its log.
run_fuzzers() {
  local seconds="$1"
  shift
  local names=("$@") name pids=() failed=0 i
  [ ${#names[@]} -gt 0 ] || names=("${FUZZ_TARGETS[@]}")
  local dir="$ROOT/build/fuzz"
  mkdir -p "$dir/crashes"
  for name in "${names[@]}"; do
    mkdir -p "$dir/corpus/$name"
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1
                   -artifact_prefix="$dir/crashes/$name-")
    [ -f "$ROOT/fuzz/$name.dict" ] && options+=(-dict="$ROOT/fuzz/$name.dict")
    [ -n "${FUZZ_SEED:-}" ] && options+=(-seed="$FUZZ_SEED")
    "$dir/fuzz/${name}_fuzz" "${options[@]}" "$dir/corpus/$name" "$ROOT/fuzz/corpus/$name" \
      >"$dir/$name.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!names[@]}"; do
    name="${names[$i]}"
    if wait "${pids[$i]}"; then
      echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$dir/$name.log" |
        grep -o '[0-9]*') inputs in ${seconds} s, no failure" >&2
    else
      failed=1
      tail -n 60 "$dir/$name.log" >&2
      echo "fuzz $name FAILED; the log is $dir/$name.log, the input in $dir/crashes" >&2
    fi
  done
  return $failed
}
