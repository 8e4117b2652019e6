// The bulk path's own loops for the standard UTF-8 and UTF-16LE against the
// standard objects, which define the result: the same bytes, failures and
// offsets on generated text with malformed sequences in it, fed in pieces
// of several sizes into little and much room, in every instruction set the
// processor has.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "alloc_probe.h"
#include "charset/bulk.h"
#include "cpu/instruction_sets.h"
#include "charset/standard.h"
#include "charset/standard/codec.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Bytes;
using testing_support::Hex;
using testing_support::Repeat;

// The objects, a code point at a time as the bulk path's loop of objects
// drives them (ReadPoint, CanEncodePoint, WritePoint), every failure as
// "[OFFSET:TEXT]" in the output where it happened.
std::string ViaObjects(const std::string& from, const std::string& to, const std::string& input, bool charRefs) {
    // Produces the reference result. The output is one string in which converted bytes and failure
    // markers stand in the order they arose, so that a single comparison with ViaBulk covers
    // bytes, offsets and messages.
    std::unique_ptr<TCharReader> readerObject = NewStandardReader(from);
    std::unique_ptr<TCharWriter> writerObject = NewStandardWriter(to);
    // ReadPoint, CanEncodePoint and WritePoint are called on the standard classes, so the casts
    // rely on the two factories returning objects of these classes.
    auto& reader = static_cast<standard::TStandardReader&>(*readerObject);
    auto& writer = static_cast<standard::TStandardWriter&>(*writerObject);
    writer.SetUseCharRefs(charRefs);
    auto* in = testing_support::NewStreamOf(input);
    reader.AttachStream(in, true);
    // On the stack, and attached with false so that the writer does not take it over.
    TMemoryStream out;
    writer.AttachStream(&out, false);
    std::string result;
    // Moves what has been written so far into the result and empties the stream. It has to run
    // before a marker is appended, or the marker would stand in front of output that came before
    // the failure.
    auto drain = [&]() {
        result.append(out.Data().begin(), out.Data().end());
        out.SetSize(0);
    };
    while (!reader.AtEnd()) {
        // Taken before the read, because the position has moved on by the time a failure is known.
        // Markers give this offset, the start of the offending sequence.
        const std::int32_t before = in->Position();
        try {
            const char32_t cp = reader.ReadPoint();
            // With references on, the point goes to WritePoint even if the target lacks it, and
            // comes out as a reference instead of a failure.
            if (!charRefs && !writer.CanEncodePoint(cp)) {
                TConversionFailure failure;
                failure.Kind = TConversionFailure::TKind::Unencodable;
                failure.Unit = cp;
                drain();
                result += "[" + std::to_string(before) + ":" + FailureText(failure, from) + "]";
                continue;
            }
            writer.WritePoint(cp);
        } catch (const EMalformed& e) {
            // The loop then goes on with the next ReadPoint, so it ends only because a failed read
            // moves the position forward.
            drain();
            result += "[" + std::to_string(before) + ":" +
                      FailureText(
                          [&] {
                              TConversionFailure f;
                              f.Message = e.Message();
                              // The first byte of the malformed sequence, looked up in the input
                              // by the offset noted before the read.
                              f.Byte = static_cast<std::uint8_t>(input[static_cast<std::size_t>(before)]);
                              return f;
                          }(),
                          from) +
                      "]";
        }
    }
    // Brings out what a writer may still be holding back at the end of the text; the drain after
    // it collects those bytes.
    writer.Flush();
    drain();
    // The stream is declared after the writer and so is destroyed before it. Detaching keeps the
    // writer from ending its life with a pointer to a dead stream.
    writer.AttachStream(nullptr, false);
    return result;
}

std::string ViaBulk(const std::string& from, const std::string& to, const std::string& input, bool charRefs,
                    std::size_t piece, std::size_t room) {
    // Gives the same kind of string as ViaObjects, but hands the input over in pieces of the given
    // size and takes the output in a buffer of the given room.
    std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create(from, to, TCharsetFamily::Standard);
    converter->SetUseCharRefs(charRefs);
    std::string out;
    std::vector<std::uint8_t> buffer(room);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    std::size_t at = 0;
    bool last = false;
    // The last flag is computed inside the loop, so an empty input still gets one round with an
    // empty piece and last set.
    while (!last) {
        const std::size_t n = std::min(piece, input.size() - at);
        // True for the piece that reaches the end of the input. Only then may the converter treat
        // a sequence that is cut off as malformed instead of waiting for the rest.
        last = at + n == input.size();
        std::span<const std::uint8_t> rest(bytes + at, n);
        at += n;
        // The limit keeps a converter that makes no progress from hanging the test; it is counted
        // anew for each piece.
        for (int guard = 0; guard < 100000; ++guard) {
            const TBulkStep step = converter->Convert(rest, buffer, last);
            // What was produced is taken before the status is looked at, since a step that fails
            // may have converted text ahead of the failure.
            out.append(reinterpret_cast<const char*>(buffer.data()), step.Produced);
            rest = rest.subspan(step.Consumed);
            if (step.Status == TBulkStatus::Failed) {
                // To match ViaObjects the offset has to count from the start of the whole input
                // and not from the current piece.
                out += "[" + std::to_string(converter->Failure().Offset) + ":" +
                       FailureText(converter->Failure(), from) + "]";
                // A failure does not end the conversion. The consumed bytes are already cut off,
                // so the next call carries on behind them; any status other than Failed and Done
                // also leads to another call.
                continue;
            }
            if (step.Status == TBulkStatus::Done) break;
        }
    }
    // Flush fills the buffer and returns the number of bytes. As an argument it is evaluated
    // before append starts to copy, so the buffer already holds them.
    out.append(reinterpret_cast<const char*>(buffer.data()), converter->Flush(buffer));
    return out;
}

std::string GeneratedUtf8(std::uint32_t seed) {
    // Well-formed sequences mixed with cut, overlong, surrogate and out-of-range ones. Neighbours
    // can combine: C3 followed by the piece 80 is a well-formed pair, while C3 before "z" is a
    // failure.
    const std::string pieces[] = {"plain ascii text, ",
                                  "\xC3\xA9",
                                  "\xE2\x82\xAC",
                                  "\xF0\x9F\x98\x8A",
                                  "\xE6\x97\xA5",
                                  "\xC3",
                                  "\xE2\x82",
                                  "\xF0\x9F\x98",
                                  "\xC0\xAF",
                                  "\xED\xA0\x80",
                                  "\xF4\x90\x80\x80",
                                  "\xFF",
                                  "\x80",
                                  std::string(1, '\0'),
                                  "z",
                                  "\xF4\x8F\xBF\xBF",
                                  "\xEF\xBF\xBF"};
    std::string out;
    for (int i = 0; i < 3000; ++i) {
        // A linear congruential generator in wrapping unsigned arithmetic, so a seed gives the
        // same text on every run. The choice uses the upper half because the low bits of such a
        // generator repeat after few steps.
        seed = seed * 1103515245u + 12345u;
        out += pieces[(seed >> 16) % std::size(pieces)];
    }
    return out;
}

std::string GeneratedUtf16(std::uint32_t seed, bool oddEnd) {
    // Units are drawn one by one, so surrogate pairs form by chance and lone halves are frequent.
    // DBFF with DFFF is the highest pair, U+10FFFF.
    const char16_t units[] = {u'a', u' ', 0x00E9, 0x20AC, 0xD83D, 0xDE0A, 0xD83D, 0xDE0A, 0xDBFF, 0xDFFF, 0xFFFF, 0};
    std::string out;
    for (int i = 0; i < 6000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char16_t u = units[(seed >> 16) % std::size(units)];
        // Low byte first, as UTF-16LE and the readers under test expect.
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    // Leaves half a unit at the end, an input whose length is odd.
    if (oddEnd) out.push_back('\x3D');
    return out;
}

// Long well-formed stretches beyond ASCII (which the vector check passes
// whole), four-byte sequences among them, and a failure now and then.
std::string SparselyMalformedUtf8() {
    const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC\xD0\x96\xC3\xA9 \xCE\xA9\xE2\x82\xAC";
    std::string out;
    for (int i = 0; i < 400; ++i) {
        out += text;
        // Well-formed, unlike the three additions below. Those come at 8, 7 and 6 of the 400
        // rounds, so long clean stretches lie between them. The cut E6 97 is malformed because a
        // lead byte follows it and not a third byte.
        if (i % 7 == 3) out += "\xF0\x9F\x98\x8A";
        if (i % 53 == 11) out += "\xED\xA0\x80";
        if (i % 61 == 17) out += "\xE6\x97";
        if (i % 67 == 5) out += "\xC3z";
    }
    return out;
}

// Long stretches without surrogate halves, pairs among them, and a lone
// half now and then.
std::string SparselyMalformedUtf16() {
    const std::u16string text = u"\u65E5\u672C\u0416\u00E9 \u03A9\u20AC abc\uFFFF\u0000";
    std::u16string units;
    for (int i = 0; i < 400; ++i) {
        units += text;
        if (i % 7 == 3) units += u"\U0001F60A";
        // The halves stay alone: DC00 never follows a high half here, and D800 is followed by the
        // text of the next round, which starts with an ordinary character.
        if (i % 53 == 11) units += std::u16string(1, 0xDC00);
        if (i % 61 == 17) units += std::u16string(1, 0xD800);
    }
    std::string bytes;
    for (const char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

// The same units big-endian.
std::string Swapped(const std::string& units) {
    std::string bytes = units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

// Pairs after one unit, so that a pair straddles every even unit: where the
// bulk path cuts its input, wherever that is; a lone half at the end.
std::string PairsAfterOneUnit() {
    std::string bytes = std::string("a\0", 2);
    for (int i = 0; i < 5000; ++i) bytes += std::string("\x3D\xD8\x0A\xDE", 4);
    return bytes + std::string("\x00\xD8", 2);
}

// Four-byte sequences after one byte, and one cut short at the end.
std::string FourBytesAfterOne() {
    std::string bytes = "a";
    for (int i = 0; i < 5000; ++i) bytes += "\xF0\x9F\x98\x8A";
    return bytes + "\xF0\x9F";
}

// UTF-7 in pieces that the kernels take (direct text, "+-", runs long and
// short, ended by "-" and by other bytes) and that the reader's steps take:
// U+0000 in a run, pairs, lone halves, bits left over (clean and not, at a
// run's end and at the text's), empty runs, 8-bit bytes, "-+" after a run.
std::string GeneratedUtf7(std::uint32_t seed) {
    const std::string pieces[] = {
        "plain direct text, ",
        "+AOk-",
        "+AOkA6QDp-",
        "+AOkA6QDpAOkA6QDpAOkA6QDp-",
        "+ZeVnLIqe-",
        "+ZeVnLIqeZeVnLIqeZeVnLIqeZeVnLIqeZeVnLIqeZeVnLIqeZeVnLIqe.",
        "+BBYEQwQ6- ",
        "+BBYEQwQ6 ",
        "+-",
        "+AAA-",
        "+AAAAAAAA-",
        "+2D3eCg-",
        "+AOnYPd4KAOk-",
        "+2D0-",
        "+3go-",
        "+2D0AQQ-",
        "+AOl-",
        "+AOkA-",
        "+AOkAAA",
        "+AOkAAAB,",
        "+!",
        "+",
        "\xE9",
        std::string(1, '\0'),
        "-",
        "+AOk-+AOk-",
        "~\\!",
        "+ZeVnLIqeZeVnLIqeZeVnLIqeZeVnLIqeZeVnLIqeZeVnLIqeZeVnLIqeZeVnLIqeZeVnLIqeZeVnLIqe2D3eCgAA-"};
    std::string out;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        out += pieces[(seed >> 16) % std::size(pieces)];
    }
    return out;
}

struct Direction {
    const char* From;
    const char* To;
    // Off unless a case asks for it; then units that the target lacks appear as references and not
    // as failures.
    bool CharRefs = false;
};

std::string RandomBytes(std::uint32_t seed, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Mostly ASCII, so that the kernels take whole blocks now and then.
        const std::uint32_t r = seed >> 16;
        // One byte in four on average is arbitrary, the others lie between 20 and 7E: 0x5F values
        // counted from 0x20.
        out.push_back(static_cast<char>(r % 4 == 0 ? (r >> 4) % 256 : 0x20 + (r >> 4) % 0x5F));
    }
    return out;
}

TEST(StandardBulkLoops, AgreeWithTheObjectsInEveryForm) {
    const std::vector<std::pair<Direction, std::string>> cases = {
        {{"utf-8", "utf-16le"}, GeneratedUtf8(1)},
        {{"utf-8", "widestring"}, GeneratedUtf8(2) + "\xF0\x9F"},
        {{"utf-8", "utf-16le"}, SparselyMalformedUtf8()},
        {{"utf-16le", "utf-8"}, GeneratedUtf16(3, false)},
        {{"utf-16le", "utf-8"}, SparselyMalformedUtf16()},
        {{"widestring", "utf-8"}, GeneratedUtf16(4, true)},
        {{"us-ascii", "utf-16le"}, RandomBytes(6, 5000)},
        {{"windows-1250", "utf-16le"}, RandomBytes(7, 5000)},
        {{"iso-8859-7", "widestring"}, RandomBytes(8, 5000)},
        {{"iso-8859-8", "utf-16le"}, RandomBytes(9, 5000)},
        {{"utf-16le", "iso-8859-2"}, SparselyMalformedUtf16()},
        {{"utf-16le", "us-ascii", true}, SparselyMalformedUtf16()},
        {{"utf-16le", "iso-8859-1"}, GeneratedUtf16(10, true)},
        {{"iso-8859-2", "utf-8"}, RandomBytes(11, 5000)},
        {{"utf-8", "iso-8859-7"}, SparselyMalformedUtf8() + GeneratedUtf8(12)},
        {{"utf-8", "us-ascii", true}, SparselyMalformedUtf8()},
        {{"windows-1250", "iso-8859-2"}, RandomBytes(13, 5000)},
        {{"utf-16le", "widestring"}, GeneratedUtf16(14, true)},
        {{"utf-8", "utf-8"}, GeneratedUtf8(15) + "\xE2"},
        {{"utf-16le", "utf-7"}, SparselyMalformedUtf16()},
        {{"utf-8", "utf-7"}, GeneratedUtf8(16)},
        {{"utf-8", "utf-7"}, SparselyMalformedUtf8()},
        {{"iso-8859-7", "utf-7"}, RandomBytes(17, 5000)},
        {{"utf-16le", "utf-8"}, GeneratedUtf16(5, false) + std::string("\x3D\xD8", 2)},
        // UTF-16BE on either side, through the little-endian loops.
        {{"utf-16be", "utf-8"}, Swapped(SparselyMalformedUtf16())},
        {{"utf-16be", "utf-8"}, Swapped(GeneratedUtf16(18, false)) + std::string("\xD8\x3D\xDE", 3)},
        {{"utf-8", "utf-16be"}, SparselyMalformedUtf8()},
        {{"utf-8", "utf-16be"}, GeneratedUtf8(19) + "\xF0\x9F"},
        {{"utf-16be", "iso-8859-2"}, Swapped(SparselyMalformedUtf16())},
        {{"windows-1250", "utf-16be"}, RandomBytes(20, 5000)},
        {{"utf-16be", "utf-7"}, Swapped(SparselyMalformedUtf16())},
        {{"utf-16be", "utf-16le"}, Swapped(GeneratedUtf16(21, true))},
        {{"utf-16le", "utf-16be"}, GeneratedUtf16(22, true)},
        {{"utf-16be", "utf-8"}, Swapped(PairsAfterOneUnit())},
        // "utf-16" with a mark of either order, without one, and marks
        // later in the text, which are characters.
        {{"utf-16", "utf-8"}, "\xFF\xFE" + SparselyMalformedUtf16() + "\xFF\xFE"},
        {{"utf-16", "utf-8"}, "\xFE\xFF" + Swapped(GeneratedUtf16(38, true))},
        {{"utf-16", "utf-16le"}, Swapped(GeneratedUtf16(39, false))},
        {{"utf-16", "iso-8859-2"}, "\xFF\xFE" + GeneratedUtf16(40, true)},
        {{"utf-8", "utf-16"}, SparselyMalformedUtf8()},
        {{"utf-8", "utf-16"}, "\xFF" + GeneratedUtf8(41)},
        {{"utf-16le", "utf-16"}, GeneratedUtf16(42, true)},
        // UTF-7 read through the kernels and the reader's steps.
        {{"utf-7", "utf-16le"}, GeneratedUtf7(34)},
        {{"utf-7", "utf-8"}, GeneratedUtf7(35) + "+AOkA"},
        {{"utf-7", "utf-16be"}, GeneratedUtf7(36) + "+2D3"},
        {{"utf-7", "widestring"}, GeneratedUtf7(37) + "+"},
        {{"utf-8", "utf-16be"}, FourBytesAfterOne()},
    };
    for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
        const cpu::TScopedInstructionSet scope(set);
        for (const auto& [direction, input] : cases) {
            const std::string expected = ViaObjects(direction.From, direction.To, input, direction.CharRefs);
            ASSERT_NE(expected.find('['), std::string::npos);
            for (const std::size_t piece :
                 {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{4093}, input.size()}) {
                for (const std::size_t room : {TBulkConverter::kMinOutput, std::size_t{1} << 16}) {
                    const std::string got =
                        ViaBulk(direction.From, direction.To, input, direction.CharRefs, piece, room);
                    ASSERT_TRUE(got == expected)
                        << direction.From << " -> " << direction.To << " in " << cpu::InstructionSetName(set)
                        << ", pieces of " << piece << ", room " << room << "; input starts " << Hex(input.substr(0, 48))
                        << "\n got " << Hex(got.substr(0, 96)) << "\n expected " << Hex(expected.substr(0, 96));
                }
            }
        }
    }
}

std::size_t FirstDifference(const std::string& a, const std::string& b) {
    return static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
}

// Every row of the catalog through the bulk path, both ways, against its
// objects: random bytes and the row's own bytes for a text in many scripts
// read into UTF-8 and UTF-16LE, and generated UTF-8 (malformed pieces
// among it) and UTF-16LE written into the row, with and without char refs,
// in pieces of several sizes into little and much room.
TEST(StandardBulk, EveryRowAgreesWithItsObjects) {
    const std::string scripts =
        "Gr\xC3\xBC\xC3\x9F \xD0\x96\xD1\x83\xD0\xBA \xCE\xB1\xCE\xB2 \xD7\xA9\xD7\x9C \xE0\xB8\x81 "
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xED\x95\x9C \xEF\xBD\xB1 \xE2\x82\xAC \xF0\xA0\x80\x8B "
        "\xF0\x9F\x98\x8A\r\n";
    for (const std::string_view k : StandardCharsetKeys()) {
        const std::string key(k);
        TBulkOptions options;
        options.Family = TCharsetFamily::Standard;
        options.KeepGoing = true;
        const std::string own = ConvertBuffer("utf-8", key, Repeat(scripts, 20), options).Output;
        const std::string noise = RandomBytes(21, 1500);
        const std::vector<std::pair<Direction, std::string>> cases = {
            {{key.c_str(), "utf-8"}, noise + own},
            {{key.c_str(), "utf-16le"}, own + noise},
            {{"utf-8", key.c_str()}, GeneratedUtf8(23).substr(0, 3000) + Repeat(scripts, 10)},
            {{"utf-8", key.c_str(), true}, Repeat(scripts, 10)},
            {{"utf-16le", key.c_str()}, GeneratedUtf16(24, true).substr(0, 3001)},
        };
        for (const auto& [direction, input] : cases) {
            const std::string expected = ViaObjects(direction.From, direction.To, input, direction.CharRefs);
            for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, input.size()}) {
                for (const std::size_t room : {TBulkConverter::kMinOutput, std::size_t{1} << 16}) {
                    const std::string got =
                        ViaBulk(direction.From, direction.To, input, direction.CharRefs, piece, room);
                    ASSERT_TRUE(got == expected)
                        << direction.From << " -> " << direction.To << (direction.CharRefs ? " with refs" : "")
                        << ", pieces of " << piece << ", room " << room << "; input starts " << Hex(input.substr(0, 48))
                        << "\n differ from " << FirstDifference(got, expected) << ": got "
                        << Hex(got.substr(FirstDifference(got, expected), 64)) << "\n expected "
                        << Hex(expected.substr(FirstDifference(got, expected), 64));
                }
            }
        }
    }
}

// Text in the scripts that the multi-byte charsets serve, with ASCII runs
// long enough for the kernels, a character above U+FFFF, and characters
// that some of the charsets lack, as UTF-8.
std::string MultiByteText() {
    return "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA8\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A "
           "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xEF\xBC\x8C\xE7\xB9\x81\xE9\xAB\x94 "
           "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xD0\x96\xD1\x83\xD0\xBA \xC2\xA5\xE2\x80\xBE\xEF\xBD\xB1\xEF\xBE\x9F "
           "plain ASCII text of some length, 0123456789 "
           "\xE2\x82\xAC\xC3\xA9\xC3\xAA\xCC\x84\xF0\xA0\x80\x8B\xF0\x9F\x98\x8A\xE2\x88\x92\xEF\xBD\x9E\x0E\x1B!\r\n";
}

// The loops of the web's multi-byte charsets, of UTF-32 and of single-byte
// charsets to and from UTF-8, against the objects in every form: stretches
// of the row's own bytes long enough for the tables and kernels, with
// refusals and characters the writer lacks among them (with and without
// char refs), ISO-2022-JP's modes and escapes and UTF-32's marks, in pieces
// of every small size, so that a sequence, an escape or a mark is cut
// anywhere and the state is carried across.
TEST(StandardBulkLoops, MultiByteAndUtf32AgreeWithTheObjectsInEveryForm) {
    const std::string text = Repeat(MultiByteText(), 12);
    const std::string special[] = {
        // ISO-2022-JP: every mode, an escape after an escape, SO and SI, a
        // bad escape, a two-byte mode cut short by ESC, bytes with the high
        // bit in it, a last escape cut short.
        Bytes("ab\x1B$B\x30\x21\x30\x22\x1B(Bxy\x1B(J\x5C\x7E~\x1B(I\x21\x5F\x60\x1B$@\x1B(B\x0E\x0F z\x1B(Q"
              "\x1B$B\x21\x1B(B\x1B$B\x7F\x21\x30\x1B(B\x1B$B\x30\xB0\xB0\x21\x30\x21\x1B(B\x1B$"),
        // UTF-32: a little-endian mark, values that are refused, one cut
        // short.
        Bytes("\xFF\xFE\x00\x00\x41\x00\x00\x00\x00\xD8\x00\x00\x00\x00\x11\x00\x0A\xF6\x01\x00\x42\x00"),
        Bytes("\x00\x00\xFE\xFF\x00\x00\x00\x41\x00\x01\xF6\x0A\xFF\xFF\xFF\xFF\x00\x00\x4E\x2D"),
    };
    const char* const keys[] = {"shift_jis",    "euc-jp",   "iso-2022-jp", "gbk",           "gb18030",
                                "big5",         "euc-kr",   "utf-32",      "utf-32le",      "utf-32be",
                                "windows-1251", "us-ascii", "iso-8859-8",  "x-user-defined"};
    for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
        const cpu::TScopedInstructionSet scope(set);
        for (const char* key : keys) {
            TBulkOptions options;
            options.Family = TCharsetFamily::Standard;
            options.KeepGoing = true;
            const std::string own = ConvertBuffer("utf-8", key, text, options).Output;
            const std::string mixed = own + RandomBytes(31, 300) + special[0] + own + special[1] + special[2] + own;
            const std::string utf16 = ConvertBuffer("utf-8", "utf-16le", text, options).Output;
            const std::vector<std::pair<Direction, std::string>> cases = {
                {{key, "utf-8"}, mixed},
                {{key, "utf-16le"}, mixed},
                {{"utf-8", key}, text + GeneratedUtf8(32).substr(0, 1500) + text},
                {{"utf-8", key, true}, text},
                {{"utf-16le", key}, utf16 + GeneratedUtf16(33, false).substr(0, 1500) + utf16},
                {{"utf-16le", key, true}, utf16},
            };
            for (const auto& [direction, input] : cases) {
                const std::string expected = ViaObjects(direction.From, direction.To, input, direction.CharRefs);
                for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4093}, input.size()}) {
                    const std::size_t room = piece == 3 ? std::size_t{1} << 16 : TBulkConverter::kMinOutput;
                    const std::string got =
                        ViaBulk(direction.From, direction.To, input, direction.CharRefs, piece, room);
                    const std::size_t at = FirstDifference(got, expected);
                    ASSERT_TRUE(got == expected)
                        << direction.From << " -> " << direction.To << (direction.CharRefs ? " with refs" : "")
                        << " in " << cpu::InstructionSetName(set) << ", pieces of " << piece << ", room " << room
                        << "; input starts " << Hex(input.substr(0, 48)) << "\n differ from " << at << ": got "
                        << Hex(got.substr(at, 64)) << "\n expected " << Hex(expected.substr(at, 64));
                }
            }
        }
    }
}

// Every standard row takes a loop of its own to and from UTF-8 and
// UTF-16LE, in every form:
// the objects' path holds the input in a memory stream and its writer's
// bytes in a spill, the loops allocate nothing once the converter is made.
TEST(StandardBulkLoops, EveryRowTakesALoopOfItsOwnBothWays) {
    TBulkOptions options;
    options.Family = TCharsetFamily::Standard;
    options.KeepGoing = true;
    const std::string text = Repeat(MultiByteText(), 40);
    std::vector<std::uint8_t> out(8 * text.size() + TBulkConverter::kMinOutput);
    for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
        const cpu::TScopedInstructionSet scope(set);
        for (const std::string_view k : StandardCharsetKeys()) {
            const std::string key(k);
            const std::string own = ConvertBuffer("utf-8", key, text, options).Output;
            const std::string utf16 = ConvertBuffer("utf-8", "utf-16le", text, options).Output;
            const std::pair<std::string, std::string> pairs[] = {
                {key, "utf-8"}, {key, "utf-16le"}, {"utf-8", key}, {"utf-16le", key}};
            for (const auto& [from, to] : pairs) {
                const std::string& input = from == key ? own : from == "utf-8" ? text : utf16;
                std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create(from, to, TCharsetFamily::Standard);
                converter->SetUseCharRefs(true);
                constexpr long long kFar = 1000000000;
                alloc_probe::FailCountdown = kFar;
                const TBulkStep step =
                    converter->Convert({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()}, out, true);
                const long long allocations = kFar - alloc_probe::FailCountdown;
                alloc_probe::FailCountdown = 0;
                EXPECT_EQ(step.Consumed, input.size()) << from << " -> " << to;
                EXPECT_EQ(allocations, 0) << from << " -> " << to << " in " << cpu::InstructionSetName(set)
                                          << ": through the objects, not a loop";
            }
        }
    }
}

// A code point above U+FFFF whose low 16 bits name a character of a
// single-byte target is no character of it: each loop that takes code
// points refuses it, in every form, whole or in pieces.
TEST(StandardBulkLoops, APointAboveTheBmpIsNotItsLow16Bits) {
    struct TCase {
        const char* From;
        const char* To;
        std::string Input;
        const char* Expected;
    };
    // clang-format off
    const TCase cases[] = {
        // U+100E9: low bits U+00E9, which Latin-1 has as E9.
        {"utf-16le", "iso-8859-1", Bytes("\x00\xD8\xE9\xDC"), "[0:cannot encode U+100E9]"},
        {"utf-16le", "iso-8859-1", Bytes("a\0\x00\xD8\xE9\xDC" "b\0"), "a[2:cannot encode U+100E9]b"},
        {"utf-8", "iso-8859-1", "a\xF0\x90\x83\xA9" "b", "a[1:cannot encode U+100E9]b"},
        {"utf-7", "iso-8859-1", "+2ADc6Q-b", "[0:cannot encode U+100E9]b"},
        // U+10160: low bits U+0160, which windows-1250 has as 8A.
        {"utf-16le", "windows-1250", Bytes("\x00\xD8\x60\xDD"), "[0:cannot encode U+10160]"},
        {"utf-8", "windows-1250", "\xF0\x90\x85\xA0", "[0:cannot encode U+10160]"},
    };
    // clang-format on
    for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
        const cpu::TScopedInstructionSet scope(set);
        for (const TCase& c : cases) {
            const std::string where = std::string(c.From) + " -> " + c.To + " on " + Hex(c.Input) + " in " +
                                      std::string(cpu::InstructionSetName(set));
            EXPECT_EQ(ViaObjects(c.From, c.To, c.Input, false), c.Expected) << where;
            for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, c.Input.size()}) {
                EXPECT_EQ(ViaBulk(c.From, c.To, c.Input, false, piece, TBulkConverter::kMinOutput), c.Expected)
                    << where << ", pieces of " << piece;
            }
        }
    }
}

// A refusal that takes no byte (a UTF-7 run whose bits left over show only
// at the byte after it) ends the run; that byte and all after it are still
// read.
TEST(StandardBulkLoops, ReadOnAfterARefusalThatTookNoByte) {
    struct TCase {
        std::string Input;
        std::string Expected;
    };
    // clang-format off
    const TCase cases[] = {
        {"a+AAB,b", Bytes("a\0[5:base64 run ends with bits left over],b")},
        {"a+///,+IKw-b", "a\xEF\xBF\xBF[5:base64 run ends with bits left over],\xE2\x82\xAC" "b"},
        {"+AOl.+AOl.", "\xC3\xA9[4:base64 run ends with bits left over].\xC3\xA9[9:base64 run ends with bits left over]."},
        {"+AOl\xE9x", "\xC3\xA9[4:base64 run ends with bits left over][4:8-bit byte]x"},
    };
    // clang-format on
    for (const TCase& c : cases) {
        EXPECT_EQ(Hex(ViaObjects("utf-7", "utf-8", c.Input, false)), Hex(c.Expected)) << Hex(c.Input);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, c.Input.size()}) {
            EXPECT_EQ(Hex(ViaBulk("utf-7", "utf-8", c.Input, false, piece, TBulkConverter::kMinOutput)),
                      Hex(c.Expected))
                << Hex(c.Input) << ", pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace wrenfold
