// The message reader: the MIME tree of small messages as literal event
// logs (multiparts, boundaries that begin one another, a final boundary
// missing, CRLF and LF, messages inside parts, broken headers), IMAP part
// numbers as RFC 3501 numbers its example, messages of CPython's tests
// against what Python's email package reads in them, mboxes, and the
// limits that keep memory bounded.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "alloc_probe.h"
#include "message_test_support.h"
#include "mime/message/charsets.h"
#include "mime/message/reader.h"
#include "test_support.h"

namespace wrenfold::mime {
namespace {

using testing_support::EventLines;
using testing_support::EventLog;
using testing_support::FixturesDir;
using testing_support::Hex;
using testing_support::ReadFile;

struct TLogCase {
    const char* Name;
    std::string Input;
    std::string Log;
};

void ExpectLogs(const std::vector<TLogCase>& cases, const TReaderOptions& options = {},
                TBodyWanted wanted = TBodyWanted::Bytes) {
    for (const TLogCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + ", input " + Hex(c.Input));
        EXPECT_EQ(EventLog(c.Input, options, wanted), c.Log);
    }
}

const std::vector<TLogCase>& MultipartCases() {
    static const std::vector<TLogCase> kCases = {
        {"PreambleEpilogueLf",
         "Content-Type: multipart/mixed; boundary=b\n\npre\n--b\n\none\n\n--b\nContent-Type: text/html\n\ntwo\n"
         "--b--\nepi\n",
         "message 1 @0\nfield HEADER Content-Type: multipart/mixed; boundary=b\npart TEXT multipart/mixed\n"
         "preamble TEXT pre\npart 1 text/plain\nbody 1 one\\x0A\nend 1 @56 size=4\nfield 2 Content-Type: text/html\n"
         "part 2 text/html\nbody 2 two\nend 2 @89 size=3\nepilogue TEXT epi\\x0A\nend TEXT @100 parts=2\n"
         "message end @100\n"},
        {"Crlf", "Content-Type: multipart/mixed; boundary=b\r\n\r\npre\r\n--b\r\n\r\none\r\n--b--\r\nepi\r\n",
         "message 1 @0\nfield HEADER Content-Type: multipart/mixed; boundary=b\npart TEXT multipart/mixed\n"
         "preamble TEXT pre\npart 1 text/plain\nbody 1 one\nend 1 @60 size=3\nepilogue TEXT epi\\x0D\\x0A\n"
         "end TEXT @74 parts=1\nmessage end @74\n"},
        // The last line break belongs to the boundary that never came.
        {"FinalBoundaryMissing", "Content-Type: multipart/mixed; boundary=b\n\n--b\n\none\n--b\n\ntwo\n",
         "message 1 @0\nfield HEADER Content-Type: multipart/mixed; boundary=b\npart TEXT multipart/mixed\n"
         "part 1 text/plain\nbody 1 one\nend 1 @51 size=3\npart 2 text/plain\nbody 2 two\nend 2 @60 size=3\n"
         "fault @60 TEXT: a multipart that ends without its closing boundary\nend TEXT @60 parts=2\n"
         "message end @60\n"},
        // "--abcd" is no boundary of "abc"; "--ab" ends the inner multipart.
        {"BoundariesThatBeginOneAnother",
         "Content-Type: multipart/mixed; boundary=ab\n\n--ab\nContent-Type: multipart/alternative; boundary=abc\n\n"
         "--abc\n\ninner\n--abcd\n--abc\n\nsecond\n--ab\n\nouter two\n--ab--\n",
         "message 1 @0\nfield HEADER Content-Type: multipart/mixed; boundary=ab\npart TEXT multipart/mixed\n"
         "field 1 Content-Type: multipart/alternative; boundary=abc\npart 1 multipart/alternative\n"
         "part 1.1 text/plain\nbody 1.1 inner\\x0A--abcd\nend 1.1 @119 size=12\npart 1.2 text/plain\n"
         "body 1.2 second\nend 1.2 @133 size=6\nfault @133 1: a multipart that ends without its closing boundary\n"
         "end 1 @133 parts=2\npart 2 text/plain\nbody 2 outer two\nend 2 @149 size=9\nend TEXT @157 parts=2\n"
         "message end @157\n"},
        // White space may follow a boundary; anything else makes it none.
        {"PaddingAfterBoundaries", "Content-Type: multipart/mixed; boundary=b\n\n--b \t\n\none\n--b--x\n--b-- \n",
         "message 1 @0\nfield HEADER Content-Type: multipart/mixed; boundary=b\npart TEXT multipart/mixed\n"
         "part 1 text/plain\nbody 1 one\\x0A--b--x\nend 1 @60 size=10\nend TEXT @68 parts=1\nmessage end @68\n"},
        {"MessagesInParts",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: message/rfc822\n\nSubject: inner\n"
         "Content-Type: multipart/alternative; boundary=c\n\n--c\n\nx\n--c--\n--b\nContent-Type: message/rfc822\n\n"
         "Subject: two\n\nbody\n--b--\n",
         "message 1 @0\nfield HEADER Content-Type: multipart/mixed; boundary=b\npart TEXT multipart/mixed\n"
         "field 1 Content-Type: message/rfc822\npart 1 message/rfc822\nfield 1.HEADER Subject: inner\n"
         "field 1.HEADER Content-Type: multipart/alternative; boundary=c\npart 1.TEXT multipart/alternative\n"
         "part 1.1 text/plain\nbody 1.1 x\nend 1.1 @147 size=1\nend 1.TEXT @154 parts=1\nend 1 @154\n"
         "field 2 Content-Type: message/rfc822\npart 2 message/rfc822\nfield 2.HEADER Subject: two\n"
         "part 2.1 text/plain\nbody 2.1 body\nend 2.1 @206 size=4\nend 2 @206\nend TEXT @213 parts=2\n"
         "message end @213\n"},
        {"DigestPartsAreMessages", "Content-Type: multipart/digest; boundary=d\n\n--d\n\nSubject: s\n\nhi\n--d--\n",
         "message 1 @0\nfield HEADER Content-Type: multipart/digest; boundary=d\npart TEXT multipart/digest\n"
         "part 1 message/rfc822\nfield 1.HEADER Subject: s\npart 1.1 text/plain\nbody 1.1 hi\nend 1.1 @63 size=2\n"
         "end 1 @63\nend TEXT @70 parts=1\nmessage end @70\n"},
        {"NoBoundaryParameter", "Content-Type: multipart/mixed\n\n--b\n\none\n--b--\n",
         "message 1 @0\nfield HEADER Content-Type: multipart/mixed\n"
         "fault @0 HEADER: a multipart without a boundary: its body is read as one part\npart 1 multipart/mixed\n"
         "body 1 --b\\x0A\\x0Aone\\x0A--b--\\x0A\nend 1 @46 size=15\nmessage end @46\n"},
        {"NoBoundaryLine", "Content-Type: multipart/mixed; boundary=b\n\nno parts\n",
         "message 1 @0\nfield HEADER Content-Type: multipart/mixed; boundary=b\npart TEXT multipart/mixed\n"
         "preamble TEXT no parts\\x0A\nfault @52 TEXT: a multipart without any part: no boundary line was found\n"
         "end TEXT @52 parts=0\nmessage end @52\n"},
        {"TwoBoundaryLinesInARow", "Content-Type: multipart/mixed; boundary=b\n\n--b\n--b\n\none\n--b--\n",
         "message 1 @0\nfield HEADER Content-Type: multipart/mixed; boundary=b\npart TEXT multipart/mixed\n"
         "fault @47 1: a boundary line again right after one: the empty part between them is passed over\n"
         "part 1 text/plain\nbody 1 one\nend 1 @55 size=3\nend TEXT @62 parts=1\nmessage end @62\n"},
    };
    return kCases;
}

TEST(MessageReader, MultipartsAndTheirBoundaries) { ExpectLogs(MultipartCases()); }

const std::vector<TLogCase>& HeaderCases() {
    static const std::vector<TLogCase> kCases = {
        // A line that is no field begins the body, as Python and GMime read it.
        {"NoEmptyLine", "Subject: x\nnot a field\nX: y\n\nbody",
         "message 1 @0\nfield HEADER Subject: x\n"
         "fault @11 HEADER: the header ends without an empty line: this line begins the body\npart 1 text/plain\n"
         "body 1 not a field\\x0AX: y\\x0A\\x0Abody\nend 1 @33 size=22\nmessage end @33\n"},
        // RFC 5322 section 4.5: white space before the colon; folding.
        {"ObsoleteSyntax", "Subject : spaced\n\tfolded: yes\nX-Y:z\n\n",
         "message 1 @0\nfield HEADER Subject: spaced\\x09folded: yes\nfield HEADER X-Y: z\npart 1 text/plain\n"
         "end 1 @37 size=0\nmessage end @37\n"},
        {"FoldedFirstLine", " folded first\nSubject: s\n\n",
         "message 1 @0\nfault @0 HEADER: a folded line with no field before it, passed over\n"
         "field HEADER Subject: s\npart 1 text/plain\nend 1 @26 size=0\nmessage end @26\n"},
        {"EnvelopeLine",
         "From someone@example.org Mon Jan  1 00:00:00 2024\nSubject: s\nFrom misplaced line\nX: 1\n\nb\n",
         "message 1 @0\nfield HEADER Subject: s\nfault @61 HEADER: a \"From \" line inside the header, passed over\n"
         "field HEADER X: 1\npart 1 text/plain\nbody 1 b\\x0A\nend 1 @89 size=2\nmessage end @89\n"},
        // Only CRLF and LF end lines.
        {"LoneCr", "Subject: a\rb\n\nx\ry\r\n",
         "message 1 @0\nfield HEADER Subject: a\\x0Db\npart 1 text/plain\nbody 1 x\\x0Dy\\x0D\\x0A\nend 1 @19 size=5\n"
         "message end @19\n"},
        {"Empty", "", "message 1 @0\npart 1 text/plain\nend 1 @0 size=0\nmessage end @0\n"},
        {"SecondContentType", "Content-Type: text/html\nContent-Type: image/png\n\nx",
         "message 1 @0\nfield HEADER Content-Type: text/html\n"
         "fault @38 HEADER: a second Content-Type field, passed over\nfield HEADER Content-Type: image/png\n"
         "part 1 text/html\nbody 1 x\nend 1 @50 size=1\nmessage end @50\n"},
        {"TypeWithoutSubtype", "Content-Type: text; charset=us-ascii\n\nx",
         "message 1 @0\nfault @14 HEADER: no type/subtype\nfield HEADER Content-Type: text; charset=us-ascii\n"
         "fault @0 HEADER: Content-Type without a type/subtype: read as text/plain\n"
         "part 1 text/plain charset=us-ascii\nbody 1 x\nend 1 @39 size=1\nmessage end @39\n"},
    };
    return kCases;
}

TEST(MessageReader, HeaderBlocks) { ExpectLogs(HeaderCases()); }

const std::vector<TLogCase>& TransferCases() {
    static const std::vector<TLogCase> kCases = {
        {"QuotedPrintable", "Content-Transfer-Encoding: quoted-printable\n\nab=3D=\nc=ZZ d  \n",
         "message 1 @0\nfield HEADER Content-Transfer-Encoding: quoted-printable\n"
         "part 1 text/plain encoding=quoted-printable\n"
         "fault @53 1: \"=\" begins neither an escape of two hexadecimal digits nor a soft line break\n"
         "body 1 ab=c=ZZ d\\x0A\nend 1 @61 size=10\nmessage end @61\n"},
        // A character that does not belong is passed over; a quantum the end
        // cuts short is decoded as far as it goes, and reported.
        {"Base64", "Content-Transfer-Encoding: BASE64\n\nZm9v\nYm*Fy\r\nYg\n",
         "message 1 @0\nfield HEADER Content-Transfer-Encoding: BASE64\npart 1 text/plain encoding=base64\n"
         "fault @42 1: byte 0x2A is not a base64 character\nbody 1 foobar\n"
         "fault @47 1: the input ends inside a quantum: decoded as far as it goes\nbody 1 b\nend 1 @50 size=7\n"
         "message end @50\n"},
        {"Unknown", "Content-Transfer-Encoding: x-uuencode\n\nbegin 644 f\n",
         "message 1 @0\nfield HEADER Content-Transfer-Encoding: x-uuencode\n"
         "fault @0 HEADER: unknown transfer encoding 'x-uuencode': the body is given as it stands\n"
         "part 1 text/plain encoding=x-uuencode\nbody 1 begin 644 f\\x0A\nend 1 @51 size=12\nmessage end @51\n"},
    };
    return kCases;
}

TEST(MessageReader, TransferEncodings) { ExpectLogs(TransferCases()); }

const std::vector<TLogCase>& TextCases() {
    static const std::vector<TLogCase> kCases = {
        {"Latin2", "Content-Type: text/plain; charset=ISO-8859-2\n\n\xB1 ok\n",
         "message 1 @0\nfield HEADER Content-Type: text/plain; charset=ISO-8859-2\n"
         "part 1 text/plain charset=iso-8859-2\nbody 1 \\xC4\\x85 ok\\x0A\nend 1 @51 size=5\nmessage end @51\n"},
        // What the charset cannot read is U+FFFD, at its place.
        {"NotUtf8", "Content-Type: text/plain; charset=utf-8\n\nok \xFF ok\n",
         "message 1 @0\nfield HEADER Content-Type: text/plain; charset=utf-8\npart 1 text/plain charset=utf-8\n"
         "fault @44 1: byte that begins no sequence [body 3]\nbody 1 ok \\xEF\\xBF\\xBD ok\\x0A\n"
         "end 1 @49 size=8\nmessage end @49\n"},
        // In an encoded body, at the start of its encoded line.
        {"NotUtf8InBase64",
         "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\nb2sK\n/w==\n",
         "message 1 @0\nfield HEADER Content-Type: text/plain; charset=utf-8\n"
         "field HEADER Content-Transfer-Encoding: base64\npart 1 text/plain charset=utf-8 encoding=base64\n"
         "body 1 ok\\x0A\nfault @80 1: byte that begins no sequence [body 3]\nbody 1 \\xEF\\xBF\\xBD\n"
         "end 1 @85 size=4\nmessage end @85\n"},
        // A character's bytes split across two encoded lines.
        {"Utf16AcrossLines",
         "Content-Type: text/plain; charset=utf-16le\nContent-Transfer-Encoding: base64\n\nYQBi\nAGMA\n",
         "message 1 @0\nfield HEADER Content-Type: text/plain; charset=utf-16le\n"
         "field HEADER Content-Transfer-Encoding: base64\npart 1 text/plain charset=utf-16le encoding=base64\n"
         "body 1 abc\nend 1 @88 size=6\nmessage end @88\n"},
        // No charset: UTF-8 while it is UTF-8, then the fallback.
        {"NoCharset", "Content-Type: text/plain\n\n\xC3\xA9 then \xB1\n",
         "message 1 @0\nfield HEADER Content-Type: text/plain\npart 1 text/plain\n"
         "fault @34 1: bytes that are not UTF-8: read as iso-8859-2 from here on [body 8]\n"
         "body 1 \\xC3\\xA9 then \\xC4\\x85\\x0A\nend 1 @36 size=10\nmessage end @36\n"},
        {"UnknownCharset", "Content-Type: text/plain; charset=x-bogus\n\n\xC3\xA9\n",
         "message 1 @0\nfield HEADER Content-Type: text/plain; charset=x-bogus\n"
         "fault @0 HEADER: unknown charset 'x-bogus': its text is read as raw bytes\n"
         "part 1 text/plain charset=x-bogus\nbody 1 \\xC3\\xA9\\x0A\n"
         "end 1 @46 size=3\nmessage end @46\n"},
    };
    return kCases;
}

TReaderOptions Latin2Fallback() {
    TReaderOptions options;
    options.Fallback = "iso-8859-2";
    return options;
}

TEST(MessageReader, TextInUtf8) { ExpectLogs(TextCases(), Latin2Fallback(), TBodyWanted::Text); }

// Labels as web browsers and mail readers resolve them.
TEST(MessageReader, CharsetLabelsAsTheWebHasThem) {
    EXPECT_EQ(MessageCharsetKey("iso-8859-1"), "windows-1252");
    EXPECT_EQ(MessageCharsetKey("ks_c_5601-1987"), "euc-kr");
    const std::string log = EventLog("Content-Type: text/plain; charset=iso-8859-1\n\n\x80\n", {}, TBodyWanted::Text);
    EXPECT_EQ(EventLines(log, "body"), "body 1 \\xE2\\x82\\xAC\\x0A\n");
    EXPECT_EQ(EventLines(log, "fault"), "");
}

const std::vector<TLogCase>& MboxCases() {
    static const std::vector<TLogCase> kCases = {
        // mboxrd's quoting is taken away; the empty line before each
        // "From " line is the mailbox's, not the message's.
        {"TwoMessages",
         "From a@b Mon Jan 1\nSubject: one\n\nhello\n>From quoted\n>>From twice\nFrom\n\nFrom c@d Tue\n"
         "Subject: two\n\nbye\n\n",
         "message 1 @0 from=a@b Mon Jan 1\nfield HEADER Subject: one\npart 1 text/plain\n"
         "body 1 hello\\x0AFrom quoted\\x0A>From twice\\x0AFrom\\x0A\nend 1 @70 size=35\nmessage end @70\n"
         "message 2 @71 from=c@d Tue\nfield HEADER Subject: two\npart 1 text/plain\nbody 1 bye\\x0A\n"
         "end 1 @102 size=4\nmessage end @102\n"},
        {"NoFromLine", "Subject: x\n\nbody\n",
         "message 1 @0\nfault @0 HEADER: the mailbox does not begin with a \"From \" line\nfield HEADER Subject: x\n"
         "part 1 text/plain\nbody 1 body\\x0A\nend 1 @17 size=5\nmessage end @17\n"},
        {"FromLineEndsAnOpenMultipart",
         "From a\nContent-Type: multipart/mixed; boundary=b\n\n--b\n\npart\n\nFrom b\n\nx\n",
         "message 1 @0 from=a\nfield HEADER Content-Type: multipart/mixed; boundary=b\npart TEXT multipart/mixed\n"
         "part 1 text/plain\nbody 1 part\\x0A\nend 1 @60 size=5\n"
         "fault @60 TEXT: a multipart that ends without its closing boundary\nend TEXT @60 parts=1\n"
         "message end @60\nmessage 2 @61 from=b\npart 1 text/plain\nbody 1 x\\x0A\nend 1 @71 size=2\n"
         "message end @71\n"},
        // Lines that begin as boundaries and "From " lines do, read among
        // the lines of a body (which come as runs where none can be one).
        {"LinesThatBeginLikeSeparators",
         "From a\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Transfer-Encoding: base64\n\n"
         "Zm9v\nFm9v\nZm9v\n--x\n>Zm9v\nZm9v\n--b\n\nFrom here on\nFromage\n-\nFrom b\n\nx\n",
         "message 1 @0 from=a\nfield HEADER Content-Type: multipart/mixed; boundary=b\npart TEXT multipart/mixed\n"
         "field 1 Content-Transfer-Encoding: base64\npart 1 text/plain encoding=base64\n"
         "fault @104 1: byte 0x2D is not a base64 character\nfault @105 1: byte 0x2D is not a base64 character\n"
         "fault @108 1: byte 0x3E is not a base64 character\nbody 1 foo\\x16oofoo\\xC5\\x99\\xBD\\xBD\\x99\\xBD\n"
         "fault @117 1: a lone base64 character at the end\nend 1 @118 size=15\npart 2 text/plain\n"
         "end 2 @124 size=0\nfault @124 TEXT: a multipart that ends without its closing boundary\n"
         "end TEXT @124 parts=2\nmessage end @124\nmessage 2 @124 from=here on\n"
         "fault @137 HEADER: the header ends without an empty line: this line begins the body\n"
         "part 1 text/plain\nbody 1 Fromage\\x0A-\\x0A\nend 1 @147 size=10\nmessage end @147\n"
         "message 3 @147 from=b\npart 1 text/plain\nbody 1 x\\x0A\nend 1 @157 size=2\nmessage end @157\n"},
        {"Empty", "", ""},
    };
    return kCases;
}

TReaderOptions MboxOptions() {
    TReaderOptions options;
    options.Mbox = true;
    return options;
}

TEST(MessageReader, Mboxes) { ExpectLogs(MboxCases(), MboxOptions()); }

// RFC 3501 section 6.4.5's example of part numbers, as a message.
TEST(MessageReader, ImapPartNumbers) {
    const std::string inner2 =
        "Content-Type: multipart/mixed; boundary=m2\n\n--m2\n\nplain\n--m2\n"
        "Content-Type: multipart/alternative; boundary=alt\n\n--alt\n\nplain\n--alt\n"
        "Content-Type: text/richtext\n\nrich\n--alt--\n--m2--\n";
    const std::string input =
        "Subject: parts\nContent-Type: multipart/mixed; boundary=top\n\n--top\n\none\n--top\n"
        "Content-Type: application/octet-stream\n\ntwo\n--top\nContent-Type: message/rfc822\n\n"
        "Subject: three\nContent-Type: multipart/mixed; boundary=m3\n\n--m3\n\nplain\n--m3\n"
        "Content-Type: application/octet-stream\n\nbytes\n--m3--\n--top\n"
        "Content-Type: multipart/mixed; boundary=m4\n\n--m4\nContent-Type: image/gif\n\nGIF\n--m4\n"
        "Content-Type: message/rfc822\n\n" +
        inner2 + "--m4--\n--top--\n";
    const std::string log = EventLog(input);
    EXPECT_EQ(EventLines(log, "part"),
              "part TEXT multipart/mixed\npart 1 text/plain\npart 2 application/octet-stream\n"
              "part 3 message/rfc822\npart 3.TEXT multipart/mixed\npart 3.1 text/plain\n"
              "part 3.2 application/octet-stream\npart 4 multipart/mixed\npart 4.1 image/gif\n"
              "part 4.2 message/rfc822\npart 4.2.TEXT multipart/mixed\npart 4.2.1 text/plain\n"
              "part 4.2.2 multipart/alternative\npart 4.2.2.1 text/plain\npart 4.2.2.2 text/richtext\n");
    EXPECT_EQ(EventLines(log, "fault"), "");
}

// The tree of a reading, a line a part in the order of their headers:
// number, type, and for a leaf its decoded bytes' size and zlib.crc32.
class TTree : public TMessageEvents {
public:
    TBodyWanted HeaderEnd(const TEntity& e) override {
        Open_.push_back(Lines_.size());
        Lines_.push_back(e.Number + " " + e.Type);
        Crc_ = 0;
        Size_ = 0;
        return TBodyWanted::Bytes;
    }
    void Body(const TEntity&, std::span<const std::uint8_t> data) override {
        Crc_ = testing_support::Crc32(Crc_, {reinterpret_cast<const char*>(data.data()), data.size()});
        Size_ += data.size();
    }
    void EntityEnd(const TEntity& e) override {
        char sums[40] = "";
        if (e.Kind == TEntityKind::Leaf) std::snprintf(sums, sizeof sums, " %zu %08x", Size_, Crc_);
        Lines_[Open_.back()] += sums;
        Open_.pop_back();
    }
    void Fault(const TMessageFault& fault) override { Faults += fault.Message + "\n"; }

    std::string Text() const {
        std::string out;
        for (const std::string& line : Lines_) out += line + "\n";
        return out;
    }
    std::string Faults;

private:
    std::vector<std::string> Lines_;
    std::vector<std::size_t> Open_;
    std::uint32_t Crc_ = 0;
    std::size_t Size_ = 0;
};

std::string Fixture(const std::string& name) { return ReadFile(FixturesDir() + "/python-email/" + name); }

TEST(MessageReader, ReadsCPythonTestMessagesAsPythonDoes) {
    struct TCase {
        const char* File;
        std::string Tree;
    };
    const TCase kCases[] = {
        {"msg_02.txt",
         "TEXT multipart/mixed\n1 text/plain 405 22b30951\n2 text/plain 192 467eecb5\n3 multipart/digest\n"
         "3.1 message/rfc822\n3.1.1 text/plain 8 600100b4\n3.2 message/rfc822\n3.2.1 text/plain 8 600100b4\n"
         "3.3 message/rfc822\n3.3.1 text/plain 8 600100b4\n3.4 message/rfc822\n3.4.1 text/plain 8 600100b4\n"
         "3.5 message/rfc822\n3.5.1 text/plain 10 db4a18d6\n4 text/plain 118 79d8c58a\n"},
        {"msg_07.txt", "TEXT multipart/mixed\n1 text/plain 36 c9d42c05\n2 image/gif 3512 a3a0dd7e\n"},
        {"msg_13.txt",
         "TEXT multipart/mixed\n1 text/plain 18 448cf3a7\n2 multipart/mixed\n2.1 text/plain 36 c9d42c05\n"
         "2.2 image/gif 3512 a3a0dd7e\n"},
        // Python takes the delivery status's groups of fields for messages;
        // it is one leaf here, as IMAP numbers it: its bytes as they stand
        // between its header and the next boundary (cut out by Python).
        {"msg_16.txt",
         "TEXT multipart/report\n1 text/plain 438 08a1fe8d\n2 message/delivery-status 265 7cd9e60e\n"
         "3 message/rfc822\n3.1 text/plain 199 d7582f0d\n"},
    };
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.File);
        TTree tree;
        TMessageReader reader(tree);
        reader.Feed(Fixture(c.File));
        reader.Finish();
        EXPECT_EQ(tree.Text(), c.Tree);
        EXPECT_EQ(tree.Faults, "");
    }
}

// Pieces of any size, a byte each to one piece, give the same events:
// nothing the reader decides depends on where a piece ends.
TEST(MessageReader, PiecesOfEverySizeReadAlike) {
    struct TSet {
        const std::vector<TLogCase>* Cases;
        TReaderOptions Options;
        TBodyWanted Wanted;
    };
    const TSet kSets[] = {
        {&MultipartCases(), {}, TBodyWanted::Bytes},       {&HeaderCases(), {}, TBodyWanted::Bytes},
        {&TransferCases(), {}, TBodyWanted::Text},         {&TextCases(), Latin2Fallback(), TBodyWanted::Text},
        {&MboxCases(), MboxOptions(), TBodyWanted::Bytes},
    };
    for (const TSet& set : kSets) {
        for (const TLogCase& c : *set.Cases) {
            const std::string whole = EventLog(c.Input, set.Options, set.Wanted);
            for (std::size_t piece = 1; piece < c.Input.size(); ++piece) {
                ASSERT_EQ(EventLog(c.Input, set.Options, set.Wanted, piece), whole)
                    << c.Name << " in pieces of " << piece << ", input " << Hex(c.Input);
            }
        }
    }
    for (const char* file : {"msg_02.txt", "msg_07.txt", "msg_13.txt", "msg_16.txt"}) {
        const std::string input = Fixture(file);
        const std::string whole = EventLog(input, {}, TBodyWanted::Text);
        for (const std::size_t piece : {1, 2, 3, 5, 7, 13, 64, 77, 1000, 4095}) {
            ASSERT_EQ(EventLog(input, {}, TBodyWanted::Text, piece), whole) << file << " in pieces of " << piece;
        }
    }
}

TEST(MessageReader, NestingDeeperThanTheLimitIsAFault) {
    TReaderOptions options;
    options.MaxDepth = 2;
    const std::string input =
        "Content-Type: multipart/mixed; boundary=a\n\n--a\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: multipart/mixed; boundary=c\n\n--c\n\ndeep\n--c--\n--b--\n--a--\n";
    EXPECT_EQ(EventLog(input, options),
              "message 1 @0\nfield HEADER Content-Type: multipart/mixed; boundary=a\npart TEXT multipart/mixed\n"
              "field 1 Content-Type: multipart/mixed; boundary=b\npart 1 multipart/mixed\n"
              "field 1.1 Content-Type: multipart/mixed; boundary=c\n"
              "fault @94 1.1: nested more than 2 deep: the body is read as one part\npart 1.1 multipart/mixed\n"
              "body 1.1 --c\\x0A\\x0Adeep\\x0A--c--\nend 1.1 @152 size=15\nend 1 @159 parts=1\n"
              "end TEXT @165 parts=1\nmessage end @165\n");
    // With the default limit, 150 multiparts inside one another: one fault,
    // and no recursion to run out of stack.
    std::string deep;
    for (int i = 0; i < 150; ++i)
        deep +=
            "--b" + std::to_string(i) + "\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i + 1) + "\n\n";
    const std::string log = EventLog("Content-Type: multipart/mixed; boundary=b0\n\n" + deep + "--b150\n\nx\n");
    const std::string faults = EventLines(log, "fault");
    EXPECT_NE(faults.find("nested more than 100 deep"), std::string::npos) << faults;
    EXPECT_EQ(faults.find("nested more than 100 deep"), faults.rfind("nested more than 100 deep"));
}

TEST(MessageReader, FieldLongerThanTheLimitIsCut) {
    TReaderOptions options;
    options.MaxFieldBytes = 32;
    const std::string input = "Subject: " + std::string(60, 'x') + "\n folded " + std::string(5000, 'y') + "\nX: 1\n\n";
    EXPECT_EQ(EventLog(input, options),
              "message 1 @0\nfault @0 HEADER: a header field longer than 32 bytes: the rest of it is left out\n"
              "field HEADER Subject: " +
                  std::string(23, 'x') +
                  "\nfield HEADER X: 1\npart 1 text/plain\n"
                  "end 1 @5085 size=0\nmessage end @5085\n");
}

// A line too long to be a boundary is body, however it begins.
TEST(MessageReader, LongLinesAreNeverHeld) {
    const std::string line = "--b" + std::string(3 * TMessageReader::kMaxWholeLine, '-');
    const std::string log = EventLog("Content-Type: multipart/mixed; boundary=b\n\n--b\n\n" + line + "\n--b--\n");
    EXPECT_EQ(EventLines(log, "body"), "body 1 " + line + "\n");
    EXPECT_EQ(EventLines(log, "fault"), "");
}

}  // namespace
}  // namespace wrenfold::mime