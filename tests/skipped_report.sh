#!/bin/sh
# Says what a test run left out: one line for each test case that skipped
# itself, with its reason (read from the GoogleTest reports the run wrote into
# BUILD/test-results/), and one for each ctest entry that this build has not,
# with how to get it (BUILD/missing-tests.txt, written by cmake).
# Usage: tests/skipped_report.sh [BUILD]
set -eu
build=${1:-build}
lines=$(
  for report in "$build"/test-results/*.xml; do
    [ -f "$report" ] || continue
    awk '
      # The value of the attribute `key` on `line`, still XML-escaped.
      function attribute(line, key) {
        if (!match(line, " " key "=\"[^\"]*\"")) return ""
        return substr(line, RSTART + length(key) + 3, RLENGTH - length(key) - 4)
      }
      /<testcase / {
        test = attribute($0, "classname") "." attribute($0, "name")
        skipped = $0 ~ / result="skipped"/
      }
      /<skipped message="/ && skipped {
        reason = attribute($0, "message")
        # GoogleTest puts the file and line of the skip first, on a line of
        # its own.
        sub(/^[^&]*&#x0A;/, "", reason)
        gsub(/&#x0A;/, " ", reason)
        gsub(/&quot;/, "\"", reason)
        gsub(/&apos;/, "'\''", reason)
        gsub(/&lt;/, "<", reason)
        gsub(/&gt;/, ">", reason)
        gsub(/&amp;/, "\\&", reason)
        sub(/ +$/, "", reason)
        sub(/^[Ss]kipped: */, "", reason)
        if (reason == "") reason = "(no reason given)"
        print test ": " reason
        skipped = 0
      }
    ' "$report"
  done
  if [ -f "$build/missing-tests.txt" ]; then cat "$build/missing-tests.txt"; fi
)
if [ -z "$lines" ]; then
  echo "Nothing was skipped."
else
  echo "Skipped or missing:"
  printf '%s\n' "$lines" | sort -u | sed 's/^/  /'
fi
