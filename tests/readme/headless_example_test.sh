#!/usr/bin/env bash
# Runs the headless example of the README as it stands there, on a copy of a game directory
# (the staged one, or one made by an installed brazzel-play), with its /tmp/ paths moved into
# a directory of its own and, when PROGRAM is given, with that program in place of
# build/game/brazzel: the game must end by itself, write the three shots, and leave every
# file of the game directory as it was.
#   headless_example_test.sh SOURCE_DIR GAME_DIR [PROGRAM]
set -euo pipefail

source=$1
game=$2
program=${3:-}
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# The indented lines from the script's "cat >" up to the command that plays it.
awk '/^    cat > \/tmp\/round.txt <</ { on = 1 }
     on && !/^    / { exit }
     on { print substr($0, 5) }' "$source/README.md" >"$work/example.sh"
grep -q -- '--headless --script /tmp/round.txt --dir build/game' "$work/example.sh" || {
    echo "FAIL: the README's headless example is not where this test looks for it" >&2
    exit 1
}

cp -r -- "$game" "$work/game"
(cd "$work/game" && md5sum -- * >"$work/before.md5")
sed -e "s|/tmp/|$work/|g" -e "s|build/game|$work/game|g" "$work/example.sh" >"$work/run.sh"
[ -z "$program" ] || sed -i -e "s|$work/game/brazzel |$program |" "$work/run.sh"
status=0
(cd "$work" && bash run.sh >"$work/play.log" 2>&1) || status=$?
failures=0
[ "$status" -eq 0 ] || { echo "FAIL: the example ended with status $status" >&2; cat "$work/play.log" >&2; failures=1; }
for shot in menu round shooting; do
    [ -s "$work/shots/$shot.png" ] || { echo "FAIL: no shot $shot" >&2; failures=1; }
done
(cd "$work/game" && md5sum --quiet -c "$work/before.md5") || { echo "FAIL: the example changed the game directory" >&2; failures=1; }
[ "$failures" -eq 0 ] && echo "the README's headless example plays as written"
exit "$failures"
