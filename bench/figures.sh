#!/usr/bin/env bash
# Render figures side by side with a reference ray tracer: scenes A, B and C at 640 x 480 and
# 1920 x 1440 on 1 and 8 threads, ours (the whole render through the passes, bench_RenderBench)
# and the reference's (its own trace time with as many threads). Each round runs every case once
# on each side, the two sides back to back and their order swapped from round to round, so that a
# change in the machine's load touches both alike; the one-minute load average is read before each
# figure. Prints, per case, the minimum wall time of each side, our time over the reference's (of
# the minima, and the median of the rounds' ratios), each side's speed-up over its own single
# thread and the mean load while the case ran.
#
#   bench/figures.sh [SCENES] [runs] [noAA|AA]
#
# SCENES is the folder of the reference's scene files (A, B and C, each with the file extension
# the reference reads; default bench/scenes); scene A's terrain is written beside a copy of them by
# make_terrain.py. REFERENCE names the reference tracer's program (default povray when installed;
# none: our side only); BENCH our benchmark program (default build/bench/bench_RenderBench, built
# by ./dev.sh bench); BASELINE another build of it (say, before a change), run in the same rounds
# and shown as a column of its own; THREADS and SIZES change the cases ("1 8", "640 1920": widths,
# the heights three quarters of them). Without anti-aliasing both sides trace one camera ray a
# pixel; with it each uses its own scheme.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scenes=$(cd "${1:-$here/scenes}" && pwd)
runs=${2:-5}
aa=${3:-noAA}
bench=${BENCH:-$here/../build/bench/bench_RenderBench}
baseline=${BASELINE:-}
reference=${REFERENCE-$(command -v povray || true)}
read -r -a threads <<<"${THREADS:-1 8}"
read -r -a sizes <<<"${SIZES:-640 1920}"
[ -x "$bench" ] || { echo "no benchmark program at $bench (./dev.sh bench builds it)" >&2; exit 1; }
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "no baseline program at $baseline" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$scenes"/A.* "$scenes"/B.* "$scenes"/C.* "$work/"
[ -f "$scenes/terrain.pgm" ] && cp "$scenes/terrain.pgm" "$work/"
[ -f "$work/terrain.pgm" ] || python3 "$here/make_terrain.py" 10 "$work/terrain.pgm"

load() { cut -d' ' -f1 /proc/loadavg; }

# Ours: the wall time and the processor time (every thread's, in milliseconds) of one whole
# render (pass 1 anti-aliased, 2 without); the processor time through perf, which the benchmark
# switches on for its timed loop only ("-" without perf).
pass=2
[ "$aa" = AA ] && pass=1
perf=$(command -v perf || true)
[ -n "$perf" ] && { mkfifo "$work/ctl" "$work/ack"; "$perf" stat -e task-clock -- true >/dev/null 2>&1 || perf=""; }
ours() {  # program scene threads width
  local filter="^BM_PassesScene$2/$pass/$3/$4/" wall
  if [ -n "$perf" ]; then
    wall=$(TMPDIR="$work" TARNVALE_PERF_CONTROL="$work/ctl,$work/ack" "$perf" stat -x, -e task-clock -D -1 \
      --control "fifo:$work/ctl,$work/ack" -o "$work/stat.txt" -- "$1" --benchmark_filter="$filter" \
      --benchmark_format=csv 2>/dev/null | awk -F, '/^"BM_PassesScene/ {print $3}')
    echo "$wall $(awk -F, '/task-clock/ {print $1}' "$work/stat.txt")"
  else
    wall=$(TMPDIR="$work" "$1" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
      awk -F, '/^"BM_PassesScene/ {print $3}')
    echo "$wall -"
  fi
}

# The reference's: its own trace time (wall) and the processor time of its threads meanwhile, in
# milliseconds, without its start-up.
theirs() {  # scene threads width
  local file flags="-A"
  [ "$aa" = AA ] && flags="+A0.3 +AM2 +R3"
  file=$(cd "$work" && ls "$1".* | grep -v '\.pgm$' | head -1)
  (cd "$work" && "$reference" -D +WT"$2" +W"$3" +H"$(($3 * 3 / 4))" $flags -J +FN +O"$work/out.png" \
    +I"$file" 2>"$work/st.txt") || { tail -5 "$work/st.txt" >&2; return 1; }
  sed -nE '/Trace Time:/{s/.*\(([0-9.]+) seconds\).*/\1/p;n;s/.* with ([0-9.]+) CPU-seconds.*/\1/p}' \
    "$work/st.txt" | head -2 | awk '{v[NR] = $1 * 1000} END {print v[1], v[2]}'
}

# One line a figure: side, scene, threads, width, round, wall and processor milliseconds, the
# load before it.
results="$work/results.txt"
: >"$results"
figure() {  # side scene threads width round
  local l t
  l=$(load)
  case $1 in
    ours) t=$(ours "$bench" "$2" "$3" "$4") ;;
    base) t=$(ours "$baseline" "$2" "$3" "$4") ;;
    theirs) t=$(theirs "$2" "$3" "$4") ;;
  esac
  [ -n "${t%% *}" ] && echo "$1 $2 $3 $4 $5 $t $l" >>"$results"
}

sides=(ours)
[ -n "$baseline" ] && sides+=(base)
[ -n "$reference" ] && sides+=(theirs)
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $runs rounds, $aa, $(nproc) cores; sides: ${sides[*]}" >&2
for run in $(seq "$runs"); do
  order=("${sides[@]}")
  # Every other round the other way round: neither side always runs first.
  if ((run % 2 == 0)); then
    order=()
    for ((i = ${#sides[@]} - 1; i >= 0; --i)); do order+=("${sides[i]}"); done
  fi
  for s in A B C; do
    for w in "${sizes[@]}"; do
      for n in "${threads[@]}"; do
        for side in "${order[@]}"; do figure "$side" "$s" "$n" "$w" "$run"; done
      done
    done
  done
  echo "round $run of $runs done, load $(load)" >&2
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

awk -v threads="${threads[*]}" -v sizes="${sizes[*]}" '
  function median(list, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
    return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
  }
  function ms(v) { return v == "" ? "-" : sprintf("%.1f", v) }
  function ratio(a, b) { return a == "" || b == "" || b == 0 ? "-" : sprintf("%.2f", a / b) }
  {
    key = $1 " " $2 " " $3 " " $4
    if (!(key in best) || $6 < best[key]) best[key] = $6
    if ($7 != "-" && (!(key in cpu) || $7 < cpu[key])) cpu[key] = $7
    time[key " " $5] = $6
    loads[$2 " " $3 " " $4] += $8; figures[$2 " " $3 " " $4]++
    rounds[$5] = 1
  }
  END {
    nt = split(threads, t, " "); nw = split(sizes, w, " "); split("A B C", scenes, " ")
    print "Wall milliseconds (minimum over the rounds): ours, the baseline build, the reference; our time over"
    print "the baseline'"'"'s and over the reference'"'"'s (of the minima, and the median of the rounds'"'"' ratios);"
    print "each side'"'"'s speed-up over its own single thread; the mean one-minute load while the case ran."
    printf "%-5s %9s %3s %8s %8s %8s %7s %7s %7s %6s %6s %6s %5s\n", "scene", "size", "thr", "ours", "before",
           "ref", "now/bef", "o/r", "med o/r", "gain", "b.gain", "r.gain", "load"
    for (i = 1; i <= 3; ++i)
      for (k = 1; k <= nw; ++k)
        for (j = 1; j <= nt; ++j) {
          s = scenes[i]; c = s " " t[j] " " w[k]; one = s " " t[1] " " w[k]
          o = best["ours " c]; b = best["base " c]; r = best["theirs " c]
          n = 0
          for (round in rounds)
            if (("ours " c " " round) in time && ("theirs " c " " round) in time)
              list[++n] = time["ours " c " " round] / time["theirs " c " " round]
          printf "%-5s %9s %3d %8s %8s %8s %7s %7s %7s %6s %6s %6s %5.1f\n", s, w[k] "x" w[k] * 3 / 4, t[j], ms(o),
                 ms(b), ms(r), ratio(o, b), ratio(o, r), (n == 0 ? "-" : sprintf("%.2f", median(list, n))),
                 ratio(best["ours " one], o), ratio(best["base " one], b), ratio(best["theirs " one], r),
                 loads[c] / figures[c]
        }
    print ""
    print "Processor milliseconds of all threads (minimum over the rounds; load falls on them far less than on"
    print "the wall times): ours, the baseline'"'"'s, the reference'"'"'s; our time over the baseline'"'"'s and over the"
    print "reference'"'"'s; each side'"'"'s time over its single thread'"'"'s (1.00: the threads add no work)."
    printf "%-5s %9s %3s %8s %8s %8s %7s %7s %6s %6s %6s\n", "scene", "size", "thr", "ours", "before", "ref",
           "now/bef", "o/r", "growth", "b.grow", "r.grow"
    for (i = 1; i <= 3; ++i)
      for (k = 1; k <= nw; ++k)
        for (j = 1; j <= nt; ++j) {
          s = scenes[i]; c = s " " t[j] " " w[k]; one = s " " t[1] " " w[k]
          o = cpu["ours " c]; b = cpu["base " c]; r = cpu["theirs " c]
          printf "%-5s %9s %3d %8s %8s %8s %7s %7s %6s %6s %6s\n", s, w[k] "x" w[k] * 3 / 4, t[j], ms(o), ms(b),
                 ms(r), ratio(o, b), ratio(o, r), ratio(o, cpu["ours " one]), ratio(b, cpu["base " one]),
                 ratio(r, cpu["theirs " one])
        }
  }' "$results"
