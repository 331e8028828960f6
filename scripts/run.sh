#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the print server in the foreground.
# Without a reachable CUPS server it first starts a private one whose raw queue
# "MesafluxVirtual" feeds the built-in virtual printer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$here/build"
DEMO_PIDS=""
if ! lpstat -r 2>/dev/null | grep -q "scheduler is running"; then
  # Under /tmp: the scheduler's jobs run as lp, which cannot enter a home folder.
  state=${TMPDIR:-/tmp}/mesaflux-demo-cups
  rm -rf "$state"
  source "$here/scripts/demo_cups.sh" "$here/build" "$state"
fi
"$here/build/mesaflux" serve "$@" &
serve=$!
trap 'kill -TERM $serve 2>/dev/null || true' INT TERM
status=0
wait $serve || status=$?
# A signal interrupts the first wait; the second one collects the real exit.
if kill -0 $serve 2>/dev/null; then wait $serve || status=$?; fi
[ -n "$DEMO_PIDS" ] && kill $DEMO_PIDS 2>/dev/null || true
wait 2>/dev/null || true
exit $status
