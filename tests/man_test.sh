#!/usr/bin/env bash
# The manual pages of the three programs render without warnings, have the
# same sections in the same order, and name every argument and option of
# their usage text and every exit status; each program prints its usage
# text (of the same parts in the same order) as its file holds it, answers
# a fault of its command line with one line and "Try 'PROGRAM --help' ...",
# and prints its version with the copyright line of LICENSE: the version of
# the newest entry of CHANGELOG.md, or between releases VERSION-dev above
# it, with the changes under [Unreleased].  For the tool, the README's argument
# table has a row for each argument and the page's worked example is what
# it writes; for clothoid-svg and clothoid-dxf, the page's example runs as
# it stands.
#
#   man_test.sh SOURCE_DIR CLOTHOID CLOTHOID_SVG CLOTHOID_DXF [RUNNER...]
#
# SOURCE_DIR is the source tree (man/, driver/usage.txt, svg/usage.txt,
# dxf/usage.txt, driver/run.h with the tool's exit statuses, README.md,
# LICENSE, CHANGELOG.md, examples/ref.txt); CLOTHOID, CLOTHOID_SVG and
# CLOTHOID_DXF the built programs; RUNNER, if given, the command that runs
# them (wine, for the Windows build, whose standard output and error are
# text streams: their carriage returns are dropped).
set -uo pipefail
src=$(realpath "$1") tool=$(realpath "$2") svg=$(realpath "$3") dxf=$(realpath "$4")
runner=("${@:5}")

if ! command -v man >/dev/null && ! command -v groff >/dev/null; then
  echo "SKIPPED: neither man nor groff is installed (apt-get install man-db)"
  exit 77
fi

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# A program with its arguments, run as the target runs it, and its status;
# standard output and error without CR.
run() {
  local rc=0
  "${runner[@]}" "$@" >"$scratch/raw.out" 2>"$scratch/raw.err" || rc=$?
  tr -d '\r' <"$scratch/raw.out"
  tr -d '\r' <"$scratch/raw.err" >&2
  return $rc
}

# --- The release: LICENSE, CHANGELOG.md and --version agree ------------------
copyright=$(grep -m1 '^Copyright (c) [0-9]' "$src/LICENSE")
[ -n "$copyright" ] || fail "LICENSE has no line \"Copyright (c) YEAR ...\""
head -n 1 "$src/LICENSE" | grep -qx 'MIT License' || fail "LICENSE is not the MIT License"
grep -q 'the clothoid authors$' <<<"$copyright" || fail "the copyright of LICENSE is not that of the clothoid authors: $copyright"
newest=$(sed -nE 's/^## \[([0-9][^]]*)\] - [0-9]{4}-[0-9]{2}-[0-9]{2}$/\1/p' "$src/CHANGELOG.md" | head -n 1)
[ -n "$newest" ] || fail "CHANGELOG.md has no entry \"## [VERSION] - YYYY-MM-DD\""
# The build's version: a release's is the newest entry of CHANGELOG.md; a
# build between releases (VERSION-dev) has its changes under [Unreleased]
# and names a version above the newest release.
top=$(grep -m1 '^## ' "$src/CHANGELOG.md")
version=$(run "$tool" --version | sed -n '1s/^clothoid //p')
case $version in
  *-*)
    base=${version%%-*}
    [ "$top" = "## [Unreleased]" ] ||
      fail "clothoid $version is no release, but the newest section of CHANGELOG.md is \"$top\", not \"## [Unreleased]\""
    [ "$base" != "$newest" ] && [ "$(printf '%s\n' "$newest" "$base" | sort -V | tail -n 1)" = "$base" ] ||
      fail "clothoid $version is not above the newest release of CHANGELOG.md, $newest"
    ;;
  *)
    [ "$version" = "$newest" ] && [[ $top == "## [$newest] - "* ]] ||
      fail "clothoid $version is a release, but the newest section of CHANGELOG.md is \"$top\""
    ;;
esac

# Checks the --version of the program $1, named $2: its name and the
# version of the build, then the copyright line and the licence.
check_version() {
  local out
  out=$(run "$1" --version) || fail "$2 --version ends with status $?"
  [ "$(sed -n 1p <<<"$out")" = "$2 $version" ] ||
    fail "$2 --version says \"$(sed -n 1p <<<"$out")\", clothoid says $version"
  [ "$(sed -n 2p <<<"$out")" = "$copyright; released under the MIT License." ] ||
    fail "the second line of $2 --version is not the copyright line of LICENSE with the licence: $(sed -n 2p <<<"$out")"
  [ "$(wc -l <<<"$out")" = 2 ] || fail "$2 --version prints $(wc -l <<<"$out") lines, not 2"
}
check_version "$tool" clothoid
check_version "$svg" clothoid-svg
check_version "$dxf" clothoid-dxf

# --- Every page -------------------------------------------------------------
# Renders the page $1 as plain text; warnings go to the file named $2.
render() {
  if command -v man >/dev/null; then
    MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$1" 2>"$2" | col -bx
  else
    groff -man -ww -Tutf8 "$1" 2>"$2" | col -bx
  fi
}

# The text of the section $1 of the rendered page in $text: from its
# heading to the next heading.
section() {
  awk -v s="$1" '/^[A-Z]/ { on = ($0 == s); next } on' <<<"$text"
}

# Whether $1 is a term (a tagged paragraph's tag, alone or in a list
# such as "L1, L2" or "-o OUT.svg") of the section text on standard input.
is_term() {
  local re
  re=$(sed 's/[.[\*^$]/\\&/g' <<<"$1")
  grep -qE -- "^ {7}([^ ].*[ ,])?$re(,|\$| )"
}

# The arguments and options of the synopsis lines of a usage text: the
# upper-case words (OUT.svg whole) and the options.
usage_args() {
  sed -n '/^usage:/,/^$/p' "$1" | grep -oE -- '(^|[ [|])--?[a-z]+(-[a-z]+)*|[A-Z][A-Z0-9]*(\.[a-z]+)?' |
    sed 's/^[ [|]//' | sort -u
}

# Checks the page $1 of the program $2, named $3, with the usage text $4;
# leaves the rendered page in $text and the usage's arguments in $args.
check_page() {
  local page=$1 program=$2 name=$3 usage_txt=$4 s a terms
  text=$(LC_ALL=C.UTF-8 render "$page" "$scratch/warn")
  [ -s "$scratch/warn" ] && fail "man reports on $name.1: $(cat "$scratch/warn")"
  if command -v groff >/dev/null; then
    for dev in utf8 ascii; do
      w=$(groff -man -ww -z -T$dev "$page" 2>&1)
      [ -n "$w" ] && fail "groff -T$dev reports on $name.1: $w"
    done
  fi
  [ -n "$text" ] || fail "$name.1 renders as nothing"
  # The sections every page has, in the same order (the tool's page has
  # DIAGNOSTICS and ACCURACY besides).
  local order
  order=$(grep -xE 'NAME|SYNOPSIS|DESCRIPTION|ARGUMENTS|OPTIONS|FILES|EXIT STATUS|EXAMPLES|COPYRIGHT|SEE ALSO' <<<"$text" |
    tr '\n' '|')
  [ "$order" = "NAME|SYNOPSIS|DESCRIPTION|ARGUMENTS|OPTIONS|FILES|EXIT STATUS|EXAMPLES|COPYRIGHT|SEE ALSO|" ] ||
    fail "the sections of $name.1 are $order, not NAME SYNOPSIS DESCRIPTION ARGUMENTS OPTIONS FILES EXIT STATUS EXAMPLES COPYRIGHT SEE ALSO"

  # The program prints its usage text byte for byte.
  tr -d '\r' <"$usage_txt" >"$scratch/usage"
  run "$program" --help >"$scratch/help" || fail "$name --help ends with status $?"
  cmp -s "$scratch/usage" "$scratch/help" ||
    fail "$name --help differs from $usage_txt: $(diff "$scratch/usage" "$scratch/help")"
  # Its parts, as in every usage text: the synopsis (with -h), what the
  # program does, the list of its arguments or options, and last the exit
  # statuses.
  awk -v RS= '{ print (NR == 1 ? "synopsis" : /^  [^ ]/ ? "list" : /^Exit status:/ ? "exit" : "text") }' \
    "$scratch/usage" | uniq | tr '\n' ' ' >"$scratch/parts"
  grep -qxE 'synopsis text list (text )?exit ' "$scratch/parts" ||
    fail "the parts of $usage_txt are $(cat "$scratch/parts")(not the synopsis, a text, a list, notes, the exit status)"
  grep -qE "^ +$name --help \| -h \| --version\$" "$scratch/usage" || fail "the synopsis of $usage_txt does not name -h"

  # A fault of the command line: one line that names it, and where to look.
  run "$program" --no-such-option >/dev/null 2>"$scratch/fault"
  [ $? = 1 ] && [ "$(wc -l <"$scratch/fault")" = 2 ] && grep -qx "$name: unknown option --no-such-option" "$scratch/fault" &&
    [ "$(tail -n 1 "$scratch/fault")" = "Try '$name --help' for more information." ] ||
    fail "$name --no-such-option: not status 1 with the fault and \"Try '$name --help' ...\": $(cat "$scratch/fault")"

  # Every argument and option of the usage text is a term of ARGUMENTS or
  # OPTIONS.
  args=$(usage_args "$scratch/usage")
  [ -n "$args" ] || fail "no arguments found in $usage_txt"
  terms=$(section ARGUMENTS; section OPTIONS)
  for a in $args; do
    is_term "$a" <<<"$terms" || fail "$a of $name's usage is not a term of ARGUMENTS or OPTIONS of $name.1"
  done

  # The footer names the version; COPYRIGHT the copyright line and the
  # licence.
  tail -n 1 <<<"$text" | grep -qF "clothoid $version" || fail "the footer of $name.1 does not name clothoid $version"
  terms=$(section COPYRIGHT | tr -s ' \n' '  ')
  grep -qF "$copyright" <<<"$terms" || fail "COPYRIGHT of $name.1 lacks \"$copyright\""
  grep -qF "MIT License" <<<"$terms" || fail "COPYRIGHT of $name.1 does not name the MIT License"
}

# --- clothoid ---------------------------------------------------------------
check_page "$src/man/clothoid.1" "$tool" clothoid "$src/driver/usage.txt"
tool_args=$args
for p in clothoid-svg clothoid-dxf; do
  section "SEE ALSO" | grep -qF "$p(1)" || fail "SEE ALSO of clothoid.1 does not name $p(1)"
done
for s in FILES ACCURACY DIAGNOSTICS; do
  grep -qx "$s" <<<"$text" || fail "clothoid.1 has no section $s"
done

section OPTIONS | grep -qF "clothoid $version" || fail "OPTIONS of clothoid.1 does not show --version as clothoid $version"

# Too few arguments: the count, and where to look.
run "$tool" a b 2>"$scratch/short" >/dev/null
[ "$(cat "$scratch/short")" = "clothoid: 6 arguments are needed, 2 given
Try 'clothoid --help' for more information." ] || fail "clothoid a b says: $(cat "$scratch/short")"

# Every argument of the usage text is the first cell of a row of the
# README's argument table (the options have no row there).
for a in $tool_args; do
  case $a in
    -*) ;;
    *) grep -qF -- "| \`$a\` |" "$src/README.md" || fail "argument $a has no row in the argument table of README.md" ;;
  esac
done

# Every exit status the tool defines is a term of EXIT STATUS.
statuses=$(sed -nE 's/.*status_[a-z_]+ = ([0-9]+);.*/\1/p' "$src/driver/run.h" | sort -u)
[ -n "$statuses" ] || fail "no exit statuses found in driver/run.h"
for n in $statuses; do
  section "EXIT STATUS" | is_term "$n" || fail "exit status $n is not a term of EXIT STATUS of clothoid.1"
done

# Both file formats are terms of FILES.
for f in REFFILE temp.txt; do
  section FILES | grep -qE "^ {7}$f\$" || fail "$f is not a term of FILES of clothoid.1"
done

# The worked example of EXAMPLES is what the tool writes.
mkdir "$scratch/tool"
(cd "$scratch/tool" && cp "$src/examples/ref.txt" ref.txt && run "$tool" ref.txt 100 0 50 10 1) || fail "the worked example does not run"
examples=$(section EXAMPLES)
while IFS= read -r line; do
  line=${line%$'\r'}
  grep -qF -- "$line" <<<"$examples" || fail "EXAMPLES of clothoid.1 lacks the line: $line"
done <"$scratch/tool/temp.txt"

# --- clothoid-svg and clothoid-dxf --------------------------------------------
# The programs of the EXAMPLES of a page, run from a folder of their own.
mkdir "$scratch/bin"
# The commands name the programs: on PATH as links, or as scripts that
# start them with the runner.
for p in clothoid:"$tool" clothoid-svg:"$svg" clothoid-dxf:"$dxf"; do
  if [ ${#runner[@]} -eq 0 ]; then
    ln -s "${p#*:}" "$scratch/bin/${p%%:*}"
  else
    printf '#!/bin/sh\nexec %s %q "$@"\n' "$(printf '%q ' "${runner[@]}")" "${p#*:}" >"$scratch/bin/${p%%:*}"
    chmod +x "$scratch/bin/${p%%:*}"
  fi
done

# Checks what the pages of the programs that turn point lists into
# drawings share, for the program $1, named $2, with the page in $text, the
# usage text in $scratch/usage and its output file $3: the commands of
# EXAMPLES run as they stand, in a folder with the worked
# example's ref.txt, and make the file $3 they name; EXIT STATUS lists the
# statuses the runs give: 0 for a drawing, 1 for a missing list.  Leaves the
# folder of the run in $run.
check_lists_page() {
  local program=$1 name=$2 made=$3 commands missing page_statuses
  section "SEE ALSO" | grep -qF "clothoid(1)" || fail "SEE ALSO of $name.1 does not name clothoid(1)"
  section FILES | is_term LIST || fail "the point list LIST is not a term of FILES of $name.1"

  run=$scratch/$name
  mkdir "$run"
  cp "$src/examples/ref.txt" "$run/"
  commands=$(section EXAMPLES | sed -n 's/^ \{10,\}\(clothoid\)/\1/p')
  [ -n "$commands" ] || fail "EXAMPLES of $name.1 shows no command"
  (cd "$run" && PATH=$scratch/bin:$PATH && set -e && eval "$commands") ||
    fail "the commands of EXAMPLES of $name.1 fail: $commands"
  [ -s "$run/$made" ] || fail "the commands of EXAMPLES of $name.1 make no $made"

  (cd "$run" && run "$program" ref.txt missing.txt >/dev/null 2>&1)
  missing=$?
  page_statuses=$(section "EXIT STATUS" | sed -nE 's/^ {7}([0-9]+)( .*)?$/\1/p' | tr '\n' ' ')
  [ "$page_statuses" = "0 $missing " ] || fail "EXIT STATUS of $name.1 lists $page_statuses, the runs give 0 and $missing"
}

check_page "$src/man/clothoid-svg.1" "$svg" clothoid-svg "$src/svg/usage.txt"
svg_args=$args
check_lists_page "$svg" clothoid-svg picture.svg
grep -q '<polyline' "$run/picture.svg" || fail "the picture.svg of EXAMPLES of clothoid-svg.1 has no line"

check_page "$src/man/clothoid-dxf.1" "$dxf" clothoid-dxf "$src/dxf/usage.txt"
dxf_args=$args
grep -qx OPTIONS <<<"$text" || fail "clothoid-dxf.1 has no section OPTIONS"
check_lists_page "$dxf" clothoid-dxf curve.dxf
# The vertices that EXAMPLES names are in the drawing it makes.
for v in 4073.207 51797.26; do
  grep -qx "$v"$'\r' "$run/curve.dxf" || fail "the curve.dxf of EXAMPLES of clothoid-dxf.1 has no number $v"
  section EXAMPLES | grep -qF "$v" || fail "EXAMPLES of clothoid-dxf.1 no longer names $v"
done
# Every unit the usage text names is in OPTIONS with its code.
units=$(sed -n '/--units UNIT/,/^  -/p' "$scratch/usage" | grep -oE '\b(mm|cm|dm|m|km|in|ft|us-ft|yd|mi)\b' | sort -u)
[ "$(wc -w <<<"$units")" = 10 ] || fail "the usage text of clothoid-dxf does not name the ten units: $units"
for u in $units; do
  grep -qE -- "(^| )$u \([0-9]+" <<<"$(section OPTIONS)" || fail "unit $u is not named with its code in OPTIONS of clothoid-dxf.1"
done
# The axes are said where a user who finds the curve mirrored looks.
grep -qE 'first number of a line \(y\) becomes DXF X' <<<"$(section DESCRIPTION | tr -s ' \n' ' ')" ||
  fail "DESCRIPTION of clothoid-dxf.1 does not say that the first number becomes DXF X"
# The README's section on it names only options it has.
readme_section=$(awk '/^## / { on = ($0 == "## Into any CAD program"); next } on' "$src/README.md")
[ -n "$readme_section" ] || fail "README.md has no section \"Into any CAD program\""
for o in $(grep -oE -- '(^|[ `(])--?[a-z]+' <<<"$readme_section" | tr -d ' `(' | sort -u); do
  grep -qxF -- "$o" <<<"$dxf_args" || fail "README.md's section \"Into any CAD program\" names $o, which clothoid-dxf's usage has not"
done

finish "clothoid.1 names: $(echo $tool_args) and exit statuses $(echo $statuses);" \
  "clothoid-svg.1 names: $(echo $svg_args); clothoid-dxf.1 names: $(echo $dxf_args); version $version"
