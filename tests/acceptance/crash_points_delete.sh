#!/usr/bin/env bash
# A delete run killed at every write it makes, and the next `crds-cli resume --yes`
# finishing what it left. For each kind of run (a small file, a container-sized one, a
# sparse one that is streamed, a name with another hard link, several files with -j 2,
# a batch of small files in one folder with the default jobs, sharing their folder's
# flushes)
# the write-side calls are counted first under strace, then the run is killed
# (SIGKILL, injected by strace) at the Nth call of each kind, for every N, on each
# thread. After each kill and the resume: no file left in the folder holds the marker
# unless it still has its listed name and all of its old content (the run never reached
# it), the bystanders are unchanged, and no record is left.
# Usage: crash_points_delete.sh CRDS_CLI (root; exits 77 where root, loop devices or
# strace are missing).
set -u
cli=$1
source "$(dirname "$0")/loop_image.sh"
need strace sha256sum mountpoint
strace -f -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace here"

make_image 64M mkfs.ext4 -q -F
mountpoint -q "$mnt" || skip "the image is not mounted"
export XDG_STATE_HOME=$work/state
records=$XDG_STATE_HOME/crds
# LeakSanitizer cannot run under ptrace: a sanitized build is traced without it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

writes=rename,renameat,renameat2,link,linkat,write,writev,pwrite64,pwritev,pwritev2
writes+=,fsync,fdatasync,unlink,unlinkat,ftruncate,fsetxattr,fremovexattr
status=0
tried=0
fail() {
    echo "FAIL: $*"
    status=1
}

# setup_KIND DIR: makes the run's files in DIR, prints the paths to list, one a line;
# files that are no listed names count as bystanders.
marker=$(new_marker crash)
setup_small() {
    marked_file "$1/small.txt" 6000 "$marker"
    python3 -c "import os, sys; os.setxattr(sys.argv[1], 'user.note', sys.argv[2].encode())" \
        "$1/small.txt" "$marker"
    echo "$1/small.txt"
}
setup_container() {
    marked_file "$1/big.bin" $((600 * 1024)) "$marker"
    echo "$1/big.bin"
}
setup_sparse() {
    truncate -s 3M "$1/sparse.img"
    marked_file "$work/piece" $((256 * 1024)) "$marker"
    dd if="$work/piece" of="$1/sparse.img" bs=64K seek=16 conv=notrunc status=none
    echo "$1/sparse.img"
}
setup_hardlink() {
    marked_file "$1/named.txt" 9000 "$marker"
    ln "$1/named.txt" "$1/other-name.txt"
    echo "$1/named.txt"
}
setup_jobs() {
    for i in 1 2 3 4; do
        marked_file "$1/many$i.txt" $((4096 * i)) "$marker"
        echo "$1/many$i.txt"
    done
}

setup_batch() {
    for i in 1 2 3 4 5 6; do
        marked_file "$1/batch$i.txt" 4096 "$marker"
        echo "$1/batch$i.txt"
    done
}

# run_delete DIR KIND TRACE-OPTION...: delete under strace over DIR's listed files.
run_delete() {
    local dir=$1 kind=$2
    shift 2
    local jobs=(-j 1)
    [ "$(wc -l <"$dir.list")" -gt 1 ] && jobs=(-j 2)
    [ "$kind" = batch ] && jobs=()  # the defaults: all of them under way at once
    mapfile -t listed <"$dir.list"
    # Waited for in the background, so that the shell does not announce each kill.
    strace -f -qq "$@" -- "$cli" delete --yes "${jobs[@]}" "${listed[@]}" \
        >"$work/out.txt" 2>&1 &
    { wait $!; } 2>/dev/null
}

# check DIR LABEL: after the resume, what the folder holds.
check() {
    local dir=$1 label=$2 file name
    for file in "$dir"/*; do
        name=$(basename "$file")
        if grep -qx -- "$file" "$dir.list"; then
            # Never reached: still whole under its listed name.
            [ "$(sha256sum <"$file")" = "$(grep -F " $name" "$dir.sums" | cut -d' ' -f1)  -" ] ||
                fail "$label: $name keeps its name but not all of its content"
        elif grep -qF -- " $name" "$dir.sums"; then
            # A bystander (the other name of a hard link included).
            [ "$(sha256sum <"$file")" = "$(grep -F " $name" "$dir.sums" | cut -d' ' -f1)  -" ] ||
                fail "$label: the bystander $name was changed"
        elif grep -qaF -- "$marker" "$file"; then
            fail "$label: $name is left with its old content"
        fi
    done
    for name in $(cut -d' ' -f2 "$dir.sums"); do
        grep -qx -- "$dir/$name" "$dir.list" || [ -e "$dir/$name" ] ||
            fail "$label: the bystander $name is gone"
    done
    if [ -n "$(ls -A "$records" 2>/dev/null)" ]; then
        fail "$label: records left: $(ls -A "$records")"
        rm -f "$records"/*
    fi
}

# finished CODE KIND OUTPUT: whether a run (or resume) with that exit code and output did
# its work. A name with another hard link goes without its content, which the other
# name still shows: delete says so with exit code 1, and so does resume.
finished() {
    [ "$1" -eq 0 ] || { [ "$2" = hardlink ] && [ "$1" -eq 1 ] &&
        grep -q "other hard links still show its content" "$3"; }
}

# prepare DIR KIND: a fresh folder with the kind's files, a bystander, their sums.
prepare() {
    local dir=$1 kind=$2 file
    rm -rf "$dir"
    mkdir -p "$dir"
    "setup_$kind" "$dir" >"$dir.list"
    marked_file "$dir/bystander.txt" 5000 "$marker"
    : >"$dir.sums"
    for file in "$dir"/*; do
        echo "$(sha256sum <"$file" | cut -d' ' -f1) $(basename "$file")" >>"$dir.sums"
    done
}

for kind in small container sparse hardlink jobs batch; do
    dir=$mnt/$kind
    prepare "$dir" "$kind"
    # How often each thread makes each call: a kill is tried at every one of them.
    run_delete "$dir" "$kind" -o "$work/count.txt" -e trace="$writes"
    finished "$?" "$kind" "$work/out.txt" ||
        fail "$kind: the run without a kill failed: $(cat "$work/out.txt")"
    check "$dir" "$kind (no kill)"
    declare -A most=()
    while read -r pid call; do
        key=$call
        count=$(grep -cE "^$pid +$call\(" "$work/count.txt")
        [ "${most[$key]:-0}" -lt "$count" ] && most[$key]=$count
    done < <(sed -nE 's/^([0-9]+) +([a-z0-9_]+)\(.*/\1 \2/p' "$work/count.txt" | sort -u)
    for call in "${!most[@]}"; do
        for ((n = 1; n <= most[$call]; n++)); do
            prepare "$dir" "$kind"
            run_delete "$dir" "$kind" -o /dev/null --inject="$call:signal=KILL:when=$n"
            tried=$((tried + 1))
            "$cli" resume --yes -j 1 >"$work/resume.txt" 2>&1
            finished "$?" "$kind" "$work/resume.txt" ||
                fail "$kind, killed at $call #$n: resume failed: $(cat "$work/resume.txt")"
            check "$dir" "$kind, killed at $call #$n"
        done
    done
    echo "$kind: $(for call in "${!most[@]}"; do printf '%s %s ' "$call" "${most[$call]}"; done)"
    unset most
done
echo "crash points tried: $tried"
[ "$status" -eq 0 ] && echo "PASS: every kill was finished by the next resume"
exit $status
