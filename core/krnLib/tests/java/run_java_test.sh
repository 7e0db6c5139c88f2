#!/usr/bin/env bash
# Compiles the six native classes and the Java test programs, runs one of
# them (KestrixTest unless named) under -Xcheck:jni against the built
# libKestrix.so, and fails on a failed check, a JNI warning or, for
# KestrixTest, a missing start report.
# Usage: run_java_test.sh JAVAC JAVA SOURCE_DIR LIB_DIR WORK_DIR [CLASS]
set -euo pipefail
javac=$1 java=$2 src=$3 libdir=$4 work=$5 main=${6:-KestrixTest}
rm -rf "$work"
mkdir -p "$work/classes" "$work/home/Lang" "$work/scratch"
: > "$work/home/Lang/InfoStrings-English.properties"
"$javac" -d "$work/classes" $(find "$src/java" "$src/tests/java" -name '*.java')
export NRHome="$work/home" KESTRIX_EMPTY=
unset LANG LC_ALL LC_MESSAGES
cd "$work/scratch"
status=0
out=$("$java" -Xcheck:jni -Djava.library.path="$libdir" -cp "$work/classes" "$main" "$work/scratch" KESTRIX_EMPTY 2>&1) || status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || exit "$status"
if grep -qi "warning" <<<"$out"; then echo "the JNI check warned"; exit 1; fi
[ "$main" = KestrixTest ] || exit 0
grep -qx "ERR_CreateProcess" <<<"$out" || { echo "no ERR_CreateProcess report"; exit 1; }
grep -q "No such file or directory" <<<"$out" || { echo "the start report lacks the OS text"; exit 1; }
grep -q "ERR_ProcessNameNotSet" <<<"$out" || { echo "no ERR_ProcessNameNotSet report"; exit 1; }
