# Sourced by scripts/test.sh and .ci/run: the CPU time of a part of a run.

# timed TIMES_FILE COMMAND...: runs the command in a subshell and writes the
# output of `times` there after it: the subshell's own times, then those of
# every process it ran. Answers the command's status.
timed() {
  local times_file="$1"
  shift
  (
    status=0
    "$@" || status=$?
    times > "$times_file"
    exit "$status"
  )
}

# cpu_seconds TIMES_FILE: the user and system seconds of the processes a
# timed command ran.
cpu_seconds() {
  awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/)
                 printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$1"
}
