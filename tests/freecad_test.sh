#!/usr/bin/env bash
# The Python module in FreeCAD's headless freecadcmd: freecad_test.py in a
# scratch folder, which is also FreeCAD's home for the run (its settings
# and caches go there, not into the user's).  Skips (status 77) when
# freecadcmd is not installed (apt-get install freecad).
#
#   freecad_test.sh SOURCE_DIR TOOL LIBRARY
set -euo pipefail
source_dir=$1 tool=$2 library=$3
if ! command -v freecadcmd >/dev/null; then
  echo "SKIPPED: freecadcmd is not installed (apt-get install freecad)"
  exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/clothoid-freecad.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/home" "$scratch/run"
HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share \
  XDG_CACHE_HOME=$scratch/home/.cache PYTHONDONTWRITEBYTECODE=1 \
  CLOTHOID_LIBRARY=$library CLOTHOID_TEST_TOOL=$tool CLOTHOID_TEST_MODULE=$source_dir/python \
  CLOTHOID_TEST_MACRO=$source_dir/examples/clothoid.FCMacro CLOTHOID_TEST_SCRATCH=$scratch/run \
  freecadcmd "$source_dir/tests/freecad_test.py" >"$scratch/out.txt" 2>&1 && status=0 || status=$?
# Without FreeCAD's banner.
sed -n '/^FreeCAD .*, clothoid /,$p' "$scratch/out.txt"
[ "$status" -eq 0 ] || { echo "freecadcmd: status $status"; cat "$scratch/out.txt"; }
exit "$status"
