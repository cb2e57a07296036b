#!/usr/bin/env bash
# One entry point for setting up, building, testing and running on a Debian machine.
#   ./dev.sh test       install what is missing, build, run every test (the plain model)
#   ./dev.sh sanitize   the same test suite under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./dev.sh tsan       the render and pass tests under ThreadSanitizer, with up to 8 workers
#   ./dev.sh bench      build and run the benchmarks
#   ./dev.sh fuzz [s]   build the fuzz targets with clang and run each for s seconds (default 60)
#   ./dev.sh build      install what is missing and build
#   ./dev.sh dev        a debug build with precondition checks, and its tests
#   ./dev.sh run        build only what running needs (the program, its data files and plug-ins;
#                       no test or benchmark), showing the build's progress, and start the program
#                       on the default scene (optimised across files)
# Each uses the CMake preset of the same kind (CMakePresets.json): release, asan, tsan, fuzz, dev.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake ninja-build pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libosmesa6-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core xvfb xauth
          gdk-pixbuf-tests clang-format libpng-dev libavformat-dev libavcodec-dev libavutil-dev
          libx11-dev libxext-dev libxtst-dev libdbus-1-dev dbus-daemon
          libswscale-dev)
FUZZ_PACKAGES=(clang libclang-rt-dev)
JOBS=${JOBS:-$(nproc)}
# The window entries (journeys, Xvfb smoke runs) mostly wait on the display and the program: as
# many run beside the JOBS busy entries as the processors left idle by other work bear: two per
# idle processor by the load of the last minute, from JOBS on a busy machine to 2 * JOBS on a quiet
# one. A journey waits in the program's time however busy the machine is: fewer at once only keep
# each one's own length (and its hang guard) in bounds.
window_jobs_for_load() {
  local idle
  idle=$(awk -v cores="$(nproc)" '{ i = cores - $1; print (i > 0 ? int(i + 0.5) : 0) }' /proc/loadavg)
  local n=$((2 * idle))
  [ "$n" -gt $((2 * JOBS)) ] && n=$((2 * JOBS))
  [ "$n" -lt "$JOBS" ] && n=$JOBS
  echo "$n"
}
WINDOW_JOBS=${WINDOW_JOBS:-$(window_jobs_for_load)}

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures and builds a preset quietly: a count of build steps, compiler messages in full.
configure_and_build() {
  local preset=$1; shift
  cmake --preset "$preset" "$@" >/dev/null
  local log
  log=$(mktemp)
  if ! cmake --build --preset "$preset" -j "$JOBS" >"$log" 2>&1; then
    grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2; rm -f "$log"; exit 1
  fi
  grep -v '^\[[0-9]*/[0-9]*\] ' "$log" | grep -v '^ninja: ' || true
  echo "built: $(grep -c '^\[[0-9]*/[0-9]*\] ' "$log") steps ($preset)"
  rm -f "$log"
}

# Builds only what running needs (the target tarnvale_run: the program, its data files and its
# plug-ins), showing ninja's status line (steps done of all, seconds so far) as it goes, and says how
# long the build took.
build_for_run() {
  echo "Configuring the release build (the program optimised across files)..."
  cmake --preset release -DTARNVALE_LTO=ON >/dev/null
  local start=$SECONDS
  NINJA_STATUS="[%f/%t steps, %es] " cmake --build --preset release --target tarnvale_run -j "$JOBS"
  local took=$((SECONDS - start))
  echo "Built the program, its data files and plug-ins in $((took / 60)) min $((took % 60)) s."
}

# Runs ctest quietly: passing tests are not listed; failures in full and the summary are. An entry
# asks for a `cpu` or a `display` slot (tests/CMakeLists.txt): JOBS of the one, WINDOW_JOBS of the
# other.
run_tests() {
  local spec status=0
  spec=$(mktemp)
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpu": [{"id": "0", "slots": %d}], "display": [{"id": "0", "slots": %d}]}]}\n' \
    "$JOBS" "$WINDOW_JOBS" >"$spec"
  ctest "$@" --output-on-failure -j "$((JOBS + WINDOW_JOBS))" --resource-spec-file "$spec" 2>&1 |
    grep -vE '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +' || status=$?
  rm -f "$spec"
  return "$status"
}

# Runs every fuzz target for the given seconds, all at once, each on a working copy of its seeds
# and kept findings; new findings land in build-fuzz/findings/<target>/ to be kept as fixtures.
# An input that takes longer than FUZZ_TIMEOUT seconds, or a run that needs more memory than
# FUZZ_RSS_MB (or one allocation above FUZZ_MALLOC_MB), is a finding too.
FUZZ_TIMEOUT=5
FUZZ_RSS_MB=2048
FUZZ_MALLOC_MB=1024
run_fuzzers() {
  local seconds=$1 dir=build-fuzz pids=()
  local targets
  targets=$(sed -n '/^set(TARNVALE_FUZZ_TARGETS/,/)/p' fuzz/CMakeLists.txt | sed '1d;s/[ )]//g' | grep .)
  for t in $targets; do
    rm -rf "$dir/corpus/$t"; mkdir -p "$dir/corpus/$t" "$dir/findings/$t"
    cp tests/fixtures/fuzz/"$t"/* "$dir/corpus/$t/"
    local dict=()
    [ -f "tests/fixtures/fuzz/$t.dict" ] && dict=(-dict="tests/fixtures/fuzz/$t.dict")
    ( "$dir/fuzz/fuzz_$t" "$dir/corpus/$t" "${dict[@]}" -max_total_time="$seconds" \
        -timeout="$FUZZ_TIMEOUT" -rss_limit_mb="$FUZZ_RSS_MB" -malloc_limit_mb="$FUZZ_MALLOC_MB" \
        -artifact_prefix="$dir/findings/$t/" >"$dir/findings/$t.log" 2>&1
      echo "$t: exit $?, corpus $(ls tests/fixtures/fuzz/$t | wc -l) seeds -> $(ls "$dir/corpus/$t" | wc -l) inputs, $(ls "$dir/findings/$t" | wc -l) findings" ) &
    pids+=($!)
  done
  local failed=0
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  return $failed
}

case "${1:-test}" in
  test)
    install_missing
    # The tests and the program they start use the plain model: the optimised copy costs build
    # time that only rendering speed repays.
    configure_and_build release -DTARNVALE_LTO=OFF
    run_tests --test-dir build --timeout 300
    ;;
  sanitize)
    install_missing
    configure_and_build asan
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      run_tests --test-dir build-asan --timeout 600
    ;;
  tsan)
    install_missing
    configure_and_build tsan
    # The render folder's tests; the workers' own run every pass kind with up to 8 workers.
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
      build-tsan/tests/test_render --gtest_brief=1 --gtest_filter='-*Smoke.*:*DeathTest.*'
    ;;
  dev)
    install_missing
    configure_and_build dev
    run_tests --test-dir build-dev --timeout 600
    ;;
  fuzz)
    install_missing "${FUZZ_PACKAGES[@]}"
    configure_and_build fuzz
    run_fuzzers "${2:-60}"
    ;;
  bench)
    install_missing
    configure_and_build release -DTARNVALE_LTO=ON
    for b in build/bench/bench_*; do [ -x "$b" ] && "$b"; done
    ;;
  build)
    install_missing
    configure_and_build release -DTARNVALE_LTO=ON
    ;;
  run)
    install_missing
    build_for_run
    if [ ! -x build/tarnvale ]; then
      echo "The build made no program: see its messages above." >&2
      exit 1
    fi
    plugin_dir=()
    [ -d build/plugins ] && plugin_dir=(--plugin-dir build/plugins)
    exec build/tarnvale "${plugin_dir[@]}" "${@:2}"
    ;;
  *)
    echo "usage: $0 [test|sanitize|tsan|dev|fuzz [seconds]|bench|build|run]" >&2
    exit 2
    ;;
esac
