#include "host_record.h"

#include <cstdio>
#include <cstring>

namespace wrenfold::host {

namespace {
InstallerHost* CurrentHost = nullptr;
}

InstallerHost* InstallerHost::Current() { return CurrentHost; }

InstallerHost::InstallerHost() {
    std::memset(Record_, kFiller, sizeof Record_);
    const GetVariableFn get = &InstallerHost::GetVariable;
    const SetVariableFn set = &InstallerHost::SetVariable;
    std::memcpy(Record_ + kGetVariableOffset, &get, sizeof get);
    std::memcpy(Record_ + kSetVariableOffset, &set, sizeof set);
    // Room enough that an answer is overwritten in place, never freed.
    for (auto& answer : Answers_) answer.reserve(1 << 16);
    CurrentHost = this;
}

InstallerHost::~InstallerHost() {
    if (CurrentHost == this) CurrentHost = nullptr;
}

void InstallerHost::SetNullCallbacks() {
    std::memset(Record_ + kGetVariableOffset, 0, sizeof(GetVariableFn));
    std::memset(Record_ + kSetVariableOffset, 0, sizeof(SetVariableFn));
}

bool InstallerHost::RecordUntouched() const {
    for (std::size_t i = 0; i < sizeof Record_; ++i) {
        const bool inGet = i >= kGetVariableOffset && i < kGetVariableOffset + sizeof(GetVariableFn);
        const bool inSet = i >= kSetVariableOffset && i < kSetVariableOffset + sizeof(SetVariableFn);
        if (!inGet && !inSet && Record_[i] != kFiller) return false;
    }
    return true;
}

std::string InstallerHost::Get(const std::string& name) const {
    const auto it = Variables_.find(name);
    return it == Variables_.end() ? std::string() : it->second;
}

const char* WF_STDCALL InstallerHost::GetVariable(const char* name) {
    InstallerHost* self = CurrentHost;
    const std::string key = name != nullptr ? name : "";
    if (self->NullAnswers_) {
        self->Calls_.push_back("GetVariable(" + Quote(key) + ") -> null");
        return nullptr;
    }
    // The buffer of the answer before last is poisoned and reused.
    std::vector<char>& buffer = self->Answers_[self->NextAnswer_];
    self->NextAnswer_ = 1 - self->NextAnswer_;
    std::fill(buffer.begin(), buffer.end(), '#');
    const std::string value = self->Get(key);
    buffer.assign(value.begin(), value.end());
    buffer.push_back('\0');
    self->Calls_.push_back("GetVariable(" + Quote(key) + ") -> " + Quote(value));
    return buffer.data();
}

void WF_STDCALL InstallerHost::SetVariable(const char* name, const char* value) {
    InstallerHost* self = CurrentHost;
    const std::string key = name != nullptr ? name : "";
    const std::string text = value != nullptr ? value : "";
    self->Calls_.push_back("SetVariable(" + Quote(key) + ", " + Quote(text) + ")");
    self->Variables_[key] = text;
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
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
