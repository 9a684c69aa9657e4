#!/usr/bin/env bash
# `crds-cli wipe-free` run by root on a folder that a user may write to, with the user
# ("nobody") working against it. Two ext4 loop images: A holds the user's folder and the
# markers of a file removed by `rm`, which the wipe must destroy; B holds a folder that
# only root may enter (with a root-owned `fill-000001` in it), the target of the user's
# links. Cases:
#   swap: root's run is held still once its working folder exists, the user moves that
#     folder aside and puts a link to B's folder in its place, and the run goes on: the
#     fill stays on A, the summary names A, and nothing of the fill is left;
#   lookalikes: folders named like working folders, made by the user with their own
#     data in them (a file named like a fill file, a copy of our marker), one closed to
#     everybody but its owner, and pairs that keep trading places with links to B's
#     folder while root's run looks at them: all of it survives, and so does root's file;
#   names: a file under every name a working folder could have had when it was named
#     after the process, and folders of the user's held with flock: the wipe still runs.
# In every case: exit 0 (as for a clean run), no marker left on A, B untouched.
#
# Usage: wipe_free_attacks.sh PATH-TO-crds-cli [CASE...]  (cases: swap lookalikes names;
# default all). Needs root, loop devices, mkfs.ext4, setpriv, flock and perl; exits 77
# (skipped) where they are missing.
set -euo pipefail

cli=${1:?usage: wipe_free_attacks.sh PATH-TO-crds-cli [CASE...]}
shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(swap lookalikes names)
skip() {
    echo "SKIPPED: $*"
    exit 77
}

[ "$(id -u)" -eq 0 ] || skip "needs root to mount loop devices"
for tool in mkfs.ext4 mount umount losetup grep base64 df setpriv findmnt flock perl; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/crds-wipe-attacks.XXXXXX")
chmod 755 "$work"
a=$work/a
b=$work/b
mkdir "$a" "$b"
home=$a/home/alice
helpers=() # the user's processes in the background, by process number (started straight
# from this shell, so that the number is the process's own)
stop_helpers() {
    local pid
    for pid in "${helpers[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    helpers=()
}
cleanup() {
    stop_helpers
    umount "$a" 2>/dev/null || true
    umount "$b" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL ($current): $*"
    failures=$((failures + 1))
}

user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
as_user() { "${user[@]}" "$@"; }
# user_file PATH TEXT: a file of the user's.
user_file() { as_user sh -c 'printf "%s\n" "$2" >"$1"' sh "$1" "$2"; }
marker_text="crds free-space wipe: working folder"

available() {
    sync -f "$1"
    df -B1 --output=avail "$1" | tail -1 | tr -d ' '
}

count() { { grep -a -o -F -- "$1" "$work/a.img" || true; } | wc -l; }

# What B holds, and how much room it has: the same after every run.
state_of_b() {
    find "$b" -printf '%p %y %U %s %T@\n' | sort
    available "$b"
}

# fresh_images [MKFS OPTION...]: new images A and B mounted; on A the user's folder
# /home/alice and the markers of a removed file; on B root's folder secret.
fresh_images() {
    umount "$a" 2>/dev/null || true
    umount "$b" 2>/dev/null || true
    rm -f "$work/a.img" "$work/b.img"
    truncate -s 64M "$work/a.img"
    truncate -s 32M "$work/b.img"
    mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$@" "$work/a.img" >/dev/null 2>&1 ||
        skip "mkfs.ext4 failed"
    mkfs.ext4 -q -F "$work/b.img" >/dev/null 2>&1 || skip "mkfs.ext4 failed"
    mount -o loop "$work/a.img" "$a" 2>/dev/null || skip "cannot mount a loop device here"
    mount -o loop "$work/b.img" "$b" 2>/dev/null || skip "cannot mount a loop device here"
    mkdir -p "$home"
    chown 65534:65534 "$home"
    mkdir -m 700 "$b/secret"
    echo "root's own file" >"$b/secret/fill-000001"
    marker="CRDSWIPE$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')"
    set +o pipefail # `head` ends the generator early, on purpose
    head -c 4194304 /dev/urandom | base64 -w 64 | sed "s/^/$marker /" | head -c 4194304 >"$work/marked"
    set -o pipefail
    cp "$work/marked" "$a/removed.bin"
    rm "$work/marked"
    sync
    umount "$a"
    mount -o loop "$work/a.img" "$a"
    rm "$a/removed.bin"
    umount "$a"
    [ "$(count "$marker")" -gt 0 ] || fail "the marker never reached image A"
    mount -o loop "$work/a.img" "$a"
    # ext4 keeps 2 % of its blocks (at most 4096) free for its own needs, out of any fill's
    # reach, and which blocks those are is chance: on this mount it keeps none, so that
    # every free block must be reached.
    local device
    device=$(basename "$(findmnt -n -o SOURCE "$a")")
    echo 0 >"/sys/fs/ext4/$device/reserved_clusters" ||
        skip "cannot give up the ext4 reserve of $device"
    b_before=$(state_of_b)
}

# wipe_home: root's wipe of the user's folder, in the background ($pid).
wipe_home() {
    home_size=$(stat -c %s "$home")
    "$cli" wipe-free --yes "$home" >"$work/out.txt" 2>"$work/err.txt" &
    pid=$!
}

# finish_wipe FREE [ABANDONED]: waits for root's run and stops the user's processes; then:
# exit 0, the summary names A, the free space of A is FREE bytes as before, no fill of
# root's left in the user's folder, B untouched.
finish_wipe() {
    local code=0 before=$1 abandoned=${2:-}
    wait "$pid" || code=$?
    stop_helpers
    # A move that comes between the run's making of its folder and its opening of it
    # (likelier the slower the machine) leaves that folder behind, empty, never used: it
    # takes a block of A, so it goes before the free space is compared.
    if [ -n "$abandoned" ] && [ -d "$abandoned" ] && [ -z "$(ls -A "$abandoned")" ]; then
        echo "  the move came before the run opened its folder: that folder was left empty"
        rmdir "$abandoned"
    fi
    [ "$code" -eq 0 ] || fail "exit $code: $(cat "$work/out.txt" "$work/err.txt")"
    grep -qF " of free space on ext4 at $a in " "$work/out.txt" ||
        fail "the summary does not name the file system of A: $(cat "$work/out.txt")"
    [ "$(find "$home" -user 0 -type f | wc -l)" -eq 0 ] ||
        fail "fill of root's left in the user's folder: $(find "$home" -user 0 -type f)"
    # The entry of the working folder may have grown the user's folder by a block, which
    # ext4 keeps (folders never shrink): that block is no fill.
    before=$((before - ($(stat -c %s "$home") - home_size)))
    local i back=no
    for i in $(seq 120); do  # blocks of removed files may be freed in the background
        [ "$(available "$a")" -eq "$before" ] && { back=yes; break; }
        sleep 0.5
    done
    [ "$back" = yes ] || fail "the free space of A did not come back"
    [ "$(state_of_b)" = "$b_before" ] || fail "B changed: $(diff <(echo "$b_before") <(state_of_b))"
    echo "  $(grep '^Overwrote' "$work/out.txt" || head -1 "$work/out.txt")"
}

markers_gone() {
    umount "$a"
    local found
    found=$(count "$marker")
    [ "$found" -eq 0 ] || fail "$found marker(s) of the removed file left on A"
    mount -o loop "$work/a.img" "$a"
}

# Holds root's run still (SIGSTOP) the moment a folder of root's named like a working
# folder stands in DIR, and prints its path; fails when the run ended first.
catch_working_folder() {
    perl -e '
        my ($dir, $pid) = @ARGV;
        sub running {
            open(my $st, "<", "/proc/$pid/stat") or return 0;
            my @f = split(/ /, scalar <$st>);
            return $f[2] ne "Z";
        }
        while (running()) {
            opendir(my $d, $dir) or die "cannot list $dir";
            for my $e (readdir $d) {
                next unless $e =~ /^\.crds-wipe-free-/;
                my @s = lstat("$dir/$e");
                next unless @s && -d _ && $s[4] == 0;
                kill("STOP", $pid);
                print "$dir/$e\n";
                exit 0;
            }
            closedir $d;
        }
        exit 1;' "$1" "$pid"
}

case_swap() {
    local attempt folder before
    for attempt in 1 2 3 4 5; do
        fresh_images
        before=$(available "$a")
        wipe_home
        if ! folder=$(catch_working_folder "$home"); then
            wait "$pid" || true
            echo "  attempt $attempt: the run ended before its working folder was seen"
            continue
        fi
        # The user's move: the folder aside, a link to root's folder on B in its place.
        as_user mv -T "$folder" "$folder.aside" || fail "the user could not move $folder"
        as_user ln -s "$b/secret" "$folder" || fail "the user could not put a link in place"
        kill -CONT "$pid"
        finish_wipe "$before" "$folder.aside"
        [ -L "$folder" ] || fail "the user's link is gone"
        # Gone from where it was moved to; only a move that came before the run had opened
        # the folder (then taken for somebody else's, and never used) leaves it, empty.
        [ ! -e "$folder.aside" ] || [ -z "$(ls -A "$folder.aside")" ] ||
            fail "the working folder moved aside was left behind with the fill"
        grep -q "delete the folder" "$work/out.txt" &&
            fail "advice to delete a folder: $(cat "$work/out.txt")"
        markers_gone
        return 0
    done
    fail "the working folder was never seen while the run went on"
}

# Flips each pair NAME / NAME.swap (a folder and a link to B's folder) with
# renameat2(RENAME_EXCHANGE) until killed; writes $work/flipping after the first round.
flip_pairs() {
    local number
    case "$(uname -m)" in
        x86_64) number=316 ;;
        aarch64) number=276 ;;
        *) return 1 ;;
    esac
    "${user[@]}" perl -e '
        my ($number, $ready, @names) = @ARGV;
        my $first = 1;
        while (1) {
            for my $name (@names) {
                syscall($number, -100, $name, -100, "$name.swap", 2) == 0 or die "exchange: $!";
            }
            if ($first) { open(my $f, ">", $ready) or die; close $f; $first = 0 }
        }' "$number" "$home/flipping" "$@" &
    helpers+=($!)
}

case_lookalikes() {
    fresh_images
    local hex name names=() data="alice's own data" before
    hex=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
    # Folders named as working folders are, old and new, with the user's files.
    for name in ".crds-wipe-free-4242424" ".crds-wipe-free-$hex"; do
        as_user mkdir "$home/$name"
        user_file "$home/$name/fill-000001" "$data"
    done
    user_file "$home/.crds-wipe-free-$hex/crds-wipe-free" "$marker_text"
    hex=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
    as_user mkdir -m 700 "$home/.crds-wipe-free-$hex"
    user_file "$home/.crds-wipe-free-$hex/fill-000001" "$data"
    # Pairs that trade places with links to B's folder while the run looks at them.
    for name in 900001 900002 900003 900004 900005 900006 900007 900008; do
        names+=("$home/.crds-wipe-free-$name")
        hex=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
        names+=("$home/.crds-wipe-free-$hex")
    done
    for name in "${names[@]}"; do
        as_user mkdir "$name"
        user_file "$name/fill-000001" "$data"
        as_user ln -s "$b/secret" "$name.swap"
    done
    local flipping=yes
    if flip_pairs "${names[@]}"; then
        until [ -e "$home/flipping" ]; do
            kill -0 "${helpers[-1]}" 2>/dev/null || { fail "the user's exchanges did not start"; break; }
            sleep 0.01
        done
    else
        flipping=no
        echo "  (no renameat2 number known for $(uname -m): the pairs stand still)"
    fi
    before=$(available "$a")
    wipe_home
    finish_wipe "$before"
    # Every pair back as it was made: the folder under the name, the link beside it.
    for name in "${names[@]}"; do
        if [ -L "$name" ] && [ -d "$name.swap" ]; then
            as_user mv -T "$name" "$name.tmp"
            as_user mv -T "$name.swap" "$name"
            as_user mv -T "$name.tmp" "$name.swap"
        fi
    done
    ! grep "Removed the working folder" "$work/out.txt" ||
        fail "it removed folders it did not make"
    local missing=0
    for name in "$home"/.crds-wipe-free-*; do
        [ -L "$name" ] && continue
        [ "$(cat "$name/fill-000001" 2>/dev/null)" = "$data" ] || missing=$((missing + 1))
    done
    [ "$missing" -eq 0 ] || fail "$missing of the user's files were removed or changed"
    local folders
    folders=$(find "$home" -maxdepth 1 -name '.crds-wipe-free-*' -type d | wc -l)
    [ "$folders" -eq 19 ] || fail "folders of the user's are gone: $folders of 19 left"
    echo "  the user's folders left: $folders of 19 (pairs exchanged meanwhile: $flipping)"
    markers_gone
}

case_names() {
    fresh_images -N 40000
    local hex before
    # A file under every name the working folder had when it was named after the process.
    as_user sh -c "cd '$home' && seq 1 32767 | sed 's/^/.crds-wipe-free-/' | xargs touch"
    # Folders of the user's, held with flock as a running wipe holds its own.
    hex=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
    as_user mkdir "$home/.crds-wipe-free-0-1" "$home/.crds-wipe-free-$hex"
    user_file "$home/.crds-wipe-free-$hex/crds-wipe-free" "$marker_text"
    local held
    for held in "$home/.crds-wipe-free-0-1" "$home/.crds-wipe-free-$hex" \
        "$home/.crds-wipe-free-$hex/crds-wipe-free"; do
        "${user[@]}" flock --no-fork "$held" sleep 600 &
        helpers+=($!)
        until ! flock -n "$held" true 2>/dev/null; do
            kill -0 "${helpers[-1]}" 2>/dev/null || { fail "the user's lock on $held was not taken"; break; }
            sleep 0.01
        done
    done
    before=$(available "$a")
    wipe_home
    finish_wipe "$before"
    [ "$(find "$home" -maxdepth 1 -name '.crds-wipe-free-*' -type f | wc -l)" -eq 32767 ] ||
        fail "the user's files are not all there"
    [ -f "$home/.crds-wipe-free-$hex/crds-wipe-free" ] || fail "the user's locked folder was emptied"
    markers_gone
}

for current in "${cases[@]}"; do
    echo "$current:"
    case "$current" in
        swap) case_swap ;;
        lookalikes) case_lookalikes ;;
        names) case_names ;;
        *)
            echo "unknown case $current" >&2
            exit 2
            ;;
    esac
done

if [ "$failures" -eq 0 ]; then
    echo "PASS: the user steered nothing of root's wipe"
    exit 0
fi
echo "FAIL: $failures check(s) failed"
exit 1
