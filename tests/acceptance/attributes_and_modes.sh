#!/usr/bin/env bash
# Proof on a raw ext4 image that what a file carries besides its content goes too, and
# that a file its owner may not read is overwritten, not only deleted:
# - a file with extended attributes (where a download came from: user.xdg.origin.url,
#   one short value kept in the inode, one long value in a block of its own);
# - files at mode 000 and 200, deleted by their owner, an ordinary user.
# Each holds markers of its own; after crds-cli delete the raw image is searched. Not
# one marker may be left. The image has no journal: a journal keeps copies of inodes
# (attributes included) written before the run, which no tool can reach; README says so.
#
# Usage: attributes_and_modes.sh PATH-TO-crds-cli
# Needs root, loop devices, mkfs.ext4, python3 and setpriv; exits 77 (skipped) where
# they are missing.
set -euo pipefail

cli=${1:?usage: attributes_and_modes.sh PATH-TO-crds-cli}
skip() {
    echo "SKIPPED: $*"
    exit 77
}

[ "$(id -u)" -eq 0 ] || skip "needs root to mount a loop device"
for tool in mkfs.ext4 mount umount losetup grep python3 setpriv; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/crds-acceptance.XXXXXX")
# Records of runs go to the test's own folder, never the user's.
export XDG_STATE_HOME="$work/state"
chmod 755 "$work"
image=$work/fs.img
mnt=$work/mnt
mkdir "$mnt"
cleanup() {
    umount "$mnt" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

truncate -s 16M "$image"
mkfs.ext4 -q -F -b 4096 -O ^has_journal -I 256 -E lazy_itable_init=0 "$image" >/dev/null 2>&1 ||
    skip "mkfs.ext4 failed"
mount -o loop,user_xattr "$image" "$mnt" 2>/dev/null || skip "cannot mount a loop device here"

# The program as the ordinary user can run it (the build tree may be closed to them).
cp "$cli" "$work/crds-cli"
chmod 755 "$work/crds-cli"
nobody=65534

tag=$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')
dir=$mnt/home
mkdir "$dir"
content() { # marker size
    head -c "$2" /dev/urandom | base64 -w 64 | sed "s/^/$1 /" | head -c "$2"
}
set +o pipefail # `head` ends each generator early, on purpose
content "CRDSXATTRBODY$tag" 20000 >"$dir/download.zip"
content "CRDSMODE000$tag" 30000 >"$dir/mode000.txt"
content "CRDSMODE200$tag" 30000 >"$dir/mode200.txt"
set -o pipefail
python3 - "$dir/download.zip" "$tag" <<'PY'
import os, sys
path, tag = sys.argv[1], sys.argv[2]
os.setxattr(path, "user.xdg.origin.url", f"https://downloads.example/CRDSURL{tag}/file.zip".encode())
os.setxattr(path, "user.xdg.referrer.url", (f"CRDSLONGATTR{tag} " * 100).encode())
PY
chown -R "$nobody:$nobody" "$dir"
chmod 000 "$dir/mode000.txt"
chmod 200 "$dir/mode200.txt"
sync
umount "$mnt"

markers=("CRDSXATTRBODY$tag" "CRDSURL$tag" "CRDSLONGATTR$tag" "CRDSMODE000$tag" "CRDSMODE200$tag")
count() { { grep -a -o -F -- "$1" "$image" || true; } | wc -l; }
for marker in "${markers[@]}"; do
    [ "$(count "$marker")" -gt 0 ] || { echo "FAIL: $marker never reached the image"; exit 1; }
done

mount -o loop,user_xattr "$image" "$mnt"
status=0
setpriv --reuid="$nobody" --regid="$nobody" --clear-groups \
    "$work/crds-cli" delete --yes "$dir/download.zip" "$dir/mode000.txt" "$dir/mode200.txt" ||
    { echo "FAIL: crds-cli delete exited $?"; status=1; }
left=$(find "$dir" -mindepth 1 | wc -l)
umount "$mnt"

[ "$left" -eq 0 ] || { echo "FAIL: $left entries left in the folder"; status=1; }
for marker in "${markers[@]}"; do
    found=$(count "$marker")
    printf '%-28s %d occurrence(s)\n' "$marker" "$found"
    [ "$found" -eq 0 ] || status=1
done
[ "$status" -eq 0 ] && echo "PASS: no content or attribute marker left in the raw image" ||
    echo "FAIL: content left in the raw image"
exit "$status"
