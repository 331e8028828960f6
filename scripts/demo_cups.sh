#!/usr/bin/env bash
# Starts a private CUPS scheduler with one raw queue, "MesafluxVirtual", that feeds the
# built-in virtual printer on loopback, for machines without a reachable CUPS server.
# Source it: it exports CUPS_SERVER and DEMO_PIDS, and prints where each job lands.
# Usage: source scripts/demo_cups.sh BUILD_DIR STATE_DIR
set -euo pipefail
demo_build=$1
demo_root=$2
demo_out=$demo_root/jobs
mkdir -p "$demo_root"/{spool/tmp,cache,state,log,ppd} "$demo_out"
if [ "$(id -u)" -eq 0 ]; then
  # The scheduler runs its jobs as lp, which must reach the tree.
  chgrp -R lp "$demo_root"
  chmod -R g+rwX "$demo_root"
  chmod o+x "$demo_root"
fi
chmod 1777 "$demo_root/spool/tmp"
demo_socket=$demo_root/cups.sock
cat > "$demo_root/cups-files.conf" <<CONF
ServerRoot $demo_root
RequestRoot $demo_root/spool
TempDir $demo_root/spool/tmp
CacheDir $demo_root/cache
StateDir $demo_root/state
ErrorLog $demo_root/log/error_log
AccessLog $demo_root/log/access_log
PageLog $demo_root/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice No
CONF
[ "$(id -u)" -eq 0 ] && printf 'User lp\nGroup lp\nSystemGroup root\n' >> "$demo_root/cups-files.conf"
cat > "$demo_root/cupsd.conf" <<CONF
Listen $demo_socket
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

"$demo_build/mesaflux" virtual-printer --listen 127.0.0.1:0 --out "$demo_out" > "$demo_root/log/virtual-printer.log" 2>&1 &
DEMO_PIDS=$!
demo_port=
for _ in $(seq 100); do
  demo_port=$(sed -n 's/^Listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$demo_root/log/virtual-printer.log")
  [ -n "$demo_port" ] && break
  sleep 0.1
done
[ -n "$demo_port" ] || { echo "the virtual printer did not start"; cat "$demo_root/log/virtual-printer.log"; exit 1; }
/usr/sbin/cupsd -f -c "$demo_root/cupsd.conf" -s "$demo_root/cups-files.conf" > "$demo_root/log/cupsd.out" 2>&1 &
DEMO_PIDS="$DEMO_PIDS $!"
export CUPS_SERVER=$demo_socket
for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q "scheduler is running" && break; sleep 0.1; done
for _ in $(seq 25); do
  lpadmin -p MesafluxVirtual -E -v "socket://127.0.0.1:$demo_port" -m raw >/dev/null 2>&1 && break
  sleep 0.2
done
lpadmin -d MesafluxVirtual >/dev/null 2>&1 || true
echo "No CUPS server was reachable: started a private one with the raw queue MesafluxVirtual."
echo "Each job's bytes land in $demo_out (NNNN.bin, readable NNNN.txt)."
