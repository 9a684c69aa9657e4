#!/usr/bin/env bash
# Times `crds-cli delete --yes` against the usual shredders, side by side in one run:
# `shred -u` (3 random passes), `shred -u -n 1`, `srm` (package secure-delete) and
# `wipe -f` (package wipe), each with its defaults, on
#   (a) FILES files of FILE_KIB KiB in one folder, and
#   (b) one file of BIG_MIB MiB,
# all of random content, made afresh (and synced) before every command. crds-cli runs
# with its defaults (the number of jobs chosen from the files) and with -j 1, -j 8 and
# -j 16. Beside them, the floor of what any destroyer must do, as a plain script
# (`floor`): every file renamed and the folder flushed once, every file overwritten in
# place with random bytes, one syncfs, every file removed and the folder flushed once;
# and `rm` plus `sync` (`rmsync`), which overwrites nothing. Then
#   (c) EIGHT_FILES files of EIGHT_MIB MiB, crds-cli with -j 1 against -j 2, and
#   (d) the cipher pass alone over BIG_MIB MiB (crds-bench's BM_Encipher, wall time),
# the floor for (b): the table gives (b) as a multiple of it. Beside each time
# it prints what the command wrote and how often it flushed, per file: one more run of
# the same command under `strace -f` sums the bytes of every write call to a file and
# counts fsync, fdatasync, sync and syncfs calls. Missing tools are
# installed from the Debian packages.
#
# The per-file figures do not depend on how many files there are, so the traced runs use
# TRACE_FILES files. srm and wipe take about half a second per small file and minutes
# for the big one (dozens of passes, each flushed), so by default they are timed on
# SLOW_FILES files and a SLOW_MIB MiB file and their times scaled to the full sizes;
# the table marks such figures with "~". SLOW_FILES=$FILES SLOW_MIB=$BIG_MIB times
# them in full.
#
# Usage: bench/delete_bench.sh [BUILD_BIN_DIR]   (default: build/bin)
#   FILES=2000 FILE_KIB=4 BIG_MIB=64 TRACE_FILES=100 SLOW_FILES=200 SLOW_MIB=16
#   EIGHT_FILES=8 EIGHT_MIB=32 RUNS=1 BENCH_DIR=/var/tmp
#   TOOLS="crds floor rmsync crds1 crds8 crds16 shred shred1 srm wipe" (crds first: the
#   ratios are to it); BASE_CLI=/other/build/bin/crds-cli adds the tool `base`, another
#   build of crds-cli with its defaults, to set a change side by side with what it changed
# With RUNS above 1 every timing is repeated on fresh trees, the commands taking turns,
# and the best time counts (the machine's other work only ever adds time).
# BENCH_DIR must be on a real disk (not tmpfs), or flushes cost nothing.
set -euo pipefail

bin_dir=${1:-${CRDS_BIN_DIR:-build/bin}}
cli="$bin_dir/crds-cli"
files=${FILES:-2000}
file_kib=${FILE_KIB:-4}
big_mib=${BIG_MIB:-64}
tools=${TOOLS:-"crds floor rmsync crds1 crds8 crds16 shred shred1 srm wipe"}
base_cli=${BASE_CLI:-}
eight_files=${EIGHT_FILES:-8}
eight_mib=${EIGHT_MIB:-32}
cores=$(nproc 2>/dev/null || echo 1)
bench="$bin_dir/crds-bench"
runs=${RUNS:-1}
trace_files=${TRACE_FILES:-100}
slow_files=${SLOW_FILES:-200}
slow_mib=${SLOW_MIB:-16}
[ "$trace_files" -le "$files" ] || trace_files=$files
[ "$slow_files" -le "$files" ] || slow_files=$files
[ "$slow_mib" -le "$big_mib" ] || slow_mib=$big_mib
[ -x "$cli" ] || { echo "crds-cli not found at $cli (build it first)" >&2; exit 1; }

ensure() {  # command package
    command -v "$1" >/dev/null 2>&1 && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if [ -z "${apt_updated:-}" ]; then
        $sudo apt-get update -qq
        apt_updated=1
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$2" >/dev/null
}
ensure strace strace
ensure shred coreutils
ensure srm secure-delete
ensure wipe wipe

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/crds-delete-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The floor: each step once for all the files, each kind of flush once.
cat >"$work/floor.py" <<'EOF_FLOOR'
import os, subprocess, sys
paths = sys.argv[1:]
folder = os.path.dirname(paths[0])
def flush_folder():
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    os.fsync(fd)
    os.close(fd)
renamed = []
for i, path in enumerate(paths):
    new = os.path.join(folder, "floor-%08d" % i)
    os.rename(path, new)
    renamed.append(new)
flush_folder()
for path in renamed:
    fd = os.open(path, os.O_WRONLY)
    size = os.fstat(fd).st_size
    done = 0
    while done < size:
        done += os.pwrite(fd, os.urandom(min(size - done, 1 << 20)), done)
    os.close(fd)
subprocess.run(["sync", "-f", folder], check=True)
for path in renamed:
    os.unlink(path)
flush_folder()
EOF_FLOOR

make_tree() {  # workload folder count-or-MiB
    rm -rf "$2"
    mkdir -p "$2"
    if [ "$1" = small ]; then
        head -c $(($3 * file_kib * 1024)) /dev/urandom |
            split -b $((file_kib * 1024)) -d -a 6 - "$2/file-"
    elif [ "$1" = eight ]; then
        head -c $((eight_files * eight_mib << 20)) /dev/urandom |
            split -b $((eight_mib << 20)) -d -a 2 - "$2/big-"
    else
        head -c $(($3 << 20)) /dev/urandom >"$2/big.bin"
    fi
    sync
}

run_tool() {  # tool files...
    local tool=$1
    shift
    case "$tool" in
        crds) "$cli" delete --yes "$@" ;;
        base) "$base_cli" delete --yes "$@" ;;
        floor) python3 "$work/floor.py" "$@" ;;
        rmsync) rm -f "$@" && sync ;;
        crds1) "$cli" delete --yes -j 1 "$@" ;;
        crds2) "$cli" delete --yes -j 2 "$@" ;;
        crds8) "$cli" delete --yes -j 8 "$@" ;;
        crds16) "$cli" delete --yes -j 16 "$@" ;;
        shred) shred -u "$@" ;;
        shred1) shred -u -n 1 "$@" ;;
        srm) srm "$@" ;;
        wipe) wipe -f "$@" ;;
    esac
}

label() {
    case "$1" in
        crds) echo "crds-cli delete --yes (defaults)" ;;
        base) echo "base crds-cli delete --yes (defaults)" ;;
        floor) echo "floor script" ;;
        rmsync) echo "rm + sync" ;;
        crds1) echo "crds-cli delete --yes -j 1" ;;
        crds2) echo "crds-cli delete --yes -j 2" ;;
        crds8) echo "crds-cli delete --yes -j 8" ;;
        crds16) echo "crds-cli delete --yes -j 16" ;;
        shred) echo "shred -u" ;;
        shred1) echo "shred -u -n 1" ;;
        srm) echo "srm" ;;
        wipe) echo "wipe -f" ;;
    esac
}

# Seconds for one run on a fresh tree; the folder must be empty afterwards.
time_tool() {  # tool workload count-or-MiB
    local dir=$work/tree
    make_tree "$2" "$dir" "$3"
    local start end
    start=$(date +%s.%N)
    run_tool "$1" "$dir"/* >"$work/out" 2>&1 || true
    end=$(date +%s.%N)
    if [ -n "$(ls -A "$dir")" ]; then
        echo "FAILED"
        return
    fi
    echo "$end - $start" | bc -l | xargs printf '%.3f'
}

# "bytes flushes" written and flushed in one traced run on a fresh tree.
trace_tool() {  # tool workload count-or-MiB
    local dir=$work/tree
    make_tree "$2" "$dir" "$3"
    strace -f -qq -y -o "$work/trace" \
        -e trace=write,pwrite64,writev,pwritev,pwritev2,fsync,fdatasync,sync,syncfs \
        bash -c "$(declare -f run_tool); cli='$cli' base_cli='$base_cli' work='$work'; run_tool \"\$@\"" \
        _ "$1" "$dir"/* \
        >"$work/out" 2>&1 || true
    # With several threads a call is split into "<unfinished ...>" and "<... resumed>"
    # lines: the first holds the file, the second the result, so they are joined first.
    # sync_file_range only starts a write-back early; it is no flush and is not counted.
    awk -v dir="$dir" '
        / <unfinished \.\.\.>$/ { pending[$1] = $0; next }
        {
            line = $0
            if (match(line, /^[0-9]+ +<\.\.\. [a-z0-9_]+ resumed>/)) {
                line = pending[$1] " " line
                delete pending[$1]
            }
            if (line !~ / = [0-9]+$/) next
            name = ""
            if (match(line, /^[0-9]+ +[a-z0-9_]+\(/)) {
                name = substr(line, RSTART, RLENGTH); sub(/^[0-9]+ +/, "", name); sub(/\($/, "", name)
            }
            if (name ~ /^(fsync|fdatasync|sync|syncfs)$/) flushes++
            else if (name ~ /^(write|pwrite64|writev|pwritev|pwritev2)$/ && index(line, "<" dir "/") > 0) {
                n = $NF; bytes += n
            }
        }
        END { printf "%d %d\n", bytes, flushes }' "$work/trace"
}

human() {  # bytes
    awk -v b="$1" 'BEGIN {
        if (b >= 1048576) printf "%.1f MiB", b / 1048576
        else if (b >= 1024) printf "%.1f KiB", b / 1024
        else printf "%d B", b }'
}

# full: the size asked for; timed: the size timed; traced: the size traced
sizes() {  # tool workload
    if [ "$2" = small ]; then
        full=$files timed=$files traced=$trace_files
        [[ "$1" == srm || "$1" == wipe ]] && timed=$slow_files
    else
        full=$big_mib timed=$big_mib traced=$big_mib
        [[ "$1" == srm || "$1" == wipe ]] && timed=$slow_mib traced=$slow_mib
    fi
    return 0
}

# Wall seconds of one cipher pass over BIG_MIB MiB: BM_Encipher's real time per 64 MiB,
# scaled. Empty when crds-bench is not built.
cipher_seconds() {
    [ -x "$bench" ] || return 0
    "$bench" --benchmark_filter='^BM_Encipher$' 2>/dev/null | awk -v mib="$big_mib" '
        $1 == "BM_Encipher" {
            t = $2; if ($3 == "ms") t /= 1000; else if ($3 == "us") t /= 1e6; else if ($3 == "ns") t /= 1e9
            printf "%.3f", t * mib / 64 }'
}

keep_best() {  # key seconds
    local s=${seconds[$1]:-}
    if [[ "$2" == FAILED || "$s" == FAILED ]]; then
        seconds[$1]=FAILED
    elif [[ -n "$2" ]] && { [[ -z "$s" ]] || awk -v a="$2" -v b="$s" 'BEGIN { exit !(a < b) }'; }; then
        seconds[$1]=$2
    fi
}

declare -A seconds written flushed
# The commands take turns, run after run, so that a busy spell of the machine does not
# fall on one command alone; the best time of each counts.
for ((run = 1; run <= runs; run++)); do
    for workload in small big; do
        for tool in $tools; do
            sizes "$tool" "$workload"
            echo "... run $run: $(label "$tool") on $workload ($timed)" >&2
            keep_best "$tool,$workload" "$(time_tool "$tool" "$workload" "$timed")"
        done
    done
    for tool in crds1 crds2; do
        echo "... run $run: $(label "$tool") on $eight_files x $eight_mib MiB" >&2
        keep_best "$tool,eight" "$(time_tool "$tool" eight "$eight_files")"
    done
    echo "... run $run: cipher pass alone (crds-bench BM_Encipher)" >&2
    keep_best "cipher" "$(cipher_seconds)"
done

for workload in small big; do
    for tool in $tools; do
        sizes "$tool" "$workload"
        s=${seconds[$tool,$workload]}
        if [[ "$s" != FAILED && "$timed" != "$full" ]]; then
            seconds[$tool,$workload]="~$(awk -v s="$s" -v f="$full" -v t="$timed" 'BEGIN { printf "%.1f", s * f / t }')"
        fi
        echo "... traced: $(label "$tool") on $workload ($traced)" >&2
        read -r bytes flushes < <(trace_tool "$tool" "$workload" "$traced")
        if [ "$workload" = small ]; then
            written[$tool,$workload]=$(human $((bytes / traced)))
            flushed[$tool,$workload]=$(awk -v f="$flushes" -v c="$traced" 'BEGIN { printf "%.1f", f / c }')
        else
            w=$(human $((bytes * full / traced)))
            [ "$traced" = "$full" ] || w="~$w"
            written[$tool,$workload]=$w
            flushed[$tool,$workload]=$flushes
        fi
    done
done

ratio() {  # tool workload: how many times as long as crds-cli took
    local base=${seconds[crds,$2]:-} own=${seconds[$1,$2]} mark=""
    if [[ -z "$base" || "$base" == FAILED || "$own" == FAILED ]]; then
        echo "-"
        return
    fi
    [[ "$own" == "~"* ]] && mark="~"
    awk -v a="${own#\~}" -v b="$base" -v m="$mark" 'BEGIN { printf "%s%.2f", m, a / b }'
}

echo
echo "(a) $files files of $file_kib KiB in one folder; (b) one file of $big_mib MiB; random content;"
echo "best of $runs run(s) on fresh trees in $(df -T "$work" | awk 'NR == 2 { print $2 }') at ${BENCH_DIR:-${TMPDIR:-/tmp}}."
echo "Time in seconds; \"x crds\" = time / time of crds-cli (above 1: crds-cli is faster);"
echo "written and flushes per file, from strace; \"~\": scaled from $slow_files files / $slow_mib MiB."
echo
echo "| command | (a) time | (a) x crds | (a) written/file | (a) flushes/file | (b) time | (b) x crds | (b) written | (b) flushes |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
for tool in $tools; do
    printf '| `%s` | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$(label "$tool")" \
        "${seconds[$tool,small]}" "$(ratio "$tool" small)" "${written[$tool,small]}" \
        "${flushed[$tool,small]}" "${seconds[$tool,big]}" "$(ratio "$tool" big)" \
        "${written[$tool,big]}" "${flushed[$tool,big]}"
done

per() {  # a b: a / b, or "-"
    if [[ -z "$1" || -z "$2" || "$1" == FAILED || "$2" == FAILED || "$1" == "~"* ]]; then
        echo "-"
    else
        awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
    fi
}

echo
for workload in small big; do
    c=${seconds[crds,$workload]:-}
    f=${seconds[floor,$workload]:-}
    s1=${seconds[shred1,$workload]:-}
    echo "($([ $workload = small ] && echo a || echo b)) crds-cli (defaults) / floor script:" \
        "$(per "$c" "$f"); shred -u -n 1 / crds-cli (defaults): $(per "$s1" "$c")"
done

echo
echo "| (c) $eight_files files of $eight_mib MiB | time | -j 1 / -j 2 |"
echo "|---|---:|---:|"
printf '| `%s` | %s | |\n' "$(label crds1)" "${seconds[crds1,eight]}"
printf '| `%s` | %s | %s |\n' "$(label crds2)" "${seconds[crds2,eight]}" \
    "$(per "${seconds[crds1,eight]}" "${seconds[crds2,eight]}")"
echo
echo "| (d) cipher pass alone over $big_mib MiB | time | (b) / (d) |"
echo "|---|---:|---:|"
for tool in $tools; do
    [[ "$tool" == crds* ]] || continue
    printf '| `%s` on (b) | %s | %s |\n' "$(label "$tool")" "${seconds[$tool,big]}" \
        "$(per "${seconds[$tool,big]}" "${seconds[cipher]:-}")"
done
printf '| BM_Encipher (wall time) | %s | 1.00 |\n' "${seconds[cipher]:--}"
