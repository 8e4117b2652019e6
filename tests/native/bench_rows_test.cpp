// The benchmark's own check on small inputs: every implementation runs every
// row, and its output agrees with the classes' output, as wrenfold-bench
// requires before it times anything.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bench_rows.h"

namespace wrenfold::bench {

// Beside TRow, where GoogleTest looks for it.
void PrintTo(const TRow& row, std::ostream* os) { *os << row.Conversion << "/" << row.Text; }

}  // namespace wrenfold::bench

namespace wrenfold {
namespace {

using bench::TRow;

class BenchRow : public ::testing::TestWithParam<TRow> {};

TEST_P(BenchRow, EveryImplementationAgreesWithTheClasses) {
    const TRow& row = GetParam();
    const std::string input = bench::InputFor(row, 4096);
    ASSERT_GE(input.size(), 4000u);
    std::unique_ptr<bench::TImplementation> classes = bench::NewImplementation("classes");
    std::string problem;
    ASSERT_TRUE(classes->Prepare(row, input, problem)) << problem;
    ASSERT_TRUE(classes->Run());
    const std::string expected = classes->Output();
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> names = bench::ImplementationNames();
    for (const std::string& form : bench::BulkFormNames()) names.push_back(form);
    for (const std::string& name : names) {
        std::unique_ptr<bench::TImplementation> impl = bench::NewImplementation(name);
        ASSERT_TRUE(impl->Prepare(row, input, problem)) << name << ": " << problem;
        ASSERT_TRUE(impl->Run()) << name;
        EXPECT_TRUE(bench::OutputAgrees(row, name, impl->Output(), expected, problem)) << name << ": " << problem;
    }
}

std::string RowName(const ::testing::TestParamInfo<TRow>& info) {
    return info.param.Conversion + "_" + info.param.Text;
}

INSTANTIATE_TEST_SUITE_P(Rows, BenchRow, ::testing::ValuesIn(bench::Rows()), RowName);

}  // namespace
}  // namespace wrenfold
