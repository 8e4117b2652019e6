#!/bin/sh
# A script written for glibc's iconv in the C.UTF-8 locale, as people write
# them: the steps that wrenfold-conv could not take in iconv's place (UTF-16
# both ways, //TRANSLIT, --verbose, an emoji to UTF-16LE, -c and //IGNORE
# with nothing or something said), and its options, suffixes, exit statuses
# and standard error where scripts look at them. It runs in the folder it is
# given, with whatever `iconv` comes first on the path.
set -u
cd "$1"
LC_ALL=C.UTF-8
export LC_ALL

# What a step left on standard error: scripts test whether there is any.
said() { if [ -s err.txt ]; then echo "$1: said something"; else echo "$1: said nothing"; fi; }

printf 'Gr\374\337e aus K\366ln, \376\n' > latin1.txt
iconv -f ISO-8859-1 -t UTF-8 latin1.txt > utf8.txt 2>err.txt
echo "to UTF-8: status $?"
said "to UTF-8"
cat utf8.txt

# UTF-16 both ways: a little-endian mark and units, read back by the mark.
iconv -f UTF-8 -t UTF-16 utf8.txt > utf16.txt
od -An -tx1 utf16.txt
iconv -f UTF-16 -t UTF-8 utf16.txt
printf '\376\377\000A\000\351' | iconv -f UTF-16 -t UTF-8 | od -An -tx1
iconv -f UTF-8 -t UTF-16BE utf8.txt | od -An -tx1
iconv --from-code=UTF-8 --to-code=UTF-16LE utf8.txt | iconv -f UTF-16LE -t ISO-8859-1 | od -An -tx1

# An emoji is a pair in UTF-16 and four bytes in UTF-8.
printf 'smile \360\237\230\212\n' > emoji.txt
iconv -f UTF-8 -t UTF-16LE emoji.txt | od -An -tx1
iconv -f UTF-8 -t UTF-16LE emoji.txt | iconv -f UTF-16LE -t UTF-8 | od -An -tx1
iconv -f UTF-8 -t UTF-7 emoji.txt | od -An -tx1
printf 'caf\303\251' | iconv -f UTF-8 -t UTF-7 | od -An -tx1

# //TRANSLIT: what the target lacks, as glibc replaces it.
printf '\342\200\234Quoted\342\200\235 \342\200\224 na\303\257ve caf\303\251 \305\223uvre \357\254\201n \342\202\254 5 \342\200\246 \360\237\230\212 \346\227\245\n' > fancy.txt
iconv -f UTF-8 -t ASCII//TRANSLIT fancy.txt 2>err.txt
echo "TRANSLIT: status $?"
said "TRANSLIT"
iconv -f UTF-8 -t ISO-8859-1//TRANSLIT fancy.txt | od -An -tx1
iconv -f UTF-8 -t ISO-8859-2//TRANSLIT fancy.txt | od -An -tx1
iconv -f UTF-8 -t iso-8859-15//translit fancy.txt | od -An -tx1
iconv -f UTF-8 -t ASCII//TRANSLIT//IGNORE fancy.txt | od -An -tx1
iconv -c -f UTF-8 -t ASCII//TRANSLIT fancy.txt | od -An -tx1

# --verbose: the output is the same; what it says goes to standard error.
iconv --verbose -f ISO-8859-1 -t UTF-8 latin1.txt latin1.txt 2>/dev/null | od -An -tx1
echo "verbose: status $?"

# -c leaves out what cannot be converted, without a word and with status 0.
printf 'caf\303\251 5 \342\202\254 und \304\215, \377 weg\n' > euro.txt
iconv -c -f UTF-8 -t ISO-8859-1 euro.txt > out.txt 2>err.txt
echo "-c: status $?"
said "-c"
od -An -tx1 out.txt
iconv -cs -f UTF-8 -t ISO-8859-1 euro.txt 2>err.txt | od -An -tx1
said "-cs"
iconv -c -f UTF-8 -t ISO-8859-1//IGNORE euro.txt > /dev/null 2>err.txt
echo "-c //IGNORE: status $?"
said "-c //IGNORE"
# //IGNORE alone leaves it out too, but says so and ends with status 1;
# the input after it is not converted.
iconv -f UTF-8 -t ISO-8859-1//IGNORE euro.txt latin1.txt > out.txt 2>err.txt
echo "//IGNORE: status $?"
said "//IGNORE"
od -An -tx1 out.txt
# An input that ends inside a character ends the run, even with -c.
printf 'ab\342\202' > cut.txt
iconv -c -f UTF-8 -t ISO-8859-1 cut.txt latin1.txt > out.txt 2>err.txt
echo "cut short: status $?"
said "cut short"
od -An -tx1 out.txt
# All of an input left out: status 1, without a word.
printf '\377\376' > junk.txt
iconv -c -f UTF-8 -t UTF-16LE junk.txt > out.txt 2>err.txt
echo "all left out: status $?"
said "all left out"

# Statuses where scripts test them.
if iconv -f UTF-8 -t ISO-8859-1 euro.txt > /dev/null 2>&1; then echo "euro: converted"; else echo "euro: cannot"; fi
if printf 'a\377b' | iconv -f UTF-8 -t UTF-16LE > /dev/null 2>&1; then echo "FF: converted"; else echo "FF: cannot"; fi
iconv -f UTF-8 -t ISO-8859-1 euro.txt 2>/dev/null | od -An -tx1
iconv -f NO-SUCH-CHARSET -t UTF-8 latin1.txt > /dev/null 2>&1
echo "unknown charset: status $?"
iconv -f UTF-8 -t NO-SUCH-CHARSET latin1.txt > /dev/null 2>&1
echo "unknown target: status $?"
iconv -f ISO-8859-1 -t UTF-8 no-such-file.txt latin1.txt > out.txt 2>/dev/null
echo "missing file: status $?"
od -An -tx1 out.txt
iconv -x -f UTF-8 -t UTF-8 latin1.txt > /dev/null 2>&1
echo "unknown option: status $?"
iconv -f > /dev/null 2>&1
echo "no charset name: status $?"
printf 'caf\303\251' | iconv -f UTF-8 -t ASCII > /dev/null 2>&1
echo "ASCII refuses: status $?"

# The command line as scripts write it.
iconv -fISO-8859-1 -tUTF-8 latin1.txt | od -An -tx1
iconv --from-code ISO_8859-1 --to-code UTF8 latin1.txt | od -An -tx1
iconv --from=LATIN1 --to=utf-8 latin1.txt | od -An -tx1
iconv -f L1 -t CP1250 latin1.txt 2>/dev/null | od -An -tx1
iconv -f ISO_8859-1:1987 -t CP819 latin1.txt | od -An -tx1
iconv -f ANSI_X3.4-1968 -t UTF-16LE utf8.txt 2>/dev/null | od -An -tx1
iconv latin1.txt -f ISO-8859-1 -t UTF-8 | od -An -tx1
iconv -f ISO-8859-1 -t UTF-8 -- latin1.txt | od -An -tx1
iconv -f latin1 -t utf-8 -o out.txt latin1.txt
echo "-o: status $?"
cat out.txt
iconv -f latin1 -t utf-8 --output=out2.txt latin1.txt
cat out2.txt
iconv -f latin1 -t utf-8 --out out3.txt latin1.txt
cat out3.txt
iconv -f latin1 -t utf-8 latin1.txt - latin1.txt < latin1.txt | od -An -tx1
printf '' | iconv -f UTF-8 -t UTF-16
echo "empty input: status $?"
cp latin1.txt in-place.txt
iconv -f ISO-8859-1 -t UTF-8 -o in-place.txt in-place.txt
echo "in place: status $?"
cat in-place.txt

# Every byte of Latin-1 and Latin-2 to UTF-8 and back.
i=1
bytes=''
while [ $i -lt 256 ]; do bytes="$bytes$(printf '\\%03o' $i)"; i=$((i + 1)); done
printf "$bytes" > all.bin
iconv -f ISO-8859-1 -t UTF-8 all.bin | iconv -f UTF-8 -t ISO-8859-1 | cmp -s - all.bin && echo "Latin-1 round trip"
iconv -c -f ISO-8859-2 -t UTF-8 all.bin | od -An -tx1 | tail -3

# The list names what scripts look for.
iconv -l | grep -qx 'UTF-8//' && echo "-l has UTF-8//"
iconv -l | grep -qi 'iso-8859-2' && echo "-l has ISO-8859-2"
iconv --list | grep -qi 'latin2' && echo "--list has LATIN2"
iconv -l -c | grep -qx 'UTF-16LE//' && echo "-l -c has UTF-16LE//"
exit 0
