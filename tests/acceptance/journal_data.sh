#!/usr/bin/env bash
# ext4 mounted with data=journal writes every data block to its journal before its
# home: the content of a file stays in the journal after the file is overwritten in
# place and deleted. crds must say so rather than claim it destroyed: `check` names
# the files and exits 1, `delete` names them as overwritten while the journal kept
# copies, offers no wipe of free space (a fill does not reach the journal) and exits 1,
# and the markers are indeed still on the raw image.
#
# Usage: journal_data.sh PATH-TO-crds-cli
# Needs root, loop devices and mkfs.ext4; exits 77 (skipped) where they are missing.
set -euo pipefail

cli=${1:?usage: journal_data.sh PATH-TO-crds-cli}
. "$(dirname "$0")/loop_image.sh"

make_image 64M mkfs.ext4 -q
umount "$mnt"
mount -o loop,data=journal "$image" "$mnt" 2>/dev/null || skip "cannot mount ext4 with data=journal"
grep -q "data=journal" /proc/self/mountinfo || skip "the mount table does not show data=journal"
big=$(new_marker big)
small=$(new_marker small)
marked_file "$mnt/report.txt" 1048576 "$big"
marked_file "$mnt/note.txt" 40960 "$small"
sync
umount "$mnt"
for marker in "$big" "$small"; do
    [ "$(count "$marker")" -gt 0 ] || { echo "FAIL: $marker never reached the image"; exit 1; }
done
mount -o loop,data=journal "$image" "$mnt"

code=0
check=$("$cli" check "$mnt/report.txt" "$mnt/note.txt") || code=$?
echo "$check"
[ "$code" -eq 1 ] || fail "check exited $code, though the journal keeps copies"
for name in report.txt note.txt; do
    grep -q "$name: cannot overwrite in place (ext4: data=journal: the journal keeps copies" \
        <<<"$check" || fail "check did not name $name as kept in the journal"
done

code=0
out=$("$cli" delete --yes "$mnt/report.txt" "$mnt/note.txt" 2>&1) || code=$?
echo "$out"
[ "$code" -eq 1 ] || fail "delete exited $code, though the journal keeps copies"
grep -q "^0 of 2 files overwritten and deleted" <<<"$out" || fail "the count claims too much"
for name in report.txt note.txt; do
    grep -q "$name: overwritten, but the file system kept its old content elsewhere (ext4: data=journal" \
        <<<"$out" || fail "delete did not name $name"
done
grep -q "crds-cli wipe-free" <<<"$out" && fail "a wipe of free space is offered, which does not reach the journal"
grep -q "No wipe of free space reaches" <<<"$out" || fail "delete does not say that no wipe reaches the journal"
[ -z "$(ls -A "$mnt" | grep -v '^lost+found$')" ] || fail "files left: $(ls -A "$mnt")"
umount "$mnt"

kept=$(( $(count "$big") + $(count "$small") ))
echo "data=journal: $kept of 266 markers still on the drive (as said)"
[ "$kept" -gt 0 ] || fail "the content said to be kept is not on the image"
[ "$status" -eq 0 ] && echo "PASS: data=journal named as keeping copies, no wipe offered for it"
exit "$status"
