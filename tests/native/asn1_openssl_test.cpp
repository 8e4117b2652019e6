// The DER/BER reader against `openssl asn1parse` on the machine's CA store
// and on files that openssl makes here (RSA, EC and Ed25519 certificates
// with extensions, a CSR, a CRL, PKCS #8 and #12 files, CMS signed data in
// DER and in BER): offsets, depths, header lengths, lengths, tags and
// forms equal, OIDs by OpenSSL's names, numbers equal, strings equal to
// their bytes decoded by glibc's iconv. The DER that the reader finds in
// OCTET and BIT STRINGs is held to asn1parse too, a level at a time.
#include <iconv.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "asn1/reader.h"
#include "asn1_test_support.h"
#include "openssl_peer.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using asn1::TAsn1Class;
using asn1::TAsn1Element;
using testing_support::RunOpenssl;
using testing_support::TempDir;

struct TheirElement {
    std::uint64_t Offset = 0;
    std::uint32_t Depth = 0;
    std::uint32_t HeaderLength = 0;
    std::optional<std::uint64_t> Length;  // none: inf
    bool Constructed = false;
    TAsn1Class Class = TAsn1Class::Universal;
    std::uint64_t Tag = 0;
    std::string Type;
    std::optional<std::string> Value;  // what follows ":"
};

// asn1parse's names of the universal types.
const std::map<std::string, std::uint64_t>& UniversalTags() {
    static const std::map<std::string, std::uint64_t> kTags = {
        {"EOC", 0},
        {"BOOLEAN", 1},
        {"INTEGER", 2},
        {"BIT STRING", 3},
        {"OCTET STRING", 4},
        {"NULL", 5},
        {"OBJECT", 6},
        {"OBJECT DESCRIPTOR", 7},
        {"EXTERNAL", 8},
        {"REAL", 9},
        {"ENUMERATED", 10},
        {"UTF8STRING", 12},
        {"SEQUENCE", 16},
        {"SET", 17},
        {"NUMERICSTRING", 18},
        {"PRINTABLESTRING", 19},
        {"T61STRING", 20},
        {"VIDEOTEXSTRING", 21},
        {"IA5STRING", 22},
        {"UTCTIME", 23},
        {"GENERALIZEDTIME", 24},
        {"GRAPHICSTRING", 25},
        {"VISIBLESTRING", 26},
        {"GENERALSTRING", 27},
        {"UNIVERSALSTRING", 28},
        {"BMPSTRING", 30},
    };
    return kTags;
}

// A cursor over one of asn1parse's lines:
// "  OFFSET:d=DEPTH  hl=HL l=LENGTH|inf prim|cons: TYPE[:VALUE]".
class TLine {
public:
    explicit TLine(const std::string& line) : Line_(line) {}
    void Spaces() {
        while (Pos_ < Line_.size() && Line_[Pos_] == ' ') ++Pos_;
    }
    bool Literal(const char* text) {
        const std::size_t n = std::strlen(text);
        if (Line_.compare(Pos_, n, text) != 0) return false;
        Pos_ += n;
        return true;
    }
    std::optional<std::uint64_t> Number() {
        const std::size_t start = Pos_;
        while (Pos_ < Line_.size() && Line_[Pos_] >= '0' && Line_[Pos_] <= '9') ++Pos_;
        if (Pos_ == start) return std::nullopt;
        return std::stoull(Line_.substr(start, Pos_ - start));
    }
    std::string Rest() const { return Line_.substr(Pos_); }

private:
    const std::string& Line_;
    std::size_t Pos_ = 0;
};

// The class and tag of asn1parse's "cont [ 3 ]", "<ASN1 40>", "SEQUENCE".
void ReadType(TheirElement& e, const std::string& type) {
    static const std::pair<const char*, TAsn1Class> kClasses[] = {
        {"cont [ ", TAsn1Class::Context}, {"appl [ ", TAsn1Class::Application}, {"priv [ ", TAsn1Class::Private}};
    for (const auto& [prefix, tagClass] : kClasses) {
        if (type.rfind(prefix, 0) == 0) {
            e.Class = tagClass;
            e.Tag = std::stoull(type.substr(std::strlen(prefix)));
            return;
        }
    }
    if (type.rfind("<ASN1 ", 0) == 0) {
        e.Tag = std::stoull(type.substr(6));
        return;
    }
    const auto found = UniversalTags().find(type);
    EXPECT_NE(found, UniversalTags().end()) << "a type asn1parse names so: " << type;
    if (found != UniversalTags().end()) e.Tag = found->second;
}

std::optional<TheirElement> ParseLine(const std::string& line) {
    TLine cursor(line);
    TheirElement e;
    cursor.Spaces();
    const auto offset = cursor.Number();
    if (!offset || !cursor.Literal(":d=")) return std::nullopt;
    const auto depth = cursor.Number();
    cursor.Spaces();
    if (!depth || !cursor.Literal("hl=")) return std::nullopt;
    const auto headerLength = cursor.Number();
    if (!headerLength || !cursor.Literal(" l=")) return std::nullopt;
    cursor.Spaces();
    const auto length = cursor.Number();
    if (!length && !cursor.Literal("inf")) return std::nullopt;
    cursor.Spaces();
    e.Constructed = cursor.Literal("cons:");
    if (!e.Constructed && !cursor.Literal("prim:")) return std::nullopt;
    cursor.Spaces();
    e.Offset = *offset;
    e.Depth = static_cast<std::uint32_t>(*depth);
    e.HeaderLength = static_cast<std::uint32_t>(*headerLength);
    e.Length = length;
    std::string type = cursor.Rest();
    const std::size_t dump = type.find("[HEX DUMP]:");
    const std::size_t colon = dump != std::string::npos ? dump : type.find(':');
    if (colon != std::string::npos) {
        e.Value = type.substr(dump != std::string::npos ? dump : colon + 1);
        type = type.substr(0, colon);
    }
    while (!type.empty() && type.back() == ' ') type.pop_back();
    e.Type = type;
    ReadType(e, type);
    return e;
}

std::vector<TheirElement> ParseAsn1parse(const std::string& text) {
    std::vector<TheirElement> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // A printable value may hold line breaks of its own: what is not
        // an element's line continues the one before.
        if (std::optional<TheirElement> e = ParseLine(line)) out.push_back(*e);
    }
    return out;
}

// iconv's reading of `bytes` in `charset`, as UTF-8; nothing when it refuses.
std::optional<std::string> Iconv(const std::string& bytes, const char* charset) {
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

const char* IconvCharsetOf(std::uint64_t tag) {
    switch (tag) {
    case 12: return "UTF-8";
    case 20: return "ISO-8859-1";
    case 28: return "UTF-32BE";
    case 30: return "UTF-16BE";
    case 18:
    case 19:
    case 22:
    case 26: return "ASCII";
    default: return nullptr;
    }
}

std::string HexOf(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// asn1parse's hex number ("-01", "C3A5") as the reader writes numbers.
std::string NumberOf(std::string hex) {
    const bool negative = !hex.empty() && hex[0] == '-';
    if (negative) hex.erase(0, 1);
    const std::size_t first = hex.find_first_not_of('0');
    hex = first == std::string::npos ? "0" : hex.substr(first);
    if (hex.size() < 16 || (hex.size() == 16 && hex[0] < '8') || (negative && hex == "8000000000000000")) {
        const std::uint64_t magnitude = std::stoull(hex, nullptr, 16);
        if (hex == "0") return "0";
        return negative ? "-" + std::to_string(magnitude) : std::to_string(magnitude);
    }
    return (negative ? "-0x" : "0x") + hex;
}

// asn1parse's time as it stands, as ISO 8601 (the forms these files have).
std::string TimeOf(const std::string& raw, bool utc) {
    const std::string full = utc ? (std::stoi(raw.substr(0, 2)) >= 50 ? "19" : "20") + raw : raw;
    return full.substr(0, 4) + "-" + full.substr(4, 2) + "-" + full.substr(6, 2) + "T" + full.substr(8, 2) + ":" +
           full.substr(10, 2) + ":" + full.substr(12, 2) + full.substr(14);
}

struct OurReading {
    std::vector<TAsn1Element> Elements;
    std::vector<std::string> Values;
    std::vector<std::string> Names;
    std::vector<std::string> Faults;
};

OurReading Read(const std::string& der, bool encapsulated) {
    testing_support::RecordingSink sink;
    asn1::TAsn1Options options;
    options.ReadEncapsulated = encapsulated;
    asn1::ReadAsn1(testing_support::Bytes(der), sink, options);
    OurReading out{sink.Elements, sink.Values, sink.Names, {}};
    for (const std::string& line : sink.Lines) {
        if (line.rfind("fatal@", 0) == 0 || line.rfind("value@", 0) == 0) out.Faults.push_back(line);
    }
    return out;
}

void ExpectValueAsTheirs(const TAsn1Element& ours, const std::string& value, const std::string& name,
                         const TheirElement& theirs, const std::string& der, const std::string& where) {
    const std::string content = der.substr(ours.Offset + ours.HeaderLength, ours.Length);
    if (ours.Class != TAsn1Class::Universal || ours.Constructed) return;
    if (ours.Tag == 6) {
        const std::string shown = theirs.Value.value_or("");
        // asn1parse shows an OID it does not name in dotted form.
        if (shown.find_first_not_of("0123456789.") == std::string::npos) {
            EXPECT_EQ(value, shown) << where;
        } else {
            EXPECT_EQ(name, shown) << where << " " << value;
        }
    } else if (ours.Tag == 2 || ours.Tag == 10) {
        EXPECT_EQ(value, NumberOf(theirs.Value.value_or(""))) << where;
    } else if (ours.Tag == 1) {
        EXPECT_EQ(value, theirs.Value == "0" ? "false" : "true") << where;
    } else if (ours.Tag == 23 || ours.Tag == 24) {
        EXPECT_EQ(value, TimeOf(theirs.Value.value_or(""), ours.Tag == 23)) << where;
    } else if (ours.Tag == 3) {
        EXPECT_EQ(value, HexOf(content.substr(1))) << where;
        EXPECT_EQ(ours.UnusedBits, static_cast<std::uint8_t>(content[0])) << where;
    } else if (ours.Tag == 4) {
        EXPECT_EQ(value, HexOf(content)) << where;
        if (theirs.Value && theirs.Value->rfind("[HEX DUMP]:", 0) == 0) {
            EXPECT_EQ(theirs.Value->substr(11), HexOf(content)) << where;
        }
    } else if (const char* charset = IconvCharsetOf(ours.Tag)) {
        const std::optional<std::string> decoded = Iconv(content, charset);
        ASSERT_TRUE(decoded.has_value()) << where << ": iconv refuses " << HexOf(content);
        EXPECT_EQ(value, *decoded) << where;
    }
}

// The reader without looking into strings reads `der` as asn1parse does.
void ExpectSameAsTheirs(const std::string& der, const std::string& name, const TempDir& dir) {
    testing_support::WriteFile(dir.Join("level.der"), der);
    const std::vector<TheirElement> theirs =
        ParseAsn1parse(RunOpenssl({"asn1parse", "-inform", "DER", "-in", "level.der"}, dir.Path()));
    const OurReading ours = Read(der, false);
    EXPECT_TRUE(ours.Faults.empty()) << name << ": " << ours.Faults.front();
    ASSERT_EQ(ours.Elements.size(), theirs.size()) << name;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        const TAsn1Element& o = ours.Elements[i];
        const TheirElement& t = theirs[i];
        const std::string where = name + ", element at " + std::to_string(t.Offset) + " (" + t.Type + ")";
        EXPECT_EQ(o.Offset, t.Offset) << where;
        EXPECT_EQ(o.Depth, t.Depth) << where;
        EXPECT_EQ(o.HeaderLength, t.HeaderLength) << where;
        EXPECT_EQ(o.Indefinite, !t.Length.has_value()) << where;
        if (t.Length) {
            EXPECT_EQ(o.Length, *t.Length) << where;
        }
        EXPECT_EQ(o.Constructed, t.Constructed) << where;
        EXPECT_EQ(o.Class, t.Class) << where;
        EXPECT_EQ(o.Tag, t.Tag) << where;
        EXPECT_EQ(o.EndOfContents, t.Type == "EOC") << where;
        ExpectValueAsTheirs(o, ours.Values[i], ours.Names[i], t, der, where);
    }
}

std::string HeaderOf(const TAsn1Element& e) {
    const std::string line = testing_support::Describe(e);
    return line.substr(0, line.find(e.Constructed ? " c" : " p") + 2);
}

// Level by level: `der` as asn1parse reads it, then the contents in which
// the reader finds DER, all of one level in one file, as asn1parse reads
// them; and the nested elements are those of each content read alone.
void ExpectEveryLevelAsTheirs(const std::string& der, const std::string& name, const TempDir& dir, int& encapsulated) {
    std::string level = der;
    for (int round = 0; !level.empty(); ++round) {
        ASSERT_LT(round, 16) << name;
        const std::string where = name + (round == 0 ? "" : ", level " + std::to_string(round));
        ExpectSameAsTheirs(level, where, dir);
        const OurReading plain = Read(level, false);
        const OurReading nested = Read(level, true);
        std::string next;
        std::size_t p = 0;
        for (std::size_t i = 0; i < nested.Elements.size(); ++i, ++p) {
            const TAsn1Element& e = nested.Elements[i];
            ASSERT_LT(p, plain.Elements.size()) << where;
            EXPECT_EQ(HeaderOf(e), HeaderOf(plain.Elements[p])) << where;
            if (!e.Encapsulates) continue;
            ++encapsulated;
            const std::size_t skip = e.Tag == 3 ? 1 : 0;
            const std::string content = level.substr(e.Offset + e.HeaderLength + skip, e.Length - skip);
            next += content;
            // What follows it inside its content is the content read alone.
            const OurReading alone = Read(content, true);
            const std::uint64_t end = e.Offset + e.HeaderLength + e.Length;
            std::size_t k = 0;
            for (; i + 1 < nested.Elements.size() && nested.Elements[i + 1].Offset < end; ++i, ++k) {
                ASSERT_LT(k, alone.Elements.size()) << where;
                TAsn1Element shifted = alone.Elements[k];
                shifted.Offset += e.Offset + e.HeaderLength + skip;
                shifted.Depth += e.Depth + 1;
                EXPECT_EQ(testing_support::Describe(nested.Elements[i + 1]), testing_support::Describe(shifted))
                    << where;
            }
            EXPECT_EQ(k, alone.Elements.size()) << where;
        }
        EXPECT_EQ(p, plain.Elements.size()) << where;
        level = next;
    }
}

class Asn1VsOpenssl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!testing_support::OpensslProgram()) return;
        Dir_ = std::make_unique<TempDir>();
        MakeFiles(*Dir_);
    }
    static void TearDownTestSuite() { Dir_.reset(); }
    static void MakeFiles(const TempDir& dir);
    static std::unique_ptr<TempDir> Dir_;
};

std::unique_ptr<TempDir> Asn1VsOpenssl::Dir_;

constexpr const char* kRequestConfig = R"([req]
distinguished_name = dn
string_mask = MASK
utf8 = yes
prompt = no
attributes = attrs
[dn]
CN = NAME
O = ORGANIZATION
OU = Wrenfold Test
C = DE
[attrs]
challengePassword = secret-word
unstructuredName = Wrenfold
[v3]
subjectAltName = DNS:example.org, IP:192.0.2.1, email:a@example.org, URI:http://example.org/
keyUsage = critical, digitalSignature, keyEncipherment, keyCertSign, cRLSign
extendedKeyUsage = serverAuth, clientAuth, emailProtection
basicConstraints = critical, CA:true, pathlen:1
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always
certificatePolicies = 2.23.140.1.2.1, 1.3.6.1.4.1.99999.1
crlDistributionPoints = URI:http://example.org/ca.crl
authorityInfoAccess = OCSP;URI:http://ocsp.example.org/, caIssuers;URI:http://example.org/ca.crt
nameConstraints = permitted;DNS:.example.org
[csr]
subjectAltName = DNS:example.org, email:a@example.org
keyUsage = critical, digitalSignature
extendedKeyUsage = clientAuth
)";

constexpr const char* kCaConfig = R"([ca]
default_ca = CA
[CA]
database = index.txt
crlnumber = crlnumber
certificate = rsa.pem
private_key = rsa.key
default_md = sha256
default_crl_days = 30
crl_extensions = crlext
[crlext]
authorityKeyIdentifier = keyid:always
)";

std::string WithMask(const char* mask) {
    std::string text = kRequestConfig;
    text.replace(text.find("MASK"), 4, mask);
    text.replace(text.find("NAME"), 4,
                 "Gr\xC3\xBC\xC3\x9F"
                 "e \xE6\x97\xA5\xE6\x9C\xAC");
    text.replace(text.find("ORGANIZATION"), 12,
                 "Gr\xC3\xBC\xC3\x9F"
                 "e");
    return text;
}

void Asn1VsOpenssl::MakeFiles(const TempDir& dir) {
    using testing_support::WriteFile;
    // BMPStrings in the names of one, UTF8Strings in the other's.
    WriteFile(dir.Join("bmp.cnf"), WithMask("default"));
    WriteFile(dir.Join("utf8.cnf"), WithMask("utf8only"));
    WriteFile(dir.Join("ca.cnf"), kCaConfig);
    WriteFile(dir.Join("index.txt"), "");
    WriteFile(dir.Join("crlnumber"), "01\n");
    WriteFile(dir.Join("msg.txt"), "Hello from Wrenfold\n");
    const std::vector<std::vector<std::string>> kCommands = {
        {"req", "-x509", "-config", "bmp.cnf", "-extensions", "v3", "-newkey", "rsa:2048", "-nodes", "-keyout",
         "rsa.key", "-out", "rsa.pem", "-days", "30"},
        {"x509", "-in", "rsa.pem", "-outform", "DER", "-out", "rsa.der"},
        {"req", "-x509", "-config", "utf8.cnf", "-extensions", "v3", "-newkey", "ec", "-pkeyopt",
         "ec_paramgen_curve:P-256", "-nodes", "-keyout", "ec.key", "-out", "ec.pem", "-days", "30"},
        {"x509", "-in", "ec.pem", "-outform", "DER", "-out", "ec.der"},
        {"req", "-x509", "-config", "utf8.cnf", "-extensions", "v3", "-newkey", "ed25519", "-nodes", "-keyout",
         "ed.key", "-out", "ed.pem", "-days", "30"},
        {"x509", "-in", "ed.pem", "-outform", "DER", "-out", "ed.der"},
        {"req", "-new", "-config", "bmp.cnf", "-reqexts", "csr", "-key", "rsa.key", "-outform", "DER", "-out",
         "csr.der"},
        {"ca", "-config", "ca.cnf", "-revoke", "ec.pem", "-crl_reason", "keyCompromise"},
        {"ca", "-config", "ca.cnf", "-gencrl", "-out", "crl.pem"},
        {"crl", "-in", "crl.pem", "-outform", "DER", "-out", "crl.der"},
        {"pkcs8", "-topk8", "-in", "rsa.key", "-nocrypt", "-outform", "DER", "-out", "p8.der"},
        {"pkcs8", "-topk8", "-in", "ed.key", "-nocrypt", "-outform", "DER", "-out", "p8ed.der"},
        {"pkcs8", "-topk8", "-in", "ec.key", "-v2", "aes-256-cbc", "-passout", "pass:secret", "-outform", "DER", "-out",
         "p8enc.der"},
        {"pkcs12", "-export", "-in", "rsa.pem", "-inkey", "rsa.key", "-certfile", "ec.pem", "-passout", "pass:secret",
         "-name", "Wrenfold", "-out", "p12.der"},
        {"cms", "-sign", "-in", "msg.txt", "-signer", "rsa.pem", "-inkey", "rsa.key", "-outform", "DER", "-nodetach",
         "-out", "cms.der"},
        // Streamed: BER, with indefinite lengths.
        {"cms", "-sign", "-stream", "-in", "msg.txt", "-signer", "ec.pem", "-inkey", "ec.key", "-outform", "DER",
         "-nodetach", "-out", "cms-ber.der"},
    };
    for (const auto& command : kCommands) RunOpenssl(command, dir.Path());
}

TEST_F(Asn1VsOpenssl, FilesThatOpensslMakes) {
    WRENFOLD_NEED_OPENSSL();
    const char* const kFiles[] = {"rsa.der",  "ec.der",    "ed.der",  "csr.der", "crl.der",    "p8.der",
                                  "p8ed.der", "p8enc.der", "p12.der", "cms.der", "cms-ber.der"};
    int encapsulated = 0;
    for (const char* file : kFiles) {
        const std::string der = testing_support::ReadFile(Dir_->Join(file));
        ASSERT_FALSE(der.empty()) << file;
        ExpectEveryLevelAsTheirs(der, file, *Dir_, encapsulated);
    }
    // Extensions, keys and signatures, the key in PKCS #8, the safes of
    // PKCS #12 and CMS's content.
    EXPECT_GT(encapsulated, 60);
}

TEST_F(Asn1VsOpenssl, CertificatesOfTheCaStore) {
    WRENFOLD_NEED_OPENSSL();
    std::string bundle;
    int certificates = 0;
    if (std::filesystem::is_directory("/etc/ssl/certs")) {
        for (const auto& entry : std::filesystem::directory_iterator("/etc/ssl/certs")) {
            if (entry.path().extension() != ".pem") continue;
            bundle += testing_support::ReadFile(entry.path().string());
            ++certificates;
        }
    }
    if (certificates == 0) GTEST_SKIP() << "no certificates in /etc/ssl/certs (Debian's ca-certificates has them)";
    testing_support::WriteFile(Dir_->Join("bundle.pem"), bundle);
    // Every certificate in one PKCS #7 bag: one file, one asn1parse.
    RunOpenssl({"crl2pkcs7", "-nocrl", "-certfile", "bundle.pem", "-outform", "DER", "-out", "store.p7b"},
               Dir_->Path());
    const std::string der = testing_support::ReadFile(Dir_->Join("store.p7b"));
    int encapsulated = 0;
    ExpectEveryLevelAsTheirs(der, "the CA store", *Dir_, encapsulated);
    EXPECT_GT(encapsulated, certificates * 3);
}

}  // namespace
}  // namespace wrenfold
