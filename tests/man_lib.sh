# The part of the manual-page tests that every page shares, sourced by
# man_test.sh and dxf_man_test.sh once they have set page (the page's
# path): skips without man and groff, makes the scratch folder, counts the
# faults with fail, renders the page as plain text into text (a fault for
# any warning of man or groff), and gives the text of a section.

if ! command -v man >/dev/null && ! command -v groff >/dev/null; then
  echo "SKIPPED: neither man nor groff is installed (apt-get install man-db)"
  exit 77
fi

fails=0
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Renders the page as plain text; warnings go to the file named $1.
render() {
  if command -v man >/dev/null; then
    MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$page" 2>"$1" | col -bx
  else
    groff -man -ww -Tutf8 "$page" 2>"$1" | col -bx
  fi
}

# No warnings, from man or from groff in either output form.
text=$(LC_ALL=C.UTF-8 render "$scratch/warn")
[ -s "$scratch/warn" ] && fail "man reports: $(cat "$scratch/warn")"
if command -v groff >/dev/null; then
  for dev in utf8 ascii; do
    w=$(groff -man -ww -z -T$dev "$page" 2>&1)
    [ -n "$w" ] && fail "groff -T$dev reports: $w"
  done
fi
[ -n "$text" ] || fail "the page renders as nothing"

# The text of one section: from its heading to the next heading.
section() {
  awk -v s="$1" '/^[A-Z]/ { on = ($0 == s); next } on' <<<"$text"
}
