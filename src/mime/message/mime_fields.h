#pragma once

// What an entity's MIME fields (RFC 2045, RFC 2183) say of it: its type and
// parameters, charset, transfer encoding, disposition and filename, with
// the defaults where they say nothing usable.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mime/message/events.h"
#include "mime/message/field_value.h"

namespace wrenfold::mime {

class TMimeFields {
public:
    // A new header.
    void Begin() { *this = TMimeFields(); }

    // One field of the header, its value unfolded as written, at `offset`
    // in the input. False when it is none of the fields this reads. Faults
    // at offsets in `value`.
    bool Take(TEntity& entity, std::string_view name, std::string_view value, std::int64_t offset,
              const TFallback& fallback, std::vector<TFieldFault>& faults);

    struct TFault {
        std::int64_t Offset;
        std::string Message;
    };
    // After the header: the defaults (`defaultType` where no usable type is
    // given), the filename, and whether the entity holds parts or a message.
    void Settle(TEntity& entity, std::string_view defaultType, std::vector<TFault>& faults) const;

private:
    bool HaveType_ = false;
    bool HaveEncoding_ = false;
    bool HaveDisposition_ = false;
    bool BadType_ = false;
    std::int64_t TypeAt_ = 0;
    std::int64_t EncodingAt_ = 0;
};

}  // namespace wrenfold::mime
