# Shared by the acceptance scripts that work on a file system in a loop image: the skip
# rule (exit 77 without root, loop devices or the file system's tools), the image and
# its mount (removed on exit), files full of content markers, and the count of a marker
# on the raw image. Source it; it sets $work, $image and $mnt.

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    status=1
}
status=0

# need TOOL...: skips unless every tool is installed.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
    done
}

[ "$(id -u)" -eq 0 ] || skip "needs root to mount a loop device"
need mount umount losetup grep perl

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

# make_image SIZE MKFS [OPTION...]: a fresh file system of SIZE (as truncate takes it),
# mounted on $mnt. Skips where the system cannot make or mount it.
make_image() {
    local size=$1 mkfs=$2
    shift 2
    need "$mkfs"
    truncate -s "$size" "$image"
    "$mkfs" "$@" "$image" >/dev/null 2>&1 || skip "$mkfs failed"
    mount -o loop "$image" "$mnt" 2>/dev/null || skip "cannot mount a loop device here"
}

remount() {
    sync
    umount "$mnt"
    mount -o loop "$image" "$mnt"
}

# marked_file PATH SIZE MARKER: SIZE bytes of random data with MARKER at the start of
# every 4 KiB block, so that every block of the file can be found on the raw image and
# the content cannot be compressed.
marked_file() {
    perl -e '
        my ($marker, $left) = @ARGV;
        open(my $random, "<:raw", "/dev/urandom") or die "no /dev/urandom";
        binmode STDOUT;
        while ($left > 0) {
            read($random, my $bytes, 4096 - length($marker)) or die "short read";
            my $block = substr($marker . $bytes, 0, $left < 4096 ? $left : 4096);
            print $block;
            $left -= length($block);
        }' "$3" "$2" >"$1"
}

# count MARKER: how often MARKER stands on the raw image (the file system unmounted).
count() { { grep -a -o -F -- "$1" "$image" || true; } | wc -l; }

# new_marker LABEL: a marker that no earlier run can have left on the disk.
new_marker() { echo "CRDSMARK$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')$1"; }
