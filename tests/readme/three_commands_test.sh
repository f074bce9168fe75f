#!/usr/bin/env bash
# Runs the README's "Your own landscape in three commands" as they stand there, in a fresh
# build tree made by the build step of scripts/play, with their /tmp/ paths moved into a
# directory of their own, and the picker of the second command played headless by a script of
# five clicks and ENTER: every program the commands name must be there, the positions written,
# and the landscape installed in the tree's game directory. The README's preview picture must
# be there too, and the build must have looked for no package of the tests.
#   three_commands_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail

source=$1
work=$2
rm -rf -- "$work"
mkdir -p -- "$work/tmp"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

BRAZZEL_JOBS=${BRAZZEL_JOBS:-4} bash "$source/scripts/play" --build-only "$work/build" \
    >"$work/build.log" 2>&1 || { tail -20 "$work/build.log" >&2; fail "scripts/play did not build"; }
[ -s "$work/build/positions-preview.png" ] || fail "no build/positions-preview.png, which the README shows"
# Playing needs only the packages of scripts/setup: the build looks for none of those of the
# tests and benchmarks.
if grep -E '^(GTest_DIR|benchmark_DIR|SHELLCHECK|X11_FOUND)[:=]' "$work/build/CMakeCache.txt"; then
    fail "scripts/play's build looks for what only the tests and benchmarks need"
fi

# The indented lines of the section, a line ending in a backslash joined to the next.
awk '/^## Your own landscape in three commands/ { on = 1; next }
     on && /^## / { exit }
     on && /^    build\/game\// { cmd = 1 }
     on && cmd && /^    / { print substr($0, 5); next }
     on && cmd { exit }' "$source/README.md" | sed -e ':a' -e '/\\$/N; s/\\\n */ /; ta' >"$work/commands.sh"
[ "$(wc -l <"$work/commands.sh")" = 3 ] || fail "the README's three commands are not where this test looks for them"
sed -i -e "s|/tmp/|$work/tmp/|g" "$work/commands.sh"

# A picture to start from: the preview of the loose demo landscape, a PNG.
"$work/build/game/brazzel-positions" --preview "$work/beach.png" \
    --positions "330 160 383 246 519 156 196 276 262 287" "$work/build/game/wueste.bmp" ||
    fail "no picture to start from"

# The five clicks stand the figures' feet at X 40 .. 560 and Y 120 .. 289 of the picture.
cat >"$work/pick.txt" <<'EOF'
wait 0.5
click 70 176
wait 0.1
click 190 256
wait 0.1
click 330 216
wait 0.1
click 450 296
wait 0.1
click 590 345
wait 0.1
key ENTER
EOF
sed -i -e "2s|\$| --headless --script $work/pick.txt|" "$work/commands.sh"

(cd "$work" && bash -e commands.sh >"$work/run.log" 2>&1) || { cat "$work/run.log" >&2; fail "the commands did not run"; }
[ "$(cat "$work/tmp/strand.pos")" = "40 120 160 200 300 160 420 240 560 289" ] ||
    fail "the positions file holds '$(cat "$work/tmp/strand.pos")'"
grep -q STRAND "$work/build/game/brazzel.ini" || fail "STRAND is not in the catalogue"
for picture in land4a.bmp land4b.bmp; do
    [ -s "$work/build/game/$picture" ] || fail "the landscape's $picture is not installed"
done
rm -rf -- "$work"
echo "the README's three commands ran in a tree built by scripts/play"
