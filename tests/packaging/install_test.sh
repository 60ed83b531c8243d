#!/usr/bin/env bash
# `cmake --install` into a fresh prefix, then the installed program run as an ordinary user from
# a prefix it cannot write: it finds its modules and import child in lib/parlance, its pictures
# and defaults in share/parlance, and keeps its settings in ~/.config/parlance.
set -euo pipefail
build=$1
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/parlance lib/parlance/parlance-cli lib/parlance/parlance-window lib/parlance/parlance-import lib/parlance/libparlance_flite.so \
    lib/parlance/libparlance_pdf.so lib/parlance/libparlance_tags.so lib/parlance/libparlance_speechd.so \
    lib/parlance/libparlance_portaudio.so \
    lib/parlance/parlance_piper.py lib/parlance/parlance_hub_fetch.py \
    lib/parlance/piper-requirements.txt share/parlance/Settings.xml share/parlance/PE.xml \
    share/parlance/about.png share/parlance/help/index.html \
    share/applications/org.parlance.Parlance.desktop \
    share/metainfo/org.parlance.Parlance.metainfo.xml share/man/man1/parlance.1.gz \
    share/icons/hicolor/scalable/apps/parlance.svg share/icons/hicolor/48x48/apps/parlance.png \
    share/doc/parlance/copyright; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
appstreamcli validate --no-net "$prefix/share/metainfo/org.parlance.Parlance.metainfo.xml"
desktop-file-validate "$prefix/share/applications/org.parlance.Parlance.desktop"
gzip -dc "$prefix/share/man/man1/parlance.1.gz" | grep -q 'EXIT STATUS' || fail "man page"

# An ordinary user with a home of its own; the prefix is read-only to it.
home=$work/home
mkdir -p "$home"
run=()
if [ "$(id -u)" = 0 ]; then
    chown 65534:65534 "$home"
    chmod 755 "$work"
    run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    chmod -R a-w "$prefix"
fi
as_user() {
    env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 PARLANCE_AUDIO=null \
        GSETTINGS_BACKEND=memory SPEECHD_ADDRESS="unix_socket:$home/none.sock" SPEECHD_CMD=/bin/false \
        ${DISPLAY:+DISPLAY=$DISPLAY} ${XAUTHORITY:+XAUTHORITY=$XAUTHORITY} "${run[@]}" "$@"
}
cd "$home"
[ "$(as_user "$prefix/bin/parlance" --version)" = "Parlance Linux 2.0" ] || fail "--version"
as_user "$prefix/bin/parlance" --list-voices | grep -q 'Flite — ' || fail "Flite module not found"
echo "Hello from the installed program." | as_user tee "$home/hello.txt" >/dev/null
as_user "$prefix/bin/parlance" --export "$home/hello.txt" "$home/hello.wav" 2>"$home/export.err" ||
    fail "export: $(cat "$home/export.err")"
[ "$(soxi -s "$home/hello.wav")" -gt 22050 ] || fail "export too short"
# A document goes through the import child and the PDF module in lib/parlance.
printf '%s\n' '%PDF-1.4' '1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj' \
    '2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj' \
    '3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Resources<</Font<</F1 4 0 R>>>>/Contents 5 0 R>>endobj' \
    '4 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj' \
    '5 0 obj<</Length 48>>stream' 'BT /F1 24 Tf 72 700 Td (Installed document) Tj ET' \
    'endstream endobj' 'trailer<</Root 1 0 R>>' '%%EOF' | as_user tee "$home/doc.pdf" >/dev/null
as_user "$prefix/bin/parlance" --export "$home/doc.pdf" "$home/doc.wav" --subtitles srt \
    2>"$home/pdf.err" || fail "PDF export: $(cat "$home/pdf.err")"
grep -q "Installed document" "$home/doc.srt" ||
    fail "the PDF's text is not in the subtitles"
[ -f "$home/.config/parlance/PE.xml" ] || fail "no pronunciation list in ~/.config/parlance"

# The window starts from the installed files and ends normally; the settings it writes at the
# end land in the user's folder, the shipped ones stay as they were.
if [ -n "${DISPLAY:-}" ]; then
    # The program ends by itself once its main window is on screen, through its normal end.
    as_user env PARLANCE_EXIT_WHEN_SHOWN=1 "$prefix/bin/parlance" >"$home/window.out" \
        2>"$home/window.err" || fail "the window ended with $?: $(cat "$home/window.err")"
    grep -q '^shown ' "$home/window.out" || fail "the main window was never shown"
    grep -E 'CRITICAL|WARNING|assert' "$home/window.err" && fail "toolkit complaints"
    grep -q "settings are kept in $home/.config/parlance" "$home/window.err" ||
        grep -q "settings are kept in $home/.config/parlance" "$home/export.err" ||
        fail "no word of where the settings went"
    grep -q '<Speed>' "$home/.config/parlance/Settings.xml" || fail "settings not written"
    cmp -s "$prefix/share/parlance/Settings.xml" "$(dirname "$0")/../../resources/Settings.xml" ||
        fail "the shipped settings changed"
fi
echo "install test passed"
