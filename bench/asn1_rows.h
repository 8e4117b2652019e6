#pragma once

// wrenfold-bench's rows for the DER/BER reader and the OID look-ups: the
// reader over the certificates of the machine's CA store, with and without
// looking for DER inside strings; and a dotted OID or a name looked up in
// the system's lists and in the standard catalog, the same keys in each.

namespace wrenfold::bench {

void RegisterAsn1Rows();

}  // namespace wrenfold::bench
