# End-to-end checks of wrenfold-iconv, through conv_tool.cmake's checker:
# glibc's iconv(1) command line, statuses and silences, and this project's
# lines where glibc says something. (The script in iconv_script/drop_in.sh
# holds the tool to glibc's iconv itself.)

# Without a word, as glibc's: a clean run, -c, and //TRANSLIT.
wrenfold_conv_test(converts TOOL wrenfold-iconv ARGS -f ISO-8859-2 -t UTF-8 INPUT AE0A STATUS 0 STDOUT C5BD0A STDERR)
wrenfold_conv_test(web-labels TOOL wrenfold-iconv ARGS --web-labels -f us-ascii -t utf-8 INPUT 80 STATUS 0
  STDOUT E282AC STDERR)
wrenfold_conv_test(web-labels-by-prefix TOOL wrenfold-iconv ARGS --web -f latin1 -t utf-8 INPUT 80 STATUS 0
  STDOUT E282AC STDERR)
wrenfold_conv_test(omit-invalid TOOL wrenfold-iconv ARGS -c -f UTF-8 -t ISO-8859-1 INPUT 61FF62E282AC63
  STATUS 0 STDOUT 616263 STDERR)
wrenfold_conv_test(omit-invalid-of-everything TOOL wrenfold-iconv ARGS -c -f UTF-8 -t ISO-8859-1 one.bin two.bin
  FILES one.bin=FFE282AC two.bin=41 STATUS 1 STDOUT 41 STDERR)
wrenfold_conv_test(translit TOOL wrenfold-iconv ARGS -f UTF-8 -t ASCII//TRANSLIT
  INPUT E2809C61E2809D20C3A920EFAC8120E282AC20F09F988A20E2808B0A STATUS 0 STDOUT 226122206520666920455552203F200A
  STDERR)
wrenfold_conv_test(translit-keeps-what-the-target-has TOOL wrenfold-iconv ARGS -f UTF-8 -t iso-8859-15//translit
  INPUT C3A920E282AC20C59320E2809C STATUS 0 STDOUT E920A420BD2022 STDERR)
wrenfold_conv_test(translit-and-ignore TOOL wrenfold-iconv ARGS -f UTF-8 -t ASCII//TRANSLIT,IGNORE
  INPUT E697A5 STATUS 0 STDOUT 3F STDERR)

# Where glibc says something, a line of this project's form.
wrenfold_conv_test(failure-stops TOOL wrenfold-iconv ARGS -f UTF-8 -t ISO-8859-1 in.bin two.bin
  FILES in.bin=61E282AC62 two.bin=41 STATUS 1 STDOUT 61
  STDERR "wrenfold-iconv: in.bin: byte 1: cannot encode U+20AC")
# //IGNORE alone leaves out, says what, and ends the run after the input.
wrenfold_conv_test(ignore-alone TOOL wrenfold-iconv ARGS -f UTF-8 -t ISO-8859-1//IGNORE in.bin two.bin
  FILES in.bin=61E282AC62FF63 two.bin=41 STATUS 1 STDOUT 616263
  STDERR "wrenfold-iconv: in.bin: byte 1: cannot encode U+20AC"
         "wrenfold-iconv: in.bin: byte 5: byte that begins no sequence")
# An input that ends inside a character ends the run, -c or not.
wrenfold_conv_test(cut-short-with-c TOOL wrenfold-iconv ARGS -c -f UTF-8 -t ISO-8859-1 in.bin two.bin
  FILES in.bin=61FF62E282 two.bin=41 STATUS 1 STDOUT 6162
  STDERR "wrenfold-iconv: in.bin: byte 3: cut short by the end of the input")
wrenfold_conv_test(missing-input-goes-on TOOL wrenfold-iconv ARGS -f ISO-8859-1 -t UTF-8 gone.bin in.bin
  FILES in.bin=E9 STATUS 1 STDOUT C3A9
  STDERR "wrenfold-iconv: gone.bin: cannot open: No such file or directory")
wrenfold_conv_test(folder-ends-the-run TOOL wrenfold-iconv ARGS -f ISO-8859-1 -t UTF-8 in.bin folder in.bin
  FILES in.bin=E9 DIRS folder STATUS 1 STDOUT C3A9 STDERR "wrenfold-iconv: folder: is a directory")
wrenfold_conv_test(verbose TOOL wrenfold-iconv ARGS --verbose -f ISO-8859-1 -t UTF-8 in.bin - INPUT FC
  FILES in.bin=E9 STATUS 0 STDOUT C3A9C3BC
  STDERR "wrenfold-iconv: in.bin: converting" "wrenfold-iconv: -: converting")
wrenfold_conv_test(verbose-standard-input TOOL wrenfold-iconv ARGS --verb -f ISO-8859-1 -t UTF-8 INPUT FC
  STATUS 0 STDOUT C3BC STDERR)
wrenfold_conv_test(unknown-charset TOOL wrenfold-iconv ARGS -f UTF-8 -t NO-SUCH INPUT 41 STATUS 1 STDOUT ""
  STDERR "wrenfold-iconv: unknown charset 'NO-SUCH'")
# In place, a failure leaves the file as it was (glibc's would hold what
# came before the failure).
wrenfold_conv_test(in-place-failure TOOL wrenfold-iconv ARGS -f UTF-8 -t ISO-8859-1 -o note.txt note.txt
  FILES note.txt=61E282AC STATUS 1 STDOUT ""
  STDERR "wrenfold-iconv: note.txt: byte 1: cannot encode U+20AC"
         "wrenfold-iconv: note.txt: left as it was, since the run failed"
  AFTER note.txt=61E282AC)
wrenfold_conv_test(in-place TOOL wrenfold-iconv ARGS -f ISO-8859-1 -t UTF-8 -o note.txt note.txt
  FILES note.txt=E90A STATUS 0 STDOUT "" STDERR AFTER note.txt=C3A90A)

# glibc's command line: options anywhere, values joined or apart, long
# options shortened, suffixes on FROM and unknown ones passed over, the
# empty name the locale's.
wrenfold_conv_test(options-anywhere TOOL wrenfold-iconv ARGS in.bin -tUTF-16LE --from=latin1
  FILES in.bin=E9 STATUS 0 STDOUT E900 STDERR)
wrenfold_conv_test(long-options-spaced TOOL wrenfold-iconv ARGS --from-code ISO_8859-2 --to-code utf8 --output out.bin
  INPUT AE STATUS 0 STDOUT "" STDERR AFTER out.bin=C5BD)
wrenfold_conv_test(suffixes-passed-over TOOL wrenfold-iconv ARGS -f UTF-8//IGNORE -t ISO-8859-1//FOO/
  INPUT C3A9 STATUS 0 STDOUT E9 STDERR)
if(NOT WIN32)
  wrenfold_conv_test(empty-name-is-the-locales TOOL wrenfold-iconv ARGS -f <empty> -t ISO-8859-1 ENV LC_ALL=C.UTF-8
    INPUT C3A9 STATUS 0 STDOUT E9 STDERR)
endif()
# Usage errors: one line, and iconv's status 64.
wrenfold_conv_test(unknown-option TOOL wrenfold-iconv ARGS -x STATUS 64 STDOUT ""
  STDERR "wrenfold-iconv: -x: unknown option (see wrenfold-iconv --help)")
wrenfold_conv_test(unknown-letter TOOL wrenfold-iconv ARGS -cx STATUS 64 STDOUT ""
  STDERR "wrenfold-iconv: -x (in -cx): unknown option (see wrenfold-iconv --help)")
wrenfold_conv_test(ambiguous-long TOOL wrenfold-iconv ARGS --ver STATUS 64 STDOUT ""
  STDERR "wrenfold-iconv: --ver: names more than one option (see wrenfold-iconv --help)")
wrenfold_conv_test(needs-a-value TOOL wrenfold-iconv ARGS -f STATUS 64 STDOUT ""
  STDERR "wrenfold-iconv: -f: needs a charset name (see wrenfold-iconv --help)")
wrenfold_conv_test(flag-with-a-value TOOL wrenfold-iconv ARGS --list=x STATUS 64 STDOUT ""
  STDERR "wrenfold-iconv: --list: takes no value (see wrenfold-iconv --help)")

# What it prints of itself. As iconv's, -l lists whatever else is given.
wrenfold_conv_test(help TOOL wrenfold-iconv ARGS --help STATUS 0 STDERR)
wrenfold_conv_test(help-first TOOL wrenfold-iconv ARGS --help -x STATUS 0 STDERR)
string(HEX "wrenfold-iconv ${PROJECT_VERSION}\n" iconv_version_hex)
wrenfold_conv_test(version TOOL wrenfold-iconv ARGS -V STATUS 0 STDERR STDOUT ${iconv_version_hex})
wrenfold_conv_test(usage TOOL wrenfold-iconv ARGS --usage STATUS 0 STDERR LINES 3)
wrenfold_conv_test(list TOOL wrenfold-iconv ARGS -l -c STATUS 0 STDERR)
