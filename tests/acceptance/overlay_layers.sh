#!/usr/bin/env bash
# An overlay never changes its lower layer: a file that comes from it is copied up when
# written, and deleting it through the overlay only hides it, so its old content stays
# in the lower layer as a whole file, on another file system (often read-only). crds must
# say so and must not offer a wipe of the overlay's free space, which reaches only the
# upper layer. A file that only ever lived in the upper layer is overwritten where it
# lies like any file on the upper file system, and is counted as destroyed.
#
# Usage: overlay_layers.sh PATH-TO-crds-cli
# Needs root, loop devices, mkfs.ext4 and overlayfs; exits 77 (skipped) where they are
# missing.
set -euo pipefail

cli=${1:?usage: overlay_layers.sh PATH-TO-crds-cli}
. "$(dirname "$0")/loop_image.sh"

# $image (64 MiB) holds the lower layer, mounted read-only; $upper the upper layer.
make_image 64M mkfs.ext4 -q
upper=$work/upper.img
lower=$mnt
umnt=$work/umnt
ovl=$work/ovl
mkdir "$umnt" "$ovl"
truncate -s 64M "$upper"
mkfs.ext4 -q "$upper" >/dev/null 2>&1 || skip "mkfs.ext4 failed"
mount -o loop "$upper" "$umnt" || skip "cannot mount a second loop device here"
trap 'umount "$ovl" 2>/dev/null || true; umount "$umnt" 2>/dev/null || true; cleanup' EXIT
mkdir "$umnt/upper" "$umnt/work"

old=$(new_marker lower)
new=$(new_marker upper)
mkdir "$lower/docs"
marked_file "$lower/docs/plan.txt" 303104 "$old"  # 74 blocks
sync
mount -o remount,ro "$lower"
mount -t overlay overlay -o "lowerdir=$lower,upperdir=$umnt/upper,workdir=$umnt/work" "$ovl" \
    2>/dev/null || skip "cannot mount an overlay here"
marked_file "$ovl/docs/draft.txt" 40960 "$new"  # 10 blocks, only ever in the upper layer
sync

code=0
check=$("$cli" check "$ovl/docs/plan.txt" "$ovl/docs/draft.txt") || code=$?
echo "$check"
[ "$code" -eq 1 ] || fail "check exited $code"
grep -q "plan.txt: cannot overwrite in place (overlay: the lower layer keeps the old content" \
    <<<"$check" || fail "check did not name the lower layer's file"
grep -q "draft.txt: overwrite in place$" <<<"$check" || fail "check: the upper layer's file"

code=0
out=$("$cli" delete --yes "$ovl/docs/plan.txt" "$ovl/docs/draft.txt" 2>&1) || code=$?
echo "$out"
[ "$code" -eq 1 ] || fail "delete exited $code, though the lower layer keeps the old content"
grep -q "^1 of 2 files overwritten and deleted" <<<"$out" || fail "the count is wrong"
grep -q "plan.txt: overwritten, but the file system kept its old content elsewhere (overlay: the lower layer keeps the old content" \
    <<<"$out" || fail "delete did not name the lower layer's file"
grep -q "draft.txt" <<<"$out" && fail "the upper layer's file is named as not destroyed"
grep -q "crds-cli wipe-free" <<<"$out" && fail "a wipe that does not reach the lower layer is offered"
grep -qF "$lower/docs/plan.txt" <<<"$out" || fail "delete does not say where the old content stays"
[ -z "$(ls -A "$ovl/docs")" ] || fail "files left: $(ls -A "$ovl/docs")"

# What the offer would have led to: a wipe of the overlay's free space, as before.
"$cli" wipe-free --yes "$ovl" >/dev/null 2>&1 || true
umount "$ovl"
umount "$umnt"
umount "$mnt"

kept=$(count "$old")
gone=$({ grep -a -o -F -- "$new" "$upper" || true; } | wc -l)
copies=$({ grep -a -o -F -- "$old" "$upper" || true; } | wc -l)
echo "lower layer: $kept of 74 markers (as said); upper layer: $gone of 10, copy-up: $copies"
[ "$kept" -eq 74 ] || fail "the lower layer changed: $kept of 74 markers"
[ "$gone" -eq 0 ] || fail "content left of the upper layer's file"
[ "$copies" -eq 0 ] || fail "the copied-up content was left in the upper layer"
[ "$status" -eq 0 ] && echo "PASS: the lower layer named as keeping the old content, upper file destroyed"
exit "$status"
