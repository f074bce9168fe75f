#!/usr/bin/env bash
# A program's manual page against the program: the page renders without a warning, it names
# every option that the program's --help names, and the program's --version says the
# project's version.
#   manpage_test.sh PAGE PROGRAM VERSION
set -euo pipefail

page=$1
program=$2
version=$3
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff fails on $page"
[ -z "$warnings" ] || fail "groff warns on $page: $warnings"

# The page as text, on lines long enough and without hyphenation, so that no option is broken.
text=$(groff -man -Tascii -P-cbou -rLL=2000n -rHY=0 "$page" 2>/dev/null)
options=$("$program" --help | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u)
for must in --help --version; do
    grep -qx -- "$must" <<<"$options" || fail "$program --help names no $must"
done
for option in $options; do
    grep -qE -- "(^|[^-[:alnum:]])$option([^-[:alnum:]]|\$)" <<<"$text" ||
        fail "$(basename -- "$page") does not name $option"
done

said=$("$program" --version)
[ "$said" = "$(basename -- "$program") $version" ] ||
    fail "$program --version says '$said', not '$(basename -- "$program") $version'"

[ "$failures" -eq 0 ] || exit 1
echo "$(basename -- "$page"): renders cleanly, names all $(wc -w <<<"$options") options"
