#include "asn1_rows.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "asn1/reader.h"
#include "mime/base64.h"
#include "oid/oid_names.h"
#include "oid/standard.h"

namespace wrenfold::bench {

namespace {

constexpr std::size_t kInputSize = 1 << 20;

// Counts what the reader tells, so that nothing of it is optimised away.
class TCountingSink : public asn1::TAsn1Sink {
public:
    void Element(const asn1::TAsn1Element& element) override {
        ++Elements;
        Bytes += element.Value.size() + element.Name.size();
    }
    void Fault(const asn1::TAsn1Fault&) override { ++Faults; }
    std::size_t Elements = 0;
    std::size_t Bytes = 0;
    std::size_t Faults = 0;
};

// The DER of the store's certificates, repeated to 1 MiB; empty without any.
std::string Certificates() {
    std::string one;
    const std::filesystem::path store = "/etc/ssl/certs";
    std::error_code error;
    if (!std::filesystem::is_directory(store, error)) return {};
    for (const auto& entry : std::filesystem::directory_iterator(store, error)) {
        if (entry.path().extension() != ".pem") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t begin = text.find("-----BEGIN CERTIFICATE-----\n");
        const std::size_t end = text.find("-----END CERTIFICATE-----");
        if (begin == std::string::npos || end == std::string::npos) continue;
        const std::size_t body = begin + 28;
        one += mime::Base64Decode(std::string_view(text).substr(body, end - body), mime::TBase64Mode::Lenient).Data;
    }
    if (one.empty()) return {};
    std::string all;
    while (all.size() < kInputSize) all += one;
    return all;
}

void RegisterReaderRow(const char* title, bool nested, const std::string& input) {
    benchmark::RegisterBenchmark(title, [nested, &input](benchmark::State& state) {
        if (input.empty()) {
            state.SkipWithError("no certificates in /etc/ssl/certs");
            return;
        }
        asn1::TAsn1Options options;
        options.ReadEncapsulated = nested;
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        std::size_t elements = 0;
        for (auto _ : state) {
            TCountingSink sink;
            if (!asn1::ReadAsn1(bytes, sink, options) || sink.Faults != 0) {
                state.SkipWithError("the certificates did not read cleanly");
                return;
            }
            elements = sink.Elements;
            benchmark::DoNotOptimize(sink.Bytes);
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
        state.counters["elements"] = static_cast<double>(elements);
    })->Unit(benchmark::kMillisecond);
}

// The system table's rows whose OIDs the catalog holds too: the same keys
// in each, half of them in other letter case for the names.
struct TKeys {
    std::vector<std::string> Oids;
    std::vector<std::string> Names;
};

TKeys SharedKeys() {
    TKeys keys;
    for (std::int32_t i = 0; i < OidToName->Count(); ++i) {
        const std::string& entry = OidToName->Strings(i);
        const std::string oid = entry.substr(0, entry.find('='));
        if (const TStandardOid* standard = FindStandardOid(oid)) {
            keys.Oids.push_back(oid);
            keys.Names.emplace_back(standard->Name);
        }
    }
    return keys;
}

template <class Lookup>
void RegisterLookupRow(const char* title, const std::vector<std::string>& keys, Lookup lookup) {
    benchmark::RegisterBenchmark(title, [&keys, lookup](benchmark::State& state) {
        std::size_t found = 0;
        for (auto _ : state) {
            for (const std::string& key : keys) found += lookup(key) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
    });
}

}  // namespace

void RegisterAsn1Rows() {
    static const std::string certificates = Certificates();
    RegisterReaderRow("asn1/read/certificates", false, certificates);
    RegisterReaderRow("asn1/read/certificates-nested", true, certificates);
    static const TKeys keys = SharedKeys();
    RegisterLookupRow("oid/system/by-oid", keys.Oids, [](const std::string& k) { return NameForOid(k).has_value(); });
    RegisterLookupRow("oid/standard/by-oid", keys.Oids,
                      [](const std::string& k) { return FindStandardOid(k) != nullptr; });
    RegisterLookupRow("oid/system/by-name", keys.Names, [](const std::string& k) { return OidForName(k).has_value(); });
    RegisterLookupRow("oid/standard/by-name", keys.Names,
                      [](const std::string& k) { return FindStandardOidByName(k) != nullptr; });
}

}  // namespace wrenfold::bench
