#!/usr/bin/env bash
# Big files, where the scrambled container cannot serve, on an ext4 file system in a
# loop image (so that the raw device can be searched afterwards):
#   (a) one file above 2 GiB (BIG_MIB, default 2200 MiB), made here with a content marker
#       in every 4 KiB block, destroyed by `crds-cli delete --yes`; the markers left on
#       the raw image are counted;
#   (b) two files of STREAM_MIB MiB (default 1024), made the same way, one destroyed by
#       `shred -n 1 -u` and the other by `crds-cli delete --yes` (the streamed path),
#       in the same run, caches dropped before each; wall time and peak memory from
#       `/usr/bin/time -v`, and the markers left of each.
# Prints a table and whether crds stays within 1.5 times shred's time and under 64 MiB.
#
# Usage: bench/big_file_bench.sh [BUILD_BIN_DIR]   (default: build/bin)
#   BIG_MIB=2200 STREAM_MIB=1024 RUNS=1 BENCH_DIR=/var/tmp
# Needs root (loop device, dropping caches) and about BIG_MIB + 2 x STREAM_MIB of free
# space under BENCH_DIR. With RUNS above 1, (b) is repeated on fresh files, the two
# commands taking turns, and the best time of each counts.
set -euo pipefail

bin_dir=${1:-${CRDS_BIN_DIR:-build/bin}}
cli=$(realpath "$bin_dir/crds-cli")
big_mib=${BIG_MIB:-2200}
stream_mib=${STREAM_MIB:-1024}
runs=${RUNS:-1}
[ -x "$cli" ] || { echo "crds-cli not found at $bin_dir (build it first)" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root for the loop image and dropping caches" >&2; exit 1; }
for tool in mkfs.ext4 shred perl /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/crds-big-bench.XXXXXX")
image=$work/fs.img
mnt=$work/mnt
mkdir "$mnt"
cleanup() {
    umount "$mnt" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

truncate -s $((big_mib + 2 * stream_mib + 512))M "$image"
mkfs.ext4 -q -F -m 0 -E lazy_itable_init=0,lazy_journal_init=0 "$image"
mount -o loop "$image" "$mnt"

marked_file() {  # path MiB marker
    perl -e '
        my ($marker, $left) = @ARGV;
        open(my $random, "<:raw", "/dev/urandom") or die;
        binmode STDOUT;
        while ($left > 0) {
            read($random, my $bytes, 4096 - length($marker)) or die;
            my $block = substr($marker . $bytes, 0, $left < 4096 ? $left : 4096);
            print $block;
            $left -= length($block);
        }' "$3" $(($2 * 1024 * 1024)) >"$1"
}
tag=$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')
count() {  # marker: occurrences on the raw image, the file system unmounted
    umount "$mnt"
    { grep -a -o -F -- "$1" "$image" || true; } | wc -l
    mount -o loop "$image" "$mnt"
}
fresh() {  # drop the page cache, so that no command finds the other's data cached
    sync
    echo 3 >/proc/sys/vm/drop_caches
}
# timed LABEL COMMAND...: runs it under /usr/bin/time -v; sets secs and kib.
timed() {
    local label=$1 log=$work/time.log
    shift
    fresh
    /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$work/$label.err" ||
        { echo "$label failed:"; cat "$work/$label.err" "$log"; exit 1; }
    secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {
        n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$log")
    kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
}

echo "(a) one file of $big_mib MiB, ext4 in a loop image"
marker="CRDSBIG${tag}"
marked_file "$mnt/film.mkv" "$big_mib" "$marker"
before=$(count "$marker")
timed big "$cli" delete --yes "$mnt/film.mkv"
big_secs=$secs big_kib=$kib
after=$(count "$marker")
printf '    crds-cli delete: %.1f s, peak %d MiB; markers on the raw image: %d before, %d after\n' \
    "$big_secs" $((big_kib / 1024)) "$before" "$after"

echo "(b) $stream_mib MiB: shred -n 1 -u and crds-cli delete (streamed), best of $runs"
best_shred="" best_crds="" shred_kib=0 crds_kib=0 shred_left=0 crds_left=0
for run in $(seq 1 "$runs"); do
    marked_file "$mnt/a.bin" "$stream_mib" "CRDSSHRED${tag}"
    marked_file "$mnt/b.bin" "$stream_mib" "CRDSSTREAM${tag}"
    order="shred crds"
    [ $((run % 2)) -eq 0 ] && order="crds shred"
    for who in $order; do
        if [ "$who" = shred ]; then
            timed shred shred -n 1 -u "$mnt/a.bin"
            if [ -z "$best_shred" ] || awk "BEGIN {exit !($secs < $best_shred)}"; then best_shred=$secs; fi
            [ "$kib" -gt "$shred_kib" ] && shred_kib=$kib
        else
            timed crds "$cli" delete --yes "$mnt/b.bin"
            if [ -z "$best_crds" ] || awk "BEGIN {exit !($secs < $best_crds)}"; then best_crds=$secs; fi
            [ "$kib" -gt "$crds_kib" ] && crds_kib=$kib
        fi
    done
done
shred_left=$(count "CRDSSHRED${tag}")
crds_left=$(count "CRDSSTREAM${tag}")

ratio=$(awk "BEGIN {printf \"%.2f\", $best_crds / $best_shred}")
echo
echo "| $stream_mib MiB file | time | × shred | peak memory | markers left |"
echo "|---|---:|---:|---:|---:|"
printf '| `shred -n 1 -u` | %.2f s | 1.00 | %d MiB | %d |\n' "$best_shred" $((shred_kib / 1024)) "$shred_left"
printf '| `crds-cli delete --yes` (streamed) | %.2f s | %s | %d MiB | %d |\n' "$best_crds" "$ratio" \
    $((crds_kib / 1024)) "$crds_left"
echo
status=0
awk "BEGIN {exit !($ratio <= 1.5)}" && echo "time: within 1.5 x shred" ||
    { echo "time: ABOVE 1.5 x shred"; status=1; }
[ "$crds_kib" -lt $((64 * 1024)) ] && [ "$big_kib" -lt $((64 * 1024)) ] &&
    echo "memory: under 64 MiB" || { echo "memory: ABOVE 64 MiB"; status=1; }
[ "$after" -eq 0 ] && [ "$crds_left" -eq 0 ] && echo "content: no marker left by crds" ||
    { echo "content: MARKERS LEFT by crds"; status=1; }
exit "$status"
