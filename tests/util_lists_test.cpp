// TStringListX, TObjectList, TProblemLog and ReleaseLastBlock: who frees
// what, and in which order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/exception.h"
#include "test_support.h"
#include "util/library_state.h"
#include "util/lists.h"

namespace wrenfold {
namespace {

using testing_support::MessageOf;
using testing_support::StringsOf;

// Records its id when freed; with a list to watch, also whether it was
// still on that list at that moment.
class Tracked : public TObject {
public:
    // The vector is held by reference and must outlive the object, because the destructor writes
    // to it. The watched list is borrowed, and null means that nothing is looked up.
    Tracked(std::vector<int>& freed, int id, const TList* watched = nullptr)
        : Freed_(freed), Id_(id), Watched_(watched) {}
    // Ids are appended as the destructors run, so the vector shows both which objects were freed
    // and in what order. A second free of the same object would add its id again.
    ~Tracked() override {
        Freed_.push_back(Id_);
        // The list is dereferenced here, so a watching object has to be freed while its list still
        // exists.
        if (Watched_ != nullptr) StillListed = Watched_->IndexOf(this) >= 0;
    }
    // Static, because the object is gone by the time a test reads the answer. Tests set it to true
    // first, so a false afterwards can only come from a destructor that looked and did not find
    // itself.
    static inline bool StillListed = false;

private:
    std::vector<int>& Freed_;
    int Id_;
    const TList* Watched_;
};

// The two ends of the index range catch bounds checks that do arithmetic on the index: adding one
// to kMax, for instance, would overflow.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// --- TStringListX ----------------------------------------------------------

// An owning list of "a", "b", "c" with objects 1, 2, 3.
class OwningStringListTest : public ::testing::Test {
protected:
    void SetUp() override {
        List = std::make_unique<TStringListX>(true);
        for (int id = 1; id <= 3; ++id) {
            // The text follows from the id: id 2 gives 'a' + 2 - 1, which is "b". The list owns
            // the new object, so a test that takes it off without freeing it must delete it
            // itself.
            List->AddObject(std::string(1, static_cast<char>('a' + id - 1)), new Tracked(Freed, id));
        }
    }

    // Declared before List on purpose. Members are destroyed in reverse order, so the list goes
    // first and the objects it frees can still write their ids here.
    std::vector<int> Freed;
    std::unique_ptr<TStringListX> List;
};

TEST(TStringListXTest, ConstructionState) {
    for (const bool owns : {false, true}) {
        TStringListX list(owns);
        EXPECT_EQ(list.SelfRef(), &list);
        EXPECT_EQ(list.Position(), 0u);
        EXPECT_EQ(list.OwnsObjects(), owns);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_FALSE(list.Sorted());
    }
}

TEST(TStringListXTest, UnsortedSoAddAppends) {
    TStringListX list(false);
    list.Add("b");
    list.Add("a");
    EXPECT_EQ(StringsOf(list), (std::vector<std::string>{"b", "a"}));
}

TEST_F(OwningStringListTest, DeleteOutOfRangeChangesNothingAndRaisesNothing) {
    // The valid indexes are 0 to 2, so 3 is the first one past the end.
    for (const std::int32_t index : {-1, 3, 4, kMin, kMax}) {
        EXPECT_NO_THROW(List->Delete(index)) << index;
    }
    EXPECT_EQ(StringsOf(*List), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(Freed.empty());
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_NE(List->Objects(i), nullptr);
}

// The override must be reached through the base class too: the platform's
// Delete would raise the list-index error.
TEST_F(OwningStringListTest, DeleteOutOfRangeThroughTheBaseClassRaisesNothing) {
    TStringList& base = *List;
    EXPECT_NO_THROW(base.Delete(-1));
    EXPECT_NO_THROW(base.Delete(3));
    EXPECT_EQ(List->Count(), 3);
}

// Object 2 goes first. The entries then close up, and index 0 through the base class takes object
// 1. Object 3 stays with the list until the fixture is torn down.
TEST_F(OwningStringListTest, DeleteFreesTheObjectAtTheIndexOnly) {
    List->Delete(1);
    EXPECT_EQ(Freed, std::vector<int>{2});
    EXPECT_EQ(StringsOf(*List), (std::vector<std::string>{"a", "c"}));
    TStringList& base = *List;
    base.Delete(0);
    EXPECT_EQ(Freed, (std::vector<int>{2, 1}));
    EXPECT_EQ(StringsOf(*List), std::vector<std::string>{"c"});
}

TEST(TStringListXTest, OwningDeleteSkipsANullObject) {
    TStringListX list(true);
    // Added without an object, so the owning list has nothing to free for this entry and only the
    // entry itself has to go.
    list.Add("plain");
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(TStringListXTest, NonOwningDeleteOnlyRemovesTheEntry) {
    std::vector<int> freed;
    // These live on the stack, so a list that freed them would be deleting memory that never came
    // from new. They are declared after the vector because their own destructors write to it.
    Tracked one(freed, 1), two(freed, 2);
    {
        TStringListX list(false);
        list.AddObject("a", &one);
        list.AddObject("b", &two);
        list.Delete(0);
        EXPECT_EQ(StringsOf(list), std::vector<std::string>{"b"});
        EXPECT_EQ(list.Objects(0), &two);
    }
    // Checked after the inner scope has closed, so it covers the list's destructor as well as
    // Delete, yet before the two locals record their own ends.
    EXPECT_TRUE(freed.empty());
}

TEST_F(OwningStringListTest, ClearEmptiesTheListButFreesNothing) {
    std::vector<TObject*> objects;
    // The pointers are saved first because Clear drops the list's only references to them, and the
    // test has to delete the objects afterwards.
    for (std::int32_t i = 0; i < 3; ++i) objects.push_back(List->Objects(i));
    List->Clear();
    EXPECT_EQ(List->Count(), 0);
    EXPECT_EQ(List->Position(), 0u);
    EXPECT_TRUE(Freed.empty());
    // Even an owning list has nothing left to free here, since its entries went with Clear.
    List.reset();
    EXPECT_TRUE(Freed.empty());
    for (TObject* object : objects) delete object;
    // The ids appear only now, which shows that the objects outlived both Clear and the list.
    EXPECT_EQ(Freed, (std::vector<int>{1, 2, 3}));
}

TEST_F(OwningStringListTest, ClearThroughTheBaseClassFreesNothing) {
    std::vector<TObject*> objects;
    for (std::int32_t i = 0; i < 3; ++i) objects.push_back(List->Objects(i));
    static_cast<TStringList&>(*List).Clear();
    EXPECT_EQ(List->Count(), 0);
    EXPECT_EQ(List->Position(), 0u);
    List.reset();
    EXPECT_TRUE(Freed.empty());
    for (TObject* object : objects) delete object;
}

TEST_F(OwningStringListTest, DestructionFreesInIndexOrderSkippingEmptyEntries) {
    // With the Add below, the objects by index are 1, none, 2, 3, none. The destructor must step
    // over both gaps and still free 1, 2, 3.
    List->Insert(1, "no object");
    List->Add("none either");
    List.reset();
    EXPECT_EQ(Freed, (std::vector<int>{1, 2, 3}));
}

TEST_F(OwningStringListTest, DestructionThroughTheRootClassFrees) {
    // release gives up the pointer without destroying the list, so the delete below is the only
    // one. It reaches the list's own destructor only because the root class's destructor is
    // virtual.
    TObject* root = List.release();
    delete root;
    EXPECT_EQ(Freed, (std::vector<int>{1, 2, 3}));
}

// The list is a temporary that dies at the end of its own statement, so the check that follows it
// already sees the effect of the destructor.
TEST(TStringListXTest, NonOwningDestructionFreesNothing) {
    std::vector<int> freed;
    Tracked one(freed, 1);
    { TStringListX(false).AddObject("a", &one); }
    EXPECT_TRUE(freed.empty());
}

struct ItemCase {
    std::int32_t Index;
    const char* Expected;
};

// On an empty list even index 0 is out of range. With two entries, 0 and 1 are valid and 2 is the
// first index to give the empty text.
TEST(TStringListXTest, ItemOrEmpty) {
    TStringListX empty(false);
    for (const std::int32_t index : {-1, 0, 1, kMin, kMax}) {
        EXPECT_EQ(empty.ItemOrEmpty(index), "") << index;
    }
    TStringListX two(false);
    two.Add("first");
    two.Add("second");
    const ItemCase cases[] = {
        {0, "first"}, {1, "second"}, {2, ""}, {-1, ""}, {kMin, ""}, {kMax, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(two.ItemOrEmpty(c.Index), c.Expected) << c.Index;
}

// Only Delete is forgiving; the inherited getters still raise.
TEST(TStringListXTest, GettersOutOfRangeStillRaise) {
    TStringListX list(true);
    list.Add("a");
    EXPECT_THROW(list.Strings(1), EListError);
    EXPECT_THROW(list.Objects(-1), EListError);
}

// --- TObjectList -------------------------------------------------------------

class ObjectListTest : public ::testing::Test {
protected:
    // Objects 1, 2, null, 3. Objects that outlive the list must not watch it.
    std::unique_ptr<TObjectList> Make(bool owns, bool watch = true) {
        auto list = std::make_unique<TObjectList>(owns);
        // The list lives on the heap, so this address stays good when the unique_ptr is moved out
        // to the caller.
        const TList* watched = watch ? list.get() : nullptr;
        list->AddObject(new Tracked(Freed, 1, watched));
        list->AddObject(new Tracked(Freed, 2, watched));
        // The null sits at index 2. Count is therefore 4 while only three ids can ever be
        // recorded, and whatever frees the objects has to pass over it.
        list->AddObject(nullptr);
        list->AddObject(new Tracked(Freed, 3, watched));
        return list;
    }
    // Copies the pointers in index order, the null included, for tests that must delete the
    // objects themselves. Deleting the null is harmless in C++.
    std::vector<TObject*> ObjectsOf(const TObjectList& list) {
        std::vector<TObject*> out;
        for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list.ObjectAt(i));
        return out;
    }

    std::vector<int> Freed;
};

TEST_F(ObjectListTest, ClearObjectsUnforcedOnANonOwningListFreesNothing) {
    auto list = Make(false, false);
    const auto objects = ObjectsOf(*list);
    list->ClearObjects(false);
    EXPECT_EQ(list->Count(), 0);
    // A capacity of 0 means that the list's storage was given up too, not just its entries.
    EXPECT_EQ(list->Capacity(), 0);
    EXPECT_TRUE(Freed.empty());
    for (TObject* object : objects) delete object;
}

TEST_F(ObjectListTest, ClearObjectsForcedFreesFirstToLastEachOffTheList) {
    // The list does not own its objects, so only the force argument can cause the frees. The
    // objects may watch it because they are freed while it still exists.
    auto list = Make(false);
    Tracked::StillListed = true;
    list->ClearObjects(true);
    EXPECT_EQ(Freed, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(Tracked::StillListed);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->Capacity(), 0);
    list.reset();
    // The same three ids as before: destroying the emptied list must not free anything a second
    // time.
    EXPECT_EQ(Freed, (std::vector<int>{1, 2, 3}));
}

// The parameter is the force argument. An owning list frees its objects with either value, so both
// runs expect the same result.
class OwningClearObjectsTest : public ObjectListTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OwningClearObjectsTest, FreesFirstToLastEachOffTheList) {
    const bool force = GetParam();
    auto list = Make(true);
    Tracked::StillListed = true;
    list->ClearObjects(force);
    EXPECT_EQ(Freed, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(Tracked::StillListed);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->Capacity(), 0);
    list.reset();
    EXPECT_EQ(Freed, (std::vector<int>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Force, OwningClearObjectsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Forced" : "Unforced"; });

TEST_F(ObjectListTest, OwningDestructionFreesFirstToLast) {
    auto list = Make(true);
    list.reset();
    EXPECT_EQ(Freed, (std::vector<int>{1, 2, 3}));
}

TEST_F(ObjectListTest, NonOwningDestructionFreesNothing) {
    auto list = Make(false, false);
    const auto objects = ObjectsOf(*list);
    list.reset();
    EXPECT_TRUE(Freed.empty());
    for (TObject* object : objects) delete object;
}

// Removal through the platform list's own operations never frees.
TEST_F(ObjectListTest, InheritedDeleteAndClearFreeNothingOnAnOwningList) {
    auto list = Make(true, false);
    const auto objects = ObjectsOf(*list);
    // Takes object 1 off the list without freeing it, which leaves 2, null and 3. The saved
    // pointers are what lets the test delete all of them at the end.
    list->Delete(0);
    EXPECT_EQ(list->Count(), 3);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    list.reset();
    EXPECT_TRUE(Freed.empty());
    for (TObject* object : objects) delete object;
}

TEST_F(ObjectListTest, ObjectAtOutOfRangeRaisesListIndexError) {
    auto list = Make(true);
    // The null entry counts, so the valid indexes are 0 to 3 and 4 is the first one past the end.
    for (const std::int32_t index : {-1, 4, kMin, kMax}) {
        EXPECT_EQ(MessageOf<EListError>([&] { list->ObjectAt(index); }),
                  "List index out of bounds (" + std::to_string(index) + ")");
    }
}

TEST(TObjectListTest, OwnsObjectsAsConstructed) {
    EXPECT_TRUE(TObjectList(true).OwnsObjects());
    EXPECT_FALSE(TObjectList(false).OwnsObjects());
    EXPECT_EQ(TObjectList(true).Count(), 0);
}

// --- TProblemLog -------------------------------------------------------------

TEST(TProblemLogTest, StartsEmptyWithAnOwningList) {
    TProblemLog log;
    EXPECT_EQ(log.Entries().Count(), 0);
    EXPECT_TRUE(log.Entries().OwnsObjects());
}

TEST(TProblemLogTest, DestructionFreesEveryRecordFirstToLast) {
    std::vector<int> freed;
    // A plain pointer, so that the delete below ends the log before the ids are compared. The
    // records belong to its list from AddObject on.
    auto* log = new TProblemLog();
    for (int id = 1; id <= 3; ++id) log->Entries().AddObject(new Tracked(freed, id));
    delete log;
    EXPECT_EQ(freed, (std::vector<int>{1, 2, 3}));
}

// --- ReleaseLastBlock --------------------------------------------------------

// Works on the process's ScratchBlocks, which the load sections made; the
// test leaves it as it found it.
TEST(ReleaseLastBlockTest, ReleasesTheLastBlockAndKeepsTheOthers) {
    // An assertion that ends the test, because everything below dereferences the pointer.
    ASSERT_NE(ScratchBlocks, nullptr);
    // Blocks may already be on the list, so all later counts and indexes are relative to this one.
    const std::int32_t before = ScratchBlocks->Count();
    void* blocks[3];
    for (void*& block : blocks) {
        block = std::malloc(8);
        ScratchBlocks->Add(block);
    }
    // Takes blocks[2], the last one added, and leaves before + 2 entries. The count is asserted
    // next because the two Items calls need those entries to exist.
    ReleaseLastBlock();
    ASSERT_EQ(ScratchBlocks->Count(), before + 2);
    EXPECT_EQ(ScratchBlocks->Items(before), blocks[0]);
    EXPECT_EQ(ScratchBlocks->Items(before + 1), blocks[1]);
    EXPECT_EQ(ScratchBlocks->IndexOf(blocks[2]), -1);
    // These two calls release blocks[1] and then blocks[0], so the test never frees a block
    // itself.
    ReleaseLastBlock();
    ReleaseLastBlock();
    EXPECT_EQ(ScratchBlocks->Count(), before);
}

}  // namespace
}  // namespace wrenfold
