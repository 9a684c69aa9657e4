#!/usr/bin/env bash
# crds-cli crypt in place, killed at every write-side system call it makes: scrambling
# and unscrambling, a file below the size from which two threads scramble and one
# above it. First a clean run counts how often each call is made; then, for every call
# and every N up to its count, a run is killed (SIGKILL, by strace) at the N-th call.
# After each kill crds-cli crypt runs again on the same path, as a user would. The file
# must then be the original, or a whole container that unscrambles to the original,
# and no recovery copy may be left beside it.
#
# Then the order of the flushes of one clean run in each case, as a power cut sees it:
# the copy written and flushed, its folder flushed, only then the file rewritten and
# flushed, the copy removed and the folder flushed.
#
# Usage: crash_points_crypt.sh PATH-TO-crds-cli
# Needs strace; exits 77 (skipped) where it is missing or may not trace.
set -euo pipefail

cli=${1:?usage: crash_points_crypt.sh PATH-TO-crds-cli}
skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    exit 1
}

command -v strace >/dev/null 2>&1 || skip "strace is not installed"
strace -qq -o /dev/null true >/dev/null 2>&1 || skip "strace may not trace here"
# LeakSanitizer cannot run under ptrace: a sanitized build is traced without it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d "${TMPDIR:-/tmp}/crds-crash.XXXXXX")
trap 'rm -rf "$work"' EXIT

calls=(openat pwrite64 write fdatasync fsync ftruncate unlink unlinkat rename renameat renameat2)
banner="Completely Remove Documents From Storage"

# The plain files: random bytes (the stored form, the file grows) and text (compressed,
# the old tail is overwritten and cut).
set +o pipefail # `head` ends the generators early, on purpose
head -c 102400 /dev/urandom >"$work/small.plain"
seq 1 200000 | head -c 614400 >"$work/big.plain"
set -o pipefail
for size in small big; do
    cp "$work/$size.plain" "$work/$size.container"
    "$cli" crypt "$work/$size.container" || fail "cannot make the $size container"
done

# Whether $1 is the plain file $2, or a whole container of it.
holds() {
    local file=$1 plain=$2
    cmp -s "$file" "$plain" && return 0
    [ "$(head -c ${#banner} "$file")" = "$banner" ] || return 1
    rm -f "$work/check.out"
    "$cli" crypt "$file" "$work/check.out" >/dev/null 2>&1 || return 1
    cmp -s "$work/check.out" "$plain"
}

# How many of `call` one run makes (the unfinished half of a split line counts once).
count_calls() {
    local call=$1 trace=$2
    grep -E "^[0-9]+ +$call\(" "$trace" | grep -vc "resumed>" || true
}

points=0
finished=0
rolled_back=0
for direction in scramble unscramble; do
    for size in small big; do
        start=$work/$size.$([ "$direction" = scramble ] && echo plain || echo container)
        plain=$work/$size.plain
        dir=$work/run
        rm -rf "$dir"
        mkdir "$dir"
        target=$dir/file.dat

        # The clean run: its calls, and the order of its flushes.
        cp "$start" "$target"
        strace -f -qq -y -o "$work/trace" -e "trace=$(
            IFS=,
            echo "${calls[*]}"
        )" "$cli" crypt "$target" || fail "$direction $size: the clean run failed"
        holds "$target" "$plain" || fail "$direction $size: the clean run gave a wrong file"

        # C copy written, S copy flushed, F folder flushed, W file written, D file
        # flushed, T file cut, U copy removed.
        order=$(awk -v dir="<$dir>" '
            /resumed>/ { next }
            /(pwrite64|write)\(/ && /crds-recovery-/ { printf "C"; next }
            /fdatasync\(/ && /crds-recovery-/ { printf "S"; next }
            /fsync\(/ && index($0, dir) { printf "F"; next }
            /(pwrite64|write)\(/ && /file\.dat>/ { printf "W"; next }
            /fdatasync\(/ && /file\.dat>/ { printf "D"; next }
            /ftruncate\(/ && /file\.dat>/ { printf "T"; next }
            /unlink/ && /crds-recovery-/ { printf "U"; next }
        ' "$work/trace" | tr -s 'CW')
        [[ "$order" =~ ^CS+FW(DT)?DUF$ ]] ||
            fail "$direction $size: flushes in the wrong order: $order"

        for call in "${calls[@]}"; do
            total=$(count_calls "$call" "$work/trace")
            for ((n = 1; n <= total; n++)); do
                points=$((points + 1))
                rm -rf "$dir"
                mkdir "$dir"
                cp "$start" "$target"
                # strace ends by the tracee's signal: in a subshell of its own, whose
                # report of the kill goes nowhere.
                (
                    strace -f -qq -o /dev/null -e "trace=$call" \
                        -e "inject=$call:signal=KILL:when=$n" "$cli" crypt "$target" || true
                ) >/dev/null 2>&1
                if ! "$cli" crypt "$target" >"$work/again.out" 2>"$work/again.err"; then
                    fail "$direction $size, killed at $call $n: the next run failed: $(cat "$work/again.err")"
                fi
                grep -q "finished the interrupted" "$work/again.err" && finished=$((finished + 1))
                grep -q "rolled back the interrupted" "$work/again.err" &&
                    rolled_back=$((rolled_back + 1))
                holds "$target" "$plain" ||
                    fail "$direction $size, killed at $call $n: neither the original nor its container"
                if ls -A "$dir" | grep -q crds-recovery; then
                    fail "$direction $size, killed at $call $n: a recovery copy was left"
                fi
            done
        done
        echo "$direction $size: flush order $order; crash points so far $points"
    done
done
echo "crash points tried: $points (the next run finished $finished, rolled back $rolled_back)"
[ "$points" -gt 0 ] || fail "no crash point was tried"
