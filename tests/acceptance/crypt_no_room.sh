#!/usr/bin/env bash
# crds-cli crypt in place on a small ext4 disk that has no room left for the recovery
# copy: scrambling (status 12) and unscrambling (status 22) are refused with a message
# that names the room needed, the file stays byte for byte as it was and nothing is
# left beside it; a destination on another disk still works.
#
# Usage: crypt_no_room.sh PATH-TO-crds-cli
# Needs root, loop devices and mkfs.ext4; exits 77 (skipped) where they are missing.
set -euo pipefail

cli=${1:?usage: crypt_no_room.sh PATH-TO-crds-cli}
skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    exit 1
}

[ "$(id -u)" -eq 0 ] || skip "needs root to mount a loop device"
for tool in mkfs.ext4 mount umount mountpoint df; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/crds-acceptance.XXXXXX")
mnt=$work/mnt
mkdir "$mnt"
cleanup() {
    umount "$mnt" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

truncate -s 8M "$work/fs.img"
mkfs.ext4 -q -F -m 0 "$work/fs.img" >/dev/null 2>&1 || skip "mkfs.ext4 failed"
mount -o loop "$work/fs.img" "$mnt" 2>/dev/null || skip "cannot mount a loop device here"
mountpoint -q "$mnt" || fail "the image is not mounted"

free=$(df --output=avail -B1 "$mnt" | tail -n 1 | tr -d ' ')
# Three fifths of the free space: the file fits, a second copy of it does not.
size=$((free * 3 / 5))
head -c "$size" /dev/urandom >"$work/plain"
"$cli" crypt "$work/plain" "$work/container" || fail "cannot make the container"

for kind in plain container; do
    status=$([ "$kind" = plain ] && echo 12 || echo 22)
    rm -f "$mnt/file.bin"
    cp "$work/$kind" "$mnt/file.bin"
    sync
    set +e
    "$cli" crypt "$mnt/file.bin" 2>"$work/err"
    code=$?
    set -e
    [ "$code" -eq "$status" ] || fail "$kind: exit $code, not $status: $(cat "$work/err")"
    grep -Eqx "File error: Not enough free space for a safe copy \(needs [0-9]+\.[0-9] MiB\): $mnt/file.bin \(Error $status\)" \
        "$work/err" || fail "$kind: unexpected message: $(cat "$work/err")"
    cmp -s "$mnt/file.bin" "$work/$kind" || fail "$kind: the file was changed"
    [ "$(ls -A "$mnt" | grep -v '^lost+found$' | grep -vc '^file\.bin$')" -eq 0 ] ||
        fail "$kind: something was left beside the file: $(ls -A "$mnt")"
    echo "$kind: refused: $(cat "$work/err")"

    # Elsewhere it still works.
    rm -f "$work/out"
    "$cli" crypt "$mnt/file.bin" "$work/out" || fail "$kind: crypt to another disk failed"
done
cmp -s "$work/out" "$work/plain" || fail "the container written elsewhere is not the plain file"
echo "refused in place for want of room, written elsewhere"
