#!/usr/bin/env bash
# The Java entry points libKestrix.so exports are exactly the 50 that javac -h
# writes for the six native classes.
# Usage: check_jni_names.sh JAVAC SOURCE_DIR LIBRARY WORK_DIR
set -euo pipefail
javac=$1 src=$2 lib=$3 work=$4
rm -rf "$work"
mkdir -p "$work/classes" "$work/headers"
"$javac" -h "$work/headers" -d "$work/classes" $(find "$src/java" -name '*.java')
grep -ho 'Java_[A-Za-z0-9_]*' "$work/headers"/*.h | sort -u > "$work/want"
nm -D --defined-only "$lib" | awk '{print $3}' | grep '^Java_' | sort > "$work/got"
diff -u "$work/want" "$work/got"
count=$(wc -l < "$work/got")
[ "$count" -eq 50 ] || { echo "expected 50 Java entry points, found $count"; exit 1; }
echo "50 Java entry points, as javac -h writes them"
