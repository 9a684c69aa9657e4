#!/usr/bin/env bash
# `crds-cli delete --yes -r` on a tree, side by side in one run with `rm -r` (no
# overwrite), `rm -r` plus `sync` (no overwrite, but on the disk: the floor) and
# `find -type f -exec shred -u -n 1 {} +`: FOLDERS folders of
# FILES_PER files of FILE_KIB KiB, made afresh (and synced) before every command. Prints
# each time, its ratio to the shred run, crds's peak memory (/usr/bin/time -v) and the
# most descriptors crds held open at once (every folder of the tree stays open from the
# walk to the delete: this is what that costs).
#
# Usage: bench/delete_tree_bench.sh [BUILD_BIN_DIR]   (default: build/bin)
#   FOLDERS=500 FILES_PER=10 FILE_KIB=4 BENCH_DIR=/var/tmp
set -euo pipefail

bin_dir=${1:-${CRDS_BIN_DIR:-build/bin}}
cli="$bin_dir/crds-cli"
folders=${FOLDERS:-500}
per=${FILES_PER:-10}
kib=${FILE_KIB:-4}
base=${BENCH_DIR:-/var/tmp}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)"; exit 1; }

work=$(mktemp -d "$base/crds-tree-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

make_tree() {
    rm -rf "$work/t"
    mkdir -p "$work/t"
    for ((d = 0; d < folders; d++)); do
        sub="$work/t/d$((d % 20))/f$d"
        mkdir -p "$sub"
        for ((f = 0; f < per; f++)); do
            head -c $((kib * 1024)) /dev/urandom >"$sub/file$f.bin"
        done
    done
    sync
}

seconds() { # command...
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

make_tree
t_rm=$(seconds rm -r "$work/t")
make_tree
t_rmsync=$(seconds bash -c "rm -r '$work/t' && sync")
make_tree
t_shred=$(seconds bash -c "find '$work/t' -type f -exec shred -u -n 1 {} +")
make_tree
/usr/bin/time -v -o "$work/time" "$cli" delete --yes -r "$work/t" >/dev/null &
pid=$!
most=0
while kill -0 "$pid" 2>/dev/null; do
    child=$(pgrep -P "$pid" crds-cli || true)
    for p in $pid $child; do
        n=$(ls /proc/"$p"/fd 2>/dev/null | wc -l) || n=0  # the process may be gone
        [ "$n" -gt "$most" ] && most=$n
    done
    sleep 0.05
done
wait "$pid" || true
t_crds=$(awk -F': ' '/Elapsed \(wall clock\)/ {split($2, a, ":"); print a[1] * 60 + a[2]}' "$work/time")
peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")

files=$((folders * per))
printf '%d files of %d KiB in %d folders\n' "$files" "$kib" "$folders"
printf '%-28s %8.2f s  %5.2fx shred\n' "rm -r" "$t_rm" "$(echo "$t_rm / $t_shred" | bc -l)"
printf '%-28s %8.2f s  %5.2fx shred\n' "rm -r + sync" "$t_rmsync" "$(echo "$t_rmsync / $t_shred" | bc -l)"
printf '%-28s %8.2f s  %5.2fx shred\n' "shred -u -n 1 (find)" "$t_shred" 1
printf '%-28s %8.2f s  %5.2fx shred\n' "crds-cli delete -r" "$t_crds" "$(echo "$t_crds / $t_shred" | bc -l)"
printf 'crds-cli delete -r / (rm -r + sync): %.2f\n' "$(echo "$t_crds / $t_rmsync" | bc -l)"
printf 'crds-cli peak memory %d KiB, at most %d descriptors open\n' "$peak" "$most"
