#!/usr/bin/env bash
# The Debian package: built with cpack, installed into this system with
# dpkg -i (as root only), the installed vemko checked (version, stripped,
# init from share/vemko/sample, okuma found in libexec, the man pages), and
# removed again with dpkg -r. Exit 77 is a skip.
set -uo pipefail
: "${VEMKO_BUILD:?VEMKO_BUILD must name the build folder}"
: "${VEMKO_SOURCE:?VEMKO_SOURCE must name the source tree}"
skip() { echo "skip: $1"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "not root, and dpkg -i needs root"
command -v dpkg >/dev/null && command -v dpkg-deb >/dev/null || skip "no dpkg on this system"
if dpkg-query -W -f='${Status}' vemko 2>/dev/null | grep -q 'install ok installed'; then
  skip "a vemko package is installed here already; it is not replaced by a test"
fi
for tool in cpack dpkg-shlibdeps tmux; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (bash scripts/deps.sh test installs it)"; exit 1; }
done

export VEMKO_BIN=/usr/bin/vemko
OKUMA_INSTALLED=/usr/libexec/vemko/okuma
source "$VEMKO_SOURCE/tests/e2e/lib.sh"
e2e_init
W="$E2E_WORK"
installed=no
remove_package() {
  if [ "$installed" = yes ]; then dpkg -r vemko >"$W/remove.log" 2>&1 || cat "$W/remove.log"; fi
  installed=no
}
trap 'remove_package; e2e_cleanup' EXIT

if ! cpack --config "$VEMKO_BUILD/CPackConfig.cmake" -B "$W/pkg" >"$W/cpack.log" 2>&1; then
  echo "FAIL: cpack"; cat "$W/cpack.log"; exit 1
fi
deb="$(ls "$W"/pkg/*.deb 2>/dev/null | head -n 1)"
[ -n "$deb" ] || { echo "FAIL: cpack made no .deb"; cat "$W/cpack.log"; exit 1; }
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "depends: $depends"
for lib in libc6 libstdc++6; do
  e2e_check "depends on $lib" yes "$(grep -q "\\b$lib\\b" <<<"$depends" && echo yes || echo no)"
done
if ldd "$VEMKO_BUILD/vemko" | grep -q libasound; then
  e2e_check "depends on libasound2" yes "$(grep -q 'libasound2' <<<"$depends" && echo yes || echo no)"
fi
contents="$(dpkg-deb -c "$deb" | awk '{print $NF}')"
for path in ./usr/bin/vemko ./usr/libexec/vemko/okuma ./usr/share/vemko/sample/index \
            ./usr/share/vemko/sample/kilavuz.dat ./usr/share/man/man1/vemko.1.gz ./usr/share/man/man1/okuma.1.gz \
            ./usr/share/doc/vemko/README.md ./usr/share/doc/vemko/RELIABILITY.md; do
  e2e_check "package holds $path" yes "$(grep -qx -- "$path" <<<"$contents" && echo yes || echo no)"
done
e2e_check "no README in the sample" no "$(grep -q 'sample/README' <<<"$contents" && echo yes || echo no)"

# Another dpkg may hold the lock for a while (apt-get elsewhere).
deadline=$((SECONDS + 120))
until dpkg -i "$deb" >"$W/install.log" 2>&1; do
  if grep -qi lock "$W/install.log" && [ $SECONDS -lt $deadline ]; then sleep 1; continue; fi
  echo "FAIL: dpkg -i"; cat "$W/install.log"; dpkg -r vemko >/dev/null 2>&1; exit 1
done
installed=yes

version="$(sed -n 's/^project(vemko VERSION \([0-9.]*\).*/\1/p' "$VEMKO_SOURCE/CMakeLists.txt")"
e2e_check "installed vemko --version" "vemko $version" "$(/usr/bin/vemko --version)"
e2e_check "installed vemko is stripped" 0 "$(readelf -S /usr/bin/vemko | grep -c '\.symtab\|\.debug_')"
out="$(cd / && /usr/bin/vemko init "$W/db" 2>&1)"
e2e_check "installed init: status" 0 "$?"
e2e_check "installed init: the installed sample" same \
  "$(diff -r /usr/share/vemko/sample "$W/db" >/dev/null && echo same || echo differs)"
e2e_check "installed init: says how to start" yes "$(grep -qF "vemko --data $W/db" <<<"$out" && echo yes || echo no)"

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

for page in vemko okuma; do
  e2e_check "man -l $page.1.gz" yes \
    "$(MANWIDTH=80 man -l "/usr/share/man/man1/$page.1.gz" 2>/dev/null | grep -q "^NAME" && echo yes || echo no)"
done

remove_package
e2e_check "dpkg -r removed it" "no no" "$([ -e /usr/bin/vemko ] && echo yes || echo no) $([ -e /usr/libexec/vemko ] && echo yes || echo no)"
e2e_finish
