#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the print server in the foreground.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$here/build"
exec "$here/build/mesaflux" serve "$@"
