#!/usr/bin/env bash
# crds-cli delete --report: real reports, of a run with a destroyed file, refused ones (a
# symbolic link, a FIFO, a name holding a line break) and a missing one, checked against
# packaging/crds-delete-report.schema.json and against what the run said; and the
# report's own file, which is only ever made anew: a name already taken (by a file, by
# a link planted by another user) or among the files to delete stops the run before
# anything is deleted. Usage: delete_report_test.sh CRDS_CLI SCHEMA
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

work=$(mktemp -d "${TMPDIR:-/tmp}/crds-report.XXXXXX")
# Records of runs go to the test's own folder, never the user's.
export XDG_STATE_HOME="$work/state"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# check and flushed_with_folder
source "$support/report_checks.sh"

# A run with one file destroyed, refused ones, and a missing one.
mkdir run
head -c 5000 /dev/urandom >run/secret.bin
: >run/empty.txt
ln -s secret.bin run/link
mkfifo run/fifo
printf 'x' >"run/two
lines"
"$cli" delete --yes --report report.json run/secret.bin run/empty.txt run/link run/fifo \
    "run/two
lines" run/missing.txt >out.txt 2>err.txt
code=$?
[ "$code" -eq 1 ] || fail "the mixed run ended with $code"
[ "$(stat -c %a report.json)" = 600 ] || fail "the report is not its owner's alone"
check report.json "$code" '
[file["path"] for file in r["files"]] == ["run/secret.bin", "run/empty.txt", "run/link", "run/fifo", "run/two\\nlines", "run/missing.txt"]
r["result"] == "finished" and r["not_started"] == [] and r["started"] <= r["ended"]
r["user"] == "'"$(id -un)"'" and r["host"] == "'"$(hostname)"'"
f["run/secret.bin"]["outcome"] == "destroyed" and f["run/secret.bin"]["size"] == 5000
f["run/secret.bin"]["done"] == {"renamed": True, "overwrite": "container", "streamed_because": None, "not_overwritten_because": None, "attributes_overwritten": True, "deleted": True}
f["run/secret.bin"]["placement"]["verdict"] in ("in place", "not verified", "kept elsewhere")
f["run/empty.txt"]["outcome"] == "destroyed" and f["run/empty.txt"]["size"] == 0 and f["run/empty.txt"]["placement"] is None
f["run/link"]["outcome"] == "deleted without being overwritten" and f["run/link"]["done"]["not_overwritten_because"].startswith("a symbolic link")
f["run/fifo"]["outcome"] == "deleted without being overwritten" and "Not a regular file (FIFO)" in f["run/fifo"]["error"]
f["run/two\\nlines"]["outcome"] == "destroyed"
f["run/missing.txt"]["outcome"] == "not deleted" and f["run/missing.txt"]["error"] == "File not found: run/missing.txt"
r["totals"] == {"files": 6, "destroyed": 3, "deleted_without_being_overwritten": 2, "kept_elsewhere": 0, "not_deleted": 1, "not_started": 0, "not_verified": r["totals"]["not_verified"], "on_flash_storage": r["totals"]["on_flash_storage"]}
'
# The report and the messages agree.
grep -qF 'crds-cli: run/missing.txt: not deleted (File not found: run/missing.txt)' err.txt ||
    fail "the run did not name the missing file: $(cat err.txt)"
grep -qxF '3 of 6 files overwritten and deleted, 2 deleted without being overwritten, 1 not deleted.' out.txt ||
    fail "the closing line was: $(cat out.txt)"
ls run | grep -q . && fail "left in the folder: $(ls run)"

# A run with nothing to delete still has its report.
mkdir none
"$cli" delete --yes --recursive --report none.json none >/dev/null 2>&1
code=$?
check none.json "$code" '
r["files"] == [] and r["totals"]["files"] == 0 and r["result"] == "finished"
'

# The report reaches the disk under its name: the report is flushed, then its folder.
if can_trace; then
    mkdir flush reports && echo x >flush/a.txt
    strace -f -y -qq -e trace=fsync,fdatasync -o trace.txt \
        "$cli" delete --yes --report reports/r.json flush/a.txt >/dev/null 2>&1
    flushed_with_folder trace.txt reports/r.json
else
    echo "NOTE: strace cannot run here: the report's flush was not followed"
fi

# Where the report cannot be made anew, or would be deleted itself, nothing is deleted.
# Each case: its name, how the name is taken (a shell command), the report's name, the
# message.
cases=(
    "a file is there|echo old >taken|taken|cannot create the report: File already exists: taken; nothing deleted"
    "a dangling link|ln -s nowhere taken|taken|cannot create the report: File already exists: taken; nothing deleted"
    "a link to a file|echo old >target; ln -s target taken|taken|cannot create the report: File already exists: taken; nothing deleted"
    "its folder is missing|:|no/such/folder/r.json|cannot create the report:"
    "it is a listed file|:|./victim.txt|the report ./victim.txt is among the files to delete; nothing deleted"
)
for case in "${cases[@]}"; do
    IFS='|' read -r label take name said <<<"$case"
    rm -rf case && mkdir case && cd case || exit 1
    echo keep >victim.txt
    eval "$take"
    "$cli" delete --yes --report "$name" victim.txt >out.txt 2>err.txt
    code=$?
    [ "$code" -eq 2 ] || fail "$label: exit code $code"
    grep -qF "crds-cli: $said" err.txt || fail "$label: said $(cat err.txt)"
    [ "$(cat victim.txt 2>/dev/null)" = keep ] || fail "$label: the listed file was touched"
    [ ! -e target ] || [ "$(cat target)" = old ] || fail "$label: the link's target was written"
    [ ! -e nowhere ] || fail "$label: the dangling link's target was made"
    cd .. || exit 1
done

# Another user plants a link at the report's name in a shared folder (as /tmp is): the
# root run refuses it and writes nothing through it; a report made there is root's alone.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
    mkdir shared && chmod 1777 shared
    echo "root's own" >precious && chmod 644 precious
    echo keep >shared/victim.txt
    as_nobody ln -s "$work/precious" shared/report.json || fail "nobody could not plant the link"
    "$cli" delete --yes --report shared/report.json shared/victim.txt >out.txt 2>err.txt
    [ $? -eq 2 ] || fail "the planted link was not refused"
    [ "$(cat precious)" = "root's own" ] || fail "the run wrote through the planted link"
    [ "$(cat shared/victim.txt)" = keep ] || fail "the victim was deleted despite the refusal"
    "$cli" delete --yes --report shared/mine.json shared/victim.txt >/dev/null 2>&1
    as_nobody cat shared/mine.json >/dev/null 2>&1 && fail "nobody could read root's report"
    [ -s shared/mine.json ] || fail "root's report in the shared folder is missing"
else
    echo "NOTE: not root (or no setpriv): the attack by another user was not tried"
fi

exit $status
