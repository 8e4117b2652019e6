/*
 * Converts a buffer by pulling one code unit at a time from a reader and pushing it into a writer,
 * gathering failures in a list. ConvertThroughClasses finds both by charset name and attaches
 * memory streams; DriveClasses then loops until the reader ends or a failure stops it. Both use
 * the input stream: the reader consumes it, and the loop takes failure offsets from its position.
 */
#include "classes_loop.h"

#include <memory>

#include "base/exception.h"
#include "charset/registry.h"

namespace wrenfold::reference {

std::vector<TConversionFailure> DriveClasses(TCharReader& reader, TCharWriter& writer, TMemoryStream& input,
                                             bool keepGoing) {
    std::vector<TConversionFailure> failures;
    const bool zeroIsNoUnit = ReaderZeroIsNoUnit(reader.Name());
    while (!reader.AtEnd()) {
        const std::int32_t offset = input.Position();
        char16_t unit = 0;
        try {
            unit = reader.ReadChar();
        } catch (const Exception& e) {
            TConversionFailure failure;
            failure.Offset = offset;
            failure.Message = e.Message();
            // A read can also raise at the very end of the input, where there is no byte to
            // report.
            if (offset < input.Size()) failure.Byte = input.Data()[static_cast<std::size_t>(offset)];
            failures.push_back(failure);
            // A read that raised without moving the position would raise there again for ever, so
            // keepGoing cannot override this stop.
            if (!keepGoing || input.Position() == offset) break;
            continue;
        }
        if (unit == 0 && zeroIsNoUnit) continue;
        if (!writer.UseCharRefs() && !writer.CanEncode(unit)) {
            TConversionFailure failure;
            failure.Kind = TConversionFailure::TKind::Unencodable;
            failure.Offset = offset;
            failure.Unit = unit;
            failures.push_back(failure);
            if (!keepGoing) break;
            continue;
        }
        writer.WriteChar(unit);
    }
    // A break leads here too, so units written before a failure are still flushed.
    writer.Flush();
    return failures;
}

TClassesOutcome ConvertThroughClasses(std::string_view from, std::string_view to, std::string_view input, bool charRefs,
                                      bool keepGoing) {
    TClassesOutcome outcome;
    std::unique_ptr<TCharReader> reader = NewCharReader(from);
    std::unique_ptr<TCharWriter> writer = NewCharWriter(to);
    if (reader == nullptr || writer == nullptr) return outcome;
    outcome.Known = true;
    TMemoryStream in;
    in.Write(input.data(), static_cast<std::int32_t>(input.size()));
    in.SetPosition(0);
    TMemoryStream out;
    reader->AttachStream(&in, false);
    writer->AttachStream(&out, false);
    writer->SetUseCharRefs(charRefs);
    outcome.Failures = DriveClasses(*reader, *writer, in, keepGoing);
    // The streams were declared after the reader and writer and so are destroyed first; detaching
    // leaves no pointer to a dead stream.
    writer->AttachStream(nullptr, false);
    reader->AttachStream(nullptr, false);
    outcome.Output.assign(out.Data().begin(), out.Data().end());
    return outcome;
}

}  // namespace wrenfold::reference
