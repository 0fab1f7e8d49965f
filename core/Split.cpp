#include "core/Split.h"

namespace orv {

std::vector<std::string> Split(std::string_view text, char delimiter, bool skipEmpty) {
    std::vector<std::string> pieces;
    SplitCursor cursor(text, delimiter);
    std::string_view piece;
    while (cursor.Next(piece))
        if (!skipEmpty || !piece.empty()) pieces.emplace_back(piece);
    return pieces;
}

std::string RemoveBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

}  // namespace orv
