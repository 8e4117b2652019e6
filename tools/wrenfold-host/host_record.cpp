/*
 * Plays the installer's side of the callbacks: a record with two function pointers at fixed
 * offsets, backed by a table of variables. A host takes a free slot in Hosts on construction, and
 * the pair of functions compiled for that slot leads a plug-in's call back to it. AnswerGet and
 * AnswerSet then log the call and read or change the table. The host has to outlive the plug-in's
 * use of the record, since its destructor empties the slot.
 */
#include "host_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wrenfold::host {

namespace {

InstallerHost* Hosts[InstallerHost::kMaxHosts] = {};

// The callback receives a name but no host, so the slot number is built into the function itself.
template <int N>
const char* WF_STDCALL GetVariableOf(const char* name) {
    return Hosts[N]->AnswerGet(name);
}

template <int N>
void WF_STDCALL SetVariableOf(const char* name, const char* value) {
    Hosts[N]->AnswerSet(name, value);
}

// Indexed by slot: raising kMaxHosts needs more entries in both tables.
const GetVariableFn GetCallbacks[] = {&GetVariableOf<0>, &GetVariableOf<1>, &GetVariableOf<2>, &GetVariableOf<3>};
const SetVariableFn SetCallbacks[] = {&SetVariableOf<0>, &SetVariableOf<1>, &SetVariableOf<2>, &SetVariableOf<3>};

}  // namespace

InstallerHost::InstallerHost() {
    for (int i = 0; i < kMaxHosts && Slot_ < 0; ++i) {
        if (Hosts[i] == nullptr) Slot_ = i;
    }
    if (Slot_ < 0) std::abort();
    Hosts[Slot_] = this;
    std::memset(Record_, kFiller, sizeof Record_);
    const GetVariableFn get = GetCallbacks[Slot_];
    const SetVariableFn set = SetCallbacks[Slot_];
    std::memcpy(Record_ + kGetVariableAt, &get, sizeof get);
    std::memcpy(Record_ + kSetVariableAt, &set, sizeof set);
    // Room enough that an answer is overwritten in place, never freed.
    for (auto& answer : Answers_) answer.reserve(1 << 16);
}

InstallerHost::~InstallerHost() { Hosts[Slot_] = nullptr; }

void InstallerHost::SetNullCallbacks() {
    std::memset(Record_ + kGetVariableAt, 0, sizeof(GetVariableFn));
    std::memset(Record_ + kSetVariableAt, 0, sizeof(SetVariableFn));
}

bool InstallerHost::RecordUntouched() const {
    for (std::size_t i = 0; i < sizeof Record_; ++i) {
        // The callback fields are skipped, so a changed pointer goes unnoticed here. With 8-byte
        // pointers that leaves out bytes 40 to 55.
        const bool inGet = i >= kGetVariableAt && i < kGetVariableAt + sizeof(GetVariableFn);
        const bool inSet = i >= kSetVariableAt && i < kSetVariableAt + sizeof(SetVariableFn);
        if (!inGet && !inSet && Record_[i] != kFiller) return false;
    }
    return true;
}

std::string InstallerHost::Get(const std::string& name) const {
    const auto it = Variables_.find(name);
    return it == Variables_.end() ? std::string() : it->second;
}

const char* InstallerHost::AnswerGet(const char* name) {
    const std::string key = name != nullptr ? name : "";
    if (NullAnswers_) {
        Calls_.push_back("GetVariable(" + Quote(key) + ") -> null");
        return nullptr;
    }
    // The buffer of the answer before last is poisoned and reused.
    std::vector<char>& buffer = Answers_[NextAnswer_];
    // Two buffers take turns: the first answer sits in 0, the second in 1, and the third call
    // fills 0 with '#' before reusing it, which shows up in a caller still reading the first.
    NextAnswer_ = 1 - NextAnswer_;
    std::fill(buffer.begin(), buffer.end(), '#');
    const std::string value = Get(key);
    buffer.assign(value.begin(), value.end());
    buffer.push_back('\0');
    Calls_.push_back("GetVariable(" + Quote(key) + ") -> " + Quote(value));
    return buffer.data();
}

void InstallerHost::AnswerSet(const char* name, const char* value) {
    const std::string key = name != nullptr ? name : "";
    const std::string text = value != nullptr ? value : "";
    Calls_.push_back("SetVariable(" + Quote(key) + ", " + Quote(text) + ")");
    Variables_[key] = text;
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Without the cast, a byte from 0x80 up would be negative where char is signed and pass
        // for a control byte. A line feed comes out as the four characters \x0A.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace wrenfold::host
