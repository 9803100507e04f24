#!/bin/sh
# The soak: the economy bot plays for hours of simulated time. Prints its
# resident memory at the first hour and at the end (they should be within 2 %),
# the log's warnings and errors (there should be none), and whether the save
# reads back as the game left it: a fresh start on the same data shows the same
# level, money and trophies. Exits 1 when any of these fails.
#
#   bench/soak.sh BUILD_DIR [HOURS]      e.g. bench/soak.sh build/release 10
#                                             bench/soak.sh build/asan 1
set -eu
build=${1:?usage: soak.sh BUILD_DIR [HOURS]}
hours=${2:-10}
game="$build/app/sportpark"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A sanitized build keeps freed memory in quarantine, so its resident size says nothing of leaks.
sanitized=0
grep -q 'fsanitize' "$build/CMakeCache.txt" 2>/dev/null && sanitized=1

start=$(date +%s)
"$game" --bot --minutes=$((hours * 60)) --seed=1 --data-dir="$work/data" --report="$work/run.jsonl" >"$work/table.txt" 2>"$work/stderr.txt"
took=$(($(date +%s) - start))

printf 'wait 1\ndump\nquit\n' >"$work/dump.txt"
"$game" --headless --data-dir="$work/data" --script="$work/dump.txt" >"$work/reopened.json"

python3 - "$work" "$hours" "$took" "$sanitized" <<'PY'
import json, sys
work, hours, took, sanitized = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "1"
lines = [json.loads(l) for l in open(f"{work}/run.jsonl")]
table = open(f"{work}/table.txt").read()
stderr = open(f"{work}/stderr.txt").read().strip()
first = next(l for l in lines if l["t"] >= 3600) if hours > 1 else lines[len(lines) // 10]
last = lines[-1]
growth = (last["rssKb"] - first["rssKb"]) / first["rssKb"] * 100
reopened = json.loads(open(f"{work}/reopened.json").read().splitlines()[-1])
same = (reopened["level"] + 1 == last["areas"] and reopened["player"]["money"] == last["money"]
        and reopened["player"]["trophies"] == last["trophies"])
clean = "Log: 0 warnings, 0 errors" in table and not stderr
consistent = "Save consistent: yes" in table
print(f"soak: {hours} h of play in {took} s; {last['areas']} areas, {last['workers']} workers, {last['money']}$")
print(f"resident memory: {first['rssKb']} kB at {first['t'] / 3600:.1f} h, {last['rssKb']} kB at {last['t'] / 3600:.1f} h ({growth:+.2f} %)"
      + (" (sanitized build: not judged)" if sanitized else ""))
print("log:", "clean" if clean else "NOT clean: " + (stderr.splitlines()[0] if stderr else table.split("Log:")[1].splitlines()[0]))
print("save:", "consistent, and read back the same" if consistent and same else "NOT consistent")
sys.exit(0 if (sanitized or abs(growth) <= 2) and clean and consistent and same else 1)
PY
