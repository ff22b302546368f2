#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian source package, as a build daemon and a reviewer meet it: the
# tree (its files under version control, or all of it) is built twice with
# dpkg-buildpackage -us -uc, in two folders of different names one after
# the other, and the two .deb files must be the same bytes (diffoscope names
# the difference where they are not); lintian on the .changes says nothing,
# even with --pedantic -I -E, but for the overrides explained in debian/;
# licensecheck finds the GNU GPL version 3 in every file of code, as
# debian/copyright says; the package's metadata and contents are read with
# dpkg-deb, and its tree is unpacked into a scratch root, where the
# autopkgtest (debian/tests/smoke) runs the unpacked vemko. Nothing is
# installed into this system. Exit 77 is a skip.
set -uo pipefail
: "${VEMKO_SOURCE:?VEMKO_SOURCE must name the source tree}"
skip() { echo "skip: $1"; exit 77; }
command -v dpkg-buildpackage >/dev/null || skip "no dpkg-buildpackage on this system"
for tool in dh dpkg-deb lintian licensecheck tmux readelf; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (bash scripts/deps.sh test installs it)"; exit 1; }
done
dpkg-checkbuilddeps "$VEMKO_SOURCE/debian/control" 2>/dev/null ||
  { echo "FAIL: build dependencies missing: $(dpkg-checkbuilddeps "$VEMKO_SOURCE/debian/control" 2>&1)"; exit 1; }

dpkg_state() { dpkg-query -W -f='${Status} ${Version}\n' vemko 2>/dev/null || echo "not installed"; }
state_before="$(dpkg_state)"
export VEMKO_BIN="${VEMKO_BIN:-/bin/true}"
source "$VEMKO_SOURCE/tests/e2e/lib.sh"
e2e_init
W="$E2E_WORK"
ROOT="$W/root"
yes_no() { if "$@"; then echo yes; else echo no; fi; }
version="$(dpkg-parsechangelog -l "$VEMKO_SOURCE/debian/changelog" -S Version)"
arch="$(dpkg --print-architecture)"

# FOLDER: a copy of the tree in FOLDER/vemko-VERSION, built there.
build_in() {
  local tree="$1/vemko-$version"
  mkdir -p "$tree"
  if git -C "$VEMKO_SOURCE" rev-parse --show-toplevel >/dev/null 2>&1; then
    (cd "$VEMKO_SOURCE" && git ls-files -co --exclude-standard -z |
       while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
       xargs -0 cp -P --parents -t "$tree")
  else
    (cd "$VEMKO_SOURCE" && tar --exclude='./build*' --exclude='./obj-*' -cf - .) | tar -xf - -C "$tree"
  fi
  (cd "$tree" && dpkg-buildpackage -us -uc -j"$(nproc)" >"$1/build.log" 2>&1)
}
if ! build_in "$W/first"; then echo "FAIL: dpkg-buildpackage"; tail -n 40 "$W/first/build.log"; exit 1; fi
if ! build_in "$W/a-second-folder-with-a-longer-name"; then
  echo "FAIL: dpkg-buildpackage in a second folder"; tail -n 40 "$W/a-second-folder-with-a-longer-name/build.log"; exit 1
fi
deb="$W/first/vemko_${version}_${arch}.deb"
again="$W/a-second-folder-with-a-longer-name/vemko_${version}_${arch}.deb"
changes="$W/first/vemko_${version}_${arch}.changes"
for f in "$deb" "$again" "$changes" "$W/first/vemko_${version}.dsc"; do
  e2e_check "built $(basename "$f")" yes "$(yes_no test -f "$f")"
done
if cmp -s "$deb" "$again"; then
  e2e_check "two builds in two folders give the same .deb" same same
else
  e2e_check "two builds in two folders give the same .deb" same differs
  command -v diffoscope >/dev/null && diffoscope --text - "$deb" "$again" | head -n 60
fi

# lintian, as root too: root's own notice says nothing of the package.
lint() { lintian "$@" "$changes" 2>&1 | grep -v '^running with root privileges is not recommended!$'; }
e2e_check "lintian: nothing" "" "$(lint)"
e2e_check "lintian --pedantic -I -E: nothing" "" "$(lint --pedantic -I -E)"
# Every override says why, in the comment above it.
for overrides in "$VEMKO_SOURCE"/debian/*lintian-overrides "$VEMKO_SOURCE"/debian/source/lintian-overrides; do
  [ -f "$overrides" ] || continue
  e2e_check "$(basename "$overrides"): a reason above each override" "" \
    "$(awk '/^#/ { reason = 1; next } /^$/ { reason = 0; next } !reason { print FILENAME ": " $0 }' "$overrides")"
done

# The licence: COPYING, debian/copyright's GPL-3+ for the code, and
# licensecheck finding GPL version 3 in every file of code and scripts
# (it reads "GPL-3.0-or-later" of an SPDX line as GPL-3).
e2e_check "COPYING is the GNU GPL version 3" yes \
  "$(yes_no cmp -s "$VEMKO_SOURCE/COPYING" /usr/share/common-licenses/GPL-3)"
e2e_check "debian/copyright: the code under GPL-3+" "License: GPL-3+" \
  "$(awk '/^Files: \*$/ { f = 1; next } f && /^License:/ { print; exit }' "$VEMKO_SOURCE/debian/copyright")"
code_files() {
  (cd "$VEMKO_SOURCE" && find src tests bench tools scripts cmake debian/tests/smoke debian/rules CMakeLists.txt \
     -path tests/fuzz/corpus -prune -o -type f \
     \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name '*.sh' -o -name '*.py' -o -name '*.cmake' \
        -o -name CMakeLists.txt -o -name rules -o -name smoke \) -print | sort)
}
e2e_check "an SPDX line at the head of every file of code" "" \
  "$(code_files | while read -r f; do
       head -n 3 "$VEMKO_SOURCE/$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$f"; done | head -n 5)"
e2e_check "licensecheck: GPL-3 in every file of code" "" \
  "$(cd "$VEMKO_SOURCE" && code_files | xargs licensecheck --shortname-scheme=spdx |
     grep -Ev ': (\*No copyright\* )?GPL-3(\+|\.0-or-later)?$' | head -n 5)"

# Metadata.
field() { dpkg-deb -f "$deb" "$1"; }
e2e_check "package name" vemko "$(field Package)"
e2e_check "package version" "$version" "$(field Version)"
e2e_check "Maintainer is Name <address@domain>" yes \
  "$(yes_no grep -Eq '^[^<>]+ <[^<>@ ]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+>$' <<<"$(field Maintainer)")"
e2e_check "Maintainer is no placeholder" no "$(yes_no grep -q 'example\.' <<<"$(field Maintainer)")"
e2e_check "Recommends: the sound library under either name" yes \
  "$(yes_no grep -q 'libasound2 | libasound2t64' <<<"$(field Recommends)")"
e2e_check "Depends names no libasound2" no "$(yes_no grep -q libasound <<<"$(field Depends)")"
for lib in libc6 libstdc++6 libssl3; do
  e2e_check "depends on $lib" yes "$(yes_no grep -q "\\b$lib\\b" <<<"$(field Depends)")"
done

# Contents: the user's documentation only, compressed where Debian does.
listing="$(dpkg-deb -c "$deb")"
contents="$(awk '{print $NF}' <<<"$listing")"
for path in ./usr/bin/vemko ./usr/libexec/vemko/okuma ./usr/share/vemko/sample/index \
            ./usr/share/vemko/sample/bak.bak ./usr/share/vemko/sample/ident ./usr/share/vemko/sample/1.bak \
            ./usr/share/vemko/sample/kilavuz.dat ./usr/share/man/man1/vemko.1.gz \
            ./usr/share/doc/vemko/README.md.gz ./usr/share/doc/vemko/identify-output.md.gz \
            ./usr/share/vemko/identify-output.schema.json ./usr/share/doc/vemko/copyright \
            ./usr/share/doc/vemko/changelog.gz; do
  e2e_check "package holds $path" yes "$(yes_no grep -qx -- "$path" <<<"$contents")"
done
e2e_check "no developer notes installed" "" "$(grep -E 'PERFORMANCE|RELIABILITY' <<<"$contents")"
e2e_check "every path under /usr" "" "$(grep -v '^\./$' <<<"$contents" | grep -v '^\./usr/' | head -n 3)"
e2e_check "every entry owned by root/root" "" "$(awk '$2 != "root/root" {print $NF}' <<<"$listing" | head -n 3)"
e2e_check "no entry writable by group or others" "" \
  "$(awk 'substr($1,6,1) == "w" || substr($1,9,1) == "w" {print $NF}' <<<"$listing" | head -n 3)"

if ! dpkg-deb -x "$deb" "$ROOT" 2>"$W/extract.log"; then echo "FAIL: dpkg-deb -x"; cat "$W/extract.log"; exit 1; fi
VEMKO_BIN="$ROOT/usr/bin/vemko"
OKUMA_INSTALLED="$ROOT/usr/libexec/vemko/okuma"
e2e_check "no build or source path in the programs" "" \
  "$(grep -l -a -e "$W" -e "$VEMKO_SOURCE" "$VEMKO_BIN" "$OKUMA_INSTALLED")"
e2e_check "the user README leaves out building" no \
  "$(yes_no zgrep -q '^## Set-up on a fresh Debian machine' "$ROOT/usr/share/doc/vemko/README.md.gz")"
e2e_check "the man page is dated as the changelog" \
  "$(date -u -d "@$(dpkg-parsechangelog -l "$VEMKO_SOURCE/debian/changelog" -S Timestamp)" +%Y-%m-%d)" \
  "$(zcat "$ROOT/usr/share/man/man1/vemko.1.gz" | sed -n '1s/^\.TH [^ ]* [^ ]* "\([^"]*\)".*/\1/p')"
e2e_check "vemko --version names the licence" yes \
  "$(yes_no grep -q 'GNU GPL version 3 or later' <<<"$("$VEMKO_BIN" --version)")"
needed="$(readelf -d "$VEMKO_BIN" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
e2e_check "readelf -d vemko: no libasound" no "$(yes_no grep -q libasound <<<"$needed")"
e2e_check "readelf -d vemko: bound at start (BIND_NOW)" yes \
  "$(yes_no grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$(readelf -d "$VEMKO_BIN")")"

# The autopkgtest's own commands, on the unpacked tree.
out="$(AUTOPKGTEST_TMP="$W" VEMKO_BIN="$VEMKO_BIN" bash "$VEMKO_SOURCE/debian/tests/smoke" 2>&1)"
e2e_check "debian/tests/smoke on the unpacked tree" 0 "$?"
grep -q 'smoke: all passed' <<<"$out" || echo "$out"

# okuma from libexec: Encyclopedia > Read shows a text in it.
out="$(cd / && "$VEMKO_BIN" init "$W/db" 2>&1)"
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

e2e_check "dpkg's record of vemko unchanged" "$state_before" "$(dpkg_state)"
e2e_finish
