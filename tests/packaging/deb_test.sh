#!/usr/bin/env bash
# The Debian package in a fresh Debian 12 tree: installed with apt, run by an ordinary user from
# the command line and as a window, then purged without a trace. Needs root (debootstrap,
# chroot); exits 77 (skipped) otherwise.
set -euo pipefail
source_dir=$1 build=$2
if [ "$(id -u)" != 0 ]; then
    echo "skipped: building a Debian tree and installing into it needs root"
    exit 77
fi
for tool in debootstrap lintian; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps)"; exit 1; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
root=$work/root
# The bind mounts live in a mount namespace of this test's own: they go when it ends, however.
if [ -z "${PARLANCE_DEB_TEST_NS:-}" ]; then
    set +e
    PARLANCE_DEB_TEST_NS=1 unshare --mount --propagation private -- bash "$0" "$@" "$work"
    status=$?
    set -e
    rm -rf "$work"
    exit $status
fi
work=$3
root=$work/root

deb=$("$source_dir/tools/make-deb" "$build" | tail -1)
[ -f "$deb" ] || fail "no package"
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$work/debootstrap.log" 2>&1 ||
    fail "debootstrap: $(tail -5 "$work/debootstrap.log")"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mkdir -p "$root/tmp/.X11-unix"
[ -d /tmp/.X11-unix ] && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
cp "$deb" "$root/tmp/parlance.deb"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update -q >"$work/apt.log" 2>&1 || fail "apt-get update: $(tail -5 "$work/apt.log")"
in_root apt-get install -y -q --no-install-recommends /tmp/parlance.deb >>"$work/apt.log" 2>&1 ||
    fail "apt-get install: $(tail -20 "$work/apt.log")"
in_root dpkg -L parlance >"$work/files"
in_root useradd -m reader

as_reader() {
    chroot --userspec=reader:reader "$root" env -i HOME=/home/reader PATH=/usr/bin:/bin \
        LC_ALL=C.UTF-8 PARLANCE_AUDIO=null GSETTINGS_BACKEND=memory ${DISPLAY:+DISPLAY=$DISPLAY} "$@"
}
in_root sh -c 'echo "Installed from the Debian package." > /home/reader/a.txt; chown reader: /home/reader/a.txt'
as_reader /usr/bin/parlance --export /home/reader/a.txt /home/reader/a.mp3 --subtitles srt \
    2>"$work/export.err" || fail "export: $(cat "$work/export.err")"
# An MPEG audio frame's sync word starts the file (the encoder writes no ID3 header).
python3 -c 'import sys; b = open(sys.argv[1], "rb").read(2); sys.exit(not (len(b) == 2 and b[0] == 0xFF and b[1] & 0xE0 == 0xE0))' \
    "$root/home/reader/a.mp3" || fail "not an MP3 file"
as_reader /usr/bin/parlance --export /home/reader/a.txt /home/reader/a.wav 2>>"$work/export.err" ||
    fail "export: $(cat "$work/export.err")"
duration=$(soxi -D "$root/home/reader/a.wav")
awk "BEGIN{exit !($duration > 1.0)}" || fail "export of $duration s"
grep -q "Installed" "$root/home/reader/a.srt" || fail "no subtitles"
as_reader /usr/bin/parlance --list-voices | grep -q 'Flite — ' || fail "the Flite module was not found"

if [ -n "${DISPLAY:-}" ]; then
    # The program ends by itself once its main window is on screen, through its normal end.
    as_reader env PARLANCE_EXIT_WHEN_SHOWN=1 /usr/bin/parlance >"$work/window.out" \
        2>"$work/window.err" || fail "the window ended with $?: $(cat "$work/window.err")"
    grep -q '^shown ' "$work/window.out" || fail "the main window was never shown"
    grep -E 'CRITICAL|WARNING|assert' "$work/window.err" && fail "toolkit complaints"
    grep -q '<Speed>' "$root/home/reader/.config/parlance/Settings.xml" ||
        fail "settings not kept in ~/.config/parlance"
fi

in_root apt-get purge -y -q parlance >>"$work/apt.log" 2>&1 || fail "purge"
in_root dpkg -s parlance >/dev/null 2>&1 && fail "still installed"
left=0
while read -r path; do
    # Folders other packages share (/usr/share/icons/hicolor/48x48/apps ...) may stay.
    [ -d "$root$path" ] && continue
    if [ -e "$root$path" ]; then echo "left behind: $path" >&2; left=1; fi
done <"$work/files"
for d in /usr/lib/parlance /usr/share/parlance /usr/share/doc/parlance; do
    [ -e "$root$d" ] && { echo "left behind: $d" >&2; left=1; }
done
[ $left = 0 ] || fail "the purge left files"
echo "deb test passed: $(wc -l <"$work/files") paths installed and purged"
