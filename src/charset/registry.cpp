#include "charset/registry.h"

#include "charset/charsets.h"
#include "charset/single_byte.h"
#include "text/ascii.h"

namespace wrenfold {

constinit TStringList* CharReaders = nullptr;
constinit TStringList* CharWriters = nullptr;

namespace {

// The rows of charsets.toml, in their order. A later row under the same key
// replaces the earlier one and destroys its pair.
void RunRegistrationSequence() {
    for (const TCharsetRow& row : SystemCharsets()) {
        if (row.Kind == TRowKind::Table) {
            // The writer is built first.
            std::unique_ptr<TCharWriter> writer = T8bitWriter::CreateWithTable(row.Key, *row.Table);
            std::unique_ptr<TCharReader> reader = T8bitReader::CreateWithTable(row.Key, *row.Table);
            RegisterCharPair(std::move(reader), std::move(writer));
        } else {
            RegisterCharClasses(row.Key, row.ReaderClass, row.WriterClass);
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
