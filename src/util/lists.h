#pragma once

#include <cstdint>
#include <string>

#include "base/list.h"
#include "base/stringlist.h"

namespace wrenfold {

// A string list that may own its attached objects, whose Delete ignores an
// index out of range, and whose Clear never frees anything.
class TStringListX : public TStringList {
public:
    explicit TStringListX(bool ownsObjects);
    ~TStringListX() override;

    void Delete(std::int32_t index) override;
    void Clear() override;
    // Empty text for an index out of range.
    std::string ItemOrEmpty(std::int32_t index) const;

    bool OwnsObjects() const { return OwnsObjects_; }
    const TStringListX* SelfRef() const { return SelfRef_; }
    std::uint32_t Position() const { return Position_; }

private:
    // Kept as the list's state; nothing here reads them.
    TStringListX* SelfRef_;
    std::uint32_t Position_ = 0;
    const bool OwnsObjects_;
};

// A pointer list of objects that may own them. Only ClearObjects and the
// destructor free objects; the inherited Delete and Clear never do.
class TObjectList : public TList {
public:
    explicit TObjectList(bool ownsObjects) : OwnsObjects_(ownsObjects) {}
    ~TObjectList() override;

    TObject* ObjectAt(std::int32_t index) const { return static_cast<TObject*>(Items(index)); }
    std::int32_t AddObject(TObject* object) { return Add(object); }
    // Frees first to last, each after it has left the list, when forced or
    // owning; then clears.
    void ClearObjects(bool force);

    bool OwnsObjects() const { return OwnsObjects_; }

private:
    const bool OwnsObjects_;
};

// A holder of problem records. Nothing in the module adds records; users of
// the library may, and the log frees them.
class TProblemLog : public TObject {
public:
    TProblemLog();
    ~TProblemLog() override;

    TObjectList& Entries() { return *Entries_; }

private:
    TObjectList* Entries_;
    [[maybe_unused]] std::int32_t Reserved_ = 0;  // further state, zero after construction
};

// Takes the last block off ScratchBlocks and releases it (std::free). Call
// only while ScratchBlocks holds a block.
void ReleaseLastBlock();

}  // namespace wrenfold
