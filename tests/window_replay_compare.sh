# Sourced by the window runs: a window's capture replayed off screen must give
# every frame's checksums again and end on the same summary. Prints the
# verdict line the tests' pass expressions read.
# Usage: window_replay_compare WORKDIR FRAMES (WORKDIR holds out.log and replay.log)
window_replay_compare() {
  local work=$1 frames=$2
  grep "checksums" "$work/out.log" >"$work/run.sums"
  grep "checksums" "$work/replay.log" >"$work/replay.sums"
  local a b
  a=$(grep "^frames:" "$work/out.log")
  b=$(grep "^frames:" "$work/replay.log")
  echo "window: $a"
  if [ "$(wc -l <"$work/run.sums")" -eq "$frames" ] && cmp -s "$work/run.sums" "$work/replay.sums" && [ -n "$a" ] && [ "$a" = "$b" ]; then
    echo "replay: every frame in step"
  else
    echo "replay: out of step"
  fi
}
