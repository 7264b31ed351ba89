# Shared by the scripts: install what is missing, build what is stale, run the fuzzers.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages the program is built from.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libdeflate-dev libpng-dev zlib1g-dev
                console-data libvterm-dev)
# And those the tests, benchmarks and fuzzers need besides.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
               clang-tidy xvfb xdotool tmux libsixel-bin python3-pil desktop-file-utils appstream)

# And what the window's tests under a window manager need: one, and where it puts the window.
TEST_PACKAGES+=(openbox x11-utils)

# And those the web page is built with (scripts/web): emscripten, and the native compiler and zlib
# for the font tool it needs.
WEB_PACKAGES=(emscripten cmake ninja-build g++ zlib1g-dev console-data)
# And the browsers its test drives (WebKitGTK's under an X server of its own), and the sources of
# googletest, which the unit tests under node are built with.
WEB_TEST_PACKAGES=(chromium firefox-esr webkit2gtk-driver xvfb googletest)
# And what scripts/release needs beyond the package's and the page's builds: the zip of the site.
RELEASE_PACKAGES=(dpkg-dev zip)

# ensure_page_driver: the browser drivers of tests/web, pinned by its package-lock.json, installed
# there by npm when one is missing (none downloads a browser of its own).
ensure_page_driver() {
  command -v npm >/dev/null || ensure_packages npm
  # npm writes its own copy of the lock into node_modules when it installs: one older than the
  # lock file, or none, means a package was added or changed since.
  local web="$ROOT/tests/web"
  if [ ! -f "$web/node_modules/.package-lock.json" ] ||
    [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
    (cd "$web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 \
      npm ci --no-audit --no-fund >&2)
  fi
}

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

# copy_source DEST: the files of the work tree as they are now (what git tracks or would track,
# the build folders left out) into DEST; every file when the tree is not a git repository.
copy_source() {
  local dest="$1"
  mkdir -p "$dest"
  if git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
      tar --null -T - -cf -) | tar -xf - -C "$dest"
  else
    (cd "$ROOT" && tar --exclude=./build --exclude='./build-*' -cf - .) | tar -xf - -C "$dest"
  fi
}

# configure_and_build DIR [CMAKE OPTIONS...]: configures DIR once, then lets the build tool rebuild
# whatever is stale (of the targets BUILD_TARGETS names, when it names any). With QUIET=1 the
# build's output is shown only when it fails.
configure_and_build() {
  local dir="$1"
  shift
  local log="$dir/last-build.log"
  mkdir -p "$dir"
  [ -f "$dir/build.ninja" ] || echo "Building in $dir (the first time takes a minute)..." >&2
  if ! {
    { [ -f "$dir/build.ninja" ] || cmake -S "$ROOT" -B "$dir" -G Ninja "$@"; } &&
      cmake --build "$dir" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
  } >"$log" 2>&1; then
    cat "$log" >&2
    echo "The build in $dir failed." >&2
    return 1
  fi
  [ "${QUIET:-0}" = 1 ] || cat "$log" >&2
}

# build_release: the build users run (scripts/run starts it), in build/release, by the release
# preset: optimised at link time, the C++ runtime linked into the program and into the window's
# module.
build_release() {
  QUIET=1 configure_and_build "$ROOT/build/release" --preset release
}

# The tests of the ways the window and the terminal end (end signals, the window closed, the
# display or the terminal lost), as a pattern of ctest -R.
ENDING_TESTS='^(WindowXvfbTest\.(EachEndSignal|LosingTheXServer|AWindowDestroyedFromOutside)'
ENDING_TESTS+='|TerminalSession\.(Sigterm|CtrlC)|LostTerminal\.'
ENDING_TESTS+='|TerminalSession/(EndSignal|UnusedSignal|CrashSignal|EndSignalDuringTheHelp'
ENDING_TESTS+='|EndSignalDuringTheRealHelp)\.)'

# run_ending_tests BUILD_DIR PROGRAM: BUILD_DIR's tests of the endings (ENDING_TESTS), started
# against PROGRAM (with the help program AYUDA beside it) in place of BUILD_DIR's own.
run_ending_tests() {
  echo "The window's and the terminal's endings of $2" >&2
  OSC_PROGRAM_UNDER_TEST="$2" ctest --test-dir "$1" -R "$ENDING_TESTS" --no-tests=error \
    --output-on-failure -j "${ENDING_JOBS:-$(nproc)}"
}

# The folders whose sources scripts/test holds to the checks of .clang-tidy, with build/test's
# compile commands: every folder of sources the native build compiles.
TIDY_FOLDERS=(app bench cli display frontends help system tests tools)
# And those only the fuzz build (clang, build/fuzz) compiles, held to them with its compile commands
# (by hand: TIDY_BUILD=build/fuzz scripts/tidy fuzz).
TIDY_FUZZ_FOLDERS=(fuzz)

# run_tidy BUILD_DIR [FOLDER...]: runs clang-tidy with the checks of .clang-tidy over the tracked
# .cpp files of the folders (of the whole tree when none is named) that BUILD_DIR's
# compile_commands.json builds, and over the headers of those folders that they include. Prints
# each warning once, then their count; fails when there is any.
run_tidy() {
  local build="$1"
  shift
  local database="$build/compile_commands.json"
  if [ ! -f "$database" ]; then
    echo "$database is missing: build in $build first" >&2
    return 1
  fi
  local patterns=('*.cpp') header_filter=()
  if [ $# -gt 0 ]; then
    patterns=("${@/%//*.cpp}")
    header_filter=(--header-filter="^$ROOT/($(IFS='|' && echo "$*"))/")
  fi
  local files=() file
  while IFS= read -r file; do
    grep -qF "\"file\": \"$ROOT/$file\"" "$database" && files+=("$ROOT/$file")
  done < <(git -C "$ROOT" ls-files -- "${patterns[@]}")
  if [ ${#files[@]} -eq 0 ]; then
    echo "No file to check in ${*:-the tree}" >&2
    return 1
  fi
  echo "clang-tidy on ${#files[@]} files of ${*:-the tree}" >&2
  local log="$build/tidy.log" status=0
  # Warnings alone leave clang-tidy's status at 0; a file it could not compile, or a crash, does not.
  printf '%s\n' "${files[@]}" |
    xargs -P "${TIDY_JOBS:-$(nproc)}" -n 2 clang-tidy -p "$build" --quiet "${header_filter[@]}" \
      >"$log" 2>&1 || status=$?
  local found
  found="$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$log" | sed "s|^$ROOT/||" | sort -u ||
    true)"
  if [ -z "$found" ] && [ "$status" -ne 0 ]; then
    tail -n 30 "$log" >&2
    echo "clang-tidy failed (status $status); the whole output is $log" >&2
    return 1
  fi
  if [ -z "$found" ]; then
    echo "clang-tidy: no warning" >&2
    return 0
  fi
  echo "$found" >&2
  echo "clang-tidy: $(wc -l <<<"$found") warnings (the whole output is $log)" >&2
  return 1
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
