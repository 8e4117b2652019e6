#pragma once

// An installer host's side of the callback record: a table of installer
// variables behind GetVariable and SetVariable, laid out at byte offsets 40
// and 48 of a record the host owns. Shared by wrenfold-host and the tests.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "plugin/host.h"

namespace wrenfold::host {

class InstallerHost {
public:
    // The installer's own layout, written here rather than taken from the
    // module's header: a module that reads its callbacks anywhere else fails
    // against this host.
    static constexpr std::size_t kGetVariableAt = 40;
    static constexpr std::size_t kSetVariableAt = 48;
    // Bytes of the record outside the two callbacks are filled with this.
    static constexpr unsigned char kFiller = 0xA5;
    static constexpr std::size_t kRecordSize = 64;

    InstallerHost();
    ~InstallerHost();
    InstallerHost(const InstallerHost&) = delete;
    InstallerHost& operator=(const InstallerHost&) = delete;

    const HostCallbacks* Record() const { return reinterpret_cast<const HostCallbacks*>(Record_); }
    // True when no byte outside the two callback fields was changed.
    bool RecordUntouched() const;

    void Set(const std::string& name, const std::string& value) { Variables_[name] = value; }
    // Empty text for a variable never set, as an installer host answers.
    std::string Get(const std::string& name) const;
    bool Has(const std::string& name) const { return Variables_.count(name) != 0; }
    const std::map<std::string, std::string>& Variables() const { return Variables_; }

    // Each callback call, in order, in plain words.
    const std::vector<std::string>& Calls() const { return Calls_; }
    void ClearCalls() { Calls_.clear(); }

    // Answers of GetVariable stay readable across exactly one further call;
    // the call after that overwrites them.
    void SetNullAnswers(bool nullAnswers) { NullAnswers_ = nullAnswers; }
    void SetNullCallbacks();

    // Up to this many hosts live at once, each with callbacks of its own,
    // so that a module holding an old record would reach the old host.
    static constexpr int kMaxHosts = 4;

    const char* AnswerGet(const char* name);
    void AnswerSet(const char* name, const char* value);

private:
    int Slot_ = -1;

    unsigned char Record_[kRecordSize];
    std::map<std::string, std::string> Variables_;
    std::vector<std::string> Calls_;
    std::vector<char> Answers_[2];
    int NextAnswer_ = 0;
    bool NullAnswers_ = false;
};

// "text" with control bytes shown as \xNN.
std::string Quote(const std::string& text);

}  // namespace wrenfold::host
