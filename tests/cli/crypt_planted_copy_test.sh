#!/usr/bin/env bash
# crds-cli crypt in place in a folder everyone may write to (mode 1777, like /tmp):
# another user plants a whole, well-formed recovery copy naming root's file (its name,
# identity and length) with bytes of their choosing. Root's next crypt of the file must
# leave it alone as a stray, never write those bytes into the file. The same copy made
# by root itself is settled, which shows that the forged copies are well-formed.
# Needs root and setpriv (skipped, 77, without). Usage: crypt_planted_copy_test.sh CRDS_CLI
set -uo pipefail
cli=$(realpath "$1")
forge_source=$(dirname "$(realpath "$0")")/support/forge_recovery_copy.py

skip() {
    echo "SKIPPED: $*"
    exit 77
}
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

[ "$(id -u)" -eq 0 ] || skip "needs root, to run crypt as root against another user"
command -v setpriv >/dev/null || skip "setpriv is not installed"
command -v python3 >/dev/null || skip "python3 is not installed"
python=$(command -v python3)
as_nobody() {
    setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups "$@"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/crds-planted.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$forge_source" "$work/forge.py"
chmod 644 "$work/forge.py"
as_nobody /usr/bin/env true 2>/dev/null || skip "cannot run as nobody here"
as_nobody "$python" -c 'pass' 2>/dev/null || python=/usr/bin/python3
as_nobody "$python" -c 'pass' 2>/dev/null || skip "nobody cannot run python3"

original="root's own words, which nobody else may choose"
# who direction expected-code
while read -r who direction code; do
    shared="$work/shared-$who-$direction"
    mkdir "$shared"
    chmod 1777 "$shared"
    printf '%s' "$original" >"$shared/file"
    chmod 644 "$shared/file"
    if [ "$who" = nobody ]; then
        copy=$(as_nobody "$python" "$work/forge.py" "$shared/file" "chosen by $who" "$direction")
    else
        copy=$("$python" "$work/forge.py" "$shared/file" "chosen by $who" "$direction")
    fi
    [ -f "$copy" ] || { fail "$who could not plant a copy ($direction)"; continue; }
    "$cli" crypt "$shared/file" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$code" ] || fail "$who's copy ($direction): crypt ended with $got, not $code: $(cat "$work/err")"
    if [ "$who" = nobody ]; then
        grep -q "Stray file where the recovery copy belongs, left alone" "$work/err" ||
            fail "nobody's copy ($direction) was not called a stray: $(cat "$work/err")"
        printf '%s' "$original" | cmp -s - "$shared/file" || fail "nobody's copy ($direction) changed root's file"
        [ -f "$copy" ] || fail "nobody's copy ($direction) was removed"
    else
        grep -q "interrupted" "$work/err" || fail "root's copy ($direction) was not settled: $(cat "$work/err")"
        [ ! -e "$copy" ] || fail "root's copy ($direction) was kept"
        [ "$direction" = 2 ] || printf 'chosen by root' | cmp -s - "$shared/file" ||
            fail "root's copy of a scrambling was not written in place"
    fi
done <<'CASES'
nobody 1 12
nobody 2 12
root 1 0
root 2 0
CASES

[ "$status" -eq 0 ] && echo "PASS"
exit "$status"
