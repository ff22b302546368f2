#!/usr/bin/env bash
# The Debian package, checked without installing it into this system: built
# with cpack into a scratch folder, its metadata and contents read with
# dpkg-deb, and its tree unpacked with dpkg-deb -x into a scratch root,
# where the programs run from (version, stripped, init from
# share/vemko/sample, okuma found in libexec, the man pages). Nothing
# outside the scratch folder is written, so two runs side by side do not
# meet, and a vemko the user installed is never touched. Needs no root.
# Exit 77 is a skip.
set -uo pipefail
: "${VEMKO_BUILD:?VEMKO_BUILD must name the build folder}"
: "${VEMKO_SOURCE:?VEMKO_SOURCE must name the source tree}"
skip() { echo "skip: $1"; exit 77; }
command -v dpkg-deb >/dev/null || skip "no dpkg-deb on this system"
for tool in cpack dpkg-shlibdeps tmux readelf; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (bash scripts/deps.sh test installs it)"; exit 1; }
done

# What dpkg knows of an installed vemko, before and after: the test must not change it.
dpkg_state() { dpkg-query -W -f='${Status} ${Version}\n' vemko 2>/dev/null || echo "not installed"; }
state_before="$(dpkg_state)"

VEMKO_BUILD="$(realpath "$VEMKO_BUILD")"
# The helpers want a program to start; it is set to the unpacked one below.
export VEMKO_BIN="${VEMKO_BIN:-$VEMKO_BUILD/vemko}"
source "$VEMKO_SOURCE/tests/e2e/lib.sh"
e2e_init
W="$E2E_WORK"
ROOT="$W/root"

if ! cpack --config "$VEMKO_BUILD/CPackConfig.cmake" -B "$W/pkg" >"$W/cpack.log" 2>&1; then
  echo "FAIL: cpack"; cat "$W/cpack.log"; exit 1
fi
deb="$(ls "$W"/pkg/*.deb 2>/dev/null | head -n 1)"
[ -n "$deb" ] || { echo "FAIL: cpack made no .deb"; cat "$W/cpack.log"; exit 1; }
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
yes_no() { if "$@"; then echo yes; else echo no; fi; }

# Metadata.
version="$(sed -n 's/^project(vemko VERSION \([0-9.]*\).*/\1/p' "$VEMKO_SOURCE/CMakeLists.txt")"
e2e_check "package name" vemko "$(dpkg-deb -f "$deb" Package)"
# A Debian revision may follow the upstream version.
e2e_check "package version is $version" yes \
  "$(yes_no grep -Eq "^([0-9]+:)?${version//./\\.}(-[0-9A-Za-z.+~]+)?$" <<<"$(dpkg-deb -f "$deb" Version)")"
e2e_check "package architecture" "$(dpkg --print-architecture)" "$(dpkg-deb -f "$deb" Architecture)"
for field in Maintainer Description Section; do
  e2e_check "package has a $field" yes "$(yes_no test -n "$(dpkg-deb -f "$deb" "$field")")"
done
depends="$(dpkg-deb -f "$deb" Depends)"
echo "depends: $depends"
for lib in libc6 libstdc++6 libssl3; do
  e2e_check "depends on $lib" yes "$(yes_no grep -q "\\b$lib\\b" <<<"$depends")"
done

# Contents: every path where the install rules put it, owned by root, no
# file writable by others, the programs executable.
listing="$(dpkg-deb -c "$deb")"
contents="$(awk '{print $NF}' <<<"$listing")"
for path in ./usr/bin/vemko ./usr/libexec/vemko/okuma ./usr/share/vemko/sample/index \
            ./usr/share/vemko/sample/bak.bak ./usr/share/vemko/sample/ident \
            ./usr/share/vemko/sample/kilavuz.dat ./usr/share/man/man1/vemko.1.gz \
            ./usr/share/doc/vemko/README.md ./usr/share/doc/vemko/RELIABILITY.md \
            ./usr/share/doc/vemko/identify-output.md ./usr/share/vemko/identify-output.schema.json \
            ./usr/share/doc/vemko/copyright ./usr/share/doc/vemko/changelog.gz; do
  e2e_check "package holds $path" yes "$(yes_no grep -qx -- "$path" <<<"$contents")"
done
e2e_check "no README in the sample" no "$(yes_no grep -q 'sample/README' <<<"$contents")"
e2e_check "every path under /usr" "" "$(grep -v '^\./$' <<<"$contents" | grep -v '^\./usr/' | head -n 3)"
e2e_check "every entry owned by root/root" "" "$(awk '$2 != "root/root" {print $NF}' <<<"$listing" | head -n 3)"
e2e_check "no entry writable by group or others" "" \
  "$(awk 'substr($1,6,1) == "w" || substr($1,9,1) == "w" {print $NF}' <<<"$listing" | head -n 3)"
for prog in ./usr/bin/vemko ./usr/libexec/vemko/okuma; do
  e2e_check "$prog is rwxr-xr-x" "-rwxr-xr-x" "$(awk -v p="$prog" '$NF == p {print $1}' <<<"$listing")"
done

# The installed tree, in a scratch root.
if ! dpkg-deb -x "$deb" "$ROOT" 2>"$W/extract.log"; then
  echo "FAIL: dpkg-deb -x"; cat "$W/extract.log"; exit 1
fi
VEMKO_BIN="$ROOT/usr/bin/vemko"
OKUMA_INSTALLED="$ROOT/usr/libexec/vemko/okuma"
e2e_check "installed vemko --version" "vemko $version" "$("$VEMKO_BIN" --version)"
for prog in "$VEMKO_BIN" "$OKUMA_INSTALLED"; do
  e2e_check "installed ${prog#"$ROOT"} is stripped" 0 "$(readelf -S "$prog" | grep -c '\.symtab\|\.debug_')"
done
# A library the programs link must be a dependency, or the package does not
# run where it is not there already.
needed="$(readelf -d "$VEMKO_BIN" "$OKUMA_INSTALLED" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)"
echo "needed: $(tr '\n' ' ' <<<"$needed")"
for lib in $needed; do
  path="$(ldconfig -p | awk -v l="$lib" '$1 == l {print $NF; exit}')"
  [ -n "$path" ] || continue
  # With /usr merged, dpkg knows a library under either name.
  pkg="$( (dpkg -S "$path" || dpkg -S "/usr$path") 2>/dev/null | head -n 1 | cut -d: -f1)"
  [ -n "$pkg" ] || continue
  e2e_check "$lib's package $pkg is a dependency" yes "$(yes_no grep -q "\\b$pkg\\b" <<<"$depends")"
done

out="$(cd / && "$VEMKO_BIN" init "$W/db" 2>&1)"
e2e_check "installed init: status" 0 "$?"
e2e_check "installed init: the installed sample" same \
  "$(diff -r "$ROOT/usr/share/vemko/sample" "$W/db" >/dev/null && echo same || echo differs)"
e2e_check "installed init: says how to start" yes "$(yes_no grep -qF "vemko --data $W/db" <<<"$out")"
e2e_check "installed identify runs" 0 \
  "$(printf 'id,Indole\nx,+\n' | "$VEMKO_BIN" identify --data "$W/db" - >/dev/null 2>&1; echo $?)"

# okuma from libexec: Encyclopedia > Read shows a text in it.
rm -rf "$E2E_DATA" && cp -r "$W/db" "$E2E_DATA"
e2e_start_vemko
e2e_wait_for "eXit to DOS"
e2e_keys M-e
e2e_wait_for " Read "
e2e_keys Enter
e2e_wait_for "Acinetobacter beijerinckii"
e2e_keys Enter
e2e_wait_for "Lines 1-5 of 5"
e2e_check "the viewer is the installed okuma" "$OKUMA_INSTALLED" \
  "$(ps -o args= --ppid "$(e2e_program_pid)" | awk '{print $1}')"
e2e_keys q
e2e_wait_gone "Lines 1-5 of 5"
e2e_keys Escape
e2e_wait_gone "Acinetobacter"
e2e_keys M-x
e2e_check "installed vemko: exit status" 0 "$(e2e_wait_exit)"

# okuma, not a command on the PATH, is described in vemko(1).
for page in vemko; do
  e2e_check "man -l $page.1.gz" yes \
    "$(yes_no grep -q "^NAME" <<<"$(MANWIDTH=80 man -l "$ROOT/usr/share/man/man1/$page.1.gz" 2>/dev/null)")"
done

e2e_check "dpkg's record of vemko unchanged" "$state_before" "$(dpkg_state)"
e2e_finish
