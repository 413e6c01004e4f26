#!/usr/bin/env bash
# kerbline --skip-fe on the sample disc's grip race (1_1_1), the AI driving:
# after the finish the race-result flow shows the results table on the event
# matchup screen, and the trace lists its rows in the order of the results
# printed at the run's exit; the page waits for the player (a run without a
# press ends with it still up); accept (A at frame 9500) ends the flow with
# the continue code, which tells gameplay the flow is ready for the outro.
# Usage: results_matchup_run.sh KERBLINE DISC WORKDIR
set -u
kerbline=$1
disc=$2
work=$3/results_matchup_run
rm -rf "$work"
mkdir -p "$work/save" "$work/save2"
printf '9500 0 buttons=A\n9504 0 buttons=none\n' >"$work/results.pad"
"$kerbline" --no-display --disc "$disc" --save "$work/save" --skip-fe --set SkipFERaceID=1_1_1 \
  --set AIControlPlayerCar=1 --set SkipFENumAICars=3 --trace-fe --pad-script "$work/results.pad" --frames 9600 \
  >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^fe: (load GLOBAL.InGamePostrace|push FeEventMatchup|FERaceResultStateManager|matchup row)|ready for the outro" "$work/out.log"
# The rows in the table's order against the results' order.
table=$(grep -E "^fe: matchup row" "$work/out.log" | sed -E 's/^fe: matchup row [0-9]+: [^|]*\| ([^|]*) \|.*/\1/')
results=$(grep -E "^results: [0-9]+\. " "$work/out.log" | sed -E 's/^results: [0-9]+\. ([^,]*),.*/\1/')
echo "table: $(echo $table)"
echo "results: $(echo $results)"
if [ -n "$table" ] && [ "$table" = "$results" ]; then echo "table: in the results' order"; else
  echo "table: out of order"; fi
"$kerbline" --no-display --disc "$disc" --save "$work/save2" --skip-fe --set SkipFERaceID=1_1_1 \
  --set AIControlPlayerCar=1 --set SkipFENumAICars=3 --trace-fe --frames 9600 >"$work/stay.log" 2>&1
echo "stay status=$?"
if grep -q "ready for the outro" "$work/stay.log"; then echo "stay: the flow left"; else
  echo "stay: without a press the results page stays"; fi
