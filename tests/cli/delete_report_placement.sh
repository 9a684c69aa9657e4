#!/usr/bin/env bash
# What a delete report says of where each file system put the new bytes, proved on the
# raw images: on ext4 and on btrfs for a file exempt from copy-on-write, "in place" and
# none of the file's markers left; on btrfs copying on write, "kept elsewhere" for the
# reason the run's message gives, and the markers indeed still there.
#
# Usage: delete_report_placement.sh PATH-TO-crds-cli
# Needs root, loop devices, mkfs.ext4, mkfs.btrfs and chattr; exits 77 (skipped) where
# they are missing.
set -euo pipefail

cli=$(realpath "${1:?usage: delete_report_placement.sh PATH-TO-crds-cli}")
. "$(dirname "$0")/../acceptance/loop_image.sh"
need chattr python3

# field REPORT PATH EXPRESSION: the file's entry `e` in the report, through EXPRESSION.
field() {
    python3 - "$@" <<'PY'
import json, sys
report, path, expression = sys.argv[1:]
with open(report) as r:
    e = {f["path"]: f for f in json.load(r)["files"]}[path]
print(eval(expression))
PY
}

# expect REPORT PATH OUTCOME VERDICT REASON
expect() {
    local got
    got=$(field "$1" "$2" 'e["outcome"] + "|" + e["placement"]["verdict"] + "|" + str(e["placement"]["reason"])')
    [ "$got" = "$3|$4|$5" ] || fail "$2: the report says $got, not $3|$4|$5"
}

# ext4: in place.
make_image 64M mkfs.ext4 -q -F
plain=$(new_marker plain)
marked_file "$mnt/plain.txt" 262144 "$plain"
remount
code=0
"$cli" delete --yes --report "$work/ext4.json" "$mnt/plain.txt" || code=$?
[ "$code" -eq 0 ] || fail "delete on ext4 exited $code"
expect "$work/ext4.json" "$mnt/plain.txt" destroyed "in place" None
umount "$mnt"
[ "$(count "$plain")" -eq 0 ] || fail "the report says in place, yet markers are on the ext4 image"

# btrfs: kept elsewhere unless exempt from copy-on-write.
make_image 256M mkfs.btrfs -q -f
cow=$(new_marker cow)
nocow=$(new_marker nocow)
marked_file "$mnt/letter.txt" 1048576 "$cow"
touch "$mnt/exempt.bin"
chattr +C "$mnt/exempt.bin" 2>/dev/null || skip "chattr +C is refused here"
marked_file "$mnt/exempt.bin" 1048576 "$nocow"
remount
code=0
"$cli" delete --yes --report "$work/btrfs.json" "$mnt/letter.txt" "$mnt/exempt.bin" \
    2>"$work/err.txt" || code=$?
[ "$code" -eq 1 ] || fail "delete on btrfs exited $code"
expect "$work/btrfs.json" "$mnt/letter.txt" "kept elsewhere" "kept elsewhere" "btrfs: copy-on-write"
expect "$work/btrfs.json" "$mnt/exempt.bin" destroyed "in place" None
grep -qF "letter.txt: overwritten, but the file system kept its old content elsewhere (btrfs: copy-on-write)" \
    "$work/err.txt" || fail "the message and the report differ: $(cat "$work/err.txt")"
umount "$mnt"
[ "$(count "$cow")" -gt 0 ] || fail "the report says kept elsewhere, yet no marker is on the image"
[ "$(count "$nocow")" -eq 0 ] || fail "the report says in place, yet markers are on the btrfs image"

[ "$status" -eq 0 ] && echo "PASS: the report's placement verdicts hold on the raw images"
exit "$status"
