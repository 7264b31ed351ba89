#!/usr/bin/env bash
# tests/release_test.sh WORK: scripts/release refuses, before it builds anything, a tree with
# changes that are not committed. Each case starts from a fresh repository in WORK holding the
# files of this tree in one commit, makes its change and runs that copy's scripts/release.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

work="$1"
git=(git -c user.name=prueba -c user.email=prueba@example.invalid -c init.defaultBranch=main)
# Each case: a name and the shell lines that make the change.
cases=(
  "a changed file|echo >>README.md"
  "a file git does not know|echo nuevo >nuevo.txt"
  "a change added but not committed|echo >>README.md && git add README.md"
  "a removed file|rm LICENSE"
)
# The release runs with only the tools a refusal needs on its PATH: one that goes past the check
# fails at its next step, at once, instead of building.
tools="$work-tools"
rm -rf "$tools"
mkdir -p "$tools"
for tool in bash git dirname sed grep cat; do
  ln -s "$(command -v "$tool")" "$tools/$tool"
done
failed=0
for entry in "${cases[@]}"; do
  name="${entry%%|*}" change="${entry#*|}"
  rm -rf "$work"
  copy_source "$work/tree"
  (cd "$work/tree" && "${git[@]}" init -q && "${git[@]}" add -A && "${git[@]}" commit -q -m copia)
  (cd "$work/tree" && eval "$change")
  status=0
  (cd "$work/tree" && PATH="$tools" scripts/release) >"$work/out" 2>"$work/err" || status=$?
  if [ "$status" -ne 1 ] || ! grep -q 'changes that are not committed' "$work/err" ||
    [ -e "$work/tree/build" ]; then
    echo "$name: scripts/release gave status $status$([ ! -e "$work/tree/build" ] ||
      echo ', wrote build/') and said: $(cat "$work/err")" >&2
    failed=1
  fi
done
rm -rf "$work" "$tools"
exit $failed
