#!/bin/sh
# Starts the program twice under a virtual X display (the second start has a warm cache) and
# ends each with SIGTERM after its splash time. Both must exit 0 and log their first window. The
# warm start's time is logged (the aim is half a second; timing is the benchmarks' job, so a busy
# machine does not fail the test). While the warm copy runs, a third start hands its file over to
# it and must end with 0. The cold copy has a changed document (a default document in a data
# folder of its own): SIGTERM still ends it with 0, where a window close would ask first.
# Nothing is timed against the machine's speed: each signal waits for the window it is meant for,
# and a copy is killed only when it has not ended two minutes after its signal.
command -v Xvfb >/dev/null 2>&1 || exit 77
program="$1"
scene="$2"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" TARNVALE_LOG_STARTUP=1
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$work/data"
ln -s "$(dirname "$program")"/data/* "$work/data/" || exit 1
cp "$scene" "$work/data/default.tn3" || exit 1
cat >"$work/runs.sh" <<SCRIPT
# Waits until the copy \$2 has logged its first window in \$1 and its splash time (5 s from that
# window at most) is over; false when the copy ended first.
past_splash() {
  while ! grep -q "first window" "\$1"; do
    kill -0 "\$2" 2>/dev/null || return 1
    sleep 0.1
  done
  sleep 6
}
# Ends the copy \$1 with SIGTERM and logs how it ended as \$2 (timeout passes the signal on and
# kills the copy when it has not ended 120 s later).
end_copy() {
  kill -TERM "\$1"
  wait "\$1"
  echo "\$2 exit \$?" >>"$work/status"
}
TARNVALE_DATA_DIR="$work/data" timeout --preserve-status -k 120 -s TERM 3600 "$program" --new-instance 2>"$work/cold.log" &
cold=\$!
past_splash "$work/cold.log" \$cold
end_copy \$cold cold
timeout --preserve-status -k 120 -s TERM 3600 "$program" 2>"$work/warm.log" &
warm=\$!
past_splash "$work/warm.log" \$warm
# A later start hands its file over and ends with 0. A running copy that answers after the later
# start's deadline (a very busy machine) lets it run alone, as it must: that start is ended and the
# hand-over tried again.
for try in 1 2 3 4 5; do
  timeout --preserve-status -k 120 -s TERM 3600 "$program" "some scene.tn3" 2>"$work/second.log" &
  second=\$!
  while kill -0 \$second 2>/dev/null && ! grep -q "first window" "$work/second.log"; do sleep 0.1; done
  grep -q "first window" "$work/second.log" || break
  end_copy \$second "second ran alone, try \$try:"
done
wait \$second
echo "second exit \$?" >>"$work/status"
end_copy \$warm warm
SCRIPT
sh "$(dirname "$0")/../support/on_own_display.sh" 1024x768x24 sh "$work/runs.sh"
cat "$work/cold.log" "$work/warm.log" "$work/second.log" "$work/status"
for run in cold second warm; do grep -q "$run exit 0" "$work/status" || exit 1; done
grep -q "first window" "$work/second.log" && exit 1  # the second copy showed no window
ms=$(sed -n 's/.*first window after \([0-9]*\) ms.*/\1/p' "$work/warm.log")
[ -n "$ms" ] || exit 1
echo "first window on a warm cache: $ms ms"
