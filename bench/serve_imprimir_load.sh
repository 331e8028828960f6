#!/usr/bin/env bash
# Load on POST /imprimir with the reference ticket, printed through a private CUPS raw
# queue into the virtual printer: wrk, keep-alive. Prints wrk's figures (jobs/s, latency
# percentiles), how many jobs the printer received, and the same bytes through `lp -o raw`
# for comparison. Usage: bench/serve_imprimir_load.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-20}
connections=${3:-8}
command -v wrk >/dev/null || { echo "wrk is not installed (scripts/install-deps.sh)"; exit 1; }

work=$(mktemp -d /tmp/mesaflux-bench-XXXXXX)
chmod 755 "$work"  # the scheduler runs jobs as lp
cleanup() { kill ${serve:-} $DEMO_PIDS 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
source "$here/scripts/demo_cups.sh" "$build" "$work/cups" > /dev/null
printf '[Servidor]\nPorta=0\nPastaLogs=%s/logs\n' "$work" > "$work/s.ini"
"$build/mesaflux" serve --config "$work/s.ini" > "$work/out.txt" 2>&1 &
serve=$!
for _ in $(seq 100); do grep -q porta "$work/out.txt" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*porta \([0-9]*\).*/\1/p' "$work/out.txt")

# The ticket as a JSON string: backslashes, quotes and line breaks escaped.
ticket=$(sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' "$here/bench/fixtures/reference-ticket.txt" | awk '{printf "%s\\n", $0}')
auth=$(printf 'userzelmor:lufdag' | base64)
cat > "$work/job.lua" <<LUA
wrk.method = "POST"
wrk.body = [[{"textPrint":"$ticket","hostPrinter":"caixa","namePrinter":"MesafluxVirtual"}]]
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Basic $auth"
LUA
wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$work/job.lua" "http://127.0.0.1:$port/imprimir"
sleep 2
echo "jobs received by the printer: $(ls "$work/cups/jobs"/*.bin 2>/dev/null | wc -l)"
echo "\"Imprimiu\" entries in the activity log: $(cat "$work"/logs/*.log | grep -c ': - Imprimiu - ')"
echo "peak RSS of the server: $(grep VmHWM /proc/$serve/status | awk '{print $2, $3}')"

# The same bytes straight through lp, one job at a time, for the spooler's own cost.
one=$(ls "$work/cups/jobs"/*.bin | head -1)
before=$(ls "$work/cups/jobs"/*.bin | wc -l)
start=$(date +%s.%N)
for _ in $(seq 50); do lp -d MesafluxVirtual -o raw "$one" > /dev/null; done
for _ in $(seq 100); do [ "$(ls "$work/cups/jobs"/*.bin | wc -l)" -ge $((before + 50)) ] && break; sleep 0.1; done
end=$(date +%s.%N)
echo "lp -o raw, 50 jobs one after another: $(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.2f", b - a}') s"
