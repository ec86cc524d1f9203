#!/usr/bin/env bash
# cmake --install into a temporary prefix, as a user or a package does: the installed velmora and
# vlmtool run from there (the engine and system libraries found through their run path, not the
# build tree), the desktop entry passes desktop-file-validate, the MIME type of song files is
# known to the shared MIME database, the icon is there as PNG and SVG, the manual beside them.
#
# Arguments: the build folder.
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/vlm_install_XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"
libdir=$(ls -d "$prefix"/lib* | head -1)

for program in velmora vlmtool; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not installed in bin"
  version=$(env -u LD_LIBRARY_PATH "$prefix/bin/$program" --version) || fail "$program --version did not run"
  [[ $version =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$program --version said: $version"
  # Every library of ours resolves inside the prefix.
  for lib in libvlm_time.so libvlm_system.so; do
    found=$(env -u LD_LIBRARY_PATH ldd "$prefix/bin/$program" | awk -v l="$lib" '$1 == l { print $3 }')
    [ -n "$found" ] || fail "$program does not load $lib"
    [ "$(readlink -f "$found")" = "$(readlink -f "$libdir/$lib")" ] || fail "$program finds $lib at '$found', not in $libdir"
  done
done
[ -f "$libdir/libvlm_time.so" ] && [ -f "$libdir/libvlm_system.so" ] || fail "the libraries are not in $libdir"
# Not only from the build tree: the installed program runs with the build folder out of reach.
readelf -d "$prefix/bin/velmora" | grep -q "$build" && fail "velmora's run path names the build folder"

entry="$prefix/share/applications/velmora.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
grep -qx 'Exec=velmora %f' "$entry" || fail "the entry does not start velmora with a file"
grep -q '^MimeType=.*application/x-velmora-song' "$entry" || fail "the entry does not open song files"

mime="$prefix/share/mime"
[ -f "$mime/packages/velmora.xml" ] || fail "no MIME type for song files"
update-mime-database "$mime" >/dev/null 2>&1 || fail "update-mime-database refused the MIME type"
grep -q 'application/x-velmora-song:\*\.sng' "$mime/globs2" || fail "*.sng is not a song file: $(cat "$mime/globs2")"

png="$prefix/share/icons/hicolor/32x32/apps/velmora.png"
svg="$prefix/share/icons/hicolor/scalable/apps/velmora.svg"
[ -f "$png" ] && [ -f "$svg" ] || fail "the icon is not installed as PNG and SVG"
[ "$(identify -format '%w %h' "$png")" = "32 32" ] || fail "the PNG icon is not 32 x 32"
xmllint --noout "$svg" || fail "the SVG icon does not parse"
# The same picture: the note's head, stem and flag in white on the tile's blue, in both.
[ "$(xmllint --xpath 'count(//*[local-name()="circle" or local-name()="polygon"])' "$svg")" = 2 ] ||
  fail "the SVG icon does not hold the note"
[ "$(convert "$png" -format '%[hex:p{2,2}] %[hex:p{12,23}]' info:)" = "203070FF FFFFFFFF" ] ||
  fail "the PNG icon is not the note on its tile"

[ -f "$prefix/share/velmora/help/index.html" ] || fail "the manual is not installed"
[ -f "$prefix/share/velmora/help/tutorial.html" ] || fail "the tutorial is not installed"
echo "installed and checked in $prefix"
