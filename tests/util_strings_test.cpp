// ReplaceChars, ReplaceChar, ZeroPadInt, EndsWith, SplitIntoList, SplitToList.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/stringlist.h"
#include "test_support.h"
#include "util/lists.h"
#include "util/strings.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using testing_support::StringsOf;

// Texts with NUL bytes in them need their length spelt out.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the terminating NUL that the compiler adds, hence N - 1: for "a\0b" N is 4 and the
    // string gets 3 bytes. Building it from the pointer alone would stop at the first NUL and give
    // "a".
    return std::string(literal, N - 1);
}

// An empty string gives an empty set, and a repeated byte changes nothing.
ByteSet SetOf(const std::string& members) {
    ByteSet set;
    for (const char c : members) set.Include(c);
    return set;
}

// For failure messages only. Each item is shown in hex, so blanks and NULs inside an item stay
// visible, and an empty list prints as "[]".
std::string Join(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? " | " : "") + Hex(items[i]);
    return out + "]";
}

// --- ReplaceChars / ReplaceChar ------------------------------------------

struct ReplaceCase {
    std::string Text;
    std::string Members;
    // A NUL here asks for deletion, so no member can be overwritten with a NUL byte.
    char Replacement;
    std::string Expected;
};

TEST(ReplaceCharsTest, OverwritesMembersOrDeletesThemForANul) {
    const ReplaceCase cases[] = {
        {"a.b.c", ".", '-', "a-b-c"},
        {"a b\tc", " \t", '_', "a_b_c"},
        {"abc", "", 'x', "abc"},
        {"", ".", 'x', ""},
        {"....", ".", '*', "****"},
        // A NUL replacement deletes, adjacent members included.
        {"a..b", ".", '\0', "ab"},
        {"..a..", ".", '\0', "a"},
        {"....", ".", '\0', ""},
        {"a.b,c;", ".,;", '\0', "abc"},
        {"abc", "", '\0', "abc"},
        // Every byte value is a possible member, NUL and high bytes too.
        {Bytes("a\0b\0"), Bytes("\0"), '.', "a.b."},
        {Bytes("\0a\0\0b"), Bytes("\0"), '\0', "ab"},
        {"\xE9t\xE9", "\xE9", 'e', "ete"},
        {"\x80\x7F\xFF", "\xFF\x80", '\0', "\x7F"},
        // Bytes compare exactly: no case folding.
        {"aAa", "a", 'x', "xAx"},
    };
    for (const auto& c : cases) {
        const std::string got = ReplaceChars(c.Text, SetOf(c.Members), c.Replacement);
        // The replacement is wrapped in a one-byte string so that a NUL is printed as a byte too.
        EXPECT_EQ(got, c.Expected) << "text " << Hex(c.Text) << ", set " << Hex(c.Members) << ", by "
                                   << Hex(std::string(1, c.Replacement)) << ": got " << Hex(got);
    }
}

TEST(ReplaceCharsTest, LeavesItsArgumentUnchanged) {
    const std::string text = "a..b";
    // The result is dropped on purpose, as only the argument matters here. Deletion is used
    // because it would also change the length if it worked in place.
    ReplaceChars(text, ByteSet{'.'}, '\0');
    EXPECT_EQ(text, "a..b");
}

struct ReplaceCharCase {
    std::string Text;
    char Ch;
    char Replacement;
    std::string Expected;
};

// The table repeats the main rules for a single byte: each match is replaced separately, so "  "
// gives "..", and a NUL replacement closes the gap, so "1 2  3" gives "123".
TEST(ReplaceCharTest, IsReplaceCharsWithOneMember) {
    const ReplaceCharCase cases[] = {
        {"1 2 840", ' ', '.', "1.2.840"},
        {"1 2 840 113549", ' ', '.', "1.2.840.113549"},
        {"  ", ' ', '.', ".."},
        {"1.2", ' ', '.', "1.2"},
        {"", ' ', '.', ""},
        {"1 2  3", ' ', '\0', "123"},
        {Bytes("a\0b"), '\0', '-', "a-b"},
    };
    for (const auto& c : cases) {
        const std::string got = ReplaceChar(c.Text, c.Ch, c.Replacement);
        EXPECT_EQ(got, c.Expected) << "text " << Hex(c.Text) << ": got " << Hex(got);
    }
}

// --- ZeroPadInt -------------------------------------------------------------

struct PadCase {
    std::int32_t Number;
    std::int32_t Width;
    const char* Expected;
};

// Width is a minimum for the whole text, sign included. -5 is two characters long, so width 4 puts
// two zeros in front and gives "00-5". A width of zero or less adds nothing.
TEST(ZeroPadIntTest, PutsZerosBeforeTheWholeTextAndNeverCuts) {
    // The smallest value has no positive counterpart in 32 bits, so code that negated the number
    // before converting it would overflow. Its text is 11 characters long, which is why width 13
    // adds exactly two zeros.
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    const PadCase cases[] = {
        {7, 3, "007"},
        {1234, 2, "1234"},
        {1234, 4, "1234"},
        {0, 0, "0"},
        {0, 1, "0"},
        {0, 3, "000"},
        {255, 8, "00000255"},
        {12345678, 8, "12345678"},
        {123456789, 8, "123456789"},
        // The zeros go before the sign.
        {-5, 4, "00-5"},
        {-5, 2, "-5"},
        {-5, 1, "-5"},
        {kMin, 0, "-2147483648"},
        {kMin, 11, "-2147483648"},
        {kMin, 13, "00-2147483648"},
        {kMax, 12, "002147483647"},
        {5, -1, "5"},
        {5, kMin, "5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZeroPadInt(c.Number, c.Width), c.Expected) << c.Number << " at width " << c.Width;
    }
}

// --- EndsWith ---------------------------------------------------------------

struct EndsWithCase {
    std::string Text;
    std::string Suffix;
    bool Expected;
};

// An empty suffix matches every text, and a suffix longer than the text matches none. A NUL is a
// byte like any other, so a text ending in "b\0" does not end with "b".
TEST(EndsWithTest, ComparesTheLastBytesExactly) {
    const EndsWithCase cases[] = {
        {"abc", "bc", true},
        {"abc", "c", true},
        {"abc", "abc", true},
        {"abc", "", true},
        {"", "", true},
        {"ab", "abc", false},
        {"", "a", false},
        {"ABC", "bc", false},
        {"abc", "ab", false},
        {"abc", "xabc", false},
        {"C:\\Mail\\", "\\", true},
        {"C:/Mail/", "\\", false},
        {Bytes("a\0b"), Bytes("\0b"), true},
        {Bytes("ab\0"), "b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EndsWith(c.Text, c.Suffix), c.Expected) << "text " << Hex(c.Text) << ", suffix " << Hex(c.Suffix);
    }
}

// --- SplitIntoList / SplitToList ------------------------------------------

struct SplitCase {
    std::string Text;
    std::string Separators;
    std::vector<std::string> Expected;
};

// Shared by the tests of both split functions. Separators at the start, at the end or in a row
// never yield an empty item, so "a,b;;c" gives three items. With no separators at all, a non-empty
// text is one item.
const SplitCase kSplitCases[] = {
    {"a  b", " ", {"a", "b"}},
    {"   ", " ", {}},
    {"", " ", {}},
    {"", "", {}},
    {"a", " ", {"a"}},
    {" a", " ", {"a"}},
    {"a ", " ", {"a"}},
    {"  one two   three ", " ", {"one", "two", "three"}},
    {"a,b;;c", ",;", {"a", "b", "c"}},
    {"a b", ",", {"a b"}},
    {"a b", "", {"a b"}},
    // Duplicates and case are kept as they stand.
    {"x X x", " ", {"x", "X", "x"}},
    {Bytes("a\0\0b\0"), Bytes("\0"), {"a", "b"}},
    {"\xE9 \xFF", " ", {"\xE9", "\xFF"}},
    {"C:\\Mail\\Client.exe /s", " ", {"C:\\Mail\\Client.exe", "/s"}},
};

TEST(SplitToListTest, AddsEachRunOfNonSeparators) {
    for (const auto& c : kSplitCases) {
        const auto list = SplitToList(c.Text, SetOf(c.Separators));
        // Ends the test on null, since the next line dereferences the list.
        ASSERT_NE(list, nullptr);
        const auto got = StringsOf(*list);
        EXPECT_EQ(got, c.Expected) << "text " << Hex(c.Text) << ", separators " << Hex(c.Separators) << ": got "
                                   << Join(got);
    }
}

TEST(SplitToListTest, GivesAnUnsortedListThatOwnsNothing) {
    const auto list = SplitToList("b a", ByteSet{' '});
    EXPECT_FALSE(list->OwnsObjects());
    EXPECT_FALSE(list->Sorted());
    // Zero means that no update block was left open on the returned list, so later changes by the
    // caller are not held back.
    EXPECT_EQ(list->UpdateCount(), 0);
    EXPECT_EQ(StringsOf(*list), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(list->ItemOrEmpty(0), "b");
}

TEST(SplitIntoListTest, AddsAfterWhatIsThere) {
    for (const auto& c : kSplitCases) {
        TStringList list;
        list.Add("old");
        SplitIntoList(c.Text, SetOf(c.Separators), list, false);
        // The expected list is the old entry followed by the items of the case. Where the case has
        // no items, "old" must remain alone.
        std::vector<std::string> expected{"old"};
        expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
        const auto got = StringsOf(list);
        EXPECT_EQ(got, expected) << "text " << Hex(c.Text) << ": got " << Join(got);
    }
}

TEST(SplitIntoListTest, ClearFirstEmptiesTheListEvenForNoItems) {
    TStringList list;
    list.Add("old");
    SplitIntoList("a b", ByteSet{' '}, list, true);
    EXPECT_EQ(StringsOf(list), (std::vector<std::string>{"a", "b"}));
    // The text holds separators only, so no item replaces "a" and "b". The count still drops to 0
    // because clearing does not depend on finding something to add.
    SplitIntoList("   ", ByteSet{' '}, list, true);
    EXPECT_EQ(list.Count(), 0);
}

// Items go in through the list's own Add, so a sorted list sorts them.
TEST(SplitIntoListTest, SortedListPutsItemsInOrder) {
    TStringList list;
    // Sorting is switched on before the split, so each item is placed as it arrives rather than by
    // a later sort.
    list.SetSorted(true);
    SplitIntoList("c A b", ByteSet{' '}, list, false);
    EXPECT_EQ(StringsOf(list), (std::vector<std::string>{"A", "b", "c"}));
}

// A list that counts the Clear calls it gets and can be told to fail in one.
class ProbeList : public TStringList {
public:
    // The real clear runs before the throw, so a test of the failure finds the list already empty.
    // The call is counted first and so includes one that fails.
    void Clear() override {
        ++Clears;
        TStringList::Clear();
        if (FailInClear) throw Exception("clear failed");
    }
    int Clears = 0;
    bool FailInClear = false;
};

// The split function knows the list only as a TStringList, so the counter moves only if Clear is
// reached through the virtual call.
TEST(SplitIntoListTest, ClearsThroughTheListsOwnClearOnlyWhenAsked) {
    ProbeList list;
    SplitIntoList("a", ByteSet{' '}, list, false);
    EXPECT_EQ(list.Clears, 0);
    SplitIntoList("b", ByteSet{' '}, list, true);
    EXPECT_EQ(list.Clears, 1);
    EXPECT_EQ(StringsOf(list), std::vector<std::string>{"b"});
}

TEST(SplitIntoListTest, ClearOfAStringListXResetsItsPosition) {
    TStringListX list(false);
    list.Add("old");
    SplitIntoList("a", ByteSet{' '}, list, true);
    EXPECT_EQ(StringsOf(list), std::vector<std::string>{"a"});
    EXPECT_EQ(list.Position(), 0u);
}

TEST(SplitIntoListTest, NotifiesOnceWithAllItemsInPlace) {
    TStringList list;
    list.Add("old");
    std::vector<std::int32_t> countsSeen;
    // Set after "old" was added, so that change is not recorded. The handler notes the count at
    // each notification: a single 3 means one message, sent after the clear and all three adds.
    // One message per step would have left several numbers.
    list.OnChange = [&] { countsSeen.push_back(list.Count()); };
    SplitIntoList("a b c", ByteSet{' '}, list, true);
    EXPECT_EQ(countsSeen, std::vector<std::int32_t>{3});
    EXPECT_EQ(list.UpdateCount(), 0);
}

// Blank and comma are both separators, so the text has no items. With no clear requested either,
// the list never changes and closing the block must stay silent.
TEST(SplitIntoListTest, NothingToAddNotifiesNothing) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    SplitIntoList(" , ", ByteSet{' ', ','}, list, false);
    EXPECT_EQ(changes, 0);
}

// Inside the caller's own block nothing is sent until that block closes.
TEST(SplitIntoListTest, OpenBlockOfTheCallerStaysOpen) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    list.BeginUpdate();
    SplitIntoList("a b", ByteSet{' '}, list, false);
    EXPECT_EQ(changes, 0);
    // Still 1, the caller's own block: the split closed what it opened and no more. The EndUpdate
    // below brings the count to 0 and sends one message for both items.
    EXPECT_EQ(list.UpdateCount(), 1);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST(SplitIntoListTest, FailureInClearClosesTheBlockAndIsPassedOn) {
    ProbeList list;
    list.Add("old");
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    list.FailInClear = true;
    // The exception leaves SplitIntoList before any item is added, so the count checked below is 0
    // and not 2.
    EXPECT_THROW(SplitIntoList("a b", ByteSet{' '}, list, true), Exception);
    EXPECT_EQ(list.UpdateCount(), 0);
    // The clear happened before the failure; the closed block reports it.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.Count(), 0);
    list.FailInClear = false;
    // Shows that the list still works after the failure. Had the block stayed open, this change
    // would be held back and the counter would remain at 1.
    list.Add("next");
    EXPECT_EQ(changes, 2);
}

// The notification is part of closing the block: when it fails, the
// failure reaches the caller and the block is still closed.
TEST(SplitIntoListTest, FailingNotificationIsPassedOnWithTheBlockClosed) {
    TStringList list;
    // Throws at every notification. The first one comes when the block closes, by which time both
    // items are in the list, so they stay there although the call fails.
    list.OnChange = [] { throw Exception("handler failed"); };
    EXPECT_EQ(testing_support::MessageOf<Exception>([&] { SplitIntoList("a b", ByteSet{' '}, list, false); }),
              "handler failed");
    EXPECT_EQ(list.UpdateCount(), 0);
    EXPECT_EQ(StringsOf(list), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace wrenfold
