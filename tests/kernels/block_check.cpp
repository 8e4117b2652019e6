#include "kernels/block_check.h"

#include "charset_test_support.h"
#include "kernels/kernel_test_support.h"

namespace wrenfold::kernel_tests {

namespace {

using bulk_kernels::TAdvance;

// A form on one input with exactly `room` bytes of output, the input
// followed by `after` in its buffer.
void CheckInput(const TBlockForm& form, const std::vector<TRead>& reads, const std::vector<std::uint8_t>& input,
                const std::vector<std::uint8_t>& after, std::size_t room, bool ample) {
    const TPrefix in(std::string(input.begin(), input.end()), std::string(after.begin(), after.end()));
    TRoom out(room);
    const TAdvance moved = form.Kernel(in.Begin(), in.End(), out.Begin(), out.End());
    const auto taken = static_cast<std::size_t>(moved.In - in.Begin());
    const auto written = static_cast<std::size_t>(moved.Out - out.Begin());
    const std::string where = form.Name + ", took " + std::to_string(taken) + " of " + std::to_string(input.size()) +
                              ", room " + std::to_string(room) + ", input " +
                              Hex(std::string(input.begin(), input.end()));
    ASSERT_LE(taken, input.size()) << where;
    ASSERT_LE(written, room) << where;
    ASSERT_TRUE(out.GuardsKept()) << where;
    std::string expected;
    std::size_t at = 0;
    std::size_t read = 0;
    for (; read < reads.size() && at < taken; ++read) {
        expected += reads[read].Out;
        at = reads[read].End;
    }
    ASSERT_EQ(at, taken) << "not at the end of a read that succeeds: " << where;
    ASSERT_EQ(Text(out.Begin(), out.Begin() + written), expected) << where;
    if (!ample) return;
    std::size_t plainEnd = taken;
    for (; read < reads.size() && reads[read].Plain; ++read) plainEnd = reads[read].End;
    EXPECT_LE(plainEnd - taken, form.Slack) << "stopped early, " << where;
}

void CheckStopsBeforeItem(const TBlockForm& form, const testing_support::KernelCase& c, const std::string& text) {
    using testing_support::Difference;
    std::vector<std::string> items = c.Items;
    items.insert(items.begin(), "");
    for (const std::string& item : items) {
        for (std::size_t at = 0; at <= 40; ++at) {
            const std::string input = text.substr(0, at) + item + text.substr(at);
            const TPrefix in(input, text);
            TRoom out(4 * input.size() + 64);
            const TAdvance moved = form.Kernel(in.Begin(), in.End(), out.Begin(), out.End());
            const auto taken = static_cast<std::size_t>(moved.In - in.Begin());
            const std::string where = form.Name + ", " + c.Name + ", " + Hex(item) + " at " + std::to_string(at) +
                                      ", took " + std::to_string(taken) + " of " + std::to_string(input.size());
            ASSERT_LE(taken, input.size()) << where;
            ASSERT_TRUE(out.GuardsKept()) << where;
            const testing_support::Outcome prefix =
                testing_support::ViaClasses(c.From, c.To, input.substr(0, taken), false, false);
            ASSERT_EQ(testing_support::Joined(prefix.Failures), "") << where;
            const std::string written = Text(out.Begin(), moved.Out);
            ASSERT_TRUE(written == prefix.Output) << where << ": " << Difference(prefix.Output, written);
            if (item.empty()) {
                EXPECT_GE(taken + form.Slack, input.size()) << where;
            }
        }
    }
}

}  // namespace

void CheckStopsBeforeItems(
    const std::string& name, std::size_t slack,
    const std::function<TBlockKernel(const std::string& from, const std::string& to)>& kernelOf) {
    for (const testing_support::KernelCase& c : testing_support::KernelCases()) {
        const TBlockKernel kernel = kernelOf(c.From, c.To);
        if (!kernel) continue;
        const std::string text = testing_support::Encoded(c.From, c.Text);
        ASSERT_GT(text.size(), 120u);
        CheckStopsBeforeItem({name, kernel, slack}, c, text);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

void CheckBlockForm(const TBlockForm& form, const TBlockSuite& suite) {
    std::mt19937 random(20261225);
    const std::vector<std::uint8_t> after = suite.Clean(64, random);
    for (std::size_t length = 0; length <= 300; length += (length < 140 ? 1 : 7)) {
        const std::vector<std::uint8_t> clean = suite.Clean(length, random);
        CheckInput(form, suite.Reference(clean), clean, after, suite.OutPerIn * clean.size() + 8, true);
        if (::testing::Test::HasFatalFailure()) return;
    }
    for (const std::size_t textLength : {200, 201, 202}) {
        const std::vector<std::uint8_t> text = suite.Clean(textLength, random);
        for (const std::vector<std::uint8_t>& item : suite.Items) {
            for (std::size_t at = 0; at <= 160; ++at) {
                std::vector<std::uint8_t> input(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at));
                input.insert(input.end(), item.begin(), item.end());
                // What follows the item begins a read of its own.
                std::vector<std::uint8_t> rest = suite.Clean(textLength - at, random);
                input.insert(input.end(), rest.begin(), rest.end());
                CheckInput(form, suite.Reference(input), input, after, suite.OutPerIn * input.size() + 8, true);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
        for (std::size_t room = 0; room <= 400; ++room) {
            CheckInput(form, suite.Reference(text), text, after, room, false);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

}  // namespace wrenfold::kernel_tests
