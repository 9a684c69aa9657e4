#!/usr/bin/env bash
# crds-cli delete -r and check -r over a tree with other file systems mounted in it (an
# ext4 loop image and, inside a subfolder, a tmpfs): by default they are walked into, as
# rm -r does, and the summary names each (mount point and type); with --one-file-system
# they are not entered, their files are left whole, and the summary says which were
# left out.
#
# Usage: other_file_systems.sh PATH-TO-crds-cli
# Needs root, loop devices and mkfs.ext4; exits 77 (skipped) where they are missing.
set -euo pipefail

cli=${1:?usage: other_file_systems.sh PATH-TO-crds-cli}
source "$(dirname "$0")/loop_image.sh"
need mkfs.ext4 mountpoint

tree=$work/tree
img=$tree/img
ram=$tree/sub/ram
mkdir -p "$img" "$ram"
cleanup() {
    umount "$ram" 2>/dev/null || true
    umount "$img" 2>/dev/null || true
    rm -rf "$work"
}
truncate -s 16M "$image"
mkfs.ext4 -q "$image" >/dev/null 2>&1 || skip "mkfs.ext4 failed"
mount -o loop "$image" "$img" 2>/dev/null || skip "cannot mount a loop device here"
mount -t tmpfs -o size=4m tmpfs "$ram" 2>/dev/null || skip "cannot mount a tmpfs here"
# Nothing is written into a mount that did not happen.
mountpoint -q "$img" && mountpoint -q "$ram" || skip "the mounts did not take"

for name in a.txt sub/b.txt img/c.txt img/deep/d.txt sub/ram/e.txt; do
    mkdir -p "$(dirname "$tree/$name")"
    echo "content of $name" >"$tree/$name"
done
left() { find "$tree" -type f | sed "s|^$tree/||" | sort | tr '\n' ' '; }

entered="2 other file systems below the folders given were walked into, as rm -r does (--one-file-system leaves them out): $img (ext4), $ram (tmpfs)."
left_out="2 other file systems below the folders given were left out (--one-file-system): $img (ext4), $ram (tmpfs)."

# expect WHAT OUTPUT TEXT: OUTPUT holds the line TEXT.
expect() {
    grep -qxF -- "$3" <<<"$2" || fail "$1: no line \"$3\" in: $2"
}

out=$("$cli" check -r "$tree") || fail "check -r: exit $?"
expect "check -r" "$out" "$entered"
expect "check -r" "$out" "5 of 5 files can be destroyed in place."

out=$("$cli" check -r --one-file-system "$tree") || fail "check -r --one-file-system: exit $?"
expect "check --one-file-system" "$out" "$left_out"
expect "check --one-file-system" "$out" "2 of 2 files can be destroyed in place."
grep -qF "$img/" <<<"$out" && fail "check --one-file-system looked into $img: $out"

code=0
out=$("$cli" delete --yes -r --one-file-system "$tree") || code=$?
[ "$code" -eq 0 ] || fail "delete --one-file-system: exit $code: $out"
expect "delete --one-file-system" "$out" "$left_out"
[ "$(left)" = "img/c.txt img/deep/d.txt sub/ram/e.txt " ] ||
    fail "delete --one-file-system left: $(left)"

code=0
out=$("$cli" delete --yes -r "$tree") || code=$?
[ "$code" -eq 0 ] || fail "delete -r: exit $code: $out"
expect "delete -r" "$out" "$entered"
[ -z "$(left)" ] || fail "delete -r left: $(left)"

# The option belongs to the walk: without --recursive it is refused.
code=0
"$cli" delete --yes --one-file-system "$tree/none" >/dev/null 2>&1 || code=$?
[ "$code" -eq 2 ] || fail "--one-file-system without --recursive: exit $code, not 2"

[ "$status" -eq 0 ] && echo "PASS"
exit "$status"
