#!/usr/bin/env bash
# Where a render's processor time goes, as perf samples it: one whole render through the passes
# (bench_RenderBench, one camera ray a pixel) of a scene at a size and a count of workers, then
# the shares of all samples taken in the worker pool (CRenderWorkers), in the passes' pixel loops
# and in the functions where workers sharing a cache line show (the accelerator's walk and the
# tracer's entry), with the ten largest beside them.
#
#   bench/pool_profile.sh SCENE WORKERS [WIDTH] [perf.data]
#
# BENCH names the benchmark program (default build/bench/bench_RenderBench). Only the render is
# sampled, not the scene's set-up: the benchmark switches perf on and off through its fifos.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scene=${1:?usage: pool_profile.sh SCENE WORKERS [WIDTH] [perf.data]}
workers=${2:?usage: pool_profile.sh SCENE WORKERS [WIDTH] [perf.data]}
width=${3:-1920}
data=${4:-$(mktemp)}
bench=${BENCH:-$here/../build/bench/bench_RenderBench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_terrain.py" 10 "$work/terrain.pgm"
mkfifo "$work/ctl" "$work/ack"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
TMPDIR="$work" TARNVALE_PERF_CONTROL="$work/ctl,$work/ack" \
  perf record -q -D -1 --control "fifo:$work/ctl,$work/ack" -o "$data" -- "$bench" --benchmark_filter="^BM_PassesScene$scene/2/$workers/$width/" \
  --benchmark_format=csv 2>/dev/null | awk -F, '/^"BM_/ {print "render ms", $3}'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
perf report -i "$data" --no-children --sort symbol -g none --percent-limit 0 --stdio 2>/dev/null |
  awk '/^ +[0-9.]+%/ {
         share = $1; sub("%", "", share); $1 = ""; $2 = ""; name = $0; sub(/^ +/, "", name); sub(/ +- +- *$/, "", name)
         if (++n <= 10) top[n] = sprintf("%6.2f %%  %s", share, substr(name, 1, 100))
         if (name ~ /CRenderWorkers::/) { pool += share; if (name ~ /Stopping/) stopping += share }
         if (name ~ /CRenderPasses::.*lambda/) loops += share
         if (name ~ /^CBspNode::Traverse/) traverse += share
         if (name ~ /^CRayTracer::Trace$/) trace += share
       }
       END {
         printf "pool (CRenderWorkers) %.2f %% (Stopping %.2f %%); pixel loops %.2f %%\n", pool, stopping, loops
         printf "CBspNode::Traverse %.2f %%; CRayTracer::Trace %.2f %%\n", traverse, trace
         for (i = 1; i <= 10 && i <= n; ++i) print top[i]
       }'
