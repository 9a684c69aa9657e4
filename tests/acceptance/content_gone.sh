#!/usr/bin/env bash
# Proof that content is gone: files of several sizes, each filled with a marker of its
# own, are written to a fresh ext4 image and reach its disk blocks; crds-cli delete runs
# on them after a remount; then the raw image, journal included, is searched. Not one
# marker may be left. How often the old file names are still found is printed (the
# ext4 journal keeps directory blocks, names included, whatever tool deleted them).
#
# Usage: content_gone.sh PATH-TO-crds-cli
# Needs root, loop devices and mkfs.ext4; exits 77 (skipped) where they are missing.
set -euo pipefail

cli=${1:?usage: content_gone.sh PATH-TO-crds-cli}
skip() {
    echo "SKIPPED: $*"
    exit 77
}

[ "$(id -u)" -eq 0 ] || skip "needs root to mount a loop device"
for tool in mkfs.ext4 mount umount losetup grep base64; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/crds-acceptance.XXXXXX")
# Records of runs go to the test's own folder, never the user's.
export XDG_STATE_HOME="$work/state"
image=$work/fs.img
mnt=$work/mnt
mkdir "$mnt"
cleanup() {
    umount "$mnt" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

truncate -s 16M "$image"
mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$image" >/dev/null 2>&1 ||
    skip "mkfs.ext4 failed"
mount -o loop "$image" "$mnt" 2>/dev/null || skip "cannot mount a loop device here"

tag=$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')
# name size compressible
samples=("small 100 no" "medium 10000 no" "large 1048576 no" "plain 300000 yes")
names=()
markers=()
set +o pipefail # `head` ends each generator early, on purpose
for sample in "${samples[@]}"; do
    read -r label size compressible <<<"$sample"
    marker="CRDSMARK${tag}${label}"
    name="secret-${tag}-${label}.txt"
    if [ "$compressible" = yes ]; then
        # One short line again and again: the coder shrinks it to a fraction.
        yes "$marker" | head -c "$size" >"$mnt/$name"
    else
        # The marker in front of every line of random text: hardly compressible.
        head -c "$size" /dev/urandom | base64 -w 64 | sed "s/^/$marker /" |
            head -c "$size" >"$mnt/$name"
    fi
    names+=("$name")
    markers+=("$marker")
done
set -o pipefail
sync
umount "$mnt"

count() { { grep -a -o -F -- "$1" "$image" || true; } | wc -l; }

# The markers must be on the disk before the run, or the search below proves nothing.
for marker in "${markers[@]}"; do
    [ "$(count "$marker")" -gt 0 ] || { echo "FAIL: $marker never reached the image"; exit 1; }
done

mount -o loop "$image" "$mnt"
paths=()
for name in "${names[@]}"; do paths+=("$mnt/$name"); done
"$cli" delete --yes "${paths[@]}"
left=$(find "$mnt" -mindepth 1 -not -name lost+found -not -path "$mnt/lost+found/*" | wc -l)
umount "$mnt"

status=0
[ "$left" -eq 0 ] || { echo "FAIL: $left entries left in the file system"; status=1; }
for i in "${!markers[@]}"; do
    found=$(count "${markers[$i]}")
    names_found=$(count "${names[$i]}")
    printf '%-8s content marker: %d occurrence(s); old name: %d occurrence(s)\n' \
        "${samples[$i]%% *}" "$found" "$names_found"
    [ "$found" -eq 0 ] || status=1
done
[ "$status" -eq 0 ] && echo "PASS: no content marker left in the raw image" ||
    echo "FAIL: content left in the raw image"
exit "$status"
