#!/usr/bin/env bash
# Two crds-cli crypt runs in place on the same file at once: the second finds the first
# one's recovery copy while the first is still going (held stopped with SIGSTOP there),
# and must refuse rather than take the copy for one a killed run left (removing it, or
# writing it over the file). The first then ends as if alone, and the file comes back
# whole. Usage: crypt_two_runs_test.sh CRDS_CLI
set -uo pipefail
cli=$(realpath "$1")

status=0
fail() {
    echo "FAIL: $*"
    status=1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/crds-two-runs.XXXXXX")
first=
trap '[ -n "$first" ] && kill -CONT "$first" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

# The first run is caught with its copy on the disk; on a machine quick enough to end
# before it is caught, again with a larger file.
caught=
for size in 8 32 128; do
    rm -f file .crds-recovery-*
    head -c "${size}M" /dev/urandom >file
    cp file original
    "$cli" crypt file 2>first.err &
    first=$!
    while kill -0 "$first" 2>/dev/null; do
        if compgen -G '.crds-recovery-*' >/dev/null; then
            kill -STOP "$first"
            break
        fi
        sleep 0.01
    done
    if compgen -G '.crds-recovery-*' >/dev/null && kill -0 "$first" 2>/dev/null; then
        caught=yes
        break
    fi
    kill -CONT "$first" 2>/dev/null
    wait "$first"
    first=
done
[ -n "$caught" ] || { echo "SKIPPED: the first run always ended before it could be caught"; exit 77; }
copy=$(compgen -G '.crds-recovery-*')

"$cli" crypt file 2>second.err
code=$?
[ "$code" -ne 0 ] || fail "the second run succeeded: $(cat second.err)"
grep -q "Another run is rewriting the file" second.err || fail "the second run said: $(cat second.err)"
[ -f "$copy" ] || fail "the second run removed the first one's copy"

kill -CONT "$first"
wait "$first"
code=$?
first=
[ "$code" -eq 0 ] || fail "the first run ended with $code: $(cat first.err)"
[ ! -e "$copy" ] || fail "the first run left its copy"
"$cli" crypt file back 2>back.err || fail "the file does not unscramble: $(cat back.err)"
cmp -s back original || fail "the file does not come back as it was"

[ "$status" -eq 0 ] && echo "PASS"
exit "$status"
