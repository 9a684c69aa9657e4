#!/usr/bin/env bash
# Times `crds-cli crypt` on one 64 MiB file against ordinary compress and encrypt tools
# on the same file, in one run: gzip -1, openssl AES-128-CTR (when installed), and the
# two chained. Every command writes its output to a file in the same folder and flushes
# it (`sync FILE`), as crds-cli does, so each time includes getting the bytes to disk.
# Each command runs RUNS times on a warm cache; the best time counts. The last row is
# the cipher pass alone over as many bytes (crds-bench's BM_Encipher, best wall time of
# RUNS, scaled): the floor of scrambling, and the last column gives each time as a
# multiple of it.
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

# Best wall time (seconds) and peak memory (KiB) of a command over $runs runs; the
# setup command runs untimed before each.
have_time=0
[ -x /usr/bin/time ] && have_time=1
measure() {  # setup command
    local setup=$1 command=$2 best="" peak=0 t m
    for ((i = 0; i < runs; i++)); do
        bash -c "$setup"
        if [ "$have_time" = 1 ]; then
            /usr/bin/time -f "%e %M" -o "$work/time" bash -c "$command"
            read -r t m <"$work/time"
        else
            local start end
            start=$(date +%s.%N)
            bash -c "$command"
            end=$(date +%s.%N)
            t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
            m=0
        fi
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
        [ "$m" -gt "$peak" ] && peak=$m
    done
    echo "$best $peak"
}

# Best wall seconds of the cipher pass over the file's size, or nothing without crds-bench.
cipher_seconds() {
    [ -x "$bench" ] || return 0
    "$bench" --benchmark_filter='^BM_Encipher$' --benchmark_repetitions="$runs" 2>/dev/null |
        awk -v mib="$size_mib" '
            $1 == "BM_Encipher" {
                t = $2; if ($3 == "ms") t /= 1000; else if ($3 == "us") t /= 1e6; else if ($3 == "ns") t /= 1e9
                if (best == "" || t < best) best = t }
            END { if (best != "") printf "%.3f", best * mib / 64 }'
}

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
    base=""
    cipher=$(cipher_seconds)
    for ((r = 0; r < ${#names[@]}; r++)); do
        name=${names[r]}
        read -r t m < <(measure "${setups[r]}" "${commands[r]}")
        [ -z "$base" ] && base=$t
        awk -v n="$name" -v t="$t" -v m="$m" -v b="$base" -v c="${cipher:-0}" -v bytes="$bytes" 'BEGIN {
            printf "%-34s %9.3f %9.1f %10.1f %8.2f %9s\n", n, t, (t > 0 ? bytes / t / 1e6 : 0), m / 1024,
                (b > 0 ? t / b : 0), (c > 0 ? sprintf("%.2f", t / c) : "-") }'
    done
    if [ -n "$cipher" ]; then
        awk -v c="$cipher" -v b="$base" -v bytes="$bytes" 'BEGIN {
            printf "%-34s %9.3f %9.1f %10s %8.2f %9.2f\n", "cipher pass alone (BM_Encipher)", c, bytes / c / 1e6, "-", c / b, 1 }'
    fi
done
