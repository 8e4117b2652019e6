#include "charset/registry.h"

#include "charset/single_byte.h"
#include "charset/single_byte_steps.h"
#include "charset/tables/code_tables.h"
#include "charset/utf7.h"
#include "charset/utf8.h"
#include "charset/utf8_steps.h"
#include "charset/widestring.h"
#include "charset/widestring_steps.h"
#include "text/ascii.h"

namespace wrenfold {

constinit TStringList* CharReaders = nullptr;
constinit TStringList* CharWriters = nullptr;

namespace {

// A row is either a single-byte pair built from its table, or a pair of
// classes.
struct TCharsetRow {
    const char* Name;
    const TCodeTable* Table;
    TCharReaderClass ReaderClass;
    TCharWriterClass WriterClass;
};

// The registration sequence, run in this order. A later row under the same
// key replaces the earlier one and destroys its pair.
constexpr TCharsetRow kCharsetRows[] = {
    {"", &Iso8859_1Table, nullptr, nullptr},
    {"us-ascii", &Iso8859_1Table, nullptr, nullptr},
    {"iso-8859-2", &Iso8859_2Table, nullptr, nullptr},
    {"iso-8859-1", &Iso8859_1Table, nullptr, nullptr},
    {"iso-8859-3", &Iso8859_3Table, nullptr, nullptr},
    {"iso-8859-4", &Iso8859_4Table, nullptr, nullptr},
    {"iso-8859-5", &Iso8859_5Table, nullptr, nullptr},
    {"iso-8859-6", &Iso8859_6Table, nullptr, nullptr},
    {"iso-8859-7", &Iso8859_7Table, nullptr, nullptr},
    {"iso-8859-8", &Iso8859_8Table, nullptr, nullptr},
    {"iso-8859-9", &Iso8859_9Table, nullptr, nullptr},
    {"iso-8859-10", &Iso8859_10Table, nullptr, nullptr},
    {"iso-8859-11", &Iso8859_11Table, nullptr, nullptr},
    {"iso-8859-13", &Iso8859_13Table, nullptr, nullptr},
    {"iso-8859-14", &Iso8859_14Table, nullptr, nullptr},
    {"iso-8859-15", &Iso8859_15Table, nullptr, nullptr},
    {"iso-8859-16", &Iso8859_16Table, nullptr, nullptr},
    {"cp-1250", &Cp1250Table, nullptr, nullptr},
    {"windows-1250", &Cp1250Table, nullptr, nullptr},
    {"windows-1250", &Cp1250Table, nullptr, nullptr},
    {"utf-8", nullptr, &CharReaderClass<TUTF8Reader>, &CharWriterClass<TUTF8Writer>},
    {"utf-7", nullptr, &CharReaderClass<TUTF7Reader>, &CharWriterClass<TUTF7Writer>},
    {"widestring", nullptr, &CharReaderClass<TWidestringReader>, &CharWriterClass<TWidestringWriter>},
};

void RunRegistrationSequence() {
    for (const TCharsetRow& row : kCharsetRows) {
        if (row.Table != nullptr) {
            // The writer is built first.
            std::unique_ptr<TCharWriter> writer = T8bitWriter::CreateWithTable(row.Name, *row.Table);
            std::unique_ptr<TCharReader> reader = T8bitReader::CreateWithTable(row.Name, *row.Table);
            RegisterCharPair(std::move(reader), std::move(writer));
        } else {
            RegisterCharClasses(row.Name, row.ReaderClass, row.WriterClass);
        }
    }
}

void FreeObjectsOf(TStringList* list) {
    if (list == nullptr) return;
    for (std::int32_t i = 0; i < list->Count(); ++i) {
        delete list->Objects(i);
        list->SetObjects(i, nullptr);
    }
}

TCharRWBase* PrototypeIn(const TStringList* list, std::string_view charset) {
    if (list == nullptr) return nullptr;
    const std::int32_t index = list->IndexOf(CharsetKey(charset));
    return index < 0 ? nullptr : static_cast<TCharRWBase*>(list->Objects(index));
}

}  // namespace

std::string CharsetKey(std::string_view name) { return text::AsciiLowered(name); }

void RegisterCharRW(TStringList& list, std::string_view name, std::unique_ptr<TCharRWBase> object) {
    std::string key = CharsetKey(name);
    const std::int32_t index = list.IndexOf(key);
    if (index >= 0) {
        delete list.Objects(index);
        list.Delete(index);
    }
    list.AddObject(std::move(key), object.get());
    object.release();
}

void RegisterCharPair(std::unique_ptr<TCharReader> reader, std::unique_ptr<TCharWriter> writer) {
    const std::string readerName = reader->Name();
    RegisterCharRW(*CharReaders, readerName, std::move(reader));
    const std::string writerName = writer->Name();
    RegisterCharRW(*CharWriters, writerName, std::move(writer));
}

void RegisterCharClasses(std::string_view name, TCharReaderClass readerClass, TCharWriterClass writerClass) {
    std::unique_ptr<TCharReader> reader = readerClass();
    std::unique_ptr<TCharWriter> writer = writerClass();
    RegisterCharRW(*CharReaders, name, std::move(reader));
    RegisterCharRW(*CharWriters, name, std::move(writer));
}

void CreateCharRegistry() {
    CharReaders = new TStringList();
    CharReaders->SetSorted(true);
    CharWriters = new TStringList();
    CharWriters->SetSorted(true);
    RunRegistrationSequence();
}

void FreeCharRWObjects() {
    FreeObjectsOf(CharReaders);
    FreeObjectsOf(CharWriters);
}

void FreeCharRegistryLists() {
    delete CharReaders;
    CharReaders = nullptr;
    delete CharWriters;
    CharWriters = nullptr;
}

std::unique_ptr<TCharReader> NewCharReader(std::string_view charset) {
    const auto* prototype = static_cast<const TCharReader*>(PrototypeIn(CharReaders, charset));
    return prototype == nullptr ? nullptr : prototype->CloneReader();
}

std::unique_ptr<TCharWriter> NewCharWriter(std::string_view charset) {
    const auto* prototype = static_cast<const TCharWriter*>(PrototypeIn(CharWriters, charset));
    return prototype == nullptr ? nullptr : prototype->CloneWriter();
}

bool ReaderZeroIsNoUnit(std::string_view charset) { return CharsetKey(charset) == "utf-7"; }

}  // namespace wrenfold
