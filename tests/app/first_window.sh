#!/bin/sh
# Starts the program twice under a virtual X display (the second start has a warm cache) and
# ends each with SIGTERM after its splash time. Both must exit 0 and log their first window. The
# warm start's time is logged (the aim is half a second; timing is the benchmarks' job, so a busy
# machine does not fail the test). While the warm copy runs, a third start hands its file over to
# it and must end with 0 at once. The cold copy has a changed document (a default document in a
# data folder of its own): SIGTERM still ends it with 0, where a window close would ask first.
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
TARNVALE_DATA_DIR="$work/data" timeout --preserve-status -k 5 -s TERM 7 "$program" --new-instance 2>"$work/cold.log"
echo "cold exit \$?" >>"$work/status"
timeout --preserve-status -k 5 -s TERM 7 "$program" 2>"$work/warm.log" &
first=\$!
sleep 2
timeout -k 5 5 "$program" "some scene.tn3" 2>"$work/second.log"
echo "second exit \$?" >>"$work/status"
wait \$first
echo "warm exit \$?" >>"$work/status"
SCRIPT
sh "$(dirname "$0")/../support/on_own_display.sh" 1024x768x24 sh "$work/runs.sh"
cat "$work/cold.log" "$work/warm.log" "$work/second.log" "$work/status"
for run in cold second warm; do grep -q "$run exit 0" "$work/status" || exit 1; done
grep -q "first window" "$work/second.log" && exit 1  # the second copy showed no window
ms=$(sed -n 's/.*first window after \([0-9]*\) ms.*/\1/p' "$work/warm.log")
[ -n "$ms" ] || exit 1
echo "first window on a warm cache: $ms ms"
