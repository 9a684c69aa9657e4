#!/usr/bin/env bash
# A full disk, the moment users reach for a shredder: an ext4 file system filled to its
# last block, holding an incompressible 19 MiB file whose size is a whole number of
# blocks. Its scrambled container would need one block more than the file has, so the
# content is streamed over in place instead: not one of its markers may be left on the
# raw image, the run exits 0, the file that filled the disk is left as it was, and
# `crds-cli check` said beforehand how the file would go.
#
# Usage: full_disk.sh PATH-TO-crds-cli
# Needs root, loop devices and mkfs.ext4; exits 77 (skipped) where they are missing.
set -euo pipefail

cli=${1:?usage: full_disk.sh PATH-TO-crds-cli}
. "$(dirname "$0")/loop_image.sh"

# No blocks kept back for root: "full" means full for everyone.
make_image 32M mkfs.ext4 -q -F -m 0 -E lazy_itable_init=0,lazy_journal_init=0

marker=$(new_marker full)
marked_file "$mnt/video.bin" $((19 * 1024 * 1024)) "$marker"
# The rest of the disk, to the last block.
dd if=/dev/zero of="$mnt/filler" bs=4096 status=none 2>/dev/null || true
remount
free=$(df --output=avail -B1 "$mnt" | tail -1 | tr -d ' ')
[ "$free" -lt 4096 ] || { echo "FAIL: $free bytes still free; the disk is not full"; exit 1; }
filler_size=$(stat -c %s "$mnt/filler")
umount "$mnt"
before=$(count "$marker")
[ "$before" -ge 4864 ] || { echo "FAIL: only $before markers reached the image"; exit 1; }
mount -o loop "$image" "$mnt"

check=$("$cli" check "$mnt/video.bin") || fail "check exited $? for a file it can destroy"
echo "$check"
grep -q "video.bin: stream in place" <<<"$check" || fail "check did not foresee the streamed rewrite"

code=0
"$cli" delete --yes "$mnt/video.bin" || code=$?
[ "$code" -eq 0 ] || fail "delete exited $code"
[ ! -e "$mnt/video.bin" ] || fail "the file is still there"
[ "$(stat -c %s "$mnt/filler")" -eq "$filler_size" ] || fail "the filler file changed"
left=$(find "$mnt" -mindepth 1 -not -name lost+found -not -name filler \
    -not -path "$mnt/lost+found/*" | wc -l)
[ "$left" -eq 0 ] || fail "$left unexpected entries left"
umount "$mnt"

after=$(count "$marker")
echo "content markers on the raw image: $before before, $after after"
[ "$after" -eq 0 ] || fail "content left on the full disk"
[ "$status" -eq 0 ] && echo "PASS: the full disk's file was overwritten in place"
exit "$status"
