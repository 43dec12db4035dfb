#!/bin/sh
# Reads the item names of ICU's data (icupkg -l) and prints those the
# program uses: the alias table, the converters of every encoding the
# detector can name (with those ISO-2022 and HZ open inside them), and the
# root and Hungarian collation, and the base tables those converters
# extend. Everything else is trimmed away; the
# encoding and collation tests under Wine tell when something is missing.
set -eu
items() {
  cat <<'ITEMS'
cnvalias.icu
root.res
pool.res
res_index.res
metadata.res
likelySubtags.res
coll/root.res
coll/ucadata.icu
coll/res_index.res
coll/hu.res
cns-11643-1992.cnv
euc-jp-2007.cnv
euc-tw-2014.cnv
gb18030.cnv
ibm-1089_P100-1995.cnv
ibm-1383_P110-1999.cnv
ibm-5012_P100-1999.cnv
ibm-5346_P100-1998.cnv
ibm-5347_P100-1998.cnv
ibm-5348_P100-1997.cnv
ibm-5349_P100-1998.cnv
ibm-5354_P100-1998.cnv
ibm-5478_P100-1995.cnv
ibm-852_P100-1995.cnv
ibm-855_P100-1995.cnv
ibm-866_P100-1995.cnv
ibm-878_P100-1996.cnv
ibm-9005_X110-2007.cnv
ibm-912_P100-1995.cnv
ibm-913_P100-2000.cnv
ibm-914_P100-1995.cnv
ibm-915_P100-1995.cnv
ibm-920_P100-1995.cnv
ibm-921_P100-1995.cnv
ibm-923_P100-1998.cnv
ibm-943_P15A-2003.cnv
ibm-9447_P100-2002.cnv
ibm-9448_X100-2005.cnv
ibm-9449_P100-2002.cnv
ibm-949_P110-1999.cnv
ibm-970_P110_P110-2006_U2.cnv
icu-internal-25546.cnv
iso-8859_10-1998.cnv
iso-8859_11-2001.cnv
iso-ir-165.cnv
jisx-212.cnv
macos-29-10.2.cnv
macos-7_3-10.2.cnv
windows-874-2000.cnv
windows-936-2000.cnv
windows-949-2000.cnv
windows-950-2000.cnv
ibm-949_P11A-1999.cnv
ibm-1386_P100-2001.cnv
ibm-1363_P11B-1998.cnv
ibm-1373_P100-2002.cnv
ITEMS
}
keep=$(mktemp)
trap 'rm -f "$keep"' EXIT
items > "$keep"
grep -x -F -f "$keep"
