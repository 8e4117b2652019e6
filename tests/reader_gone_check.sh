#!/bin/sh
# The tools' output meets a pipe whose reader has gone: a reader that stops
# early (`| head -c 1`), also with an endless input, or that is gone before
# anything is written. SIGPIPE
# is ignored, as Wine ignores it, so that every write fails instead of
# ending the tool; nothing may go to the tools' standard error then.
#   reader_gone_check.sh CONV OID MIME ASN1 [EMULATOR...]
conv="$1"
oid="$2"
mime="$3"
asn1="$4"
shift 4
trap '' PIPE
yes 2>/dev/null | head -c 2000000 2>/dev/null | "$@" "$conv" -f latin1 -t utf-8 2>conv.err | head -c 1 >/dev/null
# An endless input: the run ends at the first refused write, quietly and
# with status 1, instead of converting on (the timeout stops one that does
# not end).
yes 2>/dev/null | { timeout 120 "$@" "$conv" -f latin1 -t utf-8 2>endless.err; echo $? >endless.status; } |
  head -c 1 >/dev/null
yes 2>/dev/null | { timeout 120 "$@" "$mime" base64 2>mime.err; echo $? >mime.status; } | head -c 1 >/dev/null
# OCTET STRINGs of ten bytes, nine "A"s and the line end, without end.
yes "$(printf '\004\012AAAAAAAAA')" 2>/dev/null |
  { timeout 120 "$@" "$asn1" 2>asn1.err; echo $? >asn1.status; } | head -c 1 >/dev/null
{ sleep 1; "$@" "$conv" -l 2>list.err; } | true
{ sleep 1; "$@" "$oid" --list 2>oid.err; } | true
sleep 1
status=0
for f in conv.err endless.err mime.err asn1.err list.err oid.err; do
  if [ -s "$f" ]; then echo "$f:"; cat "$f"; status=1; fi
done
if [ "$(cat endless.status)" != 1 ]; then echo "endless input: status $(cat endless.status)"; status=1; fi
if [ "$(cat mime.status)" != 1 ]; then echo "wrenfold-mime, endless input: status $(cat mime.status)"; status=1; fi
if [ "$(cat asn1.status)" != 1 ]; then echo "wrenfold-asn1, endless input: status $(cat asn1.status)"; status=1; fi
exit $status
