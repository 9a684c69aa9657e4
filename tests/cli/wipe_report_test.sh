#!/usr/bin/env bash
# crds-cli wipe-free --report: real reports checked against
# packaging/crds-wipe-report.schema.json and against what the wipe did, on a small ext4
# loop image: a finished wipe (its report on the file system it wipes), a wipe that
# cannot start (the file system is read-only) and, where the machine lets the test catch
# it in the middle, a stopped one. The report's file is only ever made anew: a name
# already taken stops the wipe before anything is written. The loop image needs root and
# loop devices; without them the rest runs and the test says it skipped.
# Usage: wipe_report_test.sh CRDS_CLI SCHEMA
set -uo pipefail
cli=$(realpath "$1")
schema=$(realpath "$2")
support=$(dirname "$(realpath "$0")")/support

skip() {
    echo "SKIPPED: $*"
    exit 77
}
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

python3 -c 'import jsonschema' 2>/dev/null ||
    skip "python3-jsonschema is not installed (scripts/ensure_deps.sh installs it for ./test.sh)"

work=$(mktemp -d "${TMPDIR:-/tmp}/crds-wipe-report.XXXXXX")
chmod 755 "$work"
mnt=$work/mnt
mkdir "$mnt"
cleanup() {
    umount "$mnt" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

# check and flushed_with_folder
source "$support/report_checks.sh"

# Where the report cannot be made anew, nothing is written. Under a file size limit of
# zero: should the refusal ever fail, the fill could not take the machine's own disk.
cases=(
    "a file is there|echo old >taken|taken|cannot create the report: File already exists: taken; nothing written"
    "a dangling link|ln -s nowhere taken|taken|cannot create the report: File already exists: taken; nothing written"
    "its folder is missing|:|no/such/folder/r.json|cannot create the report:"
)
for case in "${cases[@]}"; do
    IFS='|' read -r label take name said <<<"$case"
    rm -rf case && mkdir case && cd case || exit 1
    eval "$take"
    # The messages come through a pipe: the limit would keep them from a file.
    said_now=$(
        trap '' XFSZ
        ulimit -f 0
        exec "$cli" wipe-free --yes --report "$name" . 2>&1 >/dev/null
    )
    code=$?
    [ "$code" -eq 2 ] || fail "$label: exit code $code"
    grep -qF "crds-cli: $said" <<<"$said_now" || fail "$label: said $said_now"
    [ ! -e taken ] || [ -L taken ] || [ "$(cat taken)" = old ] || fail "$label: the file there was written"
    [ ! -e nowhere ] || fail "$label: the dangling link's target was made"
    compgen -G ".crds-wipe-free-*" >/dev/null && fail "$label: the wipe started"
    cd .. || exit 1
done

[ "$(id -u)" -eq 0 ] || skip "needs root to mount a loop device for the wipes themselves"
command -v mkfs.ext4 >/dev/null || skip "mkfs.ext4 is not installed"
truncate -s 32M fs.img
mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 fs.img >/dev/null 2>&1 ||
    skip "mkfs.ext4 failed"
mount -o loop fs.img "$mnt" 2>/dev/null || skip "cannot mount a loop device here"
findmnt -n "$mnt" >/dev/null || skip "the loop image is not mounted"

# A finished wipe, its report made on the file system it fills: the report is there
# (flushed, with its folder), and says what the summary says.
mkdir "$mnt/reports"
tracer=()
if can_trace; then
    # LeakSanitizer cannot run under ptrace: a sanitized build is traced without it.
    tracer=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
        strace -f -y -qq -e trace=fsync,fdatasync -o "$work/trace.txt")
else
    echo "NOTE: strace cannot run here: the report's flush was not followed"
fi
"${tracer[@]}" "$cli" wipe-free --yes --report "$mnt/reports/wipe.json" "$mnt" >out.txt 2>err.txt
code=$?
[ "$code" -eq 0 ] || fail "the wipe ended with $code: $(cat out.txt err.txt)"
[ "$(stat -c %a "$mnt/reports/wipe.json")" = 600 ] || fail "the report is not its owner's alone"
check "$mnt/reports/wipe.json" "$code" '
r["outcome"] == "filled" and r["error"] is None and r["errors"] == [] and r["not_overwritten"] == []
r["folder"] == "'"$mnt"'" and r["file_system"] == {"type": "ext4", "mount_point": "'"$mnt"'"}
r["user"] == "'"$(id -un)"'" and r["host"] == "'"$(hostname)"'" and r["started"] <= r["ended"]
r["fill_files"]["made"] >= 1 and r["fill_files"]["removed"] == r["fill_files"]["made"] and r["fill_left_in"] is None
r["bytes_written"] > 0 and r["bytes_written"] >= r["free_bytes_at_start"] * 9 // 10
'
grep -qF "The fill was removed." out.txt || fail "the summary was: $(cat out.txt)"
python3 - "$mnt/reports/wipe.json" out.txt <<'PY' || fail "the report and the summary disagree"
import json, re, sys
report = json.load(open(sys.argv[1]))
summary = open(sys.argv[2]).read()
assert f"on {report['file_system']['type']} at {report['file_system']['mount_point']}" in summary
PY
compgen -G "$mnt/.crds-wipe-free-*" >/dev/null && fail "the working folder is left"
[ ${#tracer[@]} -eq 0 ] || flushed_with_folder trace.txt "$mnt/reports/wipe.json"

# A wipe that cannot start: nothing written, and the report says why.
mount -o remount,ro "$mnt" || fail "cannot make the image read-only"
"$cli" wipe-free --yes --report refused.json "$mnt" >out.txt 2>err.txt
code=$?
[ "$code" -eq 1 ] || fail "the refused wipe ended with $code"
check refused.json "$code" '
r["outcome"] == "failed" and r["bytes_written"] == 0 and r["fill_files"] == {"made": 0, "removed": 0}
"Read-only file system" in r["error"] and r["errors"][0] == r["error"] and r["fill_left_in"] is None
'
mount -o remount,rw "$mnt" || fail "cannot make the image writable again"

# A stopped wipe: held still once its fill has begun, asked to stop, let go on. A
# machine fast enough to finish the fill before the test sees it gives no stopped run.
umount "$mnt" && rm fs.img && truncate -s 256M fs.img || fail "cannot make the larger image"
mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 fs.img >/dev/null 2>&1 &&
    mount -o loop fs.img "$mnt" && findmnt -n "$mnt" >/dev/null || {
    fail "cannot mount the larger image"
    exit $status
}
"$cli" wipe-free --yes --report stopped.json "$mnt" >out.txt 2>err.txt &
pid=$!
until compgen -G "$mnt/.crds-wipe-free-*/fill-*" >/dev/null || ! kill -0 "$pid" 2>/dev/null; do
    sleep 0.005
done
if kill -STOP "$pid" 2>/dev/null; then
    kill -INT "$pid"
    kill -CONT "$pid"
fi
wait "$pid"
code=$?
if grep -q '^Stopped: overwrote ' out.txt; then
    [ "$code" -eq 1 ] || fail "the stopped wipe ended with $code"
    check stopped.json "$code" '
r["outcome"] == "stopped" and r["fill_files"]["removed"] == r["fill_files"]["made"] and r["fill_left_in"] is None
any(line.startswith("stopped before the end") for line in r["not_overwritten"])
'
else
    echo "NOTE: the wipe finished before it could be stopped: $(head -1 out.txt)"
    check stopped.json "$code" 'r["outcome"] == "filled"'
fi

exit $status
