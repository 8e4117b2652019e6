// The reader/writer classes as objects: what Create leaves, what Clone
// copies and what not, who destroys the stream, AtEnd, CanEncode, and
// RegisterCharRW on a list of its own.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

#include "base/stringlist.h"
#include "charset/charrw.h"
#include "charset/registry.h"
#include "charset/single_byte.h"
#include "charset/standard.h"
#include "charset/single_byte_steps.h"
#include "charset/utf7.h"
#include "charset/utf7_steps.h"
#include "charset/utf8.h"
#include "charset/utf8_steps.h"
#include "charset/widestring.h"
#include "charset/widestring_steps.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using testing_support::NewStreamOf;
using testing_support::TWatchedStream;

// --- Create and Clone ----------------------------------------------------

struct ClassCase {
    const char* Name;  // the test's name
    std::unique_ptr<TCharRWBase> (*Make)();
    std::string ExpectedName;
    bool ExpectedOwnsStream;
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.Name; }

template <class T>
std::unique_ptr<TCharRWBase> Make() {
    return std::make_unique<T>();
}

const ClassCase kClasses[] = {
    {"T8bitReader", &Make<T8bitReader>, "", true},
    {"T8bitWriter", &Make<T8bitWriter>, "", true},
    // The UTF-8 reader does not run the base Create.
    {"TUTF8Reader", &Make<TUTF8Reader>, "UTF-8", false},
    {"TUTF8Writer", &Make<TUTF8Writer>, "UTF-8", true},
    {"TWidestringReader", &Make<TWidestringReader>, "widestring", true},
    {"TWidestringWriter", &Make<TWidestringWriter>, "widestring", true},
    // Nor does the UTF-7 reader.
    {"TUTF7Reader", &Make<TUTF7Reader>, "UTF-7", false},
    {"TUTF7Writer", &Make<TUTF7Writer>, "UTF-7", true},
};

class CharRWClass : public ::testing::TestWithParam<ClassCase> {};

TEST_P(CharRWClass, CreateLeavesItsDefaults) {
    const ClassCase& c = GetParam();
    const std::unique_ptr<TCharRWBase> object = c.Make();
    EXPECT_EQ(object->Name(), c.ExpectedName);
    EXPECT_EQ(object->OwnsStream(), c.ExpectedOwnsStream);
    EXPECT_EQ(object->Stream(), nullptr);
    if (const auto* writer = dynamic_cast<const TCharWriter*>(object.get())) {
        EXPECT_FALSE(writer->UseCharRefs());
    }

    // The virtual Create makes another default instance of the same class.
    const std::unique_ptr<TCharRWBase> fresh = object->Create();
    EXPECT_EQ(typeid(*fresh), typeid(*object));
    EXPECT_EQ(fresh->Name(), c.ExpectedName);
    EXPECT_EQ(fresh->OwnsStream(), c.ExpectedOwnsStream);
}

TEST_P(CharRWClass, CloneTakesTheNameAndWhatCreateLeavesForTheRest) {
    const ClassCase& c = GetParam();
    const std::unique_ptr<TCharRWBase> original = c.Make();
    original->SetName("Renamed Charset");
    auto* stream = new TMemoryStream();
    original->AttachStream(stream, !c.ExpectedOwnsStream);
    auto* originalWriter = dynamic_cast<TCharWriter*>(original.get());
    if (originalWriter != nullptr) originalWriter->SetUseCharRefs(true);

    const std::unique_ptr<TCharRWBase> clone = original->Clone();
    EXPECT_NE(clone.get(), original.get());
    EXPECT_EQ(typeid(*clone), typeid(*original));
    EXPECT_EQ(clone->Name(), "Renamed Charset");
    EXPECT_EQ(clone->Stream(), nullptr);
    EXPECT_EQ(clone->OwnsStream(), c.ExpectedOwnsStream);
    if (originalWriter != nullptr) {
        EXPECT_FALSE(dynamic_cast<const TCharWriter&>(*clone).UseCharRefs());
    }

    if (!original->OwnsStream()) delete stream;
}

INSTANTIATE_TEST_SUITE_P(Classes, CharRWClass, ::testing::ValuesIn(kClasses),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.Name); });

// A table of its own, so that the copy cannot come from the registry.
TCodeTable MadeUpTable() {
    TCodeTable table{};
    for (int b = 1; b < 256; ++b) {
        table[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(0x3000 + (b * 7) % 256);
    }
    return table;
}

TEST(CharRWClone, SingleByteReaderCopiesItsTable) {
    const TCodeTable table = MadeUpTable();
    const auto reader = T8bitReader::CreateWithTable("made-up", table);
    EXPECT_TRUE(reader->OwnsStream());
    const auto clone = reader->CloneReader();
    EXPECT_EQ(static_cast<const T8bitReader&>(*clone).Table(), table);
    EXPECT_EQ(testing_support::Transcript(*clone, "\x01\x02"), "U+3007 U+300E");
}

TEST(CharRWClone, SingleByteWriterCopiesItsTablesAndDropsUseCharRefs) {
    const TCodeTable table = MadeUpTable();
    const auto writer = T8bitWriter::CreateWithTable("made-up", table);
    writer->SetUseCharRefs(true);
    const auto clone = writer->CloneWriter();
    const auto& copy = static_cast<const T8bitWriter&>(*clone);
    EXPECT_EQ(copy.Table(), table);
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(copy.ReverseIndex()[i].CodePoint, writer->ReverseIndex()[i].CodePoint) << "entry " << i;
        EXPECT_EQ(copy.ReverseIndex()[i].Byte, writer->ReverseIndex()[i].Byte) << "entry " << i;
    }
    EXPECT_FALSE(copy.UseCharRefs());
    // Encodes with the copied index; drops what it cannot encode.
    EXPECT_EQ(Hex(testing_support::WriteAll(*clone, u"\u3007\u300E\u20AC")), "01 02");
}

// --- The stream and its owner ----------------------------------------------

TEST(CharRWStream, OwnedStreamDiesWithTheObject) {
    bool destroyed = false;
    {
        T8bitReader reader;
        reader.AttachStream(new TWatchedStream(destroyed), true);
    }
    EXPECT_TRUE(destroyed);
}

TEST(CharRWStream, Utf8ReaderLeavesItsStreamAlive) {
    bool destroyed = false;
    auto* stream = new TWatchedStream(destroyed);
    {
        TUTF8Reader reader;
        reader.AttachStream(stream, reader.OwnsStream());
    }
    EXPECT_FALSE(destroyed);
    delete stream;
    EXPECT_TRUE(destroyed);
}

TEST(CharRWStream, ClearingOwnsStreamLeavesTheStreamAlive) {
    bool destroyed = false;
    auto* stream = new TWatchedStream(destroyed);
    {
        TWidestringWriter writer;
        writer.AttachStream(stream, true);
        writer.SetOwnsStream(false);
    }
    EXPECT_FALSE(destroyed);
    delete stream;
}

TEST(CharRWStream, AttachingAnotherStreamDestroysTheOwnedOne) {
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    auto* first = new TWatchedStream(firstDestroyed);
    auto* second = new TWatchedStream(secondDestroyed);
    TUTF8Writer writer;
    writer.AttachStream(first, true);
    writer.AttachStream(first, true);  // the same stream again: kept
    EXPECT_FALSE(firstDestroyed);
    writer.AttachStream(second, false);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_FALSE(writer.OwnsStream());
    writer.AttachStream(nullptr, true);
    EXPECT_FALSE(secondDestroyed);
    delete second;
}

// --- AtEnd ------------------------------------------------------------------

struct AtEndCase {
    const char* Name;
    std::string Bytes;
    std::int32_t Position;
    bool Expected;
};

void PrintTo(const AtEndCase& c, std::ostream* os) { *os << c.Name << ": [" << Hex(c.Bytes) << "] at " << c.Position; }

class ReaderAtEnd : public ::testing::TestWithParam<AtEndCase> {};

TEST_P(ReaderAtEnd, IsPositionAtOrPastSize) {
    const AtEndCase& c = GetParam();
    TWidestringReader reader;
    TMemoryStream* stream = NewStreamOf(c.Bytes);
    stream->SetPosition(c.Position);
    reader.AttachStream(stream, true);
    EXPECT_EQ(reader.AtEnd(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderAtEnd,
                         ::testing::Values(AtEndCase{"Empty", "", 0, true}, AtEndCase{"AtStart", "AB", 0, false},
                                           AtEndCase{"OneBeforeEnd", "AB", 1, false}, AtEndCase{"AtEnd", "AB", 2, true},
                                           AtEndCase{"PastEnd", "AB", 5, true}),
                         [](const ::testing::TestParamInfo<AtEndCase>& info) { return std::string(info.param.Name); });

TEST(ReaderAtEndWithoutStream, IsTrue) {
    T8bitReader reader;
    EXPECT_TRUE(reader.AtEnd());
}

// --- Kind -------------------------------------------------------------------

// What each codec says it is, by key: the registry's prototypes and their
// clones, and the standard objects.
struct KindCase {
    const char* Key;
    TCharRWKind System;    // Other: not a key of the registry
    TCharRWKind Standard;  // Other: not a standard key
};

constexpr TCharRWKind kSingle = TCharRWKind::SingleByte;
constexpr TCharRWKind kStdSingle = TCharRWKind::StandardSingleByte;
constexpr TCharRWKind kStdUtf16 = TCharRWKind::StandardUtf16;

const KindCase kKinds[] = {
    {"", kSingle, kStdSingle},
    {"us-ascii", kSingle, kStdSingle},
    {"iso-8859-1", kSingle, kStdSingle},
    {"iso-8859-2", kSingle, kStdSingle},
    {"iso-8859-11", kSingle, kStdSingle},
    {"iso-8859-16", kSingle, kStdSingle},
    {"cp-1250", kSingle, kStdSingle},
    {"windows-1250", kSingle, kStdSingle},
    {"utf-8", TCharRWKind::Utf8, TCharRWKind::StandardUtf8},
    {"utf-7", TCharRWKind::Utf7, TCharRWKind::StandardUtf7},
    {"widestring", TCharRWKind::Widestring, kStdUtf16},
    {"utf-16", TCharRWKind::Other, kStdUtf16},
    {"utf-16le", TCharRWKind::Other, kStdUtf16},
    {"utf-16be", TCharRWKind::Other, kStdUtf16},
};

void ExpectKind(const TCharRWBase* codec, TCharRWKind expected, const std::string& what) {
    if (expected == TCharRWKind::Other) {
        EXPECT_EQ(codec, nullptr) << what;
        return;
    }
    ASSERT_NE(codec, nullptr) << what;
    EXPECT_EQ(static_cast<int>(codec->Kind()), static_cast<int>(expected)) << what;
    EXPECT_EQ(static_cast<int>(codec->Clone()->Kind()), static_cast<int>(expected)) << what << ", cloned";
}

TEST(CharRWKind, EachCodecSaysWhatItIs) {
    for (const KindCase& c : kKinds) {
        const std::string key = std::string("[") + c.Key + "]";
        ExpectKind(NewCharReader(c.Key).get(), c.System, "system reader " + key);
        ExpectKind(NewCharWriter(c.Key).get(), c.System, "system writer " + key);
        ExpectKind(NewStandardReader(c.Key).get(), c.Standard, "standard reader " + key);
        ExpectKind(NewStandardWriter(c.Key).get(), c.Standard, "standard writer " + key);
    }
}

// --- CanEncode --------------------------------------------------------------

TEST(WriterCanEncode, EveryUnitForUtf8WidestringAndUtf7) {
    const TUTF8Writer utf8;
    const TWidestringWriter wide;
    const TUTF7Writer utf7;
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
        ASSERT_TRUE(utf8.CanEncode(static_cast<char16_t>(u))) << u;
        ASSERT_TRUE(wide.CanEncode(static_cast<char16_t>(u))) << u;
        ASSERT_TRUE(utf7.CanEncode(static_cast<char16_t>(u))) << u;
    }
}

// --- RegisterCharRW -----------------------------------------------------------

// A reader that says when it dies.
class TWatchedReader : public TWidestringReader {
public:
    explicit TWatchedReader(bool& destroyed) : Destroyed_(destroyed) { Destroyed_ = false; }
    ~TWatchedReader() override { Destroyed_ = true; }

private:
    bool& Destroyed_;
};

class RegisterCharRWTest : public ::testing::Test {
protected:
    void SetUp() override { List.SetSorted(true); }
    void TearDown() override {
        for (std::int32_t i = 0; i < List.Count(); ++i) delete List.Objects(i);
    }
    // Members, so that they outlive the objects that TearDown destroys.
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    TStringList List;
};

TEST_F(RegisterCharRWTest, CapitalsAreLoweredAndASecondObjectReplacesTheFirst) {
    auto first = std::make_unique<TWatchedReader>(firstDestroyed);
    TCharRWBase* const firstAddress = first.get();
    RegisterCharRW(List, "ISO-8859-2", std::move(first));
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Strings(0), "iso-8859-2");
    EXPECT_EQ(List.Objects(0), firstAddress);

    auto second = std::make_unique<TWatchedReader>(secondDestroyed);
    TCharRWBase* const secondAddress = second.get();
    RegisterCharRW(List, "iso-8859-2", std::move(second));
    EXPECT_TRUE(firstDestroyed);
    EXPECT_FALSE(secondDestroyed);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Strings(0), "iso-8859-2");
    EXPECT_EQ(List.Objects(0), secondAddress);
}

TEST_F(RegisterCharRWTest, KeysStandInAscendingOrder) {
    for (const char* name : {"Windows-1250", "", "UTF-8", "cp-1250", "ISO-8859-10", "iso-8859-1"}) {
        RegisterCharRW(List, name, std::make_unique<TUTF8Reader>());
    }
    std::string keys;
    for (std::int32_t i = 0; i < List.Count(); ++i) keys += "[" + List.Strings(i) + "]";
    EXPECT_EQ(keys, "[][cp-1250][iso-8859-1][iso-8859-10][utf-8][windows-1250]");
}

struct KeyCase {
    const char* Name;  // the test's name
    std::string CharsetName;
    std::string ExpectedKey;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name << ": [" << Hex(c.CharsetName) << "]"; }

class CharsetKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CharsetKeyTest, LowersOnlyAToZ) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(Hex(CharsetKey(c.CharsetName)), Hex(c.ExpectedKey));
    // RegisterCharRW stores the object under the same key.
    TStringList list;
    list.SetSorted(true);
    RegisterCharRW(list, c.CharsetName, std::make_unique<TUTF8Writer>());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(Hex(list.Strings(0)), Hex(c.ExpectedKey));
    delete list.Objects(0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CharsetKeyTest,
                         ::testing::Values(KeyCase{"AllCapitals", "ISO-8859-2", "iso-8859-2"},
                                           KeyCase{"Mixed", "Windows-1250", "windows-1250"},
                                           KeyCase{"AlreadyLower", "utf-8", "utf-8"}, KeyCase{"Empty", "", ""},
                                           KeyCase{"EdgesOfTheLetters", "@AZ[`az{", "@az[`az{"},
                                           // Latin-1 capital A with diaeresis, and its UTF-8 form: kept.
                                           KeyCase{"NonAsciiCapitalKept",
                                                   "\xC4"
                                                   "BC",
                                                   "\xC4"
                                                   "bc"},
                                           KeyCase{"NonAsciiUtf8CapitalKept",
                                                   "\xC3\x84"
                                                   "X",
                                                   "\xC3\x84"
                                                   "x"}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace wrenfold
