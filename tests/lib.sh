# What the shell tests share, sourced after their skips:
#
#   . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#
# a scratch folder $scratch, removed when the test exits however it ends;
# fail, which reports a failed check and counts it, the test going on; and
# finish, which ends the test: status 1 when a check failed, else the
# summary line given; and the checks that both drawing programs pass: the
# failed writes they report (full_device_kept, standard_output_fails),
# output names that must not be replaced (standard_output_named,
# others_file_kept), signals (signals_remove_new), refused output names
# (output_names_refused), memory limits (memory_limits_hold, and sanitized
# for the builds they do not suit), a FIFO or a device as the
# reference-point file (reference_fifo_noted) and files that another
# program holds or writes (held_files_waited, with hold).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fails=0
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}
finish() {
  if [ "$fails" -gt 0 ]; then
    echo "$fails check(s) failed"
    exit 1
  fi
  echo "$@"
}

# appears FILE: whether FILE exists within 10 s.
appears() {
  local i
  for ((i = 0; i < 1000; i++)); do
    [ -e "$1" ] && return 0
    sleep 0.01
  done
  [ -e "$1" ]
}

# full_device_kept NAME PROGRAM ARGS...: PROGRAM -o OUT ARGS, with OUT a full
# device made in the current folder (the numbers of Linux's /dev/full) and a
# link to it, ends with status 1 and "NAME: cannot write OUT: No space left
# on device", and leaves the device and the link as they were.  Tried only
# where such a device can be made (root, and a mount that allows devices).
full_device_kept() {
  local name=$1 out rc
  shift
  if mknod full c 1 7 2>/dev/null && [ -c full ] &&
    [[ "$( { printf x >full; } 2>&1)" == *"No space left on device"* ]]; then
    ln -s full full-link
    for out in full full-link; do
      "$1" -o $out "${@:2}" 2>err.txt
      rc=$?
      [ $rc = 1 ] && grep -qxF "$name: cannot write $out: No space left on device" err.txt ||
        fail "-o $out (a full device): status $rc, $(cat err.txt)"
    done
    [ -c full ] && [ -L full-link ] || fail "a failed write to a device removed the device or the link"
  else
    echo "note: no device node can be made here (mknod needs root and a file system that allows devices): -o DEVICE not tried"
  fi
}

# standard_output_fails NAME PROGRAM ARGS...: PROGRAM ARGS onto a full
# standard output (/dev/full, where it is a character device) and onto a
# closed one ends with status 1 and "NAME: cannot write standard output: "
# and the system's reason ("Bad file descriptor" for the closed one, never
# "unknown error").
standard_output_fails() {
  local name=$1 rc
  shift
  if [ -c /dev/full ]; then
    "$@" >/dev/full 2>err.txt
    rc=$?
    [ $rc = 1 ] && grep -qxF "$name: cannot write standard output: No space left on device" err.txt ||
      fail "a full standard output: status $rc, $(cat err.txt)"
  else
    echo "note: /dev/full is no character device here: a full standard output not tried"
  fi
  "$@" >&- 2>err.txt
  rc=$?
  [ $rc = 1 ] && grep -qxF "$name: cannot write standard output: Bad file descriptor" err.txt ||
    fail "a closed standard output: status $rc, $(cat err.txt)"
}

# standard_output_named NAME PROGRAM ARGS...: PROGRAM -o OUT ARGS, with
# OUT a name of the very file of its standard output (/dev/stdout,
# /proc/self/fd/1, the file's own name, a link to it), writes where the
# shell put standard output, status 0: after what the file held, with
# >>FILE, and between the lines of { echo HEAD; ...; echo FOOT; } >FILE.  (A
# new file was once renamed over it: what the file held, and what the shell
# wrote after, was lost.)  Standard output open at the file's start, or
# only to read, leaves it to be replaced.
standard_output_named() {
  local name=$1 out rc
  shift
  "$@" >plain.out 2>err.txt || fail "$name $*: $(cat err.txt)"
  ln -s log.txt log-link.txt
  for out in /dev/stdout /proc/self/fd/1 log.txt log-link.txt; do
    [ -e "$out" ] || continue  # no /proc here
    printf 'precious\n' >log.txt
    "$1" -o "$out" "${@:2}" >>log.txt 2>err.txt
    rc=$?
    [ $rc = 0 ] && { printf 'precious\n'; cat plain.out; } | cmp -s - log.txt ||
      fail "$name -o $out >>log.txt: status $rc, log.txt $(head -c 100 log.txt | tr '\n' ' ') $(cat err.txt)"
    { echo HEAD; "$1" -o "$out" "${@:2}"; echo FOOT; } >log.txt 2>err.txt
    { echo HEAD; cat plain.out; echo FOOT; } | cmp -s - log.txt ||
      fail "$name -o $out in { echo HEAD; ...; echo FOOT; } >log.txt: $(head -c 100 log.txt | tr '\n' ' ') $(cat err.txt)"
  done
  [ -L log-link.txt ] || fail "$name -o log-link.txt >>log.txt replaced the link"
  # Standard output open on the file at its start without emptying it
  # (1<>), or only to read (1<): the file is replaced as any other.  (The
  # first once left the old file's tail after the output, status 0; the
  # second was refused with "Bad file descriptor".)
  head -c 20000 /dev/zero | tr '\0' x >log.txt
  "$1" -o log.txt "${@:2}" 1<>log.txt 2>err.txt
  rc=$?
  [ $rc = 0 ] && cmp -s plain.out log.txt || fail "$name -o log.txt 1<>log.txt: status $rc, $(cat err.txt)"
  printf 'precious\n' >log.txt
  "$1" -o log.txt "${@:2}" 1<log.txt 2>err.txt
  rc=$?
  [ $rc = 0 ] && cmp -s plain.out log.txt || fail "$name -o log.txt 1<log.txt: status $rc, $(cat err.txt)"
  ls ./*.new* >/dev/null 2>&1 && fail "$name -o onto standard output left $(ls ./*.new*)"
  rm -f plain.out log.txt log-link.txt
}

# others_file_kept NAME PROGRAM ARGS...: PROGRAM -o OUT ARGS, with OUT a
# file of another user (nobody's, mode 664, with a second hard link), run by
# root, writes OUT in place, status 0: its owner, group, mode and links stay
# and both names hold the output.  (The new file renamed over it was once
# root's, and the second link kept the old bytes.)  Tried only as root, where
# chown can give the file away.
others_file_kept() {
  local name=$1 rc before
  shift
  if [ "$(id -u)" != 0 ]; then
    echo "note: not root: a file of another user as -o OUT not tried"
    return
  fi
  printf 'old\n' >others.out
  if ! chown nobody: others.out 2>/dev/null; then
    echo "note: chown nobody: fails here: a file of another user as -o OUT not tried"
    rm -f others.out
    return
  fi
  chmod 664 others.out && ln others.out others-link.out
  before=$(stat -c '%U:%G %a %h %i' others.out)
  "$@" >plain.out 2>err.txt || fail "$name $*: $(cat err.txt)"
  "$1" -o others.out "${@:2}" 2>err.txt
  rc=$?
  [ $rc = 0 ] && cmp -s plain.out others.out && cmp -s plain.out others-link.out ||
    fail "$name -o OUT of another user: status $rc, $(head -c 100 others.out) $(cat err.txt)"
  [ "$(stat -c '%U:%G %a %h %i' others.out)" = "$before" ] ||
    fail "$name -o OUT of another user: $before became $(stat -c '%U:%G %a %h %i' others.out)"
  rm -f others.out others-link.out plain.out
}

# signals_remove_new NAME OUT PROGRAM ARGS...: PROGRAM -o OUT ARGS, ended by
# SIGINT, SIGTERM and SIGHUP while it writes OUT.new, removes OUT.new and
# ends with the signal's status (128 + its number), an old OUT as it was.
# The program starts with the three signals at their defaults: a shell
# starts a background job with SIGINT ignored, which the program keeps.
signals_remove_new() {
  local name=$1 out=$2 sig pid rc
  shift 2
  for sig in INT TERM HUP; do
    printf 'old %s\n' "$out" >"$out"
    cp "$out" old-out.txt
    env --default-signal=INT,TERM,HUP "$1" -o "$out" "${@:2}" 2>err.txt &
    pid=$!
    appears "$out.new" || fail "$name: no $out.new appeared to signal"
    kill -s $sig $pid
    wait $pid
    rc=$?
    [ $rc = $((128 + $(kill -l $sig))) ] || fail "$name -o $out ended by SIG$sig: status $rc, $(cat err.txt)"
    [ ! -e "$out.new" ] || { fail "$name ended by SIG$sig left $out.new"; rm -f "$out.new"; }
    cmp -s old-out.txt "$out" || fail "$name ended by SIG$sig changed $out"
  done
  rm -f old-out.txt "$out"
}

# output_names_refused NAME PROGRAM ARGS...: -o "" and a name whose 100
# fresh names beside it are all taken are refused with messages that say
# why, status 1, nothing written; a control byte of a name shows escaped.
output_names_refused() {
  local name=$1 rc i
  shift
  "$@" -o "" >out.txt 2>err.txt
  rc=$?
  [ $rc = 1 ] && [ ! -s out.txt ] && grep -qF "$name: option -o needs a file name, not an empty one" err.txt ||
    fail "$name -o \"\": status $rc, $(head -c 300 out.txt) $(cat err.txt)"
  mkdir taken && printf 'old\n' >taken/out
  for ((i = 0; i < 100; i++)); do : >"taken/out.new$([ $i = 0 ] || echo $i)"; done
  "$@" -o taken/out 2>err.txt
  rc=$?
  [ $rc = 1 ] && [ "$(cat taken/out)" = old ] && [ "$(ls taken | wc -l)" = 101 ] &&
    grep -qxF "$name: cannot write taken/out: no new file can be made beside it: taken/out.new and taken/out.new1 to taken/out.new99 all exist (left by runs that were stopped? remove them)" err.txt ||
    fail "$name -o OUT with its 100 fresh names taken: status $rc, $(cat err.txt)"
  rm -rf taken
  "$@" -o $'a\e[2Jb/out' 2>err.txt
  rc=$?
  [ $rc = 1 ] && grep -qF "$name: cannot write a\\x1B[2Jb/out: " err.txt ||
    fail "$name -o with an escape sequence in its name: status $rc, $(cat -v err.txt)"
}

# memory_limits_hold NAME OUT STEP_KB SPAN_KB PROGRAM ARGS...: PROGRAM -o
# OUT ARGS under address-space limits from the least at which it starts up
# SPAN_KB further, in steps of STEP_KB (the light form of
# tests/memory_sweep.sh), ends with 0 or 1, never in an abort: with 1, an
# old OUT as it was and no OUT.new left.
memory_limits_hold() {
  local name=$1 out=$2 step=$3 span=$4 lo=0 hi=65536 limit rc ends=""
  shift 4
  while [ $((hi - lo)) -gt 16 ]; do
    limit=$(((lo + hi) / 2))
    if (ulimit -v $limit && exec "$1" --version >/dev/null 2>&1); then hi=$limit; else lo=$limit; fi
  done
  printf 'old %s\n' "$out" >old-out.txt
  for ((limit = hi; limit <= hi + span; limit += step)); do
    cp old-out.txt "$out"
    (ulimit -v $limit && exec "$@" -o "$out") >/dev/null 2>err.txt
    rc=$?
    ends="$ends $rc"
    case $rc in
      0) ;;
      1) cmp -s old-out.txt "$out" || fail "$name at $limit KiB: status 1 and $out changed" ;;
      *) fail "$name at $limit KiB: status $rc, $(head -1 err.txt)" ;;
    esac
    ls "$out".new* >/dev/null 2>&1 && { fail "$name at $limit KiB: $(ls "$out".new*) left"; rm -f "$out".new*; }
  done
  echo "$name under limits of $hi to $((hi + span)) KiB:$(echo "$ends" | tr ' ' '\n' | grep . | sort | uniq -c |
    awk '{ printf "%s %d runs ended %d", (NR > 1 ? "," : ""), $1, $2 }')"
  rm -f old-out.txt "$out"
}

# sanitized PROGRAM: whether PROGRAM was built with a sanitizer, whose
# allocator needs more address space than memory limits leave.
sanitized() {
  grep -qaE '__(asan|tsan|msan)_init' "$1"
}

# reference_fifo_noted NAME PROGRAM REFFILE LIST: PROGRAM -o OUT FIFO LIST,
# with FIFO a FIFO whose writer comes after 1.6 s with the bytes of REFFILE,
# says once on standard error that it waits for FIFO to end and then draws
# what PROGRAM -o OUT REFFILE LIST draws, which says nothing; with
# /dev/zero, which never ends, it says so and waits until SIGINT ends it.
# (A FIFO once held the program for ever without a word.)
reference_fifo_noted() {
  local name=$1 prog=$2 ref=$3 list=$4 rc pid i
  if ! mkfifo fifo-ref.txt 2>/dev/null; then
    echo "note: no FIFO can be made here: a FIFO as the reference-point file not tried"
    return
  fi
  timeout 20 sh -c "sleep 1.6; cat '$ref' >fifo-ref.txt" &
  pid=$!
  "$prog" -o fifo.out fifo-ref.txt "$list" 2>err.txt
  rc=$?
  wait $pid
  "$prog" -o plain.out "$ref" "$list" 2>plain-err.txt
  [ $rc = 0 ] && [ "$(cat err.txt)" = "$name: waiting for fifo-ref.txt to end (it is a FIFO or a device)" ] ||
    fail "$name with a FIFO written late as the reference-point file: status $rc, $(cat err.txt)"
  cmp -s fifo.out plain.out || fail "$name: the output of a FIFO as the reference-point file differs"
  [ ! -s plain-err.txt ] || fail "$name with a regular reference-point file: $(cat plain-err.txt)"
  # In a subshell of its own: a shell that waits for a job ended by SIGINT
  # may take it as its own, and run the test's exit trap.
  : >zero-err.txt
  rc=$(
    env --default-signal=INT "$prog" -o zero.out /dev/zero "$list" 2>zero-err.txt &
    pid=$!
    for ((i = 0; i < 500; i++)); do
      [ -s zero-err.txt ] && break
      sleep 0.01
    done
    kill -s INT $pid
    wait $pid
    echo $?
  )
  [ "$rc" = 130 ] && [ "$(cat zero-err.txt)" = "$name: waiting for /dev/zero to end (it is a FIFO or a device)" ] ||
    fail "$name with /dev/zero as the reference-point file, then SIGINT: status $rc, $(cat zero-err.txt)"
  ls zero.out* >/dev/null 2>&1 && fail "$name ended while it read /dev/zero left $(ls zero.out*)"
  rm -f fifo-ref.txt fifo.out plain.out plain-err.txt zero-err.txt zero.out*
}

# hold SECONDS FILE [WHOLE]: FILE locked whole and exclusively, as a run of
# the tool locks temp.txt (fcntl), by a Python process in the background,
# $holder, for SECONDS; with WHOLE, FILE holds the first half of WHOLE's
# bytes meanwhile and gets the rest just before the lock ends, as a list
# that a run is writing.  Returns once the lock is held.
hold() {
  rm -f "$2.held"
  python3 - "$@" <<'EOF' &
import fcntl, sys, time
secs, path = float(sys.argv[1]), sys.argv[2]
whole = open(sys.argv[3], "rb").read() if len(sys.argv) > 3 else None
f = open(path, "ab")
fcntl.lockf(f, fcntl.LOCK_EX)
if whole is not None:
    f.truncate(0)
    f.write(whole[: len(whole) // 2])
    f.flush()
open(path + ".held", "w").close()
time.sleep(secs)
if whole is not None:
    f.write(whole[len(whole) // 2 :])
    f.flush()
EOF
  holder=$!
  appears "$2.held" || fail "no lock on $2 was taken"
  rm -f "$2.held"
}

# held_files_waited NAME PROGRAM REFFILE LIST [OPTION]: PROGRAM -o OUT
# REFFILE LIST, with LIST half written under a lock that is let go, whole,
# 1.5 s later, says once that it waits for it and draws the whole list (so
# also with OPTION); with LIST a FIFO written late, it says once that it
# waits for it to end and draws it whole.  With REFFILE or LIST held for
# longer than 20 s, it says after a second that it waits, gives up after 20
# s naming the holding process, status 1, an old OUT as it was.  (The
# point lists were read without the lock, and a half-written temp.txt was
# drawn with status 0; a held REFFILE waited silently and ended with the
# lock's "Resource temporarily unavailable".)
held_files_waited() {
  local name=$1 prog=$2 ref=$3 list=$4 opt rc pid note what start ref_holder list_holder
  for opt in "" ${5:+"$5"} fifo; do
    "$prog" ${opt#fifo} -o whole.out "$ref" "$list" 2>/dev/null || fail "$name $opt: $list does not draw"
    if [ "$opt" != fifo ]; then
      hold 1.5 late.txt "$list"
      pid=$holder
      what="a list half written under a lock${opt:+, $opt}"
      note="$name: waiting for late.txt, which another run or program holds (process $holder)"
    elif mkfifo late.txt 2>/dev/null; then
      timeout 20 sh -c "sleep 1.6; cat '$list' >late.txt" &
      pid=$!
      what="a FIFO written late as a list"
      note="$name: waiting for late.txt to end (it is a FIFO or a device)"
    else
      echo "note: no FIFO can be made here: a FIFO as a point list not tried"
      continue
    fi
    "$prog" ${opt#fifo} -o late.out "$ref" "late.txt=$list" 2>err.txt
    rc=$?
    wait $pid
    [ $rc = 0 ] && [ "$(cat err.txt)" = "$note" ] ||
      fail "$name with $what: status $rc, $(cat err.txt)"
    cmp -s whole.out late.out || fail "$name with $what: drawn otherwise than the whole list"
    rm -f late.txt
  done
  cp "$ref" held-ref.txt
  cp "$list" held-list.txt
  hold 40 held-ref.txt
  ref_holder=$holder
  hold 40 held-list.txt
  list_holder=$holder
  printf 'old\n' | tee ref.out list.out >old.out
  start=$SECONDS
  "$prog" -o ref.out held-ref.txt "$list" 2>ref-err.txt &
  pid=$!
  "$prog" -o list.out "$ref" held-list.txt 2>list-err.txt
  rc=$?
  wait $pid
  rc="$? $rc"
  [ $((SECONDS - start)) -ge 20 ] || fail "$name gave up a held file after $((SECONDS - start)) s"
  kill $ref_holder $list_holder
  wait $ref_holder $list_holder 2>/dev/null
  [ "$rc" = "1 1" ] || fail "$name with a held file: statuses $rc"
  [ "$(cat ref-err.txt)" = "$name: waiting for held-ref.txt, which another run or program holds (process $ref_holder)
$name: cannot open held-ref.txt: another run or program has held it for 20 s (process $ref_holder)" ] ||
    fail "$name with a held reference-point file: $(cat ref-err.txt)"
  [ "$(cat list-err.txt)" = "$name: waiting for held-list.txt, which another run or program holds (process $list_holder)
$name: cannot open held-list.txt: another run or program has held it for 20 s (process $list_holder)" ] ||
    fail "$name with a held point list: $(cat list-err.txt)"
  cmp -s old.out ref.out && cmp -s old.out list.out || fail "$name with a held file changed its old output"
  rm -f whole.out late.out err.txt held-ref.txt held-list.txt old.out ref.out list.out ref-err.txt list-err.txt
}
