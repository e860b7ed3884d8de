#!/usr/bin/env bash
# The Debian packages scripts/deps installs on a fresh machine are enough for
# the build and the programs: the packages on its list and those they need
# through Depends or Pre-Depends (apt runs with --no-install-recommends, so
# nothing else comes along), with the essential packages every Debian system
# has. Looked at:
#   - every file CMake read while configuring (package configs and what they
#     pull in) and every program CMake found;
#   - the headers the compiler read and the libraries the links name;
#   - the shared libraries that each deliverable in bin/ loads;
#   - the driver files scripts/odbc-drivers registers;
#   - a face for Chinese text, and the face the printed forms name.
# What this machine has beyond that never fails the test: a file found here
# outside those packages passes when one of them ships the same file (a
# library of the same name, a header or CMake file at the same place under
# another prefix), and a face is needed from them only once for each use
# however many other faces would serve (fontconfig may prefer one of those
# here). A need those packages do not meet fails, naming the package that
# met it here.
#   deps_closure_test.sh SOURCE_DIR BUILD_DIR [DEPS_SCRIPT]
set -euo pipefail
src=$1
build=$2
deps=${3:-$src/scripts/deps}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- what was used: "file<TAB>what needed it", one per line; each file is
# a need of its own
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

# The driver files scripts/odbc-drivers registers under the names the
# connection strings use (not whatever this machine has registered there).
odbcdir=$(dirname "$(readlink -f "$(ldconfig -p | awk '/libodbc\.so\.2 .*x86-64/ && !found {print $NF; found = 1}')" 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/x)")/odbc
sed -n 's/^install_driver "\([^"]*\)" \([^ ]*\).*/\1\t\2/p' "$src/scripts/odbc-drivers" | while IFS=$'\t' read -r name file; do
  printf '%s\tthe ODBC driver "%s"\n' "$odbcdir/$file" "$name"
done >>"$used"
command -v odbcinst >/dev/null || printf 'odbcinst\tregistering the ODBC drivers\n' >>"$used"

# ---- what any one of several files meets: "file<TAB>the need", one line
# for each file that would do. The windows ask for "宋体" and "sans-serif"
# in Chinese: any face with Chinese letters serves them. The printed forms
# name their face.
choices=$work/choices
: >"$choices"
if command -v fc-list >/dev/null; then
  fc-list ':lang=zh-cn' file | sed 's/: *$//' | while read -r f; do
    printf '%s\ta face for Chinese text\n' "$f"
  done >>"$choices"
  fc-list 'WenQuanYi Micro Hei' file | sed 's/: *$//' | while read -r f; do
    printf '%s\tthe face "WenQuanYi Micro Hei" of the printed forms\n' "$f"
  done >>"$choices"
  for need in 'a face for Chinese text' 'the face "WenQuanYi Micro Hei" of the printed forms'; do
    grep -q "	$need\$" "$choices" || printf 'no such face\t%s\n' "$need" >>"$choices"
  done
else
  printf 'fc-list\tfinding the fonts\n' >>"$used"
fi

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
# Every file those packages ship.
tr '\n' '\0' <"$closure" | xargs -0 dpkg-query -L 2>/dev/null | grep '^/' | sort -u >"$work/shipped"

# ---- the paths to look for. Merged /usr: a file may be shipped as /lib/...
# and found as /usr/lib/..., or through a symbolic link.
# candidates: "file<TAB>path"
candidates=$work/candidates
{ cut -f1 "$used"; cut -f1 "$choices"; } | grep '^/' | sort -u >"$work/files"
tr '\n' '\0' <"$work/files" | xargs -0 -r readlink -m | paste "$work/files" - | while IFS=$'\t' read -r f target; do
  for p in "$f" "$target"; do
    printf '%s\t%s\n' "$f" "$p"
    case "$p" in /usr/*) printf '%s\t%s\n' "$f" "${p#/usr}" ;; *) printf '%s\t%s\n' "$f" "/usr$p" ;; esac
  done
done | sort -u >"$candidates"

# ---- each need met from the closure. A file of the closure meets its own
# need; a file found here outside it is met as well by a file the closure
# ships at the same place: a library (or a program) of the same name, or the
# same header or CMake file under another prefix.
unmet=$work/unmet
awk -F'\t' '
  function place(path,    i) {
    if (path ~ /\.(so(\.[0-9]+)*|a)$/ || path ~ /\/s?bin\/[^\/]*$/) { sub(/.*\//, "", path); return "name " path }
    if ((i = index(path, "/include/")) > 0) return "include " substr(path, i + 9)
    if (path ~ /\/cmake\//) { sub(/.*\/cmake\//, "", path); return "cmake " path }
    if (path ~ /\/share\/cmake-[0-9.]+\//) { sub(/.*\/share\/cmake-[0-9.]+\//, "", path); return "cmake-data " path }
    return ""
  }
  FILENAME == ARGV[1] { shipped[$1] = 1; p = place($1); if (p != "") shippedPlace[p] = 1; next }
  FILENAME == ARGV[2] { paths[$1] = paths[$1] "\t" $2; next }
  FILENAME == ARGV[3] {
    # a need of its own: the file from the closure, or the same from elsewhere
    if (!met($1, 1)) print $1 "\t" $2 "\t"
    next
  }
  {
    # one of several
    if (!($2 in choice)) { choice[$2] = 0; order[++needs] = $2 }
    if (met($1, 0)) choice[$2] = 1
    files[$2] = files[$2] "\t" $1
  }
  function met(file, samePlace,    n, p, i, where) {
    if (file !~ /^\//) return 0
    n = split(substr(paths[file], 2), p, "\t")
    for (i = 1; i <= n; i++) if (p[i] in shipped) return 1
    if (!samePlace) return 0
    for (i = 1; i <= n; i++) if ((where = place(p[i])) != "" && where in shippedPlace) return 1
    return 0
  }
  END {
    for (k = 1; k <= needs; k++) {
      if (choice[order[k]]) continue
      n = split(substr(files[order[k]], 2), f, "\t")
      for (i = 1; i <= n; i++) print f[i] "\t" order[k] "\tone of"
    }
  }' "$work/shipped" "$candidates" "$used" "$choices" >"$unmet"

# ---- the unmet needs, each with the package that meets it here
if [ -s "$unmet" ]; then
  awk -F'\t' 'NR == FNR { want[$1] = 1; next } ($1 in want) { print $2 }' "$unmet" "$candidates" | sort -u |
    tr '\n' '\0' | xargs -0 -r dpkg-query -S 2>/dev/null |
    awk -F': ' '!/^diversion/ {n = split($1, p, ", "); for (i = 1; i <= n; i++) {sub(/:.*/, "", p[i]); print $2 "\t" p[i]}}' \
      >"$work/owners" || true
  awk -F'\t' '
    FILENAME == ARGV[1] { owners[$1] = owners[$1] " " $2; next }
    FILENAME == ARGV[2] { asked[$1] = asked[$1] " " owners[$2]; next }
    {
      file = $1; who = $2; oneOf = $3 != ""
      if (file !~ /^\//) {
        if (oneOf) printf "MISSING %s: there is none\n", who
        else printf "MISSING %s: needed for %s, not installed by scripts/deps\n", file, who
        next
      }
      n = split(asked[file], o, " ")
      if (n == 0) { printf "MISSING %s (for %s) belongs to no Debian package\n", file, who; next }
      for (i = 1; i <= n; i++) {
        key = o[i] SUBSEP who
        if (key in reported) continue
        reported[key] = 1
        if (oneOf) printf "MISSING %s: scripts/deps installs none; here package %s has %s\n", who, o[i], file
        else printf "MISSING package %s: not installed by scripts/deps, but %s uses %s\n", o[i], who, file
      }
    }' "$work/owners" "$candidates" "$unmet"
  exit 1
fi
echo "deps closure: $(wc -l <"$work/files") files, each need met by a package scripts/deps installs ($(wc -l <"$closure") packages)"
