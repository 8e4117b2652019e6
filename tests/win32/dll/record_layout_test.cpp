// The callback record as an installer lays it out: GetVariable at byte 40,
// SetVariable at byte 48, written here from the installer's contract and not
// from the module's header. Every other pointer-sized slot holds a trap that
// records its own offset, so a module that reads another slot is named in
// the failure instead of calling into filler bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dll_harness.h"

namespace wrenfold::dlltest {
namespace {

using GetFn = const char*(__stdcall*)(const char* name);
using SetFn = void(__stdcall*)(const char* name, const char* value);

constexpr std::size_t kGetAt = 40;
constexpr std::size_t kSetAt = 48;
constexpr std::size_t kSlot = sizeof(void*);
constexpr std::size_t kSlots = 16;  // 64 bytes: room past the last field

std::vector<std::size_t> Misreads;
std::vector<std::string> Calls;

template <std::size_t Offset>
void __stdcall SetTrap(const char*, const char*) {
    Misreads.push_back(Offset);
}

template <std::size_t Offset>
const char* __stdcall GetTrap(const char*) {
    Misreads.push_back(Offset);
    return nullptr;
}

void __stdcall RecordSet(const char* name, const char* value) {
    Calls.push_back(std::string("set ") + name + "=" + value);
}

const char* __stdcall AnswerGet(const char* name) {
    Calls.push_back(std::string("get ") + name);
    return "0";  // the guide unticked: no help is opened
}

template <std::size_t... I>
constexpr std::array<SetFn, kSlots> SetTraps(std::index_sequence<I...>) {
    return {&SetTrap<I * kSlot>...};
}

template <std::size_t... I>
constexpr std::array<GetFn, kSlots> GetTraps(std::index_sequence<I...>) {
    return {&GetTrap<I * kSlot>...};
}

class RecordLayoutDll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dll.Ok()) << DllPath();
        RemoveCommandLineKey();
        Misreads.clear();
        Calls.clear();
    }
    void TearDown() override { host::ClearRecordedHelpCalls(); }

    // Traps for a module that calls SetVariable, with the real one at 48.
    void LayOutForSet() {
        const auto traps = SetTraps(std::make_index_sequence<kSlots>());
        for (std::size_t i = 0; i < kSlots; ++i) Put(i * kSlot, traps[i]);
        Put(kSetAt, &RecordSet);
    }
    // Traps for a module that calls GetVariable, with the real one at 40.
    void LayOutForGet() {
        const auto traps = GetTraps(std::make_index_sequence<kSlots>());
        for (std::size_t i = 0; i < kSlots; ++i) Put(i * kSlot, traps[i]);
        Put(kGetAt, &AnswerGet);
    }
    const HostCallbacks* Record() const { return reinterpret_cast<const HostCallbacks*>(Bytes_); }

    LoadedDll Dll;

private:
    template <typename Fn>
    void Put(std::size_t offset, Fn fn) {
        std::memcpy(Bytes_ + offset, &fn, sizeof fn);
    }
    alignas(8) unsigned char Bytes_[kSlots * kSlot] = {};
};

TEST_F(RecordLayoutDll, AdvancedEntryCallsSetVariableAtOffset48) {
    LayOutForSet();
    EXPECT_EQ(Dll.Advanced(Record()), 1);
    EXPECT_EQ(Misreads, std::vector<std::size_t>()) << "offsets called in place of 48";
    ASSERT_FALSE(Calls.empty());
    EXPECT_EQ(Calls.front(), "set <ViewGettingsStartedGuide>=1");
}

TEST_F(RecordLayoutDll, EntryPoint13CallsGetVariableAtOffset40OfTheSameRecord) {
    LayOutForSet();
    ASSERT_EQ(Dll.Advanced(Record()), 1);
    // The module keeps the record's address, so the host may change it.
    LayOutForGet();
    Misreads.clear();
    Calls.clear();
    EXPECT_EQ(Dll.Entry13(1), 1);
    EXPECT_EQ(Misreads, std::vector<std::size_t>()) << "offsets called in place of 40";
    const std::vector<std::string> expected = {"get <ViewGettingsStartedGuide>", "get <InstallDir>"};
    EXPECT_EQ(Calls, expected);
}

}  // namespace
}  // namespace wrenfold::dlltest
