#!/usr/bin/env bash
# A disk that fails in the middle of a run: xfs is shut down (as it shuts itself down on
# an I/O error) while `crds-cli delete -j 8` destroys 300 marked files, and is mounted
# again, which replays what its log had kept. What the run said must hold on the disk:
# - every file it did not name on stderr is gone, and none of its markers is left on
#   the raw image;
# - every file still there, under its old name or its scrambled one, was named as
#   "not deleted";
# - every file some of whose markers are left was named.
#
# Usage: io_errors.sh PATH-TO-crds-cli
# Needs root, loop devices, mkfs.xfs and xfs_io; exits 77 (skipped) where they are missing.
set -euo pipefail

cli=${1:?usage: io_errors.sh PATH-TO-crds-cli}
. "$(dirname "$0")/loop_image.sh"
need xfs_io

make_image 300M mkfs.xfs -q -f
files=300
tag=$(new_marker "")
dir=$mnt/d
mkdir "$dir"
# f000 .. f299, 64 KiB each, the file's own marker at the start of every 4 KiB block.
perl -e '
    my ($dir, $tag, $files) = @ARGV;
    open(my $random, "<:raw", "/dev/urandom") or die "no /dev/urandom";
    for my $i (0 .. $files - 1) {
        my $name = sprintf("f%03d", $i);
        my $marker = "${tag}F${name}";
        open(my $out, ">:raw", "$dir/$name") or die "cannot write $name";
        for (1 .. 16) {
            read($random, my $bytes, 4096 - length($marker)) or die "short read";
            print $out $marker . $bytes;
        }
        close($out) or die "cannot write $name";
    }' "$dir" "$tag" "$files"
remount
[ "$(count "${tag}Ff000")" -gt 0 ] || { echo "FAIL: the markers never reached the image"; exit 1; }

names=()
for ((i = 0; i < files; i++)); do names+=("$(printf 'f%03d' "$i")"); done
# The scrambled name of each file, as the run gives it.
mapfile -t scrambled < <("$cli" name "${names[@]}")
[ "${#scrambled[@]}" -eq "$files" ] || { echo "FAIL: crds-cli name gave ${#scrambled[@]} names"; exit 1; }

paths=()
for name in "${names[@]}"; do paths+=("$dir/$name"); done
"$cli" delete --yes -j 8 "${paths[@]}" >"$work/out" 2>"$work/err" &
run=$!
# The disk fails once the run has destroyed a tenth of the files.
shut=no
while kill -0 "$run" 2>/dev/null; do
    left=$(find "$dir" -maxdepth 1 -name 'f[0-9][0-9][0-9]' | wc -l)
    if [ "$left" -le $((files - files / 10)) ]; then
        xfs_io -x -c shutdown "$mnt"
        shut=yes
        break
    fi
    sleep 0.005
done
code=0
wait "$run" || code=$?
[ "$shut" = yes ] || skip "the run ended before the disk could be failed"
cat "$work/out"
head -n 5 "$work/err"
echo "... $(wc -l <"$work/err") line(s) on stderr"
[ "$code" -eq 1 ] || fail "delete exited $code"

umount "$mnt"
# What the log kept comes back now.
mount -o loop "$image" "$mnt"
declare -A file_of
for ((i = 0; i < files; i++)); do
    file_of[${names[i]}]=${names[i]}
    file_of[${scrambled[i]}]=${names[i]}
done
named() { grep -q -F -- "crds-cli: $dir/$1: " "$work/err"; }
left=0
for entry in "$dir"/* "$dir"/.[!.]*; do
    [ -e "$entry" ] || continue
    base=${entry##*/}
    name=${file_of[$base]:-}
    if [ -z "$name" ]; then
        fail "an entry the run did not make: $base"
        continue
    fi
    left=$((left + 1))
    grep -q -F -- "crds-cli: $dir/$name: not deleted" "$work/err" ||
        fail "$name is still there (as $base) but was not named as not deleted"
done
destroyed=$((files - $(grep -c -F -- "crds-cli: $dir/f" "$work/err" || true)))
echo "$left file(s) still there after the remount; $destroyed reported destroyed"
umount "$mnt"

marked=0
while read -r found marker; do
    name=${marker#"${tag}F"}
    marked=$((marked + 1))
    named "$name" || fail "$found marker(s) of $name left on the image, yet it was not named"
done < <({ grep -a -o -E -- "${tag}Ff[0-9]{3}" "$image" || true; } | sort | uniq -c)
echo "$marked file(s) left markers on the image"
[ "$status" -eq 0 ] && echo "PASS: what the run reported holds after the disk failed"
exit "$status"
