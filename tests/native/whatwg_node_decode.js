// Runs a WHATWG Encoding Standard decoder or encoder over a file of cases,
// for the tests of the web's multi-byte encodings: node's own TextDecoder,
// or the TextDecoder and TextEncoder of the module named by MODULE.
// Usage: node whatwg_node_decode.js decode|encode LABEL CASES OUT [MODULE]
// decode: CASES holds for each case a 16-bit little-endian length and its
// bytes; OUT for each case a byte (1 where {fatal: true} refuses them), a
// 32-bit little-endian count of UTF-16 units and the units of the reading
// in replacement mode, little-endian.
// encode: CASES holds 32-bit little-endian code points; OUT for each a
// 16-bit little-endian length and the bytes, length 0xFFFF where the
// encoder has no bytes for it.
'use strict';
const fs = require('fs');
const [mode, label, casesPath, outPath, modulePath] = process.argv.slice(2);

function decodeAll(Decoder, input) {
  const loose = new Decoder(label);
  const strict = new Decoder(label, {fatal: true});
  const parts = [];
  for (let at = 0; at < input.length;) {
    const length = input.readUInt16LE(at);
    const bytes = Uint8Array.from(input.subarray(at + 2, at + 2 + length));
    at += 2 + length;
    let refused = 0;
    try {
      strict.decode(bytes);
    } catch (e) {
      refused = 1;
    }
    const text = loose.decode(bytes);
    const head = Buffer.alloc(5);
    head.writeUInt8(refused, 0);
    head.writeUInt32LE(text.length, 1);
    parts.push(head, Buffer.from(text, 'utf16le'));
  }
  return Buffer.concat(parts);
}

function encodeAll(Encoder, input) {
  const encoder = new Encoder(label);
  const parts = [];
  for (let at = 0; at < input.length; at += 4) {
    const codePoint = input.readUInt32LE(at);
    let bytes = null;
    try {
      bytes = Buffer.from(encoder.encode(String.fromCodePoint(codePoint)));
    } catch (e) {
      bytes = null;
    }
    // An encoder in the Standard's html mode writes a reference instead.
    if (bytes !== null && bytes.toString('latin1') === `&#${codePoint};`) bytes = null;
    const head = Buffer.alloc(2);
    head.writeUInt16LE(bytes === null ? 0xFFFF : bytes.length, 0);
    parts.push(head);
    if (bytes !== null) parts.push(bytes);
  }
  return Buffer.concat(parts);
}

async function main() {
  const peer = modulePath ? await import(modulePath) : {TextDecoder, TextEncoder};
  const input = fs.readFileSync(casesPath);
  const out = mode === 'decode' ? decodeAll(peer.TextDecoder, input) : encodeAll(peer.TextEncoder, input);
  fs.writeFileSync(outPath, out);
}

main().catch((e) => {
  process.stderr.write(String(e) + '\n');
  process.exit(1);
});
