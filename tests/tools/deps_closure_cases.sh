#!/usr/bin/env bash
# The closure test judged on this machine made to look like others:
#   - one with more than scripts/deps installs (another Chinese face that
#     fontconfig prefers, a library found before the packaged one) passes;
#   - a list without a package the build, the drivers or the fonts need
#     fails, naming that package.
#   deps_closure_cases.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
test=$(dirname "$0")/deps_closure_test.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# ---- more than the list: a copy of the Chinese face fontconfig prefers in a
# folder of no package, searched first, and a copy of a library the programs
# load.
face=$(fc-match -f '%{file}' 'sans-serif:lang=zh-cn')
mkdir -p "$work/fonts" "$work/cache" "$work/lib"
cp "$face" "$work/fonts/"
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <cachedir>$work/cache</cachedir>
  <dir>$work/fonts</dir>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
</fontconfig>
CONF
library=$(ldd "$build/bin/vx_his" | awk '/libsodium\.so/ && !found {print $3; found = 1}')
cp "$library" "$work/lib/"
export FONTCONFIG_FILE=$work/fonts.conf XDG_CACHE_HOME=$work/cache
if [ "$(fc-match -f '%{file}' 'sans-serif:lang=zh-cn')" != "$work/fonts/${face##*/}" ]; then
  fail "the copied face is not the one fontconfig prefers: the case proves nothing"
fi
if ! out=$(LD_LIBRARY_PATH=$work/lib bash "$test" "$src" "$build" 2>&1); then
  fail "a machine with another face and another copy of a library fails:"
  echo "$out"
fi
unset FONTCONFIG_FILE XDG_CACHE_HOME

# ---- a list without a needed package
for package in libqt6opengl6-dev fonts-wqy-microhei odbc-mariadb libsodium-dev; do
  printf '#!/bin/sh\n"%s" --list | grep -vx "%s"\n' "$src/scripts/deps" "$package" >"$work/deps"
  chmod +x "$work/deps"
  if out=$(bash "$test" "$src" "$build" "$work/deps" 2>&1); then
    fail "a list without $package passes"
  elif ! grep -q "package $package[: ]" <<<"$out"; then
    fail "a list without $package fails without naming it:"
    echo "$out"
  fi
done
[ "$failures" = 0 ] && echo "deps closure cases: all as expected"
exit "$failures"
