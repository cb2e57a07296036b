#!/usr/bin/env bash
# Render figures side by side with a reference ray tracer: scenes A, B and C at 640 x 480 on 1, 2,
# 4 and 8 workers, ours (the whole render through the passes, bench_RenderBench) and the
# reference's (its own trace time with as many threads), one run of each in turn so that a change
# in the machine's load touches both sides alike. Prints the minimum wall time of every case, our
# time over the reference's, and each side's speed-up over its own single thread.
#
#   bench/figures.sh SCENES [runs] [noAA|AA]
#
# SCENES is the folder of the reference's scene files (A, B and C, each with the file extension
# the reference reads); scene A's terrain is written there beside them by make_terrain.py when
# missing. REFERENCE names the reference tracer's program (none: our side only); BENCH our
# benchmark program (default build/bench/bench_RenderBench, built by ./dev.sh bench). Without
# anti-aliasing both sides trace one camera ray a pixel; with it each uses its own scheme. Run it
# on a quiet machine: with other work running, the times of 4 and 8 workers mean little.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scenes=$(cd "${1:?usage: figures.sh SCENES [runs] [noAA|AA]}" && pwd)
runs=${2:-5}
aa=${3:-noAA}
bench=${BENCH:-$here/../build/bench/bench_RenderBench}
reference=${REFERENCE:-}
workers=(1 2 4 8)
[ -x "$bench" ] || { echo "no benchmark program at $bench (./dev.sh bench builds it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$scenes"/A.* "$scenes"/B.* "$scenes"/C.* "$work/"
[ -f "$scenes/terrain.pgm" ] && cp "$scenes/terrain.pgm" "$work/"
[ -f "$work/terrain.pgm" ] || python3 "$here/make_terrain.py" 10 "$work/terrain.pgm"

# Ours: the wall time in milliseconds of one whole render (range 1 anti-aliased, 2 without).
pass=2
[ "$aa" = AA ] && pass=1
ours() {
  TMPDIR="$work" "$bench" --benchmark_filter="^BM_PassesScene$1/$pass/$2/" --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"BM_PassesScene/ {print $3}'
}

# The reference's: its own trace time (wall) in milliseconds, without its start-up.
theirs() {
  local file flags="-A"
  [ "$aa" = AA ] && flags="+A0.3 +AM2 +R3"
  file=$(cd "$work" && ls "$1".* | grep -v '\.pgm$' | head -1)
  (cd "$work" && "$reference" -D +WT"$2" +W640 +H480 $flags -J +FN +O"$work/out.png" +I"$file" 2>"$work/st.txt") ||
    { tail -5 "$work/st.txt" >&2; return 1; }
  sed -nE 's/.*Trace Time:.*\(([0-9.]+) seconds\).*/\1/p' "$work/st.txt" | head -1 | awk '{print $1 * 1000}'
}

results="$work/results.txt"
: >"$results"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $runs runs, $aa, $(nproc) cores" >&2
for run in $(seq "$runs"); do
  for s in A B C; do
    for n in "${workers[@]}"; do
      echo "ours $s $n $(ours "$s" "$n")" >>"$results"
      [ -n "$reference" ] && echo "theirs $s $n $(theirs "$s" "$n")" >>"$results"
    done
  done
  echo "run $run of $runs done" >&2
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

awk -v workers="${workers[*]}" '
  { key = $1 " " $2 " " $3; if (!(key in best) || $4 < best[key]) best[key] = $4 }
  END {
    n = split(workers, w, " ")
    printf "%-5s %7s %10s %10s %8s %9s %9s\n", "scene", "workers", "ours ms", "ref ms", "ours/ref", "our gain", "ref gain"
    split("A B C", scenes, " ")
    for (i = 1; i <= 3; ++i) {
      s = scenes[i]
      for (j = 1; j <= n; ++j) {
        o = best["ours " s " " w[j]]; t = best["theirs " s " " w[j]]
        o1 = best["ours " s " 1"]; t1 = best["theirs " s " 1"]
        printf "%-5s %7d %10.1f %10s %8s %9.2f %9s\n", s, w[j], o, (t == "" ? "-" : sprintf("%.1f", t)),
               (t == "" ? "-" : sprintf("%.2f", o / t)), o1 / o, (t == "" ? "-" : sprintf("%.2f", t1 / t))
      }
    }
  }' "$results"
