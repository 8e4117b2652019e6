/*
 * Settles who frees the objects that the lists point to. TStringListX frees owned objects in
 * Delete and in its destructor, TObjectList in ClearObjects, which its destructor runs unforced.
 * TProblemLog relies on the latter: its list is an owning one, so deleting the list frees the
 * records.
 */
#include "util/lists.h"

#include <cstdlib>

#include "util/library_state.h"

namespace wrenfold {

TStringListX::TStringListX(bool ownsObjects) : SelfRef_(this), OwnsObjects_(ownsObjects) {}

TStringListX::~TStringListX() {
    if (!OwnsObjects_) return;
    // Entries stay in the list while their objects are freed.
    const std::int32_t count = Count();
    for (std::int32_t i = 0; i < count; ++i) {
        delete Objects(i);
    }
}

void TStringListX::Delete(std::int32_t index) {
    if (index < 0 || index >= Count()) return;
    if (OwnsObjects_) delete Objects(index);
    TStringList::Delete(index);
}

void TStringListX::Clear() {
    TStringList::Clear();
    Position_ = 0;
}

std::string TStringListX::ItemOrEmpty(std::int32_t index) const {
    if (index < 0 || index >= Count()) return std::string();
    return Strings(index);
}

TObjectList::~TObjectList() { ClearObjects(false); }

void TObjectList::ClearObjects(bool force) {
    if (force || OwnsObjects_) {
        // The count is read afresh each round, so an entry added by an object's destructor is
        // freed as well.
        while (Count() > 0) {
            TObject* object = ObjectAt(0);
            Delete(0);
            delete object;
        }
    }
    Clear();
}

TProblemLog::TProblemLog() : Entries_(new TObjectList(true)) {}

TProblemLog::~TProblemLog() { delete Entries_; }

void ReleaseLastBlock() {
    const std::int32_t n = ScratchBlocks->Count();
    void* block = ScratchBlocks->Items(n - 1);
    // Taken off before it is freed, so the list never holds a dangling pointer.
    ScratchBlocks->Delete(n - 1);
    std::free(block);
}

}  // namespace wrenfold
