#include "message_text.h"

#include "mime/message/transfer.h"

namespace wrenfold::mime_tool {

using mime::TEntityKind;

void TMessageTree::Open(const mime::TEntity& entity) {
    TNode node;
    node.Number = entity.Number;
    node.Kind = entity.Kind;
    node.Type = entity.Type;
    bool known = true;
    mime::TransferEncodingNamed(entity.Encoding, known);
    node.Readable = entity.Kind == TEntityKind::Leaf && entity.Type.starts_with("text/") &&
                    entity.Disposition != "attachment" && known;
    const std::size_t index = Nodes_.size();
    if (!Open_.empty()) Nodes_[Open_.back()].Children.push_back(index);
    Nodes_.push_back(std::move(node));
    Open_.push_back(index);
}

void TMessageTree::Close() {
    if (!Open_.empty()) Open_.pop_back();
}

void TMessageTree::Clear() {
    Nodes_.clear();
    Open_.clear();
}

// The alternative to show; Children.size() for none.
std::size_t TMessageTree::Alternative(const TNode& node) const {
    std::size_t chosen = node.Children.size();
    bool plain = false;
    for (std::size_t i = 0; i < node.Children.size(); ++i) {
        std::vector<std::size_t> leaves;
        ShownOf(node.Children[i], leaves);
        if (leaves.empty()) continue;
        bool hasPlain = false;
        for (const std::size_t leaf : leaves) hasPlain = hasPlain || Nodes_[leaf].Type == "text/plain";
        if (hasPlain || !plain) {
            chosen = i;
            plain = plain || hasPlain;
        }
    }
    return chosen;
}

void TMessageTree::ShownOf(std::size_t index, std::vector<std::size_t>& out) const {
    const TNode& node = Nodes_[index];
    switch (node.Kind) {
    case TEntityKind::Leaf:
        if (node.Readable) out.push_back(index);
        return;
    case TEntityKind::Message: return;
    case TEntityKind::Multipart: break;
    }
    if (node.Type == "multipart/alternative") {
        const std::size_t chosen = Alternative(node);
        if (chosen < node.Children.size()) ShownOf(node.Children[chosen], out);
        return;
    }
    if (node.Type == "multipart/related") {
        if (!node.Children.empty()) ShownOf(node.Children.front(), out);
        return;
    }
    for (const std::size_t child : node.Children) ShownOf(child, out);
}

std::vector<std::string> TMessageTree::Shown() const {
    std::vector<std::size_t> leaves;
    if (!Nodes_.empty()) ShownOf(0, leaves);
    std::vector<std::string> numbers;
    for (const std::size_t leaf : leaves) numbers.push_back(Nodes_[leaf].Number);
    return numbers;
}

}  // namespace wrenfold::mime_tool
