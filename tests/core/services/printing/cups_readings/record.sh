#!/bin/bash
# Records what `lpstat` prints about a job on a private cupsd, for the readings beside this script
# (README.md). The daemon has its own configuration, spool and state in a temporary folder and
# listens on a free loopback port only; the system's CUPS is never touched. Its one queue, Bon,
# is pointed at a stand-in backend of this script for each recording. Writes the readings into
# the folder given (default: a new temporary folder) and prints its name.
#
#   bash tests/core/services/printing/cups_readings/record.sh [folder]
set -euo pipefail

out=${1:-$(mktemp -d)}
mkdir -p "$out"
work=$(mktemp -d)
chmod 755 "$work"
for folder in conf spool cache state bin bin/backend log tmp; do
    mkdir -p "$work/$folder"
    chmod 755 "$work/$folder"
done
chmod 1777 "$work/tmp"
ln -s /usr/lib/cups/daemon "$work/bin/daemon"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

{
    echo "ServerRoot $work/conf"
    echo "RequestRoot $work/spool"
    echo "CacheDir $work/cache"
    echo "StateDir $work/state"
    echo "ServerBin $work/bin"
    echo "TempDir $work/tmp"
    echo "ErrorLog $work/log/error_log"
    echo "AccessLog $work/log/access_log"
    echo "PageLog $work/log/page_log"
    # A root cupsd runs its backends as lp.
    if [ "$(id -u)" = 0 ]; then printf 'User lp\nGroup lp\nSystemGroup root\n'; fi
} > "$work/cups-files.conf"
cat > "$work/cupsd.conf" <<EOF
Listen 127.0.0.1:$port
LogLevel info
Browsing Off
BrowseLocalProtocols none
DefaultEncryption Never
WebInterface No
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
chmod 644 "$work"/*.conf

# Stand-in backends, each saying in CUPS's words what a backend says on its way.
backend() {
    local scheme=$1 body=$2
    printf '#!/bin/bash\nif [ $# -eq 0 ]; then echo '"'"'network %s "Unknown" "Stand-in"'"'"'; exit 0; fi\n%s\n' \
        "$scheme" "$body" > "$work/bin/backend/$scheme"
    chmod 755 "$work/bin/backend/$scheme"
}
# Says nothing for its first 3 s, then cannot connect and tries again.
backend quiet "sleep 3
echo 'STATE: +connecting-to-device' >&2
echo 'INFO: Connecting to printer.' >&2
while true; do echo 'WARNING: The printer may not exist or is unavailable at this time.' >&2; sleep 1; done"
# Connects, then loses the printer and tries again.
backend lost "echo 'STATE: +connecting-to-device' >&2
echo 'INFO: Connecting to printer.' >&2
sleep 0.5
echo 'STATE: -connecting-to-device' >&2
echo 'INFO: Connected to printer.' >&2
sleep 2
echo 'STATE: +connecting-to-device' >&2
while true; do echo 'WARNING: The printer may not exist or is unavailable at this time.' >&2; sleep 1; done"

/usr/sbin/cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" &
daemon=$!
trap 'kill $daemon 2>/dev/null; wait $daemon 2>/dev/null; rm -rf "$work"' EXIT
export CUPS_SERVER=127.0.0.1:$port LC_ALL=C
for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q 'scheduler is running' && break; sleep 0.1; done
head -c 1024 /dev/zero > "$work/job.bin"
chmod 644 "$work/job.bin"

queue() { lpadmin -p Bon -E -v "$1" -m raw 2>/dev/null; }
reading() { lpstat -l -oBon -pBon > "$out/$1.txt"; }
submit() { lp -d Bon -o raw "$@" "$work/job.bin" | sed -n 's/^request id is \([^ ]*\).*/\1/p'; }

# A backend that says nothing yet, then cannot connect.
queue quiet://127.0.0.1:9
job=$(submit)
sleep 1
reading now_printing_no_message
sleep 3
reading now_printing_unavailable
cancel -a Bon

# A backend that connected, then lost the printer.
queue lost://127.0.0.1:9
job=$(submit)
sleep 1.5
reading connected
sleep 2
reading connected_then_unavailable
cancel -a Bon

# A cut-off `lp`'s job as `lpstat -o` lists it, held, and the same job read in full; then a held
# job of another user alone.
job=$(submit -H hold)
lpstat -oBon > "$out/lookup_held.txt"
reading lookup_held_job
cancel -a Bon
job=$(submit -H hold -U kellner2)
lpstat -oBon > "$out/lookup_other_user.txt"
cancel -a Bon
echo "$out"
