#!/usr/bin/env bash
# linked_code_test.sh PLUGIN EXPORTS CHECK_UNREACHED
# The plug-in's dynamic symbols are the globals of the version script, no
# more and no fewer; with CHECK_UNREACHED=ON, the functions that no entry
# point calls are not in the object, nor the static buffers they use.
set -euo pipefail
plugin="$1"
exports="$2"
check_unreached="$3"
failed=0

expected=$(sed -n '/global:/,/local:/p' "$exports" | grep -oE '^ *[A-Z_]+;' | tr -d ' ;' | sort)
exported=$(nm -D --defined-only "$plugin" | awk '{print $3}' | sort)
if [ "$exported" != "$expected" ]; then
  echo "linked_code: the dynamic symbols differ from $exports:"
  diff <(echo "$expected") <(echo "$exported") || true
  failed=1
fi

if [ "$check_unreached" = ON ]; then
  # Library code the plug-in never calls: the path runtime and splitting,
  # the library's text conversions, formatting and bounded copy, the
  # min/max set and the system version.
  unreached=(platform::fullpath platform::fnsplit support::splitPath support::normalizePath
             support::realToText support::intToText platform::wsprintf support::copyStringN
             support::maxInt8 support::minUInt32 platform::GetVersion)
  symbols=$(nm -C "$plugin")
  for name in "${unreached[@]}"; do
    if grep -qF "sepfmt::$name(" <<< "$symbols"; then
      echo "linked_code: sepfmt::$name is linked in, though nothing calls it"
      failed=1
    fi
  done
  # The largest work area the plug-in's own code keeps in .bss is below a
  # path's size; the path runtime's static one is several paths large.
  read -r _ _ bss _ < <(size "$plugin" | tail -n 1)
  if [ "$bss" -ge 4096 ]; then
    echo "linked_code: $bss bytes of .bss; the largest objects:"
    nm -S --size-sort -C "$plugin" | grep -E ' [bB] ' | tail -n 5
    failed=1
  fi
fi
[ "$failed" -eq 0 ] && echo "linked_code: the entry points and only reached code"
exit "$failed"
