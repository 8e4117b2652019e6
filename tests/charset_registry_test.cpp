// The charset registry after loading, the registration sequence and the
// release steps run on lists of their own, and working codecs from it.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "charset/charrw_testing.h"
#include "charset/charsets.h"
#include "charset/registry.h"
#include "charset/single_byte.h"
#include "charset/single_byte_steps.h"
#include "charset/tables/code_tables.h"
#include "charset/utf7.h"
#include "charset/utf8.h"
#include "charset/utf8_steps.h"
#include "charset/widestring.h"
#include "charset/widestring_steps.h"
#include "charset_test_support.h"
#include "plugin/sections.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

// Every key in ascending order, with the class and Name of its objects and
// the table of its single-byte pair.
struct RegistryEntry {
    const char* Key;
    const char* ObjectName;
    const std::type_info& ReaderType;
    const std::type_info& WriterType;
    const TCodeTable* Table;
};

const RegistryEntry kExpectedEntries[] = {
    {"", "", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_1Table},
    {"cp-1250", "cp-1250", typeid(T8bitReader), typeid(T8bitWriter), &Cp1250Table},
    {"iso-8859-1", "iso-8859-1", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_1Table},
    {"iso-8859-10", "iso-8859-10", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_10Table},
    {"iso-8859-11", "iso-8859-11", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_11Table},
    {"iso-8859-13", "iso-8859-13", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_13Table},
    {"iso-8859-14", "iso-8859-14", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_14Table},
    {"iso-8859-15", "iso-8859-15", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_15Table},
    {"iso-8859-16", "iso-8859-16", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_16Table},
    {"iso-8859-2", "iso-8859-2", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_2Table},
    {"iso-8859-3", "iso-8859-3", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_3Table},
    {"iso-8859-4", "iso-8859-4", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_4Table},
    {"iso-8859-5", "iso-8859-5", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_5Table},
    {"iso-8859-6", "iso-8859-6", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_6Table},
    {"iso-8859-7", "iso-8859-7", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_7Table},
    {"iso-8859-8", "iso-8859-8", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_8Table},
    {"iso-8859-9", "iso-8859-9", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_9Table},
    {"us-ascii", "us-ascii", typeid(T8bitReader), typeid(T8bitWriter), &Iso8859_1Table},
    {"utf-7", "UTF-7", typeid(TUTF7Reader), typeid(TUTF7Writer), nullptr},
    {"utf-8", "UTF-8", typeid(TUTF8Reader), typeid(TUTF8Writer), nullptr},
    {"widestring", "widestring", typeid(TWidestringReader), typeid(TWidestringWriter), nullptr},
    {"windows-1250", "windows-1250", typeid(T8bitReader), typeid(T8bitWriter), &Cp1250Table},
};
constexpr std::int32_t kExpectedCount = 22;

std::string KeysOf(const TStringList& list) {
    std::string keys;
    for (std::int32_t i = 0; i < list.Count(); ++i) keys += "[" + list.Strings(i) + "]";
    return keys;
}

std::string ExpectedKeys() {
    std::string keys;
    for (const RegistryEntry& e : kExpectedEntries) keys += std::string("[") + e.Key + "]";
    return keys;
}

void ExpectRegistryContents(const TStringList* readers, const TStringList* writers) {
    ASSERT_NE(readers, nullptr);
    ASSERT_NE(writers, nullptr);
    ASSERT_EQ(readers->Count(), kExpectedCount) << KeysOf(*readers);
    ASSERT_EQ(writers->Count(), kExpectedCount) << KeysOf(*writers);
    EXPECT_EQ(KeysOf(*readers), ExpectedKeys());
    EXPECT_EQ(KeysOf(*writers), ExpectedKeys());
    for (std::int32_t i = 0; i < kExpectedCount; ++i) {
        const RegistryEntry& e = kExpectedEntries[i];
        SCOPED_TRACE(std::string("key [") + e.Key + "]");
        const auto* reader = static_cast<const TCharRWBase*>(readers->Objects(i));
        const auto* writer = static_cast<const TCharRWBase*>(writers->Objects(i));
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(typeid(*reader), e.ReaderType);
        EXPECT_EQ(typeid(*writer), e.WriterType);
        EXPECT_EQ(reader->Name(), e.ObjectName);
        EXPECT_EQ(writer->Name(), e.ObjectName);
        EXPECT_EQ(reader->Stream(), nullptr);
        EXPECT_EQ(writer->Stream(), nullptr);
        if (e.Table != nullptr) {
            EXPECT_EQ(static_cast<const T8bitReader*>(reader)->Table(), *e.Table);
            EXPECT_EQ(static_cast<const T8bitWriter*>(writer)->Table(), *e.Table);
        }
    }
}

// The registration sequence as its list holds it, row by row in its order:
// the key, and the table or the classes whose pair it registers. The second
// "windows-1250" row is the one that stays.
struct SequenceRow {
    const char* Key;
    const TCodeTable* Table;
    const std::type_info* ReaderType;
    const std::type_info* WriterType;
};

const SequenceRow kSequence[] = {
    {"", &Iso8859_1Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"us-ascii", &Iso8859_1Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-2", &Iso8859_2Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-1", &Iso8859_1Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-3", &Iso8859_3Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-4", &Iso8859_4Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-5", &Iso8859_5Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-6", &Iso8859_6Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-7", &Iso8859_7Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-8", &Iso8859_8Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-9", &Iso8859_9Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-10", &Iso8859_10Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-11", &Iso8859_11Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-13", &Iso8859_13Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-14", &Iso8859_14Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-15", &Iso8859_15Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"iso-8859-16", &Iso8859_16Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"cp-1250", &Cp1250Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"windows-1250", &Cp1250Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"windows-1250", &Cp1250Table, &typeid(T8bitReader), &typeid(T8bitWriter)},
    {"utf-8", nullptr, &typeid(TUTF8Reader), &typeid(TUTF8Writer)},
    {"utf-7", nullptr, &typeid(TUTF7Reader), &typeid(TUTF7Writer)},
    {"widestring", nullptr, &typeid(TWidestringReader), &typeid(TWidestringWriter)},
};

// Every byte once, each with its table value, in ascending order of (code
// point, byte).
void ExpectIndexOf(const TCodeTable& table, const TReverseIndex& index) {
    std::set<int> bytes;
    for (std::size_t i = 0; i < index.size(); ++i) {
        bytes.insert(index[i].Byte);
        EXPECT_EQ(index[i].CodePoint, table[index[i].Byte]) << "entry " << i;
        if (i == 0) continue;
        const auto before = std::pair(index[i - 1].CodePoint, index[i - 1].Byte);
        EXPECT_LT(before, std::pair(index[i].CodePoint, index[i].Byte)) << "entry " << i;
    }
    EXPECT_EQ(bytes.size(), 256u);
}

TEST(CharRegistrySequence, EveryRowInItsOrder) {
    const std::span<const TCharsetRow> rows = SystemCharsets();
    ASSERT_EQ(rows.size(), std::size(kSequence));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SequenceRow& e = kSequence[i];
        const TCharsetRow& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i + 1) + " [" + e.Key + "]");
        EXPECT_EQ(row.Key, e.Key);
        if (e.Table != nullptr) {
            ASSERT_EQ(row.Kind, TRowKind::Table);
            EXPECT_EQ(row.Table, e.Table);
            ASSERT_NE(row.Reverse, nullptr);
            ExpectIndexOf(*e.Table, *row.Reverse);
            EXPECT_EQ(PrebuiltReverseIndex(*e.Table), row.Reverse);
            continue;
        }
        ASSERT_EQ(row.Kind, TRowKind::Classes);
        const std::unique_ptr<TCharReader> reader = row.ReaderClass();
        const std::unique_ptr<TCharWriter> writer = row.WriterClass();
        EXPECT_EQ(typeid(*reader), *e.ReaderType);
        EXPECT_EQ(typeid(*writer), *e.WriterType);
    }
    // A table no row names has no index built in.
    const TCodeTable other{};
    EXPECT_EQ(PrebuiltReverseIndex(other), nullptr);
}

// main() has loaded the module.
TEST(CharRegistry, HoldsTwentyTwoKeysInOrderAfterLoading) { ExpectRegistryContents(CharReaders, CharWriters); }

// Records every codec object that dies while it is installed.
struct DestroyedObject {
    const void* Address;
    std::string Name;
};
std::vector<DestroyedObject>* Destroyed = nullptr;

void RecordDestruction(const TCharRWBase& object) {
    if (Destroyed != nullptr) Destroyed->push_back({&object, object.Name()});
}

std::vector<const void*> ObjectsOf(const TStringList& list) {
    std::vector<const void*> objects;
    for (std::int32_t i = 0; i < list.Count(); ++i) objects.push_back(list.Objects(i));
    return objects;
}

// The load and unload steps once more, on lists of their own: the module's
// lists are put aside and back.
class CharRegistryLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        SavedReaders = CharReaders;
        SavedWriters = CharWriters;
        CharReaders = nullptr;
        CharWriters = nullptr;
        Destroyed = &Log;
        charset_testing::SetDestroyObserver(&RecordDestruction);
    }
    void TearDown() override {
        charset_testing::SetDestroyObserver(nullptr);
        Destroyed = nullptr;
        if (CharReaders != nullptr) {
            FreeCharRWObjects();
            FreeCharRegistryLists();
        }
        CharReaders = SavedReaders;
        CharWriters = SavedWriters;
    }

    TStringList* SavedReaders = nullptr;
    TStringList* SavedWriters = nullptr;
    std::vector<DestroyedObject> Log;
};

TEST_F(CharRegistryLifecycle, SequenceDestroysTheFirstWindows1250PairOnly) {
    CreateCharRegistry();
    ExpectRegistryContents(CharReaders, CharWriters);

    // 23 pairs were made; the registry keeps 22. The pair kept under
    // "windows-1250" was made before the first one died, so it cannot sit
    // at a dead one's address: it is the second pair.
    ASSERT_EQ(Log.size(), 2u);
    const std::int32_t readerIndex = CharReaders->IndexOf("windows-1250");
    const std::int32_t writerIndex = CharWriters->IndexOf("windows-1250");
    ASSERT_GE(readerIndex, 0);
    ASSERT_GE(writerIndex, 0);
    const std::set<const void*> kept = {CharReaders->Objects(readerIndex), CharWriters->Objects(writerIndex)};
    for (const DestroyedObject& d : Log) {
        EXPECT_EQ(d.Name, "windows-1250");
        EXPECT_EQ(kept.count(d.Address), 0u) << "a kept windows-1250 object was destroyed";
    }
    EXPECT_NE(Log[0].Address, Log[1].Address);
}

TEST_F(CharRegistryLifecycle, FreeCharRWObjectsDestroysReadersThenWritersAndTheListsFreeNone) {
    CreateCharRegistry();
    Log.clear();
    const std::vector<const void*> readers = ObjectsOf(*CharReaders);
    const std::vector<const void*> writers = ObjectsOf(*CharWriters);

    FreeCharRWObjects();
    ASSERT_EQ(Log.size(), static_cast<std::size_t>(2 * kExpectedCount));
    for (std::int32_t i = 0; i < kExpectedCount; ++i) {
        EXPECT_EQ(Log[static_cast<std::size_t>(i)].Address, readers[static_cast<std::size_t>(i)]) << "reader " << i;
        EXPECT_EQ(Log[static_cast<std::size_t>(kExpectedCount + i)].Address, writers[static_cast<std::size_t>(i)])
            << "writer " << i;
    }
    // The entries stay until the lists go.
    EXPECT_EQ(CharReaders->Count(), kExpectedCount);
    EXPECT_EQ(CharWriters->Count(), kExpectedCount);

    FreeCharRegistryLists();
    EXPECT_EQ(Log.size(), static_cast<std::size_t>(2 * kExpectedCount));
    EXPECT_EQ(CharReaders, nullptr);
    EXPECT_EQ(CharWriters, nullptr);
    // With no registry nothing is found.
    EXPECT_EQ(NewCharReader("utf-8"), nullptr);
    EXPECT_EQ(NewCharWriter("utf-8"), nullptr);
}

// The module's own sections: unloading destroys the 42 prototypes once and
// frees both lists; loading builds the registry again.
TEST(CharRegistrySections, UnloadReleasesTheRegistryAndLoadBuildsItAgain) {
    std::vector<DestroyedObject> log;
    Destroyed = &log;
    charset_testing::SetDestroyObserver(&RecordDestruction);
    RunUnloadSections();
    charset_testing::SetDestroyObserver(nullptr);
    Destroyed = nullptr;
    EXPECT_EQ(log.size(), static_cast<std::size_t>(2 * kExpectedCount));
    EXPECT_EQ(CharReaders, nullptr);
    EXPECT_EQ(CharWriters, nullptr);
    EXPECT_EQ(NewCharWriter("utf-8"), nullptr);

    RunLoadSections();
    ExpectRegistryContents(CharReaders, CharWriters);
    EXPECT_EQ(Utf8LeadClass[0xE2], 3);
}

// --- Working codecs -------------------------------------------------------

struct LookupCase {
    const char* Name;  // the test's name
    std::string Charset;
    bool Found;
    const std::type_info* ReaderType;
    std::string ObjectName;
    bool ReaderOwnsStream;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.Name << ": [" << Hex(c.Charset) << "]"; }

class CharCodecLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(CharCodecLookup, GivesAClonePerCall) {
    const LookupCase& c = GetParam();
    std::unique_ptr<TCharReader> reader = NewCharReader(c.Charset);
    std::unique_ptr<TCharWriter> writer = NewCharWriter(c.Charset);
    if (!c.Found) {
        EXPECT_EQ(reader, nullptr);
        EXPECT_EQ(writer, nullptr);
        return;
    }
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(typeid(*reader), *c.ReaderType);
    EXPECT_EQ(reader->Name(), c.ObjectName);
    EXPECT_EQ(writer->Name(), c.ObjectName);
    EXPECT_EQ(reader->OwnsStream(), c.ReaderOwnsStream);
    EXPECT_TRUE(writer->OwnsStream());
    EXPECT_EQ(reader->Stream(), nullptr);
    EXPECT_FALSE(writer->UseCharRefs());
    // Not a prototype, and a new object each time.
    for (std::int32_t i = 0; i < CharReaders->Count(); ++i) EXPECT_NE(CharReaders->Objects(i), reader.get());
    for (std::int32_t i = 0; i < CharWriters->Count(); ++i) EXPECT_NE(CharWriters->Objects(i), writer.get());
    EXPECT_NE(NewCharReader(c.Charset).get(), reader.get());

    // A stream attached to a clone leaves the prototype without one.
    reader->AttachStream(new TMemoryStream(), true);
    const TStringList& list = *CharReaders;
    const std::int32_t index = list.IndexOf(CharsetKey(c.Charset));
    ASSERT_GE(index, 0);
    EXPECT_EQ(static_cast<const TCharRWBase*>(list.Objects(index))->Stream(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CharCodecLookup,
    ::testing::Values(LookupCase{"Capitals", "ISO-8859-2", true, &typeid(T8bitReader), "iso-8859-2", true},
                      LookupCase{"EmptyName", "", true, &typeid(T8bitReader), "", true},
                      // Found under "utf-8", named by its Create, and not owning its stream.
                      LookupCase{"Utf8", "Utf-8", true, &typeid(TUTF8Reader), "UTF-8", false},
                      // Likewise for UTF-7; its writer owns its stream.
                      LookupCase{"Utf7", "UTF-7", true, &typeid(TUTF7Reader), "UTF-7", false},
                      LookupCase{"Widestring", "WideString", true, &typeid(TWidestringReader), "widestring", true},
                      LookupCase{"SecondWindows1250", "windows-1250", true, &typeid(T8bitReader), "windows-1250", true},
                      LookupCase{"Unknown", "latin-1", false, nullptr, "", false},
                      LookupCase{"NotTrimmed", " utf-8", false, nullptr, "", false},
                      LookupCase{"Twelve", "iso-8859-12", false, nullptr, "", false}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.Name); });

TEST(CharCodecLookupUse, ACloneConvertsThroughItsOwnStream) {
    std::unique_ptr<TCharReader> reader = NewCharReader("ISO-8859-2");
    std::unique_ptr<TCharWriter> writer = NewCharWriter("UTF-8");
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    // "Žluť" in iso-8859-2.
    const std::string input =
        "\xAE"
        "lu\xBB";
    std::u16string units;
    TMemoryStream* in = testing_support::NewStreamOf(input);
    reader->AttachStream(in, true);
    while (!reader->AtEnd()) units += reader->ReadChar();
    EXPECT_EQ(testing_support::HexUnits(units), "U+017D U+006C U+0075 U+0165");
    EXPECT_EQ(Hex(testing_support::WriteAll(*writer, units)), "C5 BD 6C 75 C5 A5");
}

TEST(CharCodecLookupUse, OnlyUtf7SaysZeroIsNoUnit) {
    EXPECT_TRUE(ReaderZeroIsNoUnit("utf-7"));
    EXPECT_TRUE(ReaderZeroIsNoUnit("UTF-7"));
    for (const RegistryEntry& e : kExpectedEntries) {
        if (std::string(e.Key) == "utf-7") continue;
        EXPECT_FALSE(ReaderZeroIsNoUnit(e.Key)) << e.Key;
    }
}

}  // namespace
}  // namespace wrenfold
