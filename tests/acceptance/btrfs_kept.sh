#!/usr/bin/env bash
# btrfs with its defaults copies on write: every rewrite goes to new blocks and the old
# content stays on the drive. crds must say so rather than claim it destroyed: `check`
# names the file beforehand and exits 1, delete names it after "overwritten" and exits
# 1, and the markers are indeed still on the raw image. A file exempt from
# copy-on-write (chattr +C) is overwritten in place: none of its markers is left.
#
# Usage: btrfs_kept.sh PATH-TO-crds-cli
# Needs root, loop devices, mkfs.btrfs and chattr; exits 77 (skipped) where they are
# missing.
set -euo pipefail

cli=${1:?usage: btrfs_kept.sh PATH-TO-crds-cli}
. "$(dirname "$0")/loop_image.sh"
need chattr

make_image 256M mkfs.btrfs -q -f
cow=$(new_marker cow)
nocow=$(new_marker nocow)
marked_file "$mnt/letter.txt" 1048576 "$cow"
touch "$mnt/exempt.bin"
chattr +C "$mnt/exempt.bin" 2>/dev/null || skip "chattr +C is refused here"
marked_file "$mnt/exempt.bin" 1048576 "$nocow"
sync
umount "$mnt"
for marker in "$cow" "$nocow"; do
    [ "$(count "$marker")" -gt 0 ] || { echo "FAIL: $marker never reached the image"; exit 1; }
done
mount -o loop "$image" "$mnt"

code=0
check=$("$cli" check "$mnt/letter.txt" "$mnt/exempt.bin") || code=$?
echo "$check"
[ "$code" -eq 1 ] || fail "check exited $code"
grep -q "letter.txt: cannot overwrite in place (btrfs: copy-on-write)" <<<"$check" ||
    fail "check did not name the copy-on-write file"
grep -q "exempt.bin: overwrite in place$" <<<"$check" || fail "check: the exempt file"

code=0
out=$("$cli" delete --yes "$mnt/letter.txt" "$mnt/exempt.bin" 2>&1) || code=$?
echo "$out"
[ "$code" -eq 1 ] || fail "delete exited $code, though the old content stays"
grep -q "letter.txt: overwritten, but the file system kept its old content elsewhere (btrfs: copy-on-write)" \
    <<<"$out" || fail "delete did not name the file whose old content stays"
grep -q "^1 of 2 files overwritten and deleted" <<<"$out" || fail "the count claims too much"
[ -z "$(ls -A "$mnt")" ] || fail "files left: $(ls -A "$mnt")"
umount "$mnt"

kept=$(count "$cow")
gone=$(count "$nocow")
echo "copy-on-write file: $kept marker(s) still on the drive (as said); exempt file: $gone"
[ "$kept" -gt 0 ] || fail "the content said to be kept is not on the image"
[ "$gone" -eq 0 ] || fail "content left of the file exempt from copy-on-write"
[ "$status" -eq 0 ] && echo "PASS: btrfs named as keeping the old content, exempt file destroyed"
exit "$status"
