#!/usr/bin/env bash
# Times `crds-cli crypt` on one 64 MiB file against ordinary compress and encrypt tools
# on the same file, in one run: gzip -1, openssl AES-128-CTR (when installed), and the
# two chained. Every command writes its output to a file in the same folder and flushes
# it (`sync FILE`), as crds-cli does, so each time includes getting the bytes to disk.
# Each command runs RUNS times on a warm cache, the commands taking turns; the best
# time counts. The last row is the cipher pass alone over as many bytes (crds-bench's
# BM_Encipher, wall time, scaled; it takes its turn too): the floor of scrambling, and
# the last column gives each time as a multiple of it.
#
# Usage: bench/compare_crypt.sh [BUILD_BIN_DIR]   (default: build/bin)
#   SIZE_MIB=64 RUNS=3 CONTENT="text random" bench/compare_crypt.sh build/bin
set -euo pipefail

bin_dir=${1:-${CRDS_BIN_DIR:-build/bin}}
cli="$bin_dir/crds-cli"
bench="$bin_dir/crds-bench"
size_mib=${SIZE_MIB:-64}
runs=${RUNS:-3}
contents=${CONTENT:-"text random"}
[ -x "$cli" ] || { echo "crds-cli not found at $cli (build it first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/crds-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
bytes=$((size_mib << 20))

make_content() {  # kind file
    case "$1" in
        random) head -c "$bytes" /dev/urandom >"$2" ;;
        text)  # words drawn at random: compressible like ordinary prose; head ends awk early
            set +o pipefail
            awk -v size="$bytes" 'BEGIN {
                srand(1); k = split("the file is gone and nobody reads it back. Storage drive " \
                    "2013 Document remove quickly with a an of to in on for by", w, " ")
                while (n < size) { s = w[int(rand() * k) + 1] (rand() < 0.1 ? "\n" : " ");
                                   printf "%s", s; n += length(s) } }' | head -c "$bytes" >"$2"
            set -o pipefail ;;
    esac
}

# Wall time (seconds, from the clock around it) and peak memory (KiB, from
# /usr/bin/time when there) of one run of a command; the setup command runs untimed first.
have_time=0
[ -x /usr/bin/time ] && have_time=1
measure_once() {  # setup command
    local start end m=0
    bash -c "$1"
    start=$(date +%s.%N)
    if [ "$have_time" = 1 ]; then
        /usr/bin/time -f "%M" -o "$work/time" bash -c "$2"
    else
        bash -c "$2"
    fi
    end=$(date +%s.%N)
    [ "$have_time" = 1 ] && read -r m <"$work/time"
    awk -v a="$start" -v b="$end" -v m="$m" 'BEGIN { printf "%.3f %d\n", b - a, m }'
}

# Wall seconds of one cipher pass over the file's size, or nothing without crds-bench.
cipher_once() {
    [ -x "$bench" ] || return 0
    "$bench" --benchmark_filter='^BM_Encipher$' 2>/dev/null | awk -v mib="$size_mib" '
        $1 == "BM_Encipher" {
            t = $2; if ($3 == "ms") t /= 1000; else if ($3 == "us") t /= 1e6; else if ($3 == "ns") t /= 1e9
            printf "%.3f", t * mib / 64 }'
}

less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(b == "" || a < b) }'; }

printf 'File: %d MiB; best of %d runs; ratio = time / crds-cli scramble time; x cipher = time / cipher pass\n' "$size_mib" "$runs"
for kind in $contents; do
    src="$work/source.$kind"
    make_content "$kind" "$src"
    out="$work/out"
    key=000102030405060708090a0b0c0d0e0f
    names=() setups=() commands=()
    add() { names+=("$1"); setups+=("$2"); commands+=("$3"); }
    add "crds-cli crypt (scramble)" "cp '$src' '$out'" "'$cli' crypt '$out'"
    add "crds-cli crypt (unscramble)" "cp '$src' '$out' && '$cli' crypt '$out'" "'$cli' crypt '$out'"
    add "gzip -1" "rm -f '$out'" "gzip -1 -c '$src' >'$out' && sync '$out'"
    if command -v openssl >/dev/null; then
        add "openssl enc -aes-128-ctr" "rm -f '$out'" \
            "openssl enc -aes-128-ctr -K $key -iv $key -in '$src' -out '$out' && sync '$out'"
        add "gzip -1 | openssl enc -aes-128-ctr" "rm -f '$out'" \
            "gzip -1 -c '$src' | openssl enc -aes-128-ctr -K $key -iv $key -out '$out' && sync '$out'"
    fi
    echo
    echo "Content: $kind"
    printf '%-34s %9s %9s %10s %8s %9s\n' "command" "seconds" "MB/s" "peak MiB" "ratio" "x cipher"
    # The commands and the cipher pass take turns, run after run, so that a busy spell
    # of the machine does not fall on one of them alone; the best time of each counts.
    best=() peak=() cipher=""
    for ((i = 0; i < runs; i++)); do
        for ((r = 0; r < ${#names[@]}; r++)); do
            read -r t m < <(measure_once "${setups[r]}" "${commands[r]}")
            less "$t" "${best[r]:-}" && best[r]=$t
            [ "$m" -gt "${peak[r]:-0}" ] && peak[r]=$m
        done
        c=$(cipher_once)
        [ -n "$c" ] && less "$c" "$cipher" && cipher=$c
    done
    base=${best[0]}
    for ((r = 0; r < ${#names[@]}; r++)); do
        awk -v n="${names[r]}" -v t="${best[r]}" -v m="${peak[r]}" -v b="$base" -v c="${cipher:-0}" \
            -v bytes="$bytes" 'BEGIN {
            printf "%-34s %9.3f %9.1f %10.1f %8.2f %9s\n", n, t, (t > 0 ? bytes / t / 1e6 : 0), m / 1024,
                (b > 0 ? t / b : 0), (c > 0 ? sprintf("%.2f", t / c) : "-") }'
    done
    if [ -n "$cipher" ]; then
        awk -v c="$cipher" -v b="$base" -v bytes="$bytes" 'BEGIN {
            printf "%-34s %9.3f %9.1f %10s %8.2f %9.2f\n", "cipher pass alone (BM_Encipher)", c, bytes / c / 1e6, "-", c / b, 1 }'
    fi
done
