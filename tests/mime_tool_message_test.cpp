// wrenfold-mime's commands that read messages, end to end, natively and as
// the .exe under Wine: what message, parts, part and extract write for
// small messages of literal bytes, and extract with names that try to
// reach out of its folder, in a scratch folder whose surroundings must stay
// as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"
#include "tool_case.h"
#include "tool_run.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using testing_support::ReadFile;
using testing_support::RunTool;
using testing_support::TempDir;
using testing_support::ToolResult;
using testing_support::WriteFile;

// A multipart/alternative (plain, then HTML) and an attachment.
const std::string kMessage =
    "From: A <a@example.org>\r\n"
    "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\r\n"
    "Content-Type: multipart/mixed; boundary=outer\r\n"
    "\r\n"
    "preamble\r\n"
    "--outer\r\n"
    "Content-Type: multipart/alternative; boundary=inner\r\n"
    "\r\n"
    "--inner\r\n"
    "Content-Type: text/plain; charset=iso-8859-2\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "=AF\xF3=B3w\r\n"
    "second line\r\n"
    "--inner\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "\r\n"
    "<p>html</p>\r\n"
    "--inner--\r\n"
    "inner epilogue\r\n"
    "--outer\r\n"
    "Content-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename*=UTF-8''na%C3%AFve%20file.bin\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "AAEC/w==\r\n"
    "--outer--\r\n";

using TCase = testing_support::ToolCase;

void Expect(const TCase& c, const std::string& workDir) {
    testing_support::ExpectToolCase("wrenfold-mime", c, workDir);
}

TEST(MimeToolMessage, Commands) {
    const std::string kParts =
        "TEXT multipart/mixed - 7bit - - -\n"
        "1 multipart/alternative - 7bit - - -\n"
        "1.1 text/plain iso-8859-2 quoted-printable - 17 -\n"
        "1.2 text/html utf-8 7bit - 11 -\n"
        "2 application/octet-stream - base64 attachment 4 na\xC3\xAFve file.bin\n";
    const TCase kCases[] = {
        {"Parts", {"parts"}, kMessage, 0, kParts, ""},
        {"PartsJson",
         {"parts", "--json"},
         kMessage,
         0,
         "{\"part\":\"TEXT\",\"type\":\"multipart/mixed\",\"charset\":null,\"encoding\":\"7bit\",\"disposition\":null,"
         "\"filename\":null,\"size\":null}\n"
         "{\"part\":\"1\",\"type\":\"multipart/alternative\",\"charset\":null,\"encoding\":\"7bit\",\"disposition\":"
         "null,\"filename\":null,\"size\":null}\n"
         "{\"part\":\"1.1\",\"type\":\"text/plain\",\"charset\":\"iso-8859-2\",\"encoding\":\"quoted-printable\","
         "\"disposition\":null,\"filename\":null,\"size\":17}\n"
         "{\"part\":\"1.2\",\"type\":\"text/html\",\"charset\":\"utf-8\",\"encoding\":\"7bit\",\"disposition\":null,"
         "\"filename\":null,\"size\":11}\n"
         "{\"part\":\"2\",\"type\":\"application/octet-stream\",\"charset\":null,\"encoding\":\"base64\","
         "\"disposition\":\"attachment\",\"filename\":\"na\xC3\xAFve file.bin\",\"size\":4}\n",
         ""},
        // The plain alternative, though HTML follows it.
        {"Message",
         {"message"},
         kMessage,
         0,
         "From: A <a@example.org>\nSubject: Gr\xC3\xBC\xC3\x9F"
         "e\nContent-Type: multipart/mixed; boundary=outer\n\n\xC5\xBB\xC3\xB3\xC5\x82w\nsecond line\n",
         ""},
        {"PartBytes", {"part", "1.1"}, kMessage, 0, "\xAF\xF3\xB3w\r\nsecond line", ""},
        {"PartText", {"part", "1.1", "--text"}, kMessage, 0, "\xC5\xBB\xC3\xB3\xC5\x82w\r\nsecond line", ""},
        {"PartAttachment", {"part", "2"}, kMessage, 0, std::string("\x00\x01\x02\xFF", 4), ""},
        // A multipart's body as it stands.
        {"PartContainer",
         {"part", "1"},
         kMessage,
         0,
         "--inner\r\nContent-Type: text/plain; charset=iso-8859-2\r\nContent-Transfer-Encoding: quoted-printable\r\n"
         "\r\n=AF\xF3=B3w\r\nsecond line\r\n--inner\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>html</p>\r\n"
         "--inner--\r\ninner epilogue",
         ""},
        {"NoSuchPart", {"part", "3"}, kMessage, 1, "", "wrenfold-mime: -: no part 3 in the message\n"},
        // Faults with their places; what could be read is written.
        {"Faults",
         {"parts"},
         "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Transfer-Encoding: base64\n\nZm9v*\n",
         1,
         "TEXT multipart/mixed - 7bit - - -\n1 text/plain - base64 - 3 -\n",
         "wrenfold-mime: -: byte 86: part 1: byte 0x2A is not a base64 character\n"
         "wrenfold-mime: -: byte 87: part TEXT: a multipart that ends without its closing boundary\n"},
        {"Mbox",
         {"parts", "--mbox", "--json"},
         "From a@b Mon Jan  1 00:00:00 2024\nSubject: one\n\nx\n\nFrom c@d Mon Jan  1 00:00:00 2024\n"
         "Content-Type: text/html\n\n>From here\n",
         0,
         "{\"message\":1,\"part\":\"1\",\"type\":\"text/plain\",\"charset\":null,\"encoding\":\"7bit\","
         "\"disposition\":null,\"filename\":null,\"size\":2}\n"
         "{\"message\":2,\"part\":\"1\",\"type\":\"text/html\",\"charset\":null,\"encoding\":\"7bit\","
         "\"disposition\":null,\"filename\":null,\"size\":10}\n",
         ""},
        {"MessageMbox",
         {"message", "--mbox"},
         "From a@b Mon Jan  1 00:00:00 2024\nSubject: one\n\nx\n\nFrom c@d Mon Jan  1 00:00:00 2024\n"
         "Subject: two\n\n>From here\n",
         0,
         "From a@b Mon Jan  1 00:00:00 2024\nSubject: one\n\nx\nFrom c@d Mon Jan  1 00:00:00 2024\nSubject: two\n\n"
         "From here\n",
         ""},
        {"MessageFieldWithControls",
         {"message"},
         "Subject: =?utf-8?q?a=0Db?=\n\nbody\n",
         1,
         "Subject: a\\x0Db\n\nbody\n",
         "wrenfold-mime: -: byte 0: control character U+000D written as \\x0D\n"},
    };
    TempDir dir;
    for (const TCase& c : kCases) Expect(c, dir.Path());
}

// Each FILE on its own: names before each one's output.
TEST(MimeToolMessage, SeveralFiles) {
    TempDir dir;
    WriteFile(dir.Join("a.eml"), "Subject: a\n\none\n");
    WriteFile(dir.Join("b.eml"), "Subject: b\n\ntwo");
    Expect({"Parts",
            {"parts", "a.eml", "b.eml"},
            "",
            0,
            "a.eml: 1 text/plain - 7bit - 4 -\nb.eml: 1 text/plain - 7bit - 3 -\n",
            ""},
           dir.Path());
    Expect({"Message",
            {"message", "a.eml", "b.eml"},
            "",
            0,
            "==> a.eml <==\nSubject: a\n\none\n\n==> b.eml <==\nSubject: b\n\ntwo\n",
            ""},
           dir.Path());
}

// Every file under `root` but those under `skip`, with its contents.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root, const std::filesystem::path& skip) {
    std::map<std::string, std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::end(it); ++it) {
        if (it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string name = it->path().lexically_relative(root).generic_string();
        files[name] = it->is_regular_file() ? ReadFile(it->path().string()) : "<folder>";
    }
    return files;
}

// An attachment of each name, as RFC 2231 carries any bytes.
std::string MessageWithNames(const std::vector<std::string>& names) {
    std::string message = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string encoded;
        for (const char c : names[i]) {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
            encoded += escape;
        }
        message +=
            "--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename*=UTF-8''" +
            encoded + "\r\n\r\ncontent " + std::to_string(i) + "\r\n";
    }
    return message + "--b--\r\n";
}

TEST(MimeToolExtract, HostileNamesStayInTheFolder) {
    TempDir root;
    const std::filesystem::path scratch = std::filesystem::path(root.Path()) / "scratch";
    std::filesystem::create_directories(scratch);
    WriteFile((scratch / "report.pdf").string(), "there before");
    WriteFile(root.Join("outside.txt"), "outside");
    const std::string absolute = root.Join("escape-3.txt");
    const struct {
        std::string Name;
        std::string Written;  // the file in scratch
    } kNames[] = {
        {"../escape-1.txt", "escape-1.txt"},
        {"..\\escape-2.txt", "escape-2.txt"},
        {absolute, "escape-3.txt"},
        {"C:\\escape-4.txt", "escape-4.txt"},
        {"scratch/../../outside.txt", "outside.txt"},
        {"\\\\server\\share\\escape-6.txt", "escape-6.txt"},
        {"C:escape-7.txt", "C_escape-7.txt"},
        {"a:stream.txt", "a_stream.txt"},
        {"con", "_con"},
        {"CON.txt", "_CON.txt"},
        {"nul", "_nul"},
        {"aux.log", "_aux.log"},
        {"lpt1", "_lpt1"},
        {"Com9.tar.gz", "_Com9.tar.gz"},
        {"conx.txt", "conx.txt"},
        {"a\x01"
         "b\x1B[31m.txt",
         "a_b_[31m.txt"},
        {"new\nline.txt", "new_line.txt"},
        {"", "part-18.bin"},
        {".", "part-19.bin"},
        {"..", "part-20.bin"},
        {" .hidden ", "hidden"},
        {"trailing. . ", "trailing"},
        {"a<b>c|d?e*f\".txt", "a_b_c_d_e_f_.txt"},
        {"invoice\xE2\x80\xAE"
         "fdp.exe",
         "invoice_fdp.exe"},
        {std::string(300, 'x') + ".txt", std::string(196, 'x') + ".txt"},
        {"report.pdf", "report-1.pdf"},
        {"report.pdf", "report-2.pdf"},
        {"dir/", "part-28.bin"},
    };
    std::vector<std::string> names;
    std::string expectedOut;
    for (const auto& n : kNames) {
        names.push_back(n.Name);
        expectedOut += "scratch/" + n.Written + "\n";
    }
    WriteFile(root.Join("hostile.eml"), MessageWithNames(names));
    const auto before = Snapshot(root.Path(), scratch);
    const ToolResult result = RunTool("wrenfold-mime", {"extract", "-o", "scratch", "hostile.eml"}, "", root.Path());
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, expectedOut);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(Snapshot(root.Path(), scratch), before) << "something outside the folder changed";
    EXPECT_FALSE(std::filesystem::exists("C:\\escape-4.txt"));
    // Each name a file of its own, right in the folder, with its content.
    std::map<std::string, std::string> expected = {{"report.pdf", "there before"}};
    for (std::size_t i = 0; i < std::size(kNames); ++i) expected[kNames[i].Written] = "content " + std::to_string(i);
    EXPECT_EQ(Snapshot(scratch, {}), expected);
}

// The folder is made when it is missing; a second extraction writes new
// names beside the first one's files.
TEST(MimeToolExtract, NeverOverAFileThatIsThere) {
    TempDir root;
    WriteFile(root.Join("m.eml"), MessageWithNames({"a.txt", "b"}));
    for (const char* out : {"out/a.txt\nout/b\n", "out/a-1.txt\nout/b-1\n"}) {
        const ToolResult result = RunTool("wrenfold-mime", {"extract", "-o", "out", "m.eml"}, "", root.Path());
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Out, out);
    }
    EXPECT_EQ(ReadFile(root.Join("out/a.txt")), "content 0");
    EXPECT_EQ(ReadFile(root.Join("out/a-1.txt")), "content 0");
    const ToolResult missing = RunTool("wrenfold-mime", {"extract", "-o", "no/such/folder", "m.eml"}, "", root.Path());
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("no/such/folder: cannot make the folder"), std::string::npos) << missing.Err;
}

}  // namespace
}  // namespace wrenfold
