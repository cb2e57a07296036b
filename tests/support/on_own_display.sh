#!/bin/sh
# Runs a command on a virtual X display of its own and ends the display after it.
#   on_own_display.sh SCREEN command [args...]      SCREEN as WIDTHxHEIGHTxDEPTH
# Xvfb picks a free display number itself and writes it once it takes connections (-displayfd),
# so entries started together never race for one number, and nothing hangs on a start-up signal
# that came before it was waited for. A server that does not come up is tried again. Exits 77
# (skipped) where Xvfb is missing, else with the command's status.
command -v Xvfb >/dev/null 2>&1 || exit 77
screen=$1
shift
work=$(mktemp -d) || exit 1
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
for try in 1 2 3; do
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  server=$!
  # Up to a minute in tenths of a second: a busy machine starts a server slowly.
  waited=0
  while [ ! -s "$work/display" ] && kill -0 "$server" 2>/dev/null && [ "$waited" -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  number=$(tr -dc '0-9' <"$work/display")
  [ -n "$number" ] && kill -0 "$server" 2>/dev/null && break
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=
  echo "on_own_display: Xvfb did not start (try $try):" >&2
  cat "$work/xvfb.log" >&2
done
[ -n "$server" ] || exit 1
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
server=
exit $status
