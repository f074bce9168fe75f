#!/usr/bin/env bash
# The Debian package as a user gets it: scripts/package builds it; its name, control fields and
# file list follow Debian's conventions for games; lintian finds no error in it. Unpacked with
# dpkg-deb -x into a directory of its own, away from /usr, its programs say the package's
# version, brazzel-play makes the game directory from the unpacked data, the README's headless
# example plays with the unpacked program, and the game finds its unpacked window backend.
#   deb_test.sh SOURCE_DIR VERSION
set -euo pipefail

source=$1
version=$2
here=$(dirname -- "$(readlink -f -- "$0")")
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! bash "$source/scripts/package" "$work/build" >"$work/package.log" 2>&1; then
    tail -n 40 "$work/package.log" >&2
    echo "FAIL: scripts/package failed" >&2
    exit 1
fi
deb=$(tail -n 1 "$work/package.log")
echo "package: $deb"
[ "$(basename -- "$deb")" = "brazzel_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "the package is named $(basename -- "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
# dpkg-shlibdeps found what the programs and the window backend link.
depends=$(field Depends | sed -e 's/ ([^)]*)//g' -e 's/, /\n/g')
for library in libc6 libstdc++6 libsdl2-2.0-0; do
    grep -qxF "$library" <<<"$depends" || fail "Depends has no $library: $(field Depends)"
done

# Every file with its mode, owned by root; directories aside.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 2), $1 }' | LC_ALL=C sort >"$work/files.txt"
grep -v '^#' "$here/deb_files.txt" | LC_ALL=C sort | diff -u - "$work/files.txt" >"$work/files.diff" ||
    fail "the file list differs from deb_files.txt (- expected, + in the package):
$(cat "$work/files.diff")"
owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
[ "$owners" = root/root ] || fail "files owned by $owners"

lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>&1 || fail "lintian reports an error"
grep -v 'running with root privileges' "$work/lintian.log" || true

root=$work/root
dpkg-deb -x "$deb" "$root"
for program in "$root"/usr/games/*; do
    said=$("$program" --version) || fail "$program --version fails"
    [ "$said" = "$(basename -- "$program") $version" ] || fail "$program --version says '$said'"
done

# The first run of the unpacked brazzel-play makes the game directory from the unpacked data,
# which it finds relative to its own place.
printf 'wait 2.5\nkey x\nwait 1\nclick 60 290\nwait 1\nkey x\n' >"$work/end.txt"
status=0
(cd "$work" && env -u XDG_DATA_HOME HOME="$work/home" "$root/usr/games/brazzel-play" \
    --headless --script end.txt >"$work/play.log" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "brazzel-play ended with status $status: $(cat "$work/play.log")"
game=$work/home/.local/share/brazzel
for f in "$root"/usr/share/games/brazzel/*; do
    cmp -s -- "$f" "$game/$(basename -- "$f")" || fail "brazzel-play did not copy $(basename -- "$f")"
done

bash "$source/tests/readme/headless_example_test.sh" "$source" "$game" "$root/usr/games/brazzel" ||
    fail "the README's headless example does not play with the unpacked program"

# With SDL's dummy drivers a game that loaded its window backend is still playing after a
# second; one that cannot load it ends at once.
status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 1 "$root/usr/games/brazzel" --dir "$game" \
    >"$work/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the unpacked game cannot open a window: $(cat "$work/window.log")"

[ "$failures" -eq 0 ] || exit 1
echo "the package builds, lintian finds no error, and the unpacked game plays"
