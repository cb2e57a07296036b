#!/usr/bin/env bash
# One entry point for setting up, building, testing and running on a Debian machine.
#   ./dev.sh test       install what is missing, build, run every test
#   ./dev.sh sanitize   the same test suite under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./dev.sh bench      build and run the benchmarks
#   ./dev.sh build      install what is missing and build
#   ./dev.sh run        build and start the program on the default scene
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake ninja-build pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libosmesa6-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core xvfb xauth
          gdk-pixbuf-tests)
JOBS=${JOBS:-$(nproc)}

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

case "${1:-test}" in
  test)
    install_missing
    configure_and_build build -DCMAKE_BUILD_TYPE=Release
    ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 300
    ;;
  sanitize)
    install_missing
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNVALE_SANITIZE=ON -DTARNVALE_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 600
    ;;
  bench)
    install_missing
    configure_and_build build -DCMAKE_BUILD_TYPE=Release
    for b in build/bench/bench_*; do [ -x "$b" ] && "$b"; done
    ;;
  build)
    install_missing
    configure_and_build build -DCMAKE_BUILD_TYPE=Release
    ;;
  run)
    install_missing
    configure_and_build build -DCMAKE_BUILD_TYPE=Release
    if [ ! -x build/tarnvale ]; then
      echo "The program itself is not built yet: the application shell is still to come." >&2
      exit 1
    fi
    exec build/tarnvale "${@:2}"
    ;;
  *)
    echo "usage: $0 [test|sanitize|bench|build|run]" >&2
    exit 2
    ;;
esac
