#!/bin/sh
# A script written for glibc's iconv, as people write them: its options,
# its suffixes, its exit statuses where a script tests them. It runs in the
# folder it is given, with whatever `iconv` comes first on the path.
set -u
cd "$1"

printf 'Gr\374\337e aus K\366ln, \376\n' > latin1.txt
iconv -f ISO-8859-1 -t UTF-8 latin1.txt > utf8.txt
echo "to UTF-8: status $?"
cat utf8.txt
iconv -f UTF-8 -t ISO-8859-2 < utf8.txt 2>/dev/null | od -An -tx1
iconv --from-code=UTF-8 --to-code=UTF-16LE utf8.txt | od -An -tx1
iconv --from-code UTF-8 --to-code ISO_8859-15 utf8.txt | od -An -tx1
iconv -fUTF-8 -tLATIN1 utf8.txt | od -An -tx1
iconv -f L1 -t UTF8 latin1.txt | od -An -tx1
iconv -f ISO_8859-1:1987 -t CP819 latin1.txt | od -An -tx1
iconv -f latin1 -t utf-8 -o out.txt latin1.txt
echo "-o: status $?"
cat out.txt
iconv -f latin1 -t utf-8 --output=out2.txt latin1.txt
cat out2.txt
iconv -f latin1 -t utf-8 latin1.txt - < latin1.txt | od -An -tx1

printf 'caf\303\251 5 \342\202\254 und \304\215\n' > euro.txt
iconv -c -f UTF-8 -t ISO-8859-1 euro.txt 2>/dev/null | od -An -tx1
iconv -f UTF-8 -t ISO-8859-1//IGNORE euro.txt 2>/dev/null | od -An -tx1
iconv -s -c -f UTF-8 -t ISO-8859-1 euro.txt 2>/dev/null | od -An -tx1
iconv -cs -f UTF-8 -t ISO-8859-1 euro.txt 2>/dev/null | od -An -tx1
iconv -f UTF-8 -t ISO-8859-2 euro.txt 2>/dev/null | od -An -tx1

if iconv -f UTF-8 -t ISO-8859-1 euro.txt > /dev/null 2>&1; then echo "euro: converted"; else echo "euro: cannot"; fi
if printf 'a\377b' | iconv -f UTF-8 -t UTF-16LE > /dev/null 2>&1; then echo "FF: converted"; else echo "FF: cannot"; fi
if iconv -f NO-SUCH-CHARSET -t UTF-8 latin1.txt > /dev/null 2>&1; then echo "unknown: converted"; else echo "unknown: refused"; fi
if iconv -f UTF-8 -t ISO-8859-1 no-such-file.txt > /dev/null 2>&1; then echo "missing: converted"; else echo "missing: refused"; fi

iconv -l | grep -qi 'iso-8859-2' && echo "-l has ISO-8859-2"
iconv --list | grep -qi 'latin2' && echo "--list has LATIN2"
exit 0
