#!/usr/bin/env bash
# Everything the build and the programs take from the system must come from a
# Debian package that scripts/deps installs on a fresh machine: a package on
# its list, or one that those need through Depends or Pre-Depends (apt runs
# with --no-install-recommends, so nothing else comes along). Looked at:
#   - every file CMake read while configuring (package configs and what they
#     pull in) and every program or library file CMake found;
#   - the shared libraries that each deliverable in bin/ loads;
#   - the registered ODBC drivers;
#   - the fonts the windows and the printed forms are drawn with.
# Each file is mapped to its package with dpkg; a file of no package, or of a
# package outside that closure, fails the test with the package named.
#   deps_closure_test.sh SOURCE_DIR BUILD_DIR [DEPS_SCRIPT]
set -euo pipefail
src=$1
build=$2
deps=${3:-$src/scripts/deps}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- what was used: "file<TAB>what needed it", one per line
used=$work/used
: >"$used"
ninja -C "$build" -t query build.ninja |
  awk '/^  input:/ {on = 1; next} /^  outputs:/ {on = 0} on {sub(/^ *\| */, ""); sub(/^ +/, ""); print}' |
  while read -r f; do
    case "$f" in "$src"/* | "$build"/* | /*/CMakeFiles/*) continue ;; /*) printf '%s\tthe configure step\n' "$f" ;; esac
  done >>"$used"
# The programs CMake found (compilers, ninja, pkg-config; libraries it found
# count only where a link uses them).
sed -n 's/^[A-Za-z0-9_]*:FILEPATH=\(\/.*\)$/\1/p' "$build/CMakeCache.txt" | while read -r f; do
  case "$f" in *.so | *.so.* | *.a) continue ;; esac
  [ -f "$f" ] && printf '%s\tthe configure step\n' "$f"
done >>"$used"
# The headers the compiler read, and the libraries the link lines name.
ninja -C "$build" -t deps | awk '/^ / {print $1}' | sort -u | while read -r f; do
  case "$f" in "$src"/* | "$build"/* | /*/CMakeFiles/*) ;; /*) printf '%s\tthe compiler\n' "$f" ;; esac
done >>"$used"
ninja -C "$build" -t commands | tr ' ' '\n' | sort -u | while read -r w; do
  case "$w" in
    "$src"/* | "$build"/*) ;;
    /*.so | /*.so.* | /*.a) printf '%s\tthe linker\n' "$w" ;;
    -l?*)
      lib=$(gcc -print-file-name="lib${w#-l}.so")
      [ "${lib:0:1}" = / ] || lib=$(gcc -print-file-name="lib${w#-l}.a")
      printf '%s\tthe linker\n' "$lib" ;;
  esac
done >>"$used"

shopt -s nullglob
for d in "$build"/bin/vx_his "$build"/bin/vxsetup "$build"/bin/*.so; do
  [ -f "$d" ] || continue
  name=${d##*/}
  ldd "$d" | while read -r line; do
    case "$line" in
      *"not found"*) printf '%s\t%s\n' "${line%% *}" "$name" ;;
      # The program folder's own libraries come from the build.
      *"=> $build/"*) ;;
      *"=> /"*) lib=${line#*=> }; printf '%s\t%s\n' "${lib%% (*}" "$name" ;;
      /*) printf '%s\t%s\n' "${line%% (*}" "$name" ;;
    esac
  done
done >>"$used"

if command -v odbcinst >/dev/null; then
  odbcdir=$(dirname "$(readlink -f "$(ldconfig -p | awk '/libodbc\.so\.2 .*x86-64/ {print $NF; exit}')" 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/x)")/odbc
  # The drivers the system's connection strings name, as scripts/odbc-drivers registers them.
  sed -n 's/^install_driver "\([^"]*\)".*/\1/p' "$src/scripts/odbc-drivers" | while read -r name; do
    odbcinst -q -d -n "$name" | sed -n 's/^\(Driver\|Setup\)[ ]*=[ ]*//p' | while read -r f; do
      case "$f" in /*) ;; *) f=$odbcdir/$f ;; esac
      printf '%s\tthe ODBC driver "%s"\n' "$f" "$name"
    done
  done >>"$used"
else
  printf 'odbcinst\tregistering the ODBC drivers\n' >>"$used"
fi

# The Chinese faces the windows ask for, and the printed forms' face.
if command -v fc-match >/dev/null; then
  for pattern in 'sans-serif:lang=zh-cn' '宋体:lang=zh-cn' 'WenQuanYi Micro Hei'; do
    printf '%s\tthe font for "%s"\n' "$(fc-match -f '%{file}' "$pattern")" "$pattern"
  done >>"$used"
else
  printf 'fc-match\tfinding the fonts\n' >>"$used"
fi

# ---- which package owns each file. Merged /usr: a file may be registered
# under /lib while found under /usr/lib, or through a symbolic link.
# candidates: "file<TAB>path to ask dpkg about"
candidates=$work/candidates
cut -f1 "$used" | grep '^/' | sort -u >"$work/files"
tr '\n' '\0' <"$work/files" | xargs -0 readlink -m | paste "$work/files" - | while IFS=$'\t' read -r f target; do
  for p in "$f" "$target"; do
    printf '%s\t%s\n' "$f" "$p"
    case "$p" in /usr/*) printf '%s\t%s\n' "$f" "${p#/usr}" ;; *) printf '%s\t%s\n' "$f" "/usr$p" ;; esac
  done
done | sort -u >"$candidates"
owners=$work/owners
cut -f2 "$candidates" | sort -u | tr '\n' '\0' | xargs -0 dpkg-query -S 2>/dev/null |
  awk -F': ' '!/^diversion/ {n = split($1, p, ", "); for (i = 1; i <= n; i++) {sub(/:.*/, "", p[i]); print $2 "\t" p[i]}}' \
    >"$owners" || true

# ---- the packages a fresh machine gets: the list and their Depends and
# Pre-Depends, through virtual packages and alternatives as installed here,
# and the essential packages every Debian system has.
"$deps" --list >"$work/roots"
dpkg-query -W -f='${db:Status-Status}\t${Package}\t${Essential}\t${Provides}\t${Pre-Depends}, ${Depends}\n' \
  >"$work/installed"

closure=$work/closure
awk -F'\t' '
  function names(field, out,    n, parts, i, alts, m, j, name) {
    # "a (>= 1) | b:any, c" gives the names a, b, c; alternatives all count,
    # as any of them that is installed may be the one apt chose
    delete out
    n = split(field, parts, ",")
    for (i = 1; i <= n; i++) {
      m = split(parts[i], alts, "|")
      for (j = 1; j <= m; j++) {
        name = alts[j]
        sub(/\(.*$/, "", name); gsub(/[ \t]/, "", name); sub(/:.*/, "", name)
        if (name != "") out[name] = 1
      }
    }
  }
  FILENAME == ARGV[1] {
    if ($1 != "installed") next
    installed[$2] = 1
    if ($3 == "yes") root[$2] = 1
    deps[$2] = $5
    names($4, prov)
    for (v in prov) providers[v] = providers[v] " " $2
    next
  }
  { root[$1] = 1 }
  END {
    for (r in root) queue[++tail] = r
    for (head = 1; head <= tail; head++) {
      p = queue[head]
      if (p in seen) continue
      seen[p] = 1
      if (p in installed) print p
      targets = ""
      names(deps[p], d)
      for (n in d) {
        if (n in installed) targets = targets " " n
        if (n in providers) targets = targets providers[n]
      }
      k = split(targets, t, " ")
      for (i = 1; i <= k; i++) if (!(t[i] in seen)) queue[++tail] = t[i]
    }
  }' "$work/installed" "$work/roots" | sort -u >"$closure"

# ---- every used file must have an owner in the closure
awk -F'\t' '
  FILENAME == ARGV[1] { inClosure[$1] = 1; next }
  FILENAME == ARGV[2] { owners[$1] = owners[$1] " " $2; next }
  FILENAME == ARGV[3] { asked[$1] = asked[$1] " " owners[$2]; next }
  {
    file = $1; who = $2
    if (file !~ /^\//) { printf "MISSING %s: needed for %s, not installed by scripts/deps\n", file, who; bad = 1; next }
    n = split(asked[file], o, " ")
    ok = 0
    for (i = 1; i <= n; i++) if (o[i] in inClosure) ok = 1
    if (ok) next
    bad = 1
    if (n == 0) { printf "MISSING %s (for %s) belongs to no Debian package\n", file, who; next }
    for (i = 1; i <= n; i++) {
      key = o[i] SUBSEP who
      if (key in reported) continue
      reported[key] = 1
      printf "MISSING package %s: not installed by scripts/deps, but %s uses %s\n", o[i], who, file
    }
  }
  END { exit bad }' "$closure" "$owners" "$candidates" "$used" && status=0 || status=$?

count=$(cut -f1 "$used" | sort -u | wc -l)
if [ "$status" = 0 ]; then
  echo "deps closure: $count files, each from a package scripts/deps installs ($(wc -l <"$closure") packages)"
fi
exit "$status"
