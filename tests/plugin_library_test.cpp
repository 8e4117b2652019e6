// Initialize and Finalize, the calls a program that links the static
// library makes: nesting, an unmatched Finalize, and a load that runs out
// of memory part-way.
#include <gtest/gtest.h>

#include <functional>

#include <new>
#include <string>

#include "alloc_probe.h"
#include "asn1/reader.h"
#include "asn1_test_support.h"
#include "base/exception.h"
#include "charset/bulk.h"
#include "charset/names.h"
#include "charset/registry.h"
#include "oid/oid_names.h"
#include "platform/test_hooks.h"
#include "plugin/library.h"
#include "plugin/sections.h"
#include "util/library_state.h"

namespace wrenfold {
namespace {

constexpr Section kAllSections[] = {Section::LoaderComponent, Section::OidNames, Section::UtilityLibrary,
                                    Section::EntryPoints};

void ExpectEveryLoadCount(std::int32_t expected) {
    for (const Section section : kAllSections) {
        EXPECT_EQ(LoadCount(section), expected) << "section " << static_cast<int>(section);
    }
}

void ExpectUnloaded() {
    ExpectEveryLoadCount(0);
    EXPECT_EQ(CharReaders, nullptr);
    EXPECT_EQ(CharWriters, nullptr);
    EXPECT_EQ(OidToName, nullptr);
    EXPECT_EQ(SharedStringList, nullptr);
    EXPECT_EQ(Kernel32Lib, nullptr);
}

void ExpectLoaded() {
    ASSERT_NE(CharReaders, nullptr);
    EXPECT_NE(NewCharReader("utf-8"), nullptr);
    EXPECT_EQ(NameForOid("1.2.840.113549.1.1.1"), std::optional<std::string>("rsaEncryption"));
    EXPECT_NE(SharedStringList, nullptr);
}

// main() has loaded the library once, as a program's Initialize would.
TEST(Library, InitializeNestsUntilTheBalancingFinalize) {
    Initialize();
    ExpectEveryLoadCount(-2);
    Finalize();
    ExpectEveryLoadCount(-1);
    ExpectLoaded();
    Finalize();
    ExpectUnloaded();
    Initialize();
    ExpectEveryLoadCount(-1);
    ExpectLoaded();
}

TEST(Library, FinalizeWithoutInitializeDoesNothing) {
    Finalize();
    ExpectUnloaded();
    Finalize();
    ExpectUnloaded();
    // So the next Initialize loads, where the sections' own counters would
    // have stood at 1 and made it do nothing.
    Initialize();
    ExpectEveryLoadCount(-1);
    ExpectLoaded();
}

platform::LibHandle RunOutOfMemory(const std::string&) { throw std::bad_alloc(); }
void* NoProc(platform::LibHandle, const std::string&) { return nullptr; }
bool NoFree(platform::LibHandle) { return true; }
const platform::testing::LibraryCalls kLoadRunsOutOfMemory = {RunOutOfMemory, NoProc, NoFree};

// The kernel32 load is the tenth step of the utility library's section,
// after the OID lists, the tables, the registry and two lists were made.
TEST(Library, InitializeThatRunsOutOfMemoryReleasesWhatItMade) {
    Finalize();
    platform::testing::SetLibraryCalls(&kLoadRunsOutOfMemory);
    EXPECT_THROW(Initialize(), std::bad_alloc);
    platform::testing::SetLibraryCalls(nullptr);
    ExpectUnloaded();
    EXPECT_EQ(ProblemLog, nullptr);
    EXPECT_EQ(ScratchBlocks, nullptr);
    Initialize();
    ExpectEveryLoadCount(-1);
    ExpectLoaded();
}

// Whichever allocation of the load runs out, Initialize raises and keeps
// nothing it made: every block is released again.
TEST(Library, InitializeThatRunsOutOfMemoryAnywhereKeepsNothing) {
    Finalize();
    // One whole cycle first, so that whatever the runtime keeps for good
    // after a first use is not counted.
    Initialize();
    Finalize();
    bool loaded = false;
    for (long long failing = 1; !loaded && failing < 200000; ++failing) {
        const long long before = alloc_probe::Live;
        alloc_probe::FailCountdown = failing;
        try {
            Initialize();
            loaded = true;
        } catch (const std::bad_alloc&) {}
        alloc_probe::FailCountdown = 0;
        if (loaded) break;
        ASSERT_EQ(alloc_probe::Live, before) << "blocks kept when allocation " << failing << " of the load failed";
        ExpectUnloaded();
    }
    EXPECT_TRUE(loaded);
    ExpectLoaded();
}

// Before Initialize the library's own calls raise, with what to do, rather
// than answer as if nothing were known; the system's own look-up keeps its
// result, a null reader.
TEST(Library, OwnCallsBeforeInitializeRaiseWithWhatToDo) {
    Finalize();
    ExpectUnloaded();
    const struct {
        const char* Call;
        std::function<void()> Run;
    } kCalls[] = {
        {"wrenfold bulk conversion", [] { ConvertBuffer("utf-8", "iso-8859-1", std::string_view("a")); }},
        {"wrenfold bulk conversion", [] { TBulkConverter::Create("utf-8", "iso-8859-1"); }},
        {"wrenfold::ResolveCharsetName", [] { ResolveCharsetName("utf-8"); }},
        {"wrenfold::NameForOid", [] { NameForOid("1.2.840.113549.1.1.1"); }},
        {"wrenfold::OidForName", [] { OidForName("rsaEncryption"); }},
        {"wrenfold::asn1::TAsn1Reader",
         [] {
             testing_support::RecordingSink sink;
             asn1::TAsn1Reader reader(sink);
         }},
    };
    for (const auto& c : kCalls) {
        try {
            c.Run();
            ADD_FAILURE() << c.Call << ": nothing raised";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(),
                      std::string(c.Call) + ": the library is not initialized; call wrenfold::Initialize() first");
        }
    }
    EXPECT_EQ(NewCharReader("utf-8"), nullptr);
    EXPECT_EQ(NewCharWriter(""), nullptr);
    Initialize();
    ExpectLoaded();
}

}  // namespace
}  // namespace wrenfold
