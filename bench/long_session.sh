#!/bin/sh
# A long headless session: the player runs the first area's loop (collect,
# shoot, exchange, collect money, pay at the buy area) for a span of simulated
# minutes, and the run's peak memory and speed are printed. Memory should not
# grow with the length of the session.
#
#   bench/long_session.sh BUILD_DIR [MINUTES...]     e.g. bench/long_session.sh build/release 10 120
set -eu
build=${1:?usage: long_session.sh BUILD_DIR [MINUTES...]}
shift
[ $# -gt 0 ] || set -- 10 120
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One pass of the route, about 30 simulated seconds.
cycle() {
    cat <<'ROUTE'
goto spawner 0
wait 12
goto zone 0
wait 5
goto shop 0
frames 3
teleport 9.2 -9.6
frames 2
teleport 9.2 -8.8
frames 2
teleport 9.2 -8.0
frames 2
teleport 9.2 -7.2
frames 2
teleport 9.2 -6.4
frames 2
teleport 10.1 -9.6
frames 2
teleport 10.1 -8.8
frames 2
teleport 10.1 -8.0
frames 2
teleport 10.1 -7.2
frames 2
teleport 10.1 -6.4
frames 2
goto buy 0
wait 6
goto away 0
frames 3
ROUTE
}

for minutes in "$@"; do
    script="$work/session-$minutes.txt"
    printf 'tap play\nframes 2\n' > "$script"
    passes=$((minutes * 2))
    i=0
    while [ "$i" -lt "$passes" ]; do cycle >> "$script"; i=$((i + 1)); done
    echo "dump" >> "$script"
    rm -rf "$work/data"
    start=$(date +%s.%N)
    /usr/bin/time -v "$build/app/sportpark" --headless --data-dir "$work/data" --script "$script" \
        > "$work/out.txt" 2> "$work/time.txt"
    end=$(date +%s.%N)
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    frames=$((minutes * 60 * 60))
    fps=$(echo "$frames / ($end - $start)" | bc)
    state=$(tail -n 1 "$work/out.txt" | grep -o '"level":[0-9]*\|"money":[0-9]*' | tr '\n' ' ')
    echo "$minutes simulated min: max RSS ${rss} kB, ${fps} frames/s, end state ${state}"
done
