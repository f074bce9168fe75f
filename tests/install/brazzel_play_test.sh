#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays as a player would: brazzel-play makes
# the game directory on its first run, keeps the player's files on later runs, and takes
# any directory name the desktop may give it.
#   brazzel_play_test.sh BUILD_DIR
set -euo pipefail

build=$1
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

data_files=(schrift1.bmp schrift2.bmp visiere.bmp alarm.bmp brazzel.hlp)
for f in bin/brazzel bin/brazzel-convert bin/brazzel-play lib/brazzel/brazzel-sdl.so \
         share/applications/brazzel.desktop \
         share/icons/hicolor/32x32/apps/brazzel.png share/icons/hicolor/64x64/apps/brazzel.png \
         share/icons/hicolor/128x128/apps/brazzel.png "${data_files[@]/#/share/brazzel/}" \
         share/man/man6/brazzel.6.gz share/man/man6/brazzel-play.6.gz \
         share/man/man1/brazzel-convert.1.gz share/metainfo/org.example.brazzel.metainfo.xml \
         share/doc/brazzel/copyright share/doc/brazzel/changelog.gz; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/brazzel-play" ] || fail "brazzel-play cannot be run"
"$prefix/bin/brazzel-convert" --help >/dev/null 2>&1 || fail "brazzel-convert --help fails"
grep -qx 'Exec=brazzel-play' "$prefix/share/applications/brazzel.desktop" ||
    fail "the desktop entry does not start brazzel-play"
grep -qx 'Icon=brazzel' "$prefix/share/applications/brazzel.desktop" ||
    fail "the desktop entry names no icon"

# A key for a warning at the start, if there is one, then ENDE and a key: the game ends.
printf 'wait 2.5\nkey x\nwait 1\nclick 60 290\nwait 1\nkey x\n' >"$work/end.txt"

# play HOME XDG_DATA_HOME(or -) : runs brazzel-play from $work with a relative script path.
play() {
    local status=0
    if [ "$2" = - ]; then
        (cd "$work" && env -u XDG_DATA_HOME HOME="$1" "$prefix/bin/brazzel-play" \
            --headless --script end.txt >"$work/play.log" 2>&1) || status=$?
    else
        (cd "$work" && env HOME="$1" XDG_DATA_HOME="$2" "$prefix/bin/brazzel-play" \
            --headless --script end.txt >"$work/play.log" 2>&1) || status=$?
    fi
    [ "$status" -eq 0 ] || fail "brazzel-play ended with status $status: $(cat "$work/play.log")"
}

# First run, in the default place.
home=$work/home
mkdir "$home"
play "$home" -
game=$home/.local/share/brazzel
for f in "$prefix"/share/brazzel/*; do
    name=$(basename -- "$f")
    cmp -s -- "$f" "$game/$name" || fail "first run: $name not copied"
done
ls -d "$home"/.local/share/brazzel.new.* >/dev/null 2>&1 && fail "first run: a half-made directory is left"

# The player's own files stay; a data file that went missing comes back; a data file under
# another case counts as there.
catalogue=$(printf '%-1209s' '1 6011 1 MY FIGURE')
printf '%s' "$catalogue" >"$game/brazzel.ini"
printf 'my hiscores' >"$game/brazzel.dat"
printf 'my figure' >"$game/figur1.bmp"
rm -- "$game/schrift2.bmp"
mv -- "$game/visiere.bmp" "$game/VISIERE.BMP"
play "$home" -
[ "$(cat "$game/brazzel.ini")" = "$catalogue" ] || fail "later run: brazzel.ini replaced"
[ "$(cat "$game/brazzel.dat")" = 'my hiscores' ] || fail "later run: brazzel.dat replaced"
[ "$(cat "$game/figur1.bmp")" = 'my figure' ] || fail "later run: figur1.bmp replaced"
cmp -s -- "$prefix/share/brazzel/schrift2.bmp" "$game/schrift2.bmp" ||
    fail "later run: schrift2.bmp not brought back"
[ -e "$game/visiere.bmp" ] && fail "later run: visiere.bmp copied beside VISIERE.BMP"

# The installed game finds its window backend: with SDL's dummy drivers it is still playing
# after a second, where a backend it cannot load ends it at once.
status=0
(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 1 "$prefix/bin/brazzel" \
    --dir "$game" >"$work/window.log" 2>&1) || status=$?
[ "$status" -eq 124 ] || fail "the installed game cannot open a window: $(cat "$work/window.log")"

# XDG_DATA_HOME as given, whatever it holds; a relative one is ignored.
odd="$work/data dir 'it''s' \"quoted\" \$HOME * -x"
play "$home" "$odd"
[ -e "$odd/brazzel/schrift1.bmp" ] || fail "XDG_DATA_HOME with blanks and quotes not used"
other=$work/other-home
mkdir "$other"
play "$other" "relative/data"
[ -e "$other/.local/share/brazzel/schrift1.bmp" ] || fail "a relative XDG_DATA_HOME was not ignored"
[ -e "$work/relative" ] && fail "a relative XDG_DATA_HOME was used"

# What the game said on the terminal stays for the last three runs in the state directory,
# and still goes to the terminal.
logged=$work/logged-home
mkdir "$logged"
for run in 1 2 3 4; do
    status=0
    (cd "$work" && env -u XDG_STATE_HOME HOME="$logged" "$prefix/bin/brazzel-play" \
        --headless --script "missing$run.txt" >"$work/said.out" 2>"$work/said.err") || status=$?
    [ "$status" -eq 1 ] || fail "a run with a missing script ended with status $status"
    grep -q "missing$run.txt" "$work/said.err" || fail "run $run said nothing on the terminal"
done
logs=$logged/.local/state/brazzel
grep -q "cannot read script 'missing4.txt'" "$logs/brazzel.log" || fail "the last run is not logged"
grep -q "missing3.txt" "$logs/brazzel.log.1" || fail "the run before is not in brazzel.log.1"
grep -q "missing2.txt" "$logs/brazzel.log.2" || fail "the third run back is not in brazzel.log.2"
[ "$(find "$logs" -mindepth 1 | wc -l)" -eq 3 ] ||
    fail "the state directory holds $(find "$logs" -mindepth 1 -printf '%f ')"
play "$logged" -
if [ ! -e "$logs/brazzel.log" ] || grep -q missing4 "$logs/brazzel.log"; then
    fail "a run that said nothing left the old log in place"
fi
state="$work/state dir"
(cd "$work" && env HOME="$logged" XDG_STATE_HOME="$state" "$prefix/bin/brazzel-play" \
    --headless --script missing.txt >/dev/null 2>&1) || true
grep -q missing.txt "$state/brazzel/brazzel.log" || fail "XDG_STATE_HOME was not used for the log"

if [ "$failures" -ne 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "brazzel-play: installation and first and later runs are right"
