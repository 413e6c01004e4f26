#!/usr/bin/env bash
# kerbline sent SIGTERM mid-run leaves as the console's power button does:
# through the shutdown preparation, with its final report and status 0.
# Usage: power_off.sh KERBLINE WORKDIR
set -u
kerbline=$1
work=$2/power_off
rm -rf "$work"
mkdir -p "$work"
"$kerbline" --no-display --save "$work" --frames 1000000 >"$work/out.log" 2>&1 &
pid=$!
# Mid-run: once the front end has started loading.
for _ in $(seq 1 600); do
  grep -q "game flow: LoadingFrontEnd" "$work/out.log" 2>/dev/null && break
  sleep 0.1
done
kill -TERM "$pid"
wait "$pid"
status=$?
cat "$work/out.log"
echo "status=$status"
