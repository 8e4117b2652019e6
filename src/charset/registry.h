#pragma once

// The charset registry: one reader and one writer prototype per charset
// key, built at load and released at unload. Users work on clones.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/stringlist.h"
#include "charset/charrw.h"

namespace wrenfold {

// Sorted lists of (key, prototype), null before loading and after
// unloading. The prototypes carry no stream. The lists do not free their
// objects: FreeCharRWObjects does.
extern TStringList* CharReaders;
extern TStringList* CharWriters;

// A "class" of a codec: makes a default instance through its Create.
using TCharReaderClass = std::unique_ptr<TCharReader> (*)();
using TCharWriterClass = std::unique_ptr<TCharWriter> (*)();
template <class Reader>
std::unique_ptr<TCharReader> CharReaderClass() {
    return std::make_unique<Reader>();
}
template <class Writer>
std::unique_ptr<TCharWriter> CharWriterClass() {
    return std::make_unique<Writer>();
}

// The key of a charset name: A-Z lowered, every other byte unchanged.
std::string CharsetKey(std::string_view name);

// Puts the object into the list under the name's key, destroying an object
// already stored under that key. The list's entries then own the object.
void RegisterCharRW(TStringList& list, std::string_view name, std::unique_ptr<TCharRWBase> object);
// The reader into CharReaders and the writer into CharWriters, each under
// its own Name.
void RegisterCharPair(std::unique_ptr<TCharReader> reader, std::unique_ptr<TCharWriter> writer);
void RegisterCharClasses(std::string_view name, TCharReaderClass readerClass, TCharWriterClass writerClass);

// --- Load and unload steps, run in this order by the utility library -------

// Creates CharReaders and CharWriters and runs the registration sequence.
void CreateCharRegistry();
// Destroys every registered object, readers first; the entries stay, with
// no object attached.
void FreeCharRWObjects();
// Frees CharReaders, then CharWriters; their objects must already be gone.
void FreeCharRegistryLists();

// --- Working codecs ----------------------------------------------------------

// A clone of the prototype registered under the name's key, which the
// caller owns, with no stream; null for a name that is not registered (or
// before loading). Attach a stream with AttachStream.
std::unique_ptr<TCharReader> NewCharReader(std::string_view charset);
std::unique_ptr<TCharWriter> NewCharWriter(std::string_view charset);

// Whether a 0 from this charset's reader means that the bytes consumed gave
// no code unit, rather than U+0000 (so for UTF-7).
bool ReaderZeroIsNoUnit(std::string_view charset);

}  // namespace wrenfold
