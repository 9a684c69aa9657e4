#!/usr/bin/env bash
# Sparse files (disk images, databases) are larger than what they hold: a 200 MiB file
# with 1 MiB of data, and a 10 GiB one (above the memory budget: the streamed path) with
# three pieces of data, on a 64 MiB ext4. Filling their holes would fill the disk long
# before their end; crds overwrites only what they hold, where it lies, and never
# allocates a block they did not have. `check` says so, `delete` exits 0 without a disk
# full and without taking more room than the files had, and no marker is left on the raw
# image.
#
# Usage: sparse_files.sh PATH-TO-crds-cli
# Needs root, loop devices and mkfs.ext4; exits 77 (skipped) where they are missing.
set -euo pipefail

cli=${1:?usage: sparse_files.sh PATH-TO-crds-cli}
. "$(dirname "$0")/loop_image.sh"
need dd

make_image 64M mkfs.ext4 -q
one=$(new_marker image)
three=$(new_marker db)
# put FILE OFFSET SIZE MARKER: marked data at OFFSET of FILE, the rest left as it is.
put() {
    marked_file "$work/piece" "$3" "$4"
    dd if="$work/piece" of="$1" bs=4096 seek=$(( $2 / 4096 )) conv=notrunc status=none
}
truncate -s "200M" "$mnt/disk.img"
put "$mnt/disk.img" $(( 100 << 20 )) 1048576 "$one"  # 256 blocks
truncate -s 10G "$mnt/store.db"
put "$mnt/store.db" 0 16384 "$three"                  # 4 + 4 + 2 blocks
put "$mnt/store.db" $(( 5 << 30 )) 16384 "$three"
put "$mnt/store.db" $(( (10 << 30) - 8192 )) 8192 "$three"
sync
umount "$mnt"
[ "$(count "$one")" -eq 256 ] || { echo "FAIL: the 200 MiB file's markers never reached the image"; exit 1; }
[ "$(count "$three")" -eq 10 ] || { echo "FAIL: the 10 GiB file's markers never reached the image"; exit 1; }
mount -o loop "$image" "$mnt"
used_before=$(df --output=used -B1 "$mnt" | tail -1)

code=0
check=$("$cli" check "$mnt/disk.img" "$mnt/store.db") || code=$?
echo "$check"
[ "$code" -eq 0 ] || fail "check exited $code"
grep -q "disk.img: sparse: overwrite its 1 data range in place$" <<<"$check" ||
    fail "check: the 200 MiB file"
grep -q "store.db: sparse: overwrite its 3 data ranges in place$" <<<"$check" ||
    fail "check: the 10 GiB file"

# The space in use, sampled while delete runs: a sample can miss a peak, never make one.
touch "$work/running"
(while [ -e "$work/running" ]; do df --output=used -B1 "$mnt" | tail -1; sleep 0.05; done) \
    >"$work/used" &
sampler=$!
code=0
out=$("$cli" delete --yes "$mnt/disk.img" "$mnt/store.db" 2>&1) || code=$?
rm "$work/running"
wait "$sampler"
echo "$out"
peak=$(sort -n "$work/used" | tail -1)
echo "in use before: $used_before bytes; highest seen while deleting: ${peak:-?}"
[ -z "$peak" ] || [ "$peak" -le $(( used_before + (4 << 20) )) ] ||
    fail "delete took $(( (peak - used_before) >> 20 )) MiB more room than the files had"
[ "$code" -eq 0 ] || fail "delete exited $code"
grep -q "^2 of 2 files overwritten and deleted\.$" <<<"$out" || fail "the count is wrong"
grep -qi "disk full" <<<"$out" && fail "the holes were filled until the disk was full"
[ -z "$(ls -A "$mnt" | grep -v '^lost+found$')" ] || fail "files left: $(ls -A "$mnt")"
umount "$mnt"

left=$(( $(count "$one") + $(count "$three") ))
echo "markers left: $left of 266"
[ "$left" -eq 0 ] || fail "$left markers of the sparse files are left on the image"
[ "$status" -eq 0 ] && echo "PASS: sparse files overwritten where they hold data, holes left alone"
exit "$status"
