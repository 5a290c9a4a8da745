#!/usr/bin/env bash
# Measures opening large data files through the main window, finding a cell in
# them, and sorting and filtering their rows, against `wc -l` on the same file in
# the same run; and copying 100,000 rows. Data files are generated into bench/data (not committed).
# Usage: bench/run.sh [lines [part...]]   (default 10 million lines, about 1 GB;
# parts: open quoted find order copy naive limited follow export longline accented profile multisort
# dialect, all by default). QUORVEL_OLD=<build dir> times that build's command-line sort beside this one's.
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-10000000}
shift || true
parts=${*:-open quoted find order copy naive limited follow export longline accented profile multisort dialect}
wants() { [[ " $parts " == *" $1 "* ]]; }
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target quorvel_bench line_floor quorvel dialect_bench >/dev/null
bench=build-bench/bench/quorvel_bench
floor=build-bench/bench/line_floor
data=bench/data
mkdir -p "$data"

file7="$data/seven_${lines}.csv"
file27="$data/twentyseven_${lines}.csv"
small="$data/seven_100000.csv"
quoted="$data/quoted_${lines}.csv"
[ -f "$file7" ] || "$bench" generate "$file7" "$lines" 7
if wants open; then [ -f "$file27" ] || "$bench" generate "$file27" "$lines" 27; fi
[ -f "$small" ] || "$bench" generate "$small" 100000 7
if wants quoted; then [ -f "$quoted" ] || "$bench" generate "$quoted" "$lines" 7 quoted; fi

seconds() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
}

# A command's wall time and peak memory (/usr/bin/time, Debian's time package).
timed() { # label command...
    local stats
    stats=$({ /usr/bin/time -f '%e %M' "${@:2}" >/dev/null; } 2>&1 | tail -1)
    printf '%s_s=%s %s_peak_mb=%s' "$1" "${stats% *}" "$1" "$((${stats#* } / 1024))"
}

# Three opens of each file, each in a fresh process. This machine's kernel pages
# out what has not been touched for a few seconds (page cache included), so the
# file is read into the cache and `wc -l` timed right before every open. Memory
# left idle is handed back to the host and costs far more to touch again: the
# first run meets it as it is (cold); before the others, a process touches and
# frees as much memory as the open will need (warm).
# The floor beside wc -l: two threads counting line feeds with pread a MiB at a
# time and memchr (line_floor), what a two-thread load could at best do. Its
# seconds, from its own clock.
floorSeconds() { # file
    "$floor" "$1" | awk '{ print $2 }'
}

report() { # columns file
    local columns=$1 file=$2
    local wc_s floor_s out open_ms final_ms run state
    printf '%s size=%sMB lines=%s columns=%s\n' "$(basename "$file")" \
        "$(($(stat -c %s "$file") / 1048576))" "$(wc -l <"$file")" "$columns"
    for run in 1 2 3; do
        cat "$file" >/dev/null
        wc_s=$(seconds wc -l "$file")
        floor_s=$(floorSeconds "$file")
        state=cold
        if [ "$run" -gt 1 ]; then
            "$bench" warm $(($(stat -c %s "$file") / 1048576 + 256))
            state=warm
        fi
        out=$(QT_QPA_PLATFORM=offscreen "$bench" open "$columns" "$file" 2>/dev/null)
        open_ms=$(sed -E 's/.*open_ms=([0-9.]+).*/\1/' <<<"$out")
        final_ms=$(sed -nE 's/.*final_ms=([0-9.]+).*/\1/p' <<<"$out")
        final_ms=${final_ms:-$open_ms}
        printf '    run %s (%s) wc_l=%ss floor=%ss final/wc_l=%.2f final/floor=%.2f %s\n' "$run" \
            "$state" "$wc_s" "$floor_s" \
            "$(awk -v o="$final_ms" -v w="$wc_s" 'BEGIN { print o / 1000 / w }')" \
            "$(awk -v o="$final_ms" -v f="$floor_s" 'BEGIN { print o / 1000 / f }')" "$out"
    done
}

# One open right after the file was read into the cache and as much memory as
# it needs was warmed: its time in ms.
warmOpenMs() { # columns file
    cat "$2" >/dev/null
    "$bench" warm $(($(stat -c %s "$2") / 1048576 + 256))
    sed -E 's/.*open_ms=([0-9.]+).*/\1/' <<<"$(QT_QPA_PLATFORM=offscreen "$bench" open "$1" "$2" 2>/dev/null)"
}

# Three pairs of opens, the two of a pair right after each other under the same
# conditions, so that the machine's drift between runs does not enter their
# ratio (the second's time over the first's).
pairs() { # name columns file name columns file
    local run first second
    for run in 1 2 3; do
        first=$(warmOpenMs "$2" "$3")
        second=$(warmOpenMs "$5" "$6")
        printf '    pair %s: %s_ms=%s %s_ms=%s ratio=%.2f\n' "$run" "$1" "$first" "$4" "$second" \
            "$(awk -v a="$first" -v b="$second" 'BEGIN { print b / a }')"
    done
}

echo "== $(date -u +%F) $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
if wants open; then
    report 7 "$file7"
    report 27 "$file7"
    report 27 "$file27"
    echo "== a large file, then a second one: peak memory follows the larger"
    cat "$file7" "$file27" >/dev/null
    QT_QPA_PLATFORM=offscreen "$bench" open 7 "$file7" "$file27" 2>/dev/null
fi
if wants quoted; then
    echo "== quoted fields with delimiters inside, opened without and with quoting"
    report 7 "$quoted"
    report 7q "$quoted"
    # The two opens of a pair follow each other under the same conditions (the
    # file read into the cache, memory warmed), so that the machine's drift
    # between the runs above does not enter their ratio.
    echo "== the same, in pairs: without quoting, then with it"
    pairs unquoted 7 "$quoted" quoted 7q "$quoted"
fi
if wants find; then
    echo "== finding the first cell of the last line, which no other line holds, from the first cell"
    for run in 1 2 3; do
        cat "$file7" >/dev/null
        wc_s=$(seconds wc -l "$file7")
        floor_s=$(floorSeconds "$file7")
        "$bench" find 7 "$file7" | while read -r out; do
            find_ms=$(sed -E 's/.*find_ms=([0-9.]+).*/\1/' <<<"$out")
            printf '    run %s wc_l=%ss floor=%ss ratio=%.2f floor_ratio=%.2f %s\n' "$run" "$wc_s" \
                "$floor_s" "$(awk -v f="$find_ms" -v w="$wc_s" 'BEGIN { print f / 1000 / w }')" \
                "$(awk -v f="$find_ms" -v w="$floor_s" 'BEGIN { print f / 1000 / w }')" "$out"
        done
    done
fi
if wants order; then
    echo "== sorting by a numeric and a text column, filtering by a word in one column (en_US collation)"
    for run in 1 2 3; do
        cat "$file7" >/dev/null
        wc_s=$(seconds wc -l "$file7")
        floor_s=$(floorSeconds "$file7")
        LANG=en_US.UTF-8 QT_QPA_PLATFORM=offscreen "$bench" order "$file7" 2>/dev/null |
            while read -r out; do
                ms=$(sed -nE 's/.* ms=([0-9.]+).*/\1/p' <<<"$out")
                printf '    run %s wc_l=%ss floor=%ss ratio=%s floor_ratio=%s %s\n' "$run" "$wc_s" \
                    "$floor_s" "$(awk -v m="${ms:-0}" -v w="$wc_s" 'BEGIN { printf "%.1f", m / 1000 / w }')" \
                    "$(awk -v m="${ms:-0}" -v w="$floor_s" 'BEGIN { printf "%.1f", m / 1000 / w }')" "$out"
            done
    done
fi
if wants multisort; then
    echo "== sorting by two columns against sorting by the first of them alone (en_US collation)"
    for run in 1 2 3; do
        LANG=en_US.UTF-8 QT_QPA_PLATFORM=offscreen "$bench" multisort "$file7" 2>/dev/null |
            sed "s/^/    run $run /"
    done
fi
if wants copy; then
    echo "== Ctrl+C on every cell of 100,000 rows x 7 columns"
    QT_QPA_PLATFORM=offscreen "$bench" copy "$small" 2>/dev/null
fi
if wants naive; then
    echo "== the per-field routines against the one-pass load on a 10 MB file"
    "$bench" naive 7 "$small"
fi
if wants limited; then
    echo "== the 10-million-line file opened and scrolled to its end with 256 MiB of memory allowed"
    limit=$((256 << 20))
    if systemd-run --quiet --scope -p MemoryMax=256M true 2>/dev/null; then
        limited=(systemd-run --quiet --scope -p MemoryMax=256M)
    else # a control group of our own (version 1 memory controller, as root)
        group=/sys/fs/cgroup/memory/quorvel-bench
        mkdir -p "$group" && echo "$limit" >"$group/memory.limit_in_bytes"
        limited=(bash -c 'echo $$ >"$0/cgroup.procs" && exec "${@}"' "$group")
    fi
    cat "$file7" >/dev/null
    out=$(QT_QPA_PLATFORM=offscreen "${limited[@]}" "$bench" open 7 "$file7" 2>/dev/null) &&
        echo "    $out" || echo "    failed (status $?)"
    if [ -n "${group:-}" ]; then
        echo "    group peak $(($(cat "$group/memory.max_usage_in_bytes") >> 20)) MiB, limit hit $(cat "$group/memory.failcnt") times"
        rmdir "$group" 2>/dev/null || true
    fi
fi
if wants follow; then
    echo "== a log written on at 10,000 lines a second while its end is shown, for ten seconds"
    QT_QPA_PLATFORM=offscreen "$bench" follow 2>/dev/null
fi
if wants export; then
    # quorvel --export as a script runs it (a fresh process each time: load,
    # filter or sort, write), against wc -l and awk doing the same filter to a
    # file, in the same runs; wall time and peak memory from /usr/bin/time. Then
    # the export alone from a view already filtered or sorted.
    echo "== exporting: the rows with echo in column 2, and every row sorted by column 1 (numbers)"
    out=$(mktemp -d)
    for run in 1 2 3; do
        cat "$file7" >/dev/null
        wc_s=$(seconds wc -l "$file7")
        filtered=$(timed export_filter build-bench/src/quorvel --export "$out/filtered.csv" \
            --filter 2=echo "$file7")
        awk_s=$(seconds bash -c 'awk -F, '"'"'$2 ~ /echo/'"'"' "$0" >"$1"' "$file7" "$out/awk.csv")
        sorted=$(LANG=en_US.UTF-8 timed export_sort build-bench/src/quorvel --export \
            "$out/sorted.csv" --sort 1 "$file7")
        printf '    run %s wc_l=%ss awk_filter=%ss rows=%s %s %s\n' "$run" "$wc_s" "$awk_s" \
            "$(($(wc -l <"$out/filtered.csv") - 1))" "$filtered" "$sorted"
        # The export alone, from a view already filtered or sorted, as Export
        # Shown Rows runs it.
        QT_QPA_PLATFORM=offscreen "$bench" export "$file7" "$out/view.csv" 2>/dev/null |
            sed 's/^/        /'
    done
    rm -rf "$out"
fi
if wants longline; then
    # A file of 1 GiB that is one line without a break, against 1 GiB of
    # ordinary lines, each opened three times in a fresh process: the first
    # screen of the long line is to cost no more than that of the lines.
    echo "== 1 GiB in one line without a break, against 1 GiB of ordinary lines"
    out=$(mktemp -d)
    "$bench" longline "$out/oneline.csv" 1024
    "$bench" generate "$out/lines.csv" 11000000 7
    truncate -s 1G "$out/lines.csv"
    for file in "$out/oneline.csv" "$out/lines.csv"; do
        for run in 1 2 3; do
            cat "$file" >/dev/null
            printf '    %s\n' "$(QT_QPA_PLATFORM=offscreen "$bench" open 7 "$file" 2>/dev/null)"
        done
    done
    rm -rf "$out"
fi
if wants accented; then
    # A unique name column, 19 % of it accented or in Greek or Cyrillic letters,
    # against its ASCII twin: opened as the other files are, then sorted by the
    # names by Quorvel (alone, and the command line's load, sort and write) and by
    # GNU sort in the same collation, each with its peak memory, against wc -l.
    names="$data/names_${lines}.csv"
    twin="$data/names_ascii_${lines}.csv"
    [ -f "$names" ] || "$bench" names "$names" "$lines"
    [ -f "$twin" ] || "$bench" names "$twin" "$lines" ascii
    # GNU sort needs the system's en_US.UTF-8; where it is not installed, it is
    # made into bench/data/locale for this script alone.
    english=(LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)
    if ! locale -a | grep -qix 'en_US.utf-\?8'; then
        [ -d "$data/locale/en_US.UTF-8" ] ||
            { mkdir -p "$data/locale" && localedef -i en_US -f UTF-8 "$data/locale/en_US.UTF-8"; }
        english+=(LOCPATH="$PWD/$data/locale")
    fi
    echo "== opening the names, accented and then the ASCII twin"
    report 4 "$names"
    report 4 "$twin"
    echo "== the same, in pairs: the ASCII twin, then accented"
    pairs ascii 4 "$twin" accented 4 "$names"
    echo "== sorting by the names (en_US): Quorvel, GNU sort -t, -k2,2, wc -l"
    out=$(mktemp -d)
    for run in 1 2 3; do
        cat "$names" >/dev/null
        wc_s=$(seconds wc -l "$names")
        gnu=$(timed gnu_sort env "${english[@]}" sort -t, -k2,2 "$names")
        cli=$(timed quorvel_export env "${english[@]}" build-bench/src/quorvel --export \
            "$out/sorted.csv" --sort 2 "$names")
        old=""
        if [ -n "${QUORVEL_OLD:-}" ] && [ "$run" = 1 ]; then # once: an older build may take minutes
            old=$(timed old_export env "${english[@]}" "$QUORVEL_OLD/src/quorvel" --export \
                "$out/old.csv" --sort 2 "$names")
            cmp -s "$out/sorted.csv" "$out/old.csv" && old="$old same_rows=1" || old="$old same_rows=0"
        fi
        alone=$(env "${english[@]}" "$bench" sort 4 "$names" 2 | tr '\n' ' ')
        sortMs=$(sed -E 's/.*sort_ms=([0-9.]+).*/\1/' <<<"$alone")
        printf '    run %s wc_l=%ss ratio=%.1f %s %s %s\n        %s\n' "$run" "$wc_s" \
            "$(awk -v m="$sortMs" -v w="$wc_s" 'BEGIN { print m / 1000 / w }')" "$gnu" "$cli" "$old" \
            "$alone"
    done
    rm -rf "$out"
fi

if wants profile; then
    # The profile of column 2, then of all seven columns in one pass, against
    # wc -l and the shell's value counts of column 2, all in the same run; the
    # profile's counts are to equal the pipeline's.
    echo "== profiling column 2 and all seven columns, against wc -l and cut | sort | uniq -c"
    out=$(mktemp -d)
    for run in 1 2 3; do
        cat "$file7" >/dev/null
        wc_s=$(seconds wc -l "$file7")
        uniq_s=$(seconds bash -c 'cut -d, -f2 "$0" | LC_ALL=C sort | uniq -c >"$1"' "$file7" \
            "$out/uniq.txt")
        printf '    run %s wc_l=%ss cut_sort_uniq=%ss\n' "$run" "$wc_s" "$uniq_s"
        QT_QPA_PLATFORM=offscreen "$bench" profile "$file7" "$out/profile.txt" 2>/dev/null |
            while read -r line; do
                ms=$(sed -nE 's/.* ms=([0-9.]+).*/\1/p' <<<"$line")
                if [ -n "$ms" ]; then
                    printf '        ratio=%s %s\n' \
                        "$(awk -v m="$ms" -v w="$wc_s" 'BEGIN { printf "%.2f", m / 1000 / w }')" "$line"
                else
                    printf '        %s\n' "$line"
                fi
            done
        if cmp -s "$out/uniq.txt" "$out/profile.txt"; then
            echo "        value counts of column 2: equal to the pipeline's"
        else
            echo "        value counts of column 2: DIFFERENT from the pipeline's"
        fi
    done
    rm -rf "$out"
fi
if wants dialect; then
    # Messy variants of one table, each shown with the type that describes it
    # and with the guess; then the time of a guess from 64 KiB of the files of
    # this kind that Debian installs, where they are.
    echo "== messy files: record and cell precision/recall/F1, the right type against the guess"
    build-bench/bench/dialect_bench scores
    echo "== the guess from a file's first 64 KiB"
    real=()
    for f in /usr/share/ieee-data/oui.csv /usr/share/distro-info/ubuntu.csv \
        /usr/share/zoneinfo/zone1970.tab /usr/share/unicode/UnicodeData.txt /etc/passwd; do
        [ -f "$f" ] && real+=("$f")
    done
    build-bench/bench/dialect_bench guess "${real[@]}"
fi
