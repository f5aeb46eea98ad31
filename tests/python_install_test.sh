#!/usr/bin/env bash
# The Python module as cmake --install puts it: installed into a scratch
# prefix, imported from there by a Python that is told nothing of the
# library, it loads the library of the same prefix and writes the tool's
# temp.txt of the worked example.  Skips (status 77) when the module's
# folder is absolute (it would not go under the scratch prefix).
#
#   python_install_test.sh BUILD_DIR PYTHON_DIR PYTHON TOOL
set -euo pipefail
build=$1 python_dir=$2 python=$3 tool=$4
case $python_dir in
  /*) echo "SKIPPED: CLOTHOID_PYTHON_DIR $python_dir is absolute"; exit 77 ;;
esac
scratch=$(mktemp -d "${TMPDIR:-/tmp}/clothoid-python-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log"
module=$scratch/prefix/$python_dir/clothoid
[ -f "$module/__init__.py" ] && [ -f "$module/_where.py" ] || { echo "FAIL: the module is not in $module"; exit 1; }
mkdir "$scratch/run" "$scratch/tool"
printf 'hp1 1000 2000\nhp2 1000 3000\n' | tee "$scratch/run/ref.txt" >"$scratch/tool/ref.txt"
(cd "$scratch/tool" && "$tool" ref.txt 100 0 50 10 1)
loaded=$(cd "$scratch/run" && env -u CLOTHOID_LIBRARY PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$scratch/prefix/$python_dir" \
  "$python" -c '
import clothoid, os
with open("temp.txt", "wb") as f:
    f.write(b"".join(clothoid.line(y, x) for y, x in clothoid.points("ref.txt", 100, 0, 50, 10, 1)))
print(clothoid._lib._name)
')
echo "loaded $loaded"
case $(realpath "$loaded") in
  "$scratch/prefix/"*) ;;
  *) echo "FAIL: the installed module loaded $loaded, not the library of its prefix"; exit 1 ;;
esac
cmp "$scratch/run/temp.txt" "$scratch/tool/temp.txt" || { echo "FAIL: the installed module's temp.txt is not the tool's"; exit 1; }
echo "same     the installed module's temp.txt of the worked example"
