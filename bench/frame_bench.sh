#!/bin/sh
# The window's frame cost under Xvfb at 1280x720 with Mesa's software
# rasteriser: the game at N areas against an empty window of the same set-up,
# alternated in one run, with p50, p99 and their ratio and the load average.
#
#   bench/frame_bench.sh BUILD_DIR [frame_bench arguments...]
#   e.g. bench/frame_bench.sh build/release --areas=10 --passes
set -eu
build=${1:?usage: frame_bench.sh BUILD_DIR [--areas=N] [--rounds=R] [--frames=F] [--passes]}
shift
command -v xvfb-run >/dev/null || { echo "frame_bench.sh: needs xvfb-run (apt-get install xvfb xauth)" >&2; exit 1; }
SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
    xvfb-run -a -s "-screen 0 1280x720x24" "$build/bench/frame_bench" "$@"
