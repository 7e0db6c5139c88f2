#!/usr/bin/env bash
# Checks the dynamic exports of libKestrix.so: every defined symbol is a Java
# entry point, the assertion report, or part of the exported classes (the
# string, the lists, the pair and the hash table); the classes are there and
# nothing else (message texts, reports, locks, helpers) is.
set -euo pipefail
lib=$1
syms=$(nm -D --defined-only "$lib" | awk '{print $3}' | c++filt)
classes='MString|Linker|LinkedList<MString>|pLinkedList<HashCntr>|HashCntr|MHashTable<MString, MString>'
stray=$(printf '%s\n' "$syms" | grep -vE "^(Java_[A-Za-z0-9_]+|krnTerminate\(char const\*, int, char const\*\)|(typeinfo|typeinfo name|vtable) for ($classes)|($classes)::.*|operator(==|!=|\+|<<)\(.*(MString|HashCntr).*)$" || true)
if [ -n "$stray" ]; then
  echo "unexpected exports:"; printf '%s\n' "$stray"; exit 1
fi
for want in 'krnTerminate(char const*, int, char const*)' 'MString::hashCode() const' \
            'LinkedList<MString>::member(MString const&)' 'pLinkedList<HashCntr>::listDiff(' \
            'HashCntr::replaceData(MString*)' 'MHashTable<MString, MString>::insertElement(' \
            'vtable for MString'; do
  # A here-string, not a pipe: grep -q stops reading at the first match, and
  # under pipefail the writer's broken pipe would fail the check.
  grep -qF "$want" <<<"$syms" || { echo "missing export: $want"; exit 1; }
done
echo "exports ok: $(grep -c . <<<"$syms") symbols"
