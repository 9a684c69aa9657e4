#!/usr/bin/env bash
# Proof that `crds-cli wipe-free` destroys what deleted files left in the free space, on
# real file systems in loop images, the raw image searched for content markers:
#   ext4 and xfs: a file removed by plain `rm` is still on the device; after wipe-free
#     no marker is left, no fill file is left, and the free space is what it was;
#   btrfs: a file destroyed by `crds-cli delete` keeps its old blocks (copy-on-write);
#     the run offers the wipe with a command, and after that command no marker is left;
#   Ctrl-C (SIGINT) in the middle, then SIGTERM and SIGHUP: the fill is removed, the
#     free space is back;
#   SIGKILL in the middle: the working folder stays, and the next run removes it
#     first, says so, and wipes;
#   not root, on ext4 with blocks kept for root: exit 1, and the summary says so.
#
# Usage: wipe_free.sh PATH-TO-crds-cli [CASE...]   (cases: ext4 xfs btrfs sigint sigkill
# notroot; default all)
# Needs root, loop devices and the mkfs tools; exits 77 (skipped) where they are missing.
set -euo pipefail

cli=${1:?usage: wipe_free.sh PATH-TO-crds-cli [CASE...]}
shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(ext4 xfs btrfs sigint sigkill notroot)
skip() {
    echo "SKIPPED: $*"
    exit 77
}

[ "$(id -u)" -eq 0 ] || skip "needs root to mount a loop device"
for tool in mkfs.ext4 mount umount losetup grep base64 df setpriv findmnt; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/crds-wipe-free.XXXXXX")
# Records of runs go to the test's own folder, never the user's.
export XDG_STATE_HOME="$work/state"
chmod 755 "$work"
image=$work/fs.img
# A blank in the name: the mount table escapes it, and the summary must still name it.
mnt="$work/mnt point"
mkdir "$mnt"
cleanup() {
    umount "$mnt" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL ($current): $*"
    failures=$((failures + 1))
}

# make_fs TYPE SIZE_MIB [mkfs options...]: a fresh file system mounted at $mnt.
make_fs() {
    local type=$1 size=$2
    shift 2
    umount "$mnt" 2>/dev/null || true
    rm -f "$image"
    truncate -s "${size}M" "$image"
    case "$type" in
        ext4) mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$@" "$image" ;;
        xfs) mkfs.xfs -q -f "$@" "$image" ;;
        btrfs) mkfs.btrfs -q -f "$@" "$image" ;;
    esac >/dev/null 2>&1 || return 1
    mount -o loop "$image" "$mnt" 2>/dev/null
}

remount() {
    umount "$mnt"
    mount -o loop "$image" "$mnt"
}

available() {
    sync -f "$mnt"
    df -B1 --output=avail "$mnt" | tail -1 | tr -d ' '
}

# free_space_back BEFORE: whether the free space comes back to BEFORE bytes. xfs frees
# the blocks of removed files in the background, so it is given a while to.
free_space_back() {
    local i
    for i in $(seq 120); do
        [ "$(available)" -eq "$1" ] && return 0
        sleep 0.5
    done
    return 1
}

count() { { grep -a -o -F -- "$1" "$image" || true; } | wc -l; }

# write_marked NAME SIZE: random text, the marker in front of every line; prints the marker.
# Made aside and copied in whole: written straight from the pipe, the file's first bytes
# can arrive in a write of a few dozen, and a btrfs commit that catches the file that
# small stores it inline in the metadata, where a fill of the free data space never goes.
write_marked() {
    local marker
    marker="CRDSWIPE$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')"
    set +o pipefail # `head` ends the generator early, on purpose
    head -c "$2" /dev/urandom | base64 -w 64 | sed "s/^/$marker /" | head -c "$2" >"$work/marked"
    set -o pipefail
    cp "$work/marked" "$mnt/$1"
    rm "$work/marked"
    echo "$marker"
}

leftovers() { find "$mnt" -maxdepth 1 -name '.crds-wipe-free-*' | wc -l; }

# wipe_and_check [FREE]: runs wipe-free on $mnt; exit 0, nothing left, the free space as
# it was (or FREE bytes).
wipe_and_check() {
    local before=${1:-} code=0
    [ -n "$before" ] || before=$(available)
    "$cli" wipe-free --yes "$mnt" >"$work/out.txt" 2>"$work/err.txt" || code=$?
    [ "$code" -eq 0 ] || fail "exit $code: $(cat "$work/out.txt" "$work/err.txt")"
    [ "$(leftovers)" -eq 0 ] || fail "a working folder is left"
    free_space_back "$before" || fail "free space $(available) bytes, $before before"
    grep -qF " of free space on $(findmnt -n -o FSTYPE --target "$mnt") at $mnt in " "$work/out.txt" ||
        fail "the summary does not name the file system: $(cat "$work/out.txt")"
    echo "  $(grep '^Overwrote' "$work/out.txt")"
}

# A file removed by `rm`, then wipe-free; no marker may be left.
case_removed_by_rm() {
    local type=$1 size=$2 marker
    make_fs "$type" "$size" || skip "mkfs.$type failed or cannot mount $type here"
    marker=$(write_marked "secret.txt" $((4 * 1048576)))
    remount
    rm "$mnt/secret.txt"
    remount
    [ "$(count "$marker")" -gt 0 ] || fail "the marker never reached the image"
    echo "  after rm: $(count "$marker") marker(s) on the device"
    wipe_and_check
    umount "$mnt"
    local found
    found=$(count "$marker")
    echo "  after wipe-free: $found marker(s)"
    [ "$found" -eq 0 ] || fail "$found marker(s) left"
}

# btrfs_data_count MARKER: the markers on the btrfs image outside its metadata and
# system chunks. Now and then btrfs keeps a few kilobytes of a file in its metadata
# area (two copies, one per stripe); a fill of the free data space never reaches that,
# as README says, so markers there are reported, not counted.
btrfs_data_count() {
    local ranges="$work/metadata-ranges"
    if ! btrfs inspect-internal dump-tree -t chunk "$image" 2>/dev/null | awk '
        /length [0-9]+ owner / {
            for (i = 1; i <= NF; i++) { if ($i == "length") len = $(i + 1); if ($i == "type") type = $(i + 1) }
            meta = (type ~ /METADATA|SYSTEM/)
        }
        /stripe [0-9]+ devid [0-9]+ offset / {
            if (meta) for (i = 1; i <= NF; i++) if ($i == "offset") print $(i + 1), $(i + 1) + len
        }' >"$ranges"; then
        count "$1"
        return
    fi
    { grep -a -b -o -F -- "$1" "$image" || true; } | cut -d: -f1 | awk -v ranges="$ranges" '
        BEGIN { while ((getline line < ranges) > 0) { split(line, r, " "); lo[++n] = r[1]; hi[n] = r[2] } }
        { inside = 0; for (k = 1; k <= n; k++) if ($1 >= lo[k] && $1 < hi[k]) inside = 1; if (!inside) data++ }
        END { print data + 0 }'
}

case_btrfs() {
    command -v mkfs.btrfs >/dev/null 2>&1 || skip "mkfs.btrfs is not installed"
    make_fs btrfs 128 || skip "cannot make or mount btrfs here"
    local marker found
    marker=$(write_marked "secret.txt" $((4 * 1048576)))
    remount
    "$cli" delete --yes "$mnt/secret.txt" >"$work/delete.txt" 2>/dev/null || true
    remount
    echo "  after crds-cli delete: $(count "$marker") marker(s) on the device"
    [ "$(count "$marker")" -gt 0 ] || echo "  (copy-on-write kept nothing this time)"
    # The run names the file system and gives the command; run it as a user would paste
    # it (the mount point has a blank: the command must carry its quotes).
    grep -qF "The file system btrfs at $mnt kept the old content of these files" "$work/delete.txt" ||
        fail "crds-cli delete did not offer the wipe: $(cat "$work/delete.txt")"
    local command
    command=$(grep '^crds-cli wipe-free ' "$work/delete.txt" || true)
    [ -n "$command" ] || fail "crds-cli delete gave no wipe-free command"
    local before code=0
    before=$(available)
    eval "\"\$cli\" wipe-free --yes ${command#crds-cli wipe-free }" >"$work/out.txt" 2>&1 || code=$?
    [ "$code" -eq 0 ] || fail "the offered command ($command) exited $code: $(cat "$work/out.txt")"
    [ "$(leftovers)" -eq 0 ] || fail "a working folder is left"
    free_space_back "$before" || fail "the free space did not come back"
    echo "  $command: $(grep '^Overwrote' "$work/out.txt")"
    umount "$mnt"
    found=$(count "$marker")
    local inData
    inData=$(btrfs_data_count "$marker")
    echo "  after wipe-free: $found marker(s), $((found - inData)) of them in the metadata area"
    [ "$inData" -eq 0 ] || fail "$inData marker(s) left in the data area"
}

# start_wipe: wipe-free in the background, returned once its first fill file exists.
start_wipe() {
    "$cli" wipe-free --yes "$mnt" >"$work/out.txt" 2>"$work/err.txt" &
    pid=$!
    local tries=0
    until compgen -G "$mnt/.crds-wipe-free-*/fill-*" >/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -lt 2000 ] || { fail "no fill file appeared"; return 1; }
        kill -0 "$pid" 2>/dev/null || { fail "wipe-free ended before it could be stopped"; return 1; }
        sleep 0.005
    done
}

case_sigint() {
    make_fs ext4 512 || skip "cannot make or mount ext4 here"
    local before code=0
    before=$(available)
    start_wipe || return 0
    # More signals while the fill is being removed do not end the run there: a full
    # disk must never be left behind.
    kill -INT "$pid"
    kill -TERM "$pid" 2>/dev/null || true
    kill -HUP "$pid" 2>/dev/null || true
    wait "$pid" || code=$?
    [ "$code" -eq 1 ] || fail "exit $code after SIGINT, not 1"
    grep -q '^Stopped: overwrote ' "$work/out.txt" || fail "no 'Stopped:' summary: $(cat "$work/out.txt")"
    grep -q 'The fill was removed.' "$work/out.txt" || fail "the summary does not say the fill was removed"
    [ "$(leftovers)" -eq 0 ] || fail "a working folder is left after SIGINT"
    free_space_back "$before" || fail "the free space did not come back after SIGINT"
    echo "  $(head -1 "$work/out.txt")"
}

case_sigkill() {
    make_fs ext4 512 || skip "cannot make or mount ext4 here"
    local before
    before=$(available)
    start_wipe || return 0
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    [ "$(leftovers)" -eq 1 ] || fail "the killed run left no working folder to find"
    local left
    left=$(find "$mnt" -maxdepth 1 -name '.crds-wipe-free-*')
    wipe_and_check "$before"
    grep -qF "Removed the working folder of an earlier wipe that did not finish: $left" \
        "$work/out.txt" || fail "the next run did not say it removed $left"
}

case_notroot() {
    make_fs ext4 64 -m 5 || skip "cannot make or mount ext4 here"
    mkdir "$mnt/user"
    chown 65534:65534 "$mnt/user"
    local code=0
    setpriv --reuid=65534 --regid=65534 --clear-groups \
        "$cli" wipe-free --yes "$mnt/user" >"$work/out.txt" 2>"$work/err.txt" || code=$?
    [ "$code" -eq 1 ] || fail "exit $code as nobody with blocks kept for root, not 1"
    grep -q 'kept free for the administrator was not overwritten (run as root' "$work/out.txt" ||
        fail "the summary does not name the blocks kept for root: $(cat "$work/out.txt")"
    [ "$(find "$mnt/user" -mindepth 1 | wc -l)" -eq 0 ] || fail "the fill was left in $mnt/user"
    echo "  $(head -1 "$work/out.txt")"
}

for current in "${cases[@]}"; do
    echo "$current:"
    case "$current" in
        ext4) case_removed_by_rm ext4 64 ;;
        xfs)
            command -v mkfs.xfs >/dev/null 2>&1 || skip "mkfs.xfs is not installed"
            case_removed_by_rm xfs 300 # the smallest xfs mkfs.xfs makes
            ;;
        btrfs) case_btrfs ;;
        sigint) case_sigint ;;
        sigkill) case_sigkill ;;
        notroot) case_notroot ;;
        *) echo "unknown case $current" >&2; exit 2 ;;
    esac
done
umount "$mnt" 2>/dev/null || true

if [ "$failures" -eq 0 ]; then
    echo "PASS: no marker left after wipe-free, no fill left behind"
    exit 0
fi
echo "FAIL: $failures check(s) failed"
exit 1
