#!/usr/bin/env bash
# The functions the C interface's library exports are exactly those its
# header declares: the symbols of the shared library (nm -D, each with the
# version node CLOTHOID_1; the export table of a DLL, objdump -p), the names
# of capi/clothoid.map and those of capi/clothoid.def.
#
#   capi_exports.sh HEADER LIBRARY SOURCE_DIR
set -uo pipefail
header=$1 library=$2 source=$3
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

declared=$(grep -oE '^CLOTHOID_API [^(]*\b(clothoid_[a-z_]+)\(' "$header" | grep -oE 'clothoid_[a-z_]+\($' | tr -d '(' | sort)
[ "$(wc -l <<<"$declared")" -ge 16 ] || fail "found only $(wc -l <<<"$declared") functions in $header"
mapped=$(sed -n 's/^ *\(clothoid_[a-z_]*\);$/\1/p' "$source/capi/clothoid.map" | sort)
defined=$(sed -n 's/^ *\(clothoid_[a-z_]*\)$/\1/p' "$source/capi/clothoid.def" | sort)
[ "$mapped" = "$declared" ] || fail "capi/clothoid.map differs from the header: $(diff <(echo "$declared") <(echo "$mapped") | grep '^[<>]' | tr '\n' ' ')"
[ "$defined" = "$declared" ] || fail "capi/clothoid.def differs from the header: $(diff <(echo "$declared") <(echo "$defined") | grep '^[<>]' | tr '\n' ' ')"

case $library in
  *.dll)
    objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
    table=$("$objdump" -p "$library")
    exported=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
    ;;
  *)
    symbols=$(nm -D --defined-only "$library")
    exported=$(awk '$2 != "A" { print $3 }' <<<"$symbols" | sed 's/@@CLOTHOID_1$//' | sort)
    unversioned=$(awk '$2 != "A" && $3 !~ /@@CLOTHOID_1$/ { print $3 }' <<<"$symbols")
    [ -z "$unversioned" ] || fail "exported without the version node CLOTHOID_1: $unversioned"
    soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
    [ "$soname" = libclothoid.so.1 ] || fail "the SONAME is '$soname', not libclothoid.so.1"
    ;;
esac
[ "$exported" = "$declared" ] || fail "the library exports other symbols than the header declares: $(diff <(echo "$declared") <(echo "$exported") | grep '^[<>]' | head -20 | tr '\n' ' ')"

finish "$(wc -l <<<"$declared") functions declared, mapped, defined and exported"
