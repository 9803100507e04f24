#!/bin/sh
# An idle session: four areas (one per sport), the player hires one worker at
# each upgrade center through the panel, then stands still for a span of
# simulated minutes while the workers play. Prints the trophies earned in each
# minute, the run's peak memory and speed; then the same with only one area's
# worker hired, for each sport, so each sport's own rate shows. A stalled area
# shows as a minute with no trophies.
#
#   bench/idle_session.sh BUILD_DIR [MINUTES]     e.g. bench/idle_session.sh build/release 30
set -eu
build=${1:?usage: idle_session.sh BUILD_DIR [MINUTES]}
minutes=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# $1: the areas whose worker is hired, e.g. "0 1 2 3".
session() {
    script="$work/session.txt"
    printf 'store Level 3\nstore Money 1000\ntap play\nwait 1.5\n' > "$script"
    for area in $1; do
        printf 'goto upgrade %s\nframes 3\ntap hire\nframes 1\ntap closeUpgrade\nframes 1\ngoto away %s\nframes 3\n' \
            "$area" "$area" >> "$script"
    done
    printf 'teleport 0 -12\ndump\n' >> "$script"
    i=0
    while [ "$i" -lt "$minutes" ]; do printf 'wait 60\ndump\n' >> "$script"; i=$((i + 1)); done
    rm -rf "$work/data"
    start=$(date +%s.%N)
    /usr/bin/time -v "$build/app/sportpark" --headless --seed 1 --data-dir "$work/data" --script "$script" \
        > "$work/out.txt" 2> "$work/time.txt"
    end=$(date +%s.%N)
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    per_minute=$(grep -o '"trophies":[0-9]*' "$work/out.txt" | cut -d: -f2 |
        awk 'NR > 1 { printf "%s%d", sep, $1 - last; sep = " " } { last = $1 }')
    secs=$(echo "$end - $start" | bc)
    echo "hired at areas [$1], $minutes min in ${secs}s, max RSS ${rss} kB; trophies per minute: $per_minute"
}

session "0 1 2 3"
for area in 0 1 2 3; do session "$area"; done
