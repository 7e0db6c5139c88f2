# Helpers of the end-to-end scripts (sourced).

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { [ "$1" = "$2" ] || fail "$3: got [$1], expected [$2]"; }

# Waits at most SECONDS for the child PID to end and sets `code` to its exit
# status; fails with MESSAGE when it still runs.
wait_for_end() {
  local pid=$1 seconds=$2 message=$3
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$message"
  set +e
  wait "$pid"
  code=$?
  set -e
}
