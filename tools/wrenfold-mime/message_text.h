#pragma once

// Which parts of a message `message` shows as its text, from the message's
// tree as a first reading finds it: of a multipart/alternative the last
// alternative that can be shown, one that is or holds text/plain first
// (RFC 2046 section 5.1.4 puts the best last; a terminal shows plain text
// best); of a multipart/related its root, the first part; of any other
// multipart each part in order; a text/* leaf that is no attachment and
// whose transfer encoding is known; nothing of a message in a part.

#include <cstddef>
#include <string>
#include <vector>

#include "mime/message/events.h"

namespace wrenfold::mime_tool {

class TMessageTree {
public:
    // An entity's header has ended: it is a child of the one open.
    void Open(const mime::TEntity& entity);
    // The entity opened last has ended.
    void Close();
    // The numbers of the leaves to show, in order.
    std::vector<std::string> Shown() const;
    void Clear();

private:
    struct TNode {
        std::string Number;
        mime::TEntityKind Kind = mime::TEntityKind::Leaf;
        std::string Type;
        bool Readable = false;  // a leaf that is text to show
        std::vector<std::size_t> Children;
    };

    void ShownOf(std::size_t node, std::vector<std::size_t>& out) const;
    std::size_t Alternative(const TNode& node) const;

    std::vector<TNode> Nodes_;
    std::vector<std::size_t> Open_;
};

}  // namespace wrenfold::mime_tool
