#pragma once

// The rows of the standard family's other charsets ("bulk/shift_jis_to_utf8/
// japanese", "iconv/...", "icu/..."): each charset read into UTF-8 and
// written from it, on about 1 MiB of text in a language it serves, beside
// glibc's iconv and ICU under the names they give the same mapping.

namespace wrenfold::bench {

void RegisterCharsetRows();

}  // namespace wrenfold::bench
