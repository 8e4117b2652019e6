#include "mime/message/mime_fields.h"

#include "mime/message/charsets.h"
#include "mime/message/parameters.h"
#include "mime/message/transfer.h"
#include "text/ascii.h"

namespace wrenfold::mime {

namespace {

bool IsIdentity(std::string_view encoding) { return encoding == "7bit" || encoding == "8bit" || encoding == "binary"; }

}  // namespace

bool TMimeFields::Take(TEntity& entity, std::string_view name, std::string_view value, std::int64_t offset,
                       const TFallback& fallback, std::vector<TFieldFault>& faults) {
    const bool type = text::EqualAsciiNoCase(name, "content-type");
    const bool encoding = text::EqualAsciiNoCase(name, "content-transfer-encoding");
    const bool disposition = text::EqualAsciiNoCase(name, "content-disposition");
    if (!type && !encoding && !disposition) return false;
    bool& have = type ? HaveType_ : encoding ? HaveEncoding_ : HaveDisposition_;
    // The first one counts, as Python reads it.
    if (have) {
        faults.push_back({0, "a second " + std::string(name) + " field, passed over"});
        return true;
    }
    have = true;
    TContentValue content = ParseContentValue(value, type, fallback, faults);
    if (type) {
        TypeAt_ = offset;
        BadType_ = content.Value.empty();
        if (!BadType_) entity.Type = std::move(content.Value);
        entity.TypeParameters = std::move(content.Parameters);
        entity.Boundary = std::move(content.Boundary);
        // Spaces at the end are no part of a boundary (RFC 2046 section 5.1.1).
        while (!entity.Boundary.empty() && (entity.Boundary.back() == ' ' || entity.Boundary.back() == '\t')) {
            entity.Boundary.pop_back();
        }
    } else if (encoding) {
        EncodingAt_ = offset;
        if (!content.Value.empty()) entity.Encoding = std::move(content.Value);
    } else {
        entity.Disposition = std::move(content.Value);
        entity.DispositionParameters = std::move(content.Parameters);
    }
    return true;
}

void TMimeFields::Settle(TEntity& entity, std::string_view defaultType, std::vector<TFault>& faults) const {
    if (!HaveType_ || BadType_) {
        if (BadType_)
            faults.push_back({TypeAt_, "Content-Type without a type/subtype: read as " + std::string(defaultType)});
        entity.Type = std::string(defaultType);
        if (!HaveType_) entity.TypeParameters.clear();
    }
    if (const TParameter* charset = FindParameter(entity.TypeParameters, "charset")) {
        entity.Charset = text::AsciiLowered(charset->Value);
        if (ChooseCharset(entity.Charset).Kind == TCharsetChoice::TKind::Unknown) {
            faults.push_back({TypeAt_, "unknown charset '" + entity.Charset + "': its text is read as raw bytes"});
        }
    }
    if (const TParameter* name = FindParameter(entity.DispositionParameters, "filename")) {
        entity.Filename = name->Value;
    } else if (const TParameter* typeName = FindParameter(entity.TypeParameters, "name")) {
        entity.Filename = typeName->Value;
    }
    bool known = true;
    TransferEncodingNamed(entity.Encoding, known);
    if (!known) {
        faults.push_back(
            {EncodingAt_, "unknown transfer encoding '" + entity.Encoding + "': the body is given as it stands"});
    }
    entity.Kind = TEntityKind::Leaf;
    const bool multipart = entity.Type.compare(0, 10, "multipart/") == 0;
    const bool message = entity.Type == "message/rfc822" || entity.Type == "message/global";
    if (multipart && entity.Boundary.empty()) {
        faults.push_back({TypeAt_, "a multipart without a boundary: its body is read as one part"});
    } else if (multipart) {
        entity.Kind = TEntityKind::Multipart;
        if (!IsIdentity(entity.Encoding)) {
            faults.push_back(
                {EncodingAt_, "a multipart in transfer encoding " + entity.Encoding + ": read as it stands"});
        }
    } else if (message && IsIdentity(entity.Encoding)) {
        entity.Kind = TEntityKind::Message;
    }
}

}  // namespace wrenfold::mime
