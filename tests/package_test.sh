#!/usr/bin/env bash
# The files of the package that this build makes (the Debian package on
# Linux, the ZIP on Windows), installed as cpack installs them into a
# scratch folder: every relative link of its READMEs and HTML pages names a
# file of the package.  The README of the source tree links to the
# developers' pages of docs/, to LICENSE and to the manual pages' sources,
# which the packages once carried over as they stood.
#
#   package_test.sh BUILD_DIR
#   package_test.sh --unpacked FOLDER
#
# The second form checks a package already unpacked into FOLDER (the .deb
# of .ci/deb.sh, the ZIP of .ci/windows.sh).
set -uo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
if [ "$1" = --unpacked ]; then
  root=$2
else
  root=$scratch/package
  cmake --install "$1" --component package --prefix "$root" >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log"
    fail "the package's files do not install"
    finish ""
  }
fi
root=$(realpath "$root")

pages=$(cd "$root" && find . -type f \( -name '*.md' -o -name '*.html' \) | sort)
[ -n "$pages" ] || fail "the package has no README"
grep -qE '(^|/)README\.md$' <<<"$pages" || fail "the package has no README.md: $pages"
links=0
for page in $pages; do
  dir=$(dirname "$root/$page")
  # Markdown links and images, and the links and images of HTML.
  targets=$(grep -oE '\]\([^)]*\)|(href|src)="[^"]*"' "$root/$page" |
    sed -E 's/^\]\(//; s/\)$//; s/^(href|src)="//; s/"$//; s/#.*//' | sort -u)
  for t in $targets; do
    case $t in *:*) continue ;; esac  # a web address
    links=$((links + 1))
    resolved=$(realpath -m "$dir/$t")
    if [ ! -f "$resolved" ]; then
      fail "${page#./} links $t, which the package does not hold"
    elif [ "${resolved#"$root"/}" = "$resolved" ]; then
      fail "${page#./} links $t, outside the package"
    fi
  done
done
[ "$links" -gt 0 ] || fail "no relative link found in $(echo $pages)"

finish "$links relative links of $(echo $pages) name files of the package"
