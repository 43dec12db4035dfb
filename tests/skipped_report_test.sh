#!/bin/sh
# tests/skipped_report.sh on small reports of the form GoogleTest writes:
# every skipped case once with its reason unescaped, nothing else, the
# missing entries, and the line for a run that skipped nothing.
set -eu
report=$(cd "$(dirname "$0")" && pwd)/skipped_report.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
check() {  # name, build folder, expected output
  got=$("$report" "$2")
  if [ "$got" != "$3" ]; then
    printf 'FAIL %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$3" "$got"
    failures=$((failures + 1))
  fi
}

mkdir -p "$dir/empty"
check "a run that skipped nothing" "$dir/empty" "Nothing was skipped."

mkdir -p "$dir/build/test-results"
cat > "$dir/build/test-results/vornal_tests.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="4" failures="1" disabled="0" errors="0" time="0" name="AllTests">
  <testsuite name="RealData" tests="3" failures="1" disabled="0" skipped="2" errors="0" time="0">
    <testcase name="Converts" file="a_test.cc" line="2" status="run" result="skipped" time="0" classname="RealData">
      <skipped message="a_test.cc:3&#x0A;no folder /x/&quot;shared&quot; &amp; &lt;co&gt;; it&apos;s set&#x0A;second line"><![CDATA[a_test.cc:3
no folder /x/"shared" & <co>; it's set
second line]]></skipped>
    </testcase>
    <testcase name="Runs" file="a_test.cc" line="5" status="run" result="completed" time="0" classname="RealData">
      <failure message="a_test.cc:6&#x0A;Expected equality" type=""><![CDATA[a_test.cc:6
Expected equality]]></failure>
    </testcase>
    <testcase name="SkipsBare" file="a_test.cc" line="8" status="run" result="skipped" time="0" classname="RealData">
      <skipped message="a_test.cc:8&#x0A;"><![CDATA[a_test.cc:8
]]></skipped>
    </testcase>
  </testsuite>
</testsuites>
XML
cat > "$dir/build/test-results/vornal_tests_1.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="1" failures="0" disabled="0" errors="0" time="0" name="AllTests">
  <testsuite name="Dialog" tests="1" failures="0" disabled="0" skipped="1" errors="0" time="0">
    <testcase name="Opens" file="b_test.cc" line="2" status="run" result="skipped" time="0" classname="Dialog">
      <skipped message="b_test.cc:4&#x0A;skipped: no zenity"><![CDATA[b_test.cc:4
skipped: no zenity]]></skipped>
    </testcase>
  </testsuite>
</testsuites>
XML
printf '%s\n' "windows_compile (ctest entry): not built here" > "$dir/build/missing-tests.txt"
check "skipped cases and a missing entry" "$dir/build" "Skipped or missing:
  Dialog.Opens: no zenity
  RealData.Converts: no folder /x/\"shared\" & <co>; it's set second line
  RealData.SkipsBare: (no reason given)
  windows_compile (ctest entry): not built here"

[ "$failures" -eq 0 ] && echo "skipped_report: every case passed"
exit "$failures"
