#!/usr/bin/env bash
# xfs writes over the old blocks of a file, so both ways of rewriting destroy the
# content where it lies: a small file becomes a scrambled container, a file above the
# container's memory budget (256 MiB) gets random bytes streamed over it. Not one of
# their markers may be left on the raw image, and the run exits 0. A reflinked copy
# shares its blocks with another file: `check` names it as not destroyable in place,
# and delete exits 1 and names it, as the shared blocks still hold the content.
#
# Usage: xfs_in_place.sh PATH-TO-crds-cli
# Needs root, loop devices and mkfs.xfs; exits 77 (skipped) where they are missing.
set -euo pipefail

cli=${1:?usage: xfs_in_place.sh PATH-TO-crds-cli}
. "$(dirname "$0")/loop_image.sh"

make_image 400M mkfs.xfs -q -f
small=$(new_marker small)
big=$(new_marker big)
shared=$(new_marker shared)
marked_file "$mnt/small.doc" 300000 "$small"
marked_file "$mnt/big.mkv" $((260 * 1024 * 1024)) "$big"
marked_file "$mnt/original.txt" 200000 "$shared"
cp --reflink=always "$mnt/original.txt" "$mnt/copy.txt" 2>/dev/null ||
    skip "this xfs cannot make reflinked copies"
original=$(md5sum <"$mnt/original.txt")
sync
umount "$mnt"
for marker in "$small" "$big"; do
    [ "$(count "$marker")" -gt 0 ] || { echo "FAIL: $marker never reached the image"; exit 1; }
done
mount -o loop "$image" "$mnt"

check=$("$cli" check "$mnt/small.doc" "$mnt/big.mkv") || fail "check exited $?"
echo "$check"
grep -q "small.doc: overwrite in place$" <<<"$check" || fail "check: small file"
grep -q "big.mkv: stream in place" <<<"$check" || fail "check: big file"

code=0
out=$("$cli" delete --yes "$mnt/small.doc" "$mnt/big.mkv" 2>&1) || code=$?
echo "$out"
[ "$code" -eq 0 ] || fail "delete exited $code"

code=0
check=$("$cli" check "$mnt/copy.txt") || code=$?
echo "$check"
[ "$code" -eq 1 ] || fail "check exited $code for a file with shared blocks"
grep -q "copy.txt: cannot overwrite in place (xfs: shared with another file or a snapshot)" \
    <<<"$check" || fail "check did not name the shared blocks"
code=0
out=$("$cli" delete --yes "$mnt/copy.txt" 2>&1) || code=$?
echo "$out"
[ "$code" -eq 1 ] || fail "delete exited $code for a file whose old content stays"
grep -q "copy.txt: overwritten, but the file system kept its old content elsewhere" <<<"$out" ||
    fail "delete did not name the file whose old content stays"
[ "$(md5sum <"$mnt/original.txt")" = "$original" ] ||
    fail "the other file that shared the blocks changed"
umount "$mnt"

for marker in "$small" "$big"; do
    found=$(count "$marker")
    echo "$marker: $found content marker(s) left"
    [ "$found" -eq 0 ] || fail "content left on xfs"
done
[ "$status" -eq 0 ] && echo "PASS: nothing left on xfs; shared blocks named, not claimed"
exit "$status"
