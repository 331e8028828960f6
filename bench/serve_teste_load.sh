#!/usr/bin/env bash
# Load on GET /teste with valid credentials: wrk, keep-alive, 2 threads, 64 connections.
# Prints wrk's figures (requests/s, latency percentiles) and the server's peak and idle RSS.
# Usage: bench/serve_teste_load.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-20}
command -v wrk >/dev/null || { echo "wrk is not installed (scripts/install-deps.sh)"; exit 1; }

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf '[Servidor]\nPorta=%s\nPastaLogs=%s/logs\n' "$port" "$work" > "$work/s.ini"
"$build/mesaflux" serve --config "$work/s.ini" > "$work/out.txt" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q porta "$work/out.txt" 2>/dev/null && break; sleep 0.1; done
echo "idle RSS: $(grep VmRSS /proc/$pid/status | awk '{print $2, $3}')"

auth=$(printf 'userzelmor:lufdag' | base64)
cat > "$work/auth.lua" <<LUA
wrk.headers["Authorization"] = "Basic $auth"
LUA
wrk -t2 -c64 -d"${seconds}s" --latency -s "$work/auth.lua" "http://127.0.0.1:$port/teste"
echo "RSS after the run: $(grep VmRSS /proc/$pid/status | awk '{print $2, $3}'), peak: $(grep VmHWM /proc/$pid/status | awk '{print $2, $3}')"
echo "threads after the run: $(ls /proc/$pid/task | wc -l)"
