# Sourced by the command-line tests beside it: they run in a scratch folder of their own,
# removed at the end, and
#   check NAME EXPECTED-CODE EXPECTED-TEXT -- command...
# runs the command there and, when its exit code is not the one expected or its output (stdout
# and stderr together, left in out.txt) lacks the text, says so and sets fail=1.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
fail=0
check() {
  local name=$1 code=$2 text=$3
  shift 4
  "$@" >out.txt 2>&1
  local got=$?
  if [ "$got" != "$code" ] || { [ -n "$text" ] && ! grep -qF -- "$text" out.txt; }; then
    echo "FAIL $name: exit $got (expected $code), output:"; cat out.txt; fail=1
  fi
}
