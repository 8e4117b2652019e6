// TList and TStringList: what the owning lists and the OID names build on.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/list.h"
#include "base/stringlist.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using testing_support::StringsOf;

// Each item is closed with '|', so {"ab"} and {"a", "b"} differ: "ab|" against "a|b|". One string
// can then be compared as hex digits, which keeps non-ASCII bytes readable in a failure.
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += item + "|";
    return out;
}

// Goes through Add, so on a sorted list the items land in sorted places and the duplicates mode
// applies to them.
void Fill(TStringList& list, std::initializer_list<const char*> items) {
    for (const char* item : items) list.Add(item);
}

// The message of the list-index error that `operation` raises.
std::string ListErrorOf(const std::function<void()>& operation) {
    return testing_support::MessageOf<EListError>(operation);
}

// The extreme indexes catch range checks that do arithmetic on the index first and overflow.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// --- Exception and its messages --------------------------------------------

struct SubstituteCase {
    const char* Pattern;
    const char* Arg;
    const char* Expected;
};

TEST(SubstituteArgTest, PutsTheArgumentInPlaceOfTheFirstDirective) {
    const SubstituteCase cases[] = {
        {"Invalid data type for '%s'", "Path", "Invalid data type for 'Path'"},
        {"%s", "x", "x"},
        {"%s at the start", "x", "x at the start"},
        {"no directive", "x", "no directive"},
        {"", "x", ""},
        {"'%s'", "", "''"},
        // Only the first directive takes the argument.
        {"%s and %s", "x", "x and %s"},
        // The argument is text: its '%' are never read as directives.
        {"'%s'", "100%s %d %%", "'100%s %d %%'"},
    };
    // The pattern is scanned for a directive once, and the argument is not scanned at all. "%s and
    // %s" with "x" therefore keeps its second "%s".
    for (const auto& c : cases) {
        EXPECT_EQ(SubstituteArg(c.Pattern, c.Arg), c.Expected) << c.Pattern << " with " << c.Arg;
    }
}

TEST(ExceptionTest, CarriesMessageAndHelpContext) {
    const Exception plain("message");
    EXPECT_EQ(plain.Message(), "message");
    EXPECT_STREQ(plain.what(), "message");
    EXPECT_EQ(plain.HelpContext(), 0);
    EXPECT_EQ(Exception("m", 17).HelpContext(), 17);
    // Binding the temporary to a const reference keeps it alive to the end of the test. The call
    // through std::exception checks that a handler knowing only that base still gets the message.
    const std::exception& base = EListError("list");
    EXPECT_STREQ(base.what(), "list");
}

// --- TList ---------------------------------------------------------------

TEST(TListTest, KeepsReferencesInOrderAndDeleteMovesLaterOnesDown) {
    // Only the addresses matter. These are stack variables, so a list that freed its entries could
    // not be used with them.
    int a = 0, b = 0, c = 0;
    TList list;
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(&b), 1);
    EXPECT_EQ(list.Add(&c), 2);
    // Removing entry 0 moves b from 1 to 0 and c from 2 to 1; an index kept from before the call
    // is then out of date.
    list.Delete(0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), &b);
    EXPECT_EQ(list.Items(1), &c);
    EXPECT_EQ(list.IndexOf(&c), 1);
    EXPECT_EQ(list.IndexOf(&a), -1);
}

TEST(TListTest, InsertAtCountAppends) {
    int a = 0, b = 0, c = 0;
    TList list;
    // b goes in first, a is put before it, and index 2 then equals the count, which is the one
    // place past the last entry that Insert accepts.
    list.Add(&b);
    list.Insert(0, &a);
    list.Insert(2, &c);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0), &a);
    EXPECT_EQ(list.Items(1), &b);
    EXPECT_EQ(list.Items(2), &c);
}

TEST(TListTest, ClearDropsCountAndCapacity) {
    int a = 0;
    TList list;
    // The same pointer a hundred times: this list does not refuse repeats. After that many
    // additions a capacity of 0 shows that Clear gives up the storage and not only the entries.
    for (int i = 0; i < 100; ++i) list.Add(&a);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(TListTest, IndexOutOfRangeRaisesListIndexError) {
    int a = 0;
    TList list;
    list.Add(&a);
    list.Add(&a);
    // Valid indexes are 0 and 1. The first refused on the upper side is 2, the count itself.
    for (const std::int32_t index : {-1, 2, 3, kMin, kMax}) {
        SCOPED_TRACE(index);
        const std::string expected = "List index out of bounds (" + std::to_string(index) + ")";
        EXPECT_EQ(ListErrorOf([&] { list.Items(index); }), expected);
        EXPECT_EQ(ListErrorOf([&] { list.SetItems(index, &a); }), expected);
        EXPECT_EQ(ListErrorOf([&] { list.Delete(index); }), expected);
    }
    // Insert has a wider range than the calls above, 0 up to and including the count. With two
    // entries 2 would be accepted, so the first index refused is 3.
    EXPECT_EQ(ListErrorOf([&] { list.Insert(3, &a); }), "List index out of bounds (3)");
    EXPECT_EQ(ListErrorOf([&] { list.Insert(-1, &a); }), "List index out of bounds (-1)");
    // A refused call must leave the list as it was.
    EXPECT_EQ(list.Count(), 2);
}

TEST(TListTest, EmptyListRaisesForIndexZero) {
    TList list;
    // With no entries there is no valid index, not even 0.
    EXPECT_EQ(ListErrorOf([&] { list.Items(0); }), "List index out of bounds (0)");
    EXPECT_EQ(ListErrorOf([&] { list.Delete(0); }), "List index out of bounds (0)");
}

// --- TStringList: plain mode ----------------------------------------------

TEST(TStringListTest, UnsortedByDefaultSoAddAppends) {
    TStringList list;
    EXPECT_FALSE(list.Sorted());
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("a"), 1);
    // Unsorted, the list neither orders nor looks for duplicates: "B" is kept beside "b" although
    // the two are equal when case is ignored.
    EXPECT_EQ(list.Add("B"), 2);
    EXPECT_EQ(StringsOf(list), (std::vector<std::string>{"b", "a", "B"}));
}

TEST(TStringListTest, ObjectsAreNullUnlessSetAndStayWithTheirString) {
    TObject one, two;
    TStringList list;
    list.Add("plain");
    list.AddObject("with", &one);
    EXPECT_EQ(list.Objects(0), nullptr);
    EXPECT_EQ(list.Objects(1), &one);
    list.SetObjects(0, &two);
    // Entry 1 becomes entry 0. Its object has to move with it; were the objects left in place,
    // index 0 would still show &two.
    list.Delete(0);
    EXPECT_EQ(list.Objects(0), &one);
    EXPECT_EQ(list.Strings(0), "with");
}

TEST(TStringListTest, StringsKeepEveryByte) {
    // The length of 4 is given so that the NUL and the two bytes after it are part of the text.
    const std::string text("a\0b\xFF", 4);
    TStringList list;
    list.Add(text);
    EXPECT_EQ(list.Strings(0), text) << Hex(list.Strings(0));
}

TEST(TStringListTest, IndexOutOfRangeRaisesListIndexError) {
    TObject object;
    TStringList list;
    Fill(list, {"a", "b"});
    for (const std::int32_t index : {-1, 2, 3, kMin, kMax}) {
        SCOPED_TRACE(index);
        const std::string expected = "List index out of bounds (" + std::to_string(index) + ")";
        EXPECT_EQ(ListErrorOf([&] { list.Strings(index); }), expected);
        EXPECT_EQ(ListErrorOf([&] { list.SetStrings(index, "x"); }), expected);
        EXPECT_EQ(ListErrorOf([&] { list.Objects(index); }), expected);
        EXPECT_EQ(ListErrorOf([&] { list.SetObjects(index, &object); }), expected);
        EXPECT_EQ(ListErrorOf([&] { list.Delete(index); }), expected);
    }
    // The refused calls, SetStrings and Delete among them, changed no entry.
    EXPECT_EQ(StringsOf(list), (std::vector<std::string>{"a", "b"}));
}

TEST(TStringListTest, ClearDropsEntriesWithoutTouchingObjects) {
    // A plain object on the stack: freeing it would crash or be reported.
    TObject object;
    TStringList list;
    // The list holds a reference only and does not own the object, which ends with the test's
    // scope.
    list.AddObject("a", &object);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOf("a"), -1);
}

struct IndexOfCase {
    const char* Wanted;
    std::int32_t Expected;
};

TEST(TStringListTest, IndexOfIgnoresCaseAndFindsTheFirstMatch) {
    TStringList list;
    // "Alpha" and "ALPHA" differ only in case, so every spelling of the word must give 0 and never
    // 2. The empty text is an entry like the others and is found at 3.
    Fill(list, {"Alpha", "beta", "ALPHA", "", "Gamma=1"});
    const IndexOfCase cases[] = {
        {"Alpha", 0}, {"alpha", 0},   {"ALPHA", 0},  {"BETA", 1},    {"", 3},
        {"Alp", -1},  {"Alphas", -1}, {"gamma", -1}, {"gamma=1", 4}, {"delta", -1},
    };
    for (const auto& c : cases) {
        // The whole entry is compared, not a part of it: "Alp" and "Alphas" miss "Alpha", and
        // "gamma" misses "Gamma=1", because the search pays no heed to '='.
        EXPECT_EQ(list.IndexOf(c.Wanted), c.Expected) << "IndexOf(\"" << c.Wanted << "\")";
    }
}

// --- TStringList: sorted mode --------------------------------------------

TEST(TStringListTest, SortingOrdersWithoutCaseAndKeepsObjectsWithStrings) {
    TObject forB;
    TStringList list;
    list.Add("c");
    list.AddObject("B", &forB);
    list.Add("a");
    // Turning sorting on orders the entries already there, from c, B, a to a, B, c. By plain byte
    // values "B" (0x42) would come before "a" (0x61).
    list.SetSorted(true);
    EXPECT_EQ(StringsOf(list), (std::vector<std::string>{"a", "B", "c"}));
    EXPECT_EQ(list.Objects(1), &forB);
}

TEST(TStringListTest, SortedAddInsertsInPlace) {
    TStringList list;
    list.SetSorted(true);
    EXPECT_EQ(list.Add("m"), 0);
    // Add returns the place the text went to, not the last index. "Z" goes after "m" at 1, "a"
    // before both at 0, and "N" then between "m" and "Z" at 2.
    EXPECT_EQ(list.Add("Z"), 1);
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.Add("N"), 2);
    EXPECT_EQ(StringsOf(list), (std::vector<std::string>{"a", "m", "N", "Z"}));
}

struct FindCase {
    const char* Wanted;
    bool Found;
    // For a text that is missing, the index at which it would have to be inserted to keep the
    // order.
    std::int32_t Index;
};

TEST(TStringListTest, FindGivesThePlaceOfAnEntryOrWhereItWouldGo) {
    TStringList list;
    list.SetSorted(true);
    // Added out of order on purpose; the list sorts them as they come.
    Fill(list, {"delta", "Bravo", "foxtrot", "charlie"});
    // bravo charlie delta foxtrot
    const FindCase cases[] = {
        {"bravo", true, 0}, {"CHARLIE", true, 1}, {"Delta", true, 2}, {"foxtrot", true, 3}, {"alpha", false, 0},
        {"brav", false, 0}, {"bravos", false, 1}, {"echo", false, 3}, {"golf", false, 4},   {"", false, 0},
    };
    for (const auto& c : cases) {
        // A value that Find cannot give, so a call that leaves the index unset is noticed.
        std::int32_t index = -7;
        // A prefix sorts before the longer text: "brav" would go to 0, before "bravo", and
        // "bravos" to 1, after it. "golf" is past every entry and gives 4, the count, so the index
        // of a miss need not be a valid entry.
        EXPECT_EQ(list.Find(c.Wanted, index), c.Found) << "Find(\"" << c.Wanted << "\")";
        EXPECT_EQ(index, c.Index) << "Find(\"" << c.Wanted << "\")";
        // IndexOf has no way to report an insertion place, so a miss is -1 here.
        EXPECT_EQ(list.IndexOf(c.Wanted), c.Found ? c.Index : -1) << "IndexOf(\"" << c.Wanted << "\")";
    }
}

TEST(TStringListTest, FindOnAnEmptySortedListGivesIndexZero) {
    TStringList list;
    list.SetSorted(true);
    std::int32_t index = -7;
    EXPECT_FALSE(list.Find("x", index));
    // The only place to insert is the front, and the index is set even though nothing was found.
    EXPECT_EQ(index, 0);
}

struct DuplicatesCase {
    // Also the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    TDuplicates Duplicates;
    std::int32_t AddResult;  // -1: raises
    std::vector<std::string> After;
};

// GoogleTest finds this through the argument's namespace and uses it in failure output; without it
// the struct would be shown as raw bytes.
void PrintTo(const DuplicatesCase& c, std::ostream* os) { *os << c.Name << ": add \"b\" to a, B, c"; }

class SortedDuplicatesTest : public ::testing::TestWithParam<DuplicatesCase> {};

// A sorted list holds {a, B, c}; Add("b") meets the "B" already there.
TEST_P(SortedDuplicatesTest, AddOfATextAlreadyThere) {
    const DuplicatesCase& c = GetParam();
    TStringList list;
    list.SetSorted(true);
    // Done before the mode is set: these three texts are all different, so the mode cannot affect
    // them.
    Fill(list, {"c", "B", "a"});
    list.SetDuplicates(c.Duplicates);
    // A successful Add gives an index of 0 or more, which leaves negative values free to mark the
    // case that raises.
    if (c.AddResult < 0) {
        EXPECT_EQ(testing_support::MessageOf<EListError>([&] { list.Add("b"); }),
                  "String list does not allow duplicates");
    } else {
        // Both modes give 1 for different reasons: Ignore returns the index of the "B" already
        // present, Accept inserts the new "b" in front of it.
        EXPECT_EQ(list.Add("b"), c.AddResult);
    }
    // Checked for the raising mode too: the refused text must not have been added.
    EXPECT_EQ(StringsOf(list), c.After);
}

// The last argument names each instance after its case, as in
// Modes/SortedDuplicatesTest.AddOfATextAlreadyThere/Accepted, in place of a bare number.
INSTANTIATE_TEST_SUITE_P(Modes, SortedDuplicatesTest,
                         ::testing::Values(DuplicatesCase{"IgnoredByDefault", TDuplicates::Ignore, 1, {"a", "B", "c"}},
                                           DuplicatesCase{"Accepted", TDuplicates::Accept, 1, {"a", "b", "B", "c"}},
                                           DuplicatesCase{"Refused", TDuplicates::Error, -1, {"a", "B", "c"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TStringListTest, DuplicatesAreIgnoredUnlessSetOtherwise) {
    EXPECT_EQ(TStringList().Duplicates(), TDuplicates::Ignore);
}

// Among entries equal without case, Find, IndexOf and Add all meet the first.
TEST(TStringListTest, SortedFindGivesTheFirstOfEqualEntries) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::Accept);
    // Each new equal text goes before the first of its equals: a, b becomes a, B, b and then a, b,
    // B, b, with c last.
    Fill(list, {"a", "b", "B", "b", "c"});
    // ASSERT, because the indexes checked below mean nothing if this order is not there.
    ASSERT_EQ(StringsOf(list), (std::vector<std::string>{"a", "b", "B", "b", "c"}));
    std::int32_t index = -7;
    EXPECT_TRUE(list.Find("b", index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.IndexOf("B"), 1);
    // Changing the mode leaves the duplicates already in the list. It affects only later
    // additions: "B" is now ignored, Add returns the first equal entry at 1, and the count stays
    // 5.
    list.SetDuplicates(TDuplicates::Ignore);
    EXPECT_EQ(list.Add("B"), 1);
    EXPECT_EQ(list.Count(), 5);
}

TEST(TStringListTest, SortedListRefusesWhatWouldBreakItsOrder) {
    TObject object;
    TStringList list;
    list.SetSorted(true);
    Fill(list, {"a", "m", "z"});
    // Insert takes its place from the caller, who could put "zz" before "a". Binary search relies
    // on the order, so the call is refused as such, whatever the text.
    EXPECT_EQ(testing_support::MessageOf<EListError>([&] { list.Insert(0, "zz"); }),
              "Operation not allowed on sorted list");
    EXPECT_EQ(testing_support::MessageOf<EListError>([&] { list.SetStrings(1, "zz"); }),
              "Operation not allowed on sorted list");
    list.SetObjects(1, &object);  // an object changes no order
    EXPECT_EQ(StringsOf(list), (std::vector<std::string>{"a", "m", "z"}));
    EXPECT_EQ(list.Objects(1), &object);
    // Unsorted again, both work.
    list.SetSorted(false);
    // Turning sorting off keeps the present order. "zz" goes to the front, which moves "a" to 1,
    // and there "b" replaces it.
    list.Insert(0, "zz");
    list.SetStrings(1, "b");
    EXPECT_EQ(StringsOf(list), (std::vector<std::string>{"zz", "b", "m", "z"}));
}

// One order for every text: bytes with the ASCII letters folded, so that a
// text with non-ASCII bytes sorts and is found the same way on both builds.
TEST(TStringListTest, SortedOrderIsFoldedBytesForEveryText) {
    TStringList list;
    list.SetSorted(true);
    // '_' is 0x5F, between 'Z' (0x5A) and 'a' (0x61). That "_x" comes first shows letters folded
    // to lower case; folded to upper case they would precede it. 0xC9 and 0xE9 compare as unsigned
    // bytes and so follow all the ASCII texts.
    Fill(list, {"\xE9t\xE9", "Zulu", "_x", "eta", "\xC9T\xC9", "E"});
    EXPECT_EQ(Hex(Join(StringsOf(list))), Hex(Join({"_x", "E", "eta", "Zulu", "\xC9T\xC9", "\xE9t\xE9"})));
    // No two of the texts are equal after folding, so each must be found at its own index; a
    // search using another order than the sort would miss some.
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.IndexOf(list.Strings(i)), i) << Hex(list.Strings(i));
    }
    // 'T' folds to 't' and matches entry 5. Were 0xC9 and 0xE9 also folded together, the entry at
    // 4 would be equal to it and found first.
    EXPECT_EQ(list.IndexOf("\xE9T\xE9"), 5);  // only ASCII letters lose their case
}

// --- TStringList: name=value ----------------------------------------------

struct SetValueCase {
    const char* Name;
    std::vector<std::string> Before;
    std::string Key;
    // An empty value asks for the entry to be removed, not for "key=" to be stored.
    std::string Value;
    std::vector<std::string> After;
};

void PrintTo(const SetValueCase& c, std::ostream* os) {
    *os << c.Name << ": ";
    for (const std::string& entry : c.Before) *os << "[" << Hex(entry) << "] ";
    *os << "set [" << Hex(c.Key) << "] = [" << Hex(c.Value) << "]";
}

class SetValueTest : public ::testing::TestWithParam<SetValueCase> {};

TEST_P(SetValueTest, RewritesRemovesOrAppends) {
    const auto& c = GetParam();
    TStringList list;
    for (const auto& s : c.Before) list.Add(s);
    // The name is compared without case, but the entry is rebuilt from the key as passed:
    // "Key=old" set through "KEY" becomes "KEY=new". Only the first match is changed or removed,
    // so later entries of the same name stay.
    list.SetValue(c.Key, c.Value);
    EXPECT_EQ(StringsOf(list), c.After);
}

// The cases cover the three outcomes, rewritten in place, removed, or appended at the end, and
// what counts as a name: the text before the first '=', possibly empty, and nothing at all in an
// entry without one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetValueTest,
    ::testing::Values(SetValueCase{"FirstMatchWins", {"a=1", "A=2"}, "a", "9", {"a=9", "A=2"}},
                      SetValueCase{
                          "EntryKeepsItsPlace", {"x=1", "key=old", "y=2"}, "key", "new", {"x=1", "key=new", "y=2"}},
                      SetValueCase{"KeyRewrittenInNewCase", {"x=1", "Key=old"}, "KEY", "new", {"x=1", "KEY=new"}},
                      SetValueCase{"EmptyValueRemoves", {"x=1", "key=old", "y=2"}, "KEY", "", {"x=1", "y=2"}},
                      SetValueCase{"EmptyValueRemovesOnlyTheFirst", {"k=1", "k=2"}, "k", "", {"k=2"}},
                      SetValueCase{"EmptyValueWithoutMatchChangesNothing", {"x=1"}, "key", "", {"x=1"}},
                      SetValueCase{"NoMatchAppends", {"x=1", "y=2"}, "z", "3", {"x=1", "y=2", "z=3"}},
                      SetValueCase{"EmptyListAppends", {}, "k", "v", {"k=v"}},
                      // Without '=' an entry has no name, even if its text is the key.
                      SetValueCase{"PlainEntryIsNoName", {"key"}, "key", "v", {"key", "key=v"}},
                      // The key ends at the first '='; the value may hold more of them.
                      SetValueCase{"KeyEndsAtFirstEquals", {"k=a=b"}, "k", "c=d", {"k=c=d"}},
                      SetValueCase{"NoPrefixMatch", {"keys=1"}, "key", "2", {"keys=1", "key=2"}},
                      SetValueCase{"EmptyNameMatchesLeadingEquals", {"=1", "x=2"}, "", "9", {"=9", "x=2"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TStringListTest, SetValueKeepsTheAttachedObject) {
    TObject object;
    TStringList list;
    list.Add("x=1");
    list.AddObject("key=old", &object);
    // The entry is rewritten where it stands. Deleting it and adding a new one would lose the
    // object.
    list.SetValue("key", "new");
    EXPECT_EQ(list.Objects(1), &object);
}

TEST(TStringListTest, NamesAndValues) {
    TStringList list;
    Fill(list, {"one=1", "plain", "Two=a=b", "empty="});
    EXPECT_EQ(list.Names(0), "one");
    // An entry without '=' has neither name nor value, so both come back empty, and its text is
    // not found as a name below.
    EXPECT_EQ(list.Names(1), "");
    EXPECT_EQ(list.ValueFromIndex(1), "");
    // The split is at the first '=', so the rest of "Two=a=b" is the value "a=b".
    EXPECT_EQ(list.Values("TWO"), "a=b");
    EXPECT_EQ(list.Values("empty"), "");
    // Values gives empty text both for "empty=" and for a missing name. Only IndexOfName tells
    // them apart, with an index here and -1 for no such name.
    EXPECT_EQ(list.IndexOfName("empty"), 3);
    EXPECT_EQ(list.IndexOfName("plain"), -1);
    EXPECT_EQ(list.Values("missing"), "");
}

// --- TStringList: update blocks -------------------------------------------

class UpdateBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler refers to this fixture through "this"; the list is a member, so the handler
        // does not outlive what it uses.
        List.OnChange = [this] {
            ++Changes;
            CountsSeen.push_back(List.Count());
        };
    }

    TStringList List;
    int Changes = 0;
    // The list's count at each notification, which shows whether the handler ran before or after
    // the changes were made.
    std::vector<std::int32_t> CountsSeen;
};

TEST_F(UpdateBlockTest, EveryChangeNotifiesOutsideABlock) {
    List.Add("a");
    List.Add("b");
    List.SetStrings(0, "c");
    List.Delete(0);
    // Two additions, one replacement and one deletion: four calls, one notification each.
    EXPECT_EQ(Changes, 4);
}

TEST_F(UpdateBlockTest, NotificationWaitsForTheBlockAndComesOnce) {
    List.BeginUpdate();
    List.Add("a");
    List.Add("b");
    // "k" has no entry yet, so this appends "k=v" as the third one. The deletion below leaves two,
    // the count that the handler must see.
    List.SetValue("k", "v");
    List.Delete(0);
    EXPECT_EQ(Changes, 0);
    List.EndUpdate();
    EXPECT_EQ(Changes, 1);
    // Sent after the changes, so the handler sees the final state.
    EXPECT_EQ(CountsSeen, std::vector<std::int32_t>{2});
}

TEST_F(UpdateBlockTest, NestedBlocksNotifyAtTheOutermostEnd) {
    List.BeginUpdate();
    List.BeginUpdate();
    List.Add("a");
    // Closes the inner block only: the count of open blocks falls from 2 to 1, and the change
    // stays pending until it reaches 0.
    List.EndUpdate();
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(List.UpdateCount(), 1);
    List.Add("b");
    List.EndUpdate();
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(List.UpdateCount(), 0);
}

TEST_F(UpdateBlockTest, BlockWithoutChangesNotifiesNothing) {
    List.BeginUpdate();
    // A block that changed nothing has nothing to report; closing it is not itself a change.
    List.EndUpdate();
    EXPECT_EQ(Changes, 0);
}

TEST_F(UpdateBlockTest, NextBlockStartsAfresh) {
    List.BeginUpdate();
    List.Add("a");
    List.EndUpdate();
    List.BeginUpdate();
    // Sending the notification must also clear the note that something changed, or this empty
    // block would report the earlier addition again.
    List.EndUpdate();
    EXPECT_EQ(Changes, 1);
    List.Add("b");
    EXPECT_EQ(Changes, 2);
}

TEST_F(UpdateBlockTest, HandlerThatFailsLeavesTheBlockClosed) {
    List.OnChange = [] { throw Exception("handler failed"); };
    List.BeginUpdate();
    List.Add("a");
    // The exception from the handler reaches the caller of EndUpdate.
    EXPECT_THROW(List.EndUpdate(), Exception);
    // The block count has to be lowered before the handler runs. Otherwise the exception would
    // leave it at 1, and the list would stay silent from then on.
    EXPECT_EQ(List.UpdateCount(), 0);
    List.OnChange = [this] { ++Changes; };
    // Notified at once, which confirms that no block is still open and that the list remains
    // usable after the failure.
    List.Add("b");
    EXPECT_EQ(Changes, 1);
}

}  // namespace
}  // namespace wrenfold
