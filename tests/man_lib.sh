# The part of the manual-page tests that every page shares, sourced by
# man_test.sh and dxf_man_test.sh after they set page (the page's path)
# and scratch (a folder of their own) and define fail: renders the page as
# plain text into text, failing on any warning of man or groff, and gives
# the text of a section.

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
