/*
 * Splits a text into its pieces by walking a SplitCursor, copying each piece into a string or
 * keeping it as a view into the text, and copies a text without its blanks.
 */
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

std::vector<std::string_view> SplitToViews(std::string_view text, char separator, bool dropEmpty) {
    std::vector<std::string_view> pieces;
    // A cursor yields no piece for an empty text, so the single empty piece is added here.
    if (text.empty()) {
        if (!dropEmpty) pieces.emplace_back(text);
        return pieces;
    }
    SplitCursor cursor(text, separator);
    std::string_view piece;
    while (cursor.Next(piece))
        if (!dropEmpty || !piece.empty()) pieces.push_back(piece);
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
