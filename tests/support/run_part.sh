#!/usr/bin/env bash
# Runs one part of a Qt Test executable: run_part.sh <part> <parts> <executable> [arguments...]
# The executable lists its own test cases (every function, every row of a data table), and the
# part runs every <parts>-th of them starting with the <part>-th, so that each case runs in
# exactly one part and a case added later is never left out. Each row gets its own init() and
# cleanup(), as in a whole run.
set -euo pipefail
part=$1
parts=$2
exe=$3
shift 3
if ! listing=$("$exe" -datatags 2>/dev/null); then
  echo "run_part: $exe -datatags failed" >&2
  exit 1
fi
cases=()
index=0
while IFS= read -r line; do
  [ -n "$line" ] || continue
  # "<class> <function>" or "<class> <function> <row tag>"; a tag may hold blanks.
  rest=${line#* }
  function=${rest%% *}
  if [ "$rest" = "$function" ]; then
    case=$function
  else
    case="$function:${rest#* }"
  fi
  if [ $((index % parts)) -eq $((part - 1)) ]; then
    cases+=("$case")
  fi
  index=$((index + 1))
done <<<"$listing"
if [ "$index" -lt "$parts" ]; then
  echo "run_part: $exe has $index test cases, fewer than its $parts parts" >&2
  exit 1
fi
exec "$exe" "$@" "${cases[@]}"
