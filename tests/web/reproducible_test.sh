#!/usr/bin/env bash
# tests/web/reproducible_test.sh PAGE FONTGEN WORK: copies the source tree into WORK, under another
# name and depth, builds the page there with scripts/build-web-page (the font tool FONTGEN
# reused), and checks that it has the bytes of PAGE; and, where a site folder lies beside PAGE,
# that the copy's site folder holds the same files with the same bytes. A path of the source or
# build folder, a time or a random name in the output would differ.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"

page="$1" fontgen="$2" work="$3"
rm -rf "$work"
source="$work/otra-copia/del-codigo"
copy_source "$source"
dir="$source/otra/carpeta"
mkdir -p "$dir-host"
cp "$fontgen" "$dir-host/fontgen"
"$source/scripts/build-web-page" "$dir"

cmp "$page" "$dir/osciloscopio.html" || {
  echo "the page built in another folder differs from $page" >&2
  exit 1
}
site="$(dirname "$page")/site"
if [ -d "$site" ]; then
  [ -d "$dir/site" ] || {
    echo "the build in another folder wrote no site folder beside the page" >&2
    exit 1
  }
  diff -r -q "$site" "$dir/site" >&2 || {
    echo "the site folder built in another folder differs from $site" >&2
    exit 1
  }
  echo "the page and the $(find "$site" -type f | wc -l) files of the site: the same bytes" >&2
else
  echo "the page: the same bytes (no site folder beside it)" >&2
fi
rm -rf "$work"
