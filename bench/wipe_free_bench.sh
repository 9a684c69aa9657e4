#!/usr/bin/env bash
# Times `crds-cli wipe-free --yes` against filling the same free space with
# `dd if=/dev/zero bs=8M conv=fsync` (what the disk itself can take: no random bytes
# to make, no halving at the end), side by side in one run, on a fresh file system
# in a loop image with FREE_MIB MiB of free space. The commands take turns RUNS
# times and the best time of each counts (the machine's other work only ever adds
# time). Prints the times, the bytes each wrote, the rate, the ratio and the peak
# memory of crds-cli (from /usr/bin/time -v).
#
# Usage: bench/wipe_free_bench.sh [BUILD_BIN_DIR]   (default: build/bin)
#   FREE_MIB=1024 RUNS=3 FS=ext4 BENCH_DIR=/var/tmp
# Needs root and loop devices. BENCH_DIR must be on a real disk (not tmpfs).
set -euo pipefail

bin_dir=${1:-${CRDS_BIN_DIR:-build/bin}}
cli="$bin_dir/crds-cli"
free_mib=${FREE_MIB:-1024}
runs=${RUNS:-3}
fs_type=${FS:-ext4}
[ -x "$cli" ] || { echo "crds-cli not found at $cli (build it first)" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root to mount a loop image" >&2; exit 1; }
ensure() {  # command package
    command -v "$1" >/dev/null 2>&1 && return 0
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$2" >/dev/null
}
ensure bc bc
ensure /usr/bin/time time
case "$fs_type" in xfs) ensure mkfs.xfs xfsprogs ;; btrfs) ensure mkfs.btrfs btrfs-progs ;; esac

work=$(mktemp -d "${BENCH_DIR:-/var/tmp}/crds-wipe-bench.XXXXXX")
mnt=$work/mnt
mkdir "$mnt"
cleanup() {
    umount "$mnt" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Room for the file system's own records on top of the free space asked for.
truncate -s "$((free_mib + free_mib / 16 + 64))M" "$work/fs.img"
case "$fs_type" in
    ext4) mkfs.ext4 -q -F -m 0 -E lazy_itable_init=0,lazy_journal_init=0 "$work/fs.img" ;;
    xfs) mkfs.xfs -q -f "$work/fs.img" ;;
    btrfs) mkfs.btrfs -q -f "$work/fs.img" ;;
    *) echo "FS must be ext4, xfs or btrfs" >&2; exit 1 ;;
esac
mount -o loop "$work/fs.img" "$mnt"
free_bytes() { df -B1 --output=avail "$mnt" | tail -1 | tr -d ' '; }
echo "free space on $fs_type: $(($(free_bytes) / 1048576)) MiB; $runs run(s), best time counts"

free=$(free_bytes)
best_crds=""
best_dd=""
crds_kib=0
better() { [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" -eq 1 ]; }
for run in $(seq "$runs"); do
    sync
    start=$(date +%s.%N)
    /usr/bin/time -v -o "$work/time.txt" "$cli" wipe-free --yes "$mnt" >"$work/out.txt" 2>/dev/null ||
        { echo "crds-cli wipe-free failed:"; cat "$work/out.txt"; exit 1; }
    end=$(date +%s.%N)
    t_crds=$(echo "$end - $start" | bc)
    kib=$(awk -F': ' '/Maximum resident/ {print $2}' "$work/time.txt")
    [ "$kib" -gt "$crds_kib" ] && crds_kib=$kib
    better "$best_crds" "$t_crds" && best_crds=$t_crds

    sync
    start=$(date +%s.%N)
    dd if=/dev/zero of="$mnt/zero" bs=8M conv=fsync 2>/dev/null || true # ends at "No space"
    rm -f "$mnt/zero"
    sync -f "$mnt"
    end=$(date +%s.%N)
    t_dd=$(echo "$end - $start" | bc)
    better "$best_dd" "$t_dd" && best_dd=$t_dd
    printf 'run %d: crds-cli wipe-free %.2f s, dd %.2f s\n' "$run" "$t_crds" "$t_dd"
done
[ "$(free_bytes)" -ge "$((free - 1048576))" ] || echo "WARNING: free space did not come back"

mib=$(echo "scale=1; $free / 1048576" | bc)
printf '\n%s MiB of free space on %s, best of %d\n' "$mib" "$fs_type" "$runs"
printf '| command | time | rate | x dd | peak memory |\n|---|---:|---:|---:|---:|\n'
printf '| `crds-cli wipe-free --yes` | %.2f s | %.0f MiB/s | %.2f | %d MiB |\n' "$best_crds" \
    "$(echo "$mib / $best_crds" | bc -l)" "$(echo "$best_crds / $best_dd" | bc -l)" \
    "$((crds_kib / 1024))"
printf '| `dd if=/dev/zero bs=8M conv=fsync` | %.2f s | %.0f MiB/s | 1.00 | |\n' "$best_dd" \
    "$(echo "$mib / $best_dd" | bc -l)"
