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

# Ours: the wall time in milliseconds of one whole render (pass 1 anti-aliased, 2 without).
pass=2
[ "$aa" = AA ] && pass=1
ours() {  # program scene threads width
  TMPDIR="$work" "$1" --benchmark_filter="^BM_PassesScene$2/$pass/$3/$4/" --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"BM_PassesScene/ {print $3}'
}

# The reference's: its own trace time (wall) in milliseconds, without its start-up.
theirs() {  # scene threads width
  local file flags="-A"
  [ "$aa" = AA ] && flags="+A0.3 +AM2 +R3"
  file=$(cd "$work" && ls "$1".* | grep -v '\.pgm$' | head -1)
  (cd "$work" && "$reference" -D +WT"$2" +W"$3" +H"$(($3 * 3 / 4))" $flags -J +FN +O"$work/out.png" \
    +I"$file" 2>"$work/st.txt") || { tail -5 "$work/st.txt" >&2; return 1; }
  sed -nE 's/.*Trace Time:.*\(([0-9.]+) seconds\).*/\1/p' "$work/st.txt" | head -1 | awk '{print $1 * 1000}'
}

# One line a figure: side, scene, threads, width, round, milliseconds, load before it.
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
  [ -n "$t" ] && echo "$1 $2 $3 $4 $5 $t $l" >>"$results"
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
  {
    key = $1 " " $2 " " $3 " " $4
    if (!(key in best) || $6 < best[key]) best[key] = $6
    time[key " " $5] = $6
    loads[$2 " " $3 " " $4] += $7; figures[$2 " " $3 " " $4]++
    rounds[$5] = 1
  }
  END {
    nt = split(threads, t, " "); nw = split(sizes, w, " "); split("A B C", scenes, " ")
    printf "%-5s %9s %7s %9s %9s %9s %8s %8s %8s %8s %8s %6s\n", "scene", "size", "threads", "ours ms",
           "before ms", "ref ms", "now/bef", "ours/ref", "med o/r", "our gain", "ref gain", "load"
    for (i = 1; i <= 3; ++i)
      for (k = 1; k <= nw; ++k)
        for (j = 1; j <= nt; ++j) {
          s = scenes[i]; c = s " " t[j] " " w[k]; one = s " " t[1] " " w[k]
          o = best["ours " c]; b = best["base " c]; r = best["theirs " c]
          n = 0
          for (round in rounds)
            if (("ours " c " " round) in time && ("theirs " c " " round) in time)
              ratio[++n] = time["ours " c " " round] / time["theirs " c " " round]
          printf "%-5s %9s %7d %9.1f %9s %9s %8s %8s %8s %8.2f %8s %6.1f\n", s, w[k] "x" w[k] * 3 / 4, t[j], o,
                 (b == "" ? "-" : sprintf("%.1f", b)), (r == "" ? "-" : sprintf("%.1f", r)),
                 (b == "" ? "-" : sprintf("%.3f", o / b)), (r == "" ? "-" : sprintf("%.2f", o / r)),
                 (n == 0 ? "-" : sprintf("%.2f", median(ratio, n))), best["ours " one] / o,
                 (r == "" ? "-" : sprintf("%.2f", best["theirs " one] / r)), loads[c] / figures[c]
        }
  }' "$results"
