#!/usr/bin/env bash
# The Debian package as a reviewer sees it, without installing it: built
# with cpack, its control fields read with dpkg-deb -f, the program's
# dynamic section read with readelf -d (sound is loaded at run time, so no
# libasound there), and lintian, when installed, with nothing to say even
# with --pedantic -I. Exit 77 is a skip (no dpkg-deb or cpack here).
set -uo pipefail
: "${VEMKO_BUILD:?VEMKO_BUILD must name the build folder}"
skip() { echo "skip: $1"; exit 77; }
command -v dpkg-deb >/dev/null || skip "no dpkg-deb on this system"
for tool in cpack dpkg-shlibdeps readelf; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (bash scripts/deps.sh test installs it)"; exit 1; }
done
W="$(mktemp -d "${TMPDIR:-/tmp}/vemko-lintian.XXXXXX")"
trap 'rm -rf "$W"' EXIT
failures=0
check() {  # WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1"; echo "  expected: $2"; echo "  actual:   $3"
    failures=$((failures + 1))
  fi
}
yes_no() { "$@" >/dev/null 2>&1 && echo yes || echo no; }

needed="$(readelf -d "$VEMKO_BUILD/vemko" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
echo "vemko needs: $needed"
check "readelf -d vemko: no libasound" no "$(yes_no grep -q libasound <<<"$needed")"
check "readelf -d vemko: bound at start (BIND_NOW)" yes \
  "$(yes_no grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$(readelf -d "$VEMKO_BUILD/vemko")")"

if ! cpack --config "$VEMKO_BUILD/CPackConfig.cmake" -B "$W/pkg" >"$W/cpack.log" 2>&1; then
  echo "FAIL: cpack"; cat "$W/cpack.log"; exit 1
fi
deb="$(ls "$W"/pkg/*.deb 2>/dev/null | head -n 1)"
[ -n "$deb" ] || { echo "FAIL: cpack made no .deb"; cat "$W/cpack.log"; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }
echo "Depends: $(field Depends)"
echo "Recommends: $(field Recommends)"
check "Depends names no libasound2" no "$(yes_no grep -q libasound <<<"$(field Depends)")"
check "Recommends names libasound2" yes "$(yes_no grep -Eq '(^|, )libasound2( |,|$)' <<<"$(field Recommends)")"
check "Maintainer is Name <address@domain>" yes \
  "$(yes_no grep -Eq '^[^<>]+ <[^<>@ ]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+>$' <<<"$(field Maintainer)")"
long="$(field Description | tail -n +2)"
check "the long description is wrapped (lines of at most 80 columns)" 0 \
  "$(awk 'length($0) > 80' <<<"$long" | wc -l)"
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for path in ./usr/share/doc/vemko/copyright ./usr/share/doc/vemko/changelog.gz; do
  check "package holds $path" yes "$(yes_no grep -qx -- "$path" <<<"$contents")"
done
check "every manual page belongs to a program on the PATH" "" \
  "$(sed -n 's|^\./usr/share/man/man1/\(.*\)\.1\.gz$|\1|p' <<<"$contents" |
     while read -r page; do grep -qx -- "./usr/bin/$page" <<<"$contents" || echo "$page"; done)"

if ! command -v lintian >/dev/null; then
  [ "$failures" -eq 0 ] || exit 1
  skip "lintian is not installed (bash scripts/deps.sh test installs it)"
fi
# Root gets a notice of its own from lintian; it says nothing of the package.
lint() { lintian "$@" "$deb" 2>&1 | grep -v '^running with root privileges is not recommended!$'; }
out="$(lint)"
check "lintian: no error, no warning" "" "$out"
# At -O2 the compiler may store a short text as instruction operands (" mor"
# and "e" of " more"); lintian reads the piece as a misspelt word. That is
# the code generator's, not the package's, and the Release build has none.
out="$(lint --pedantic -I -E | awk '
  $3 == "spelling-error-in-binary" && index($5, $4) == 1 { print "note: " $0 > "/dev/stderr"; next }
  { print }')"
check "lintian --pedantic -I -E: nothing" "" "$out"
[ "$failures" -eq 0 ] && echo "all checks passed" || { echo "$failures check(s) failed"; exit 1; }
