#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orv {

/// Walks the pieces of a text between delimiters the way a line reader walks lines: a piece
/// runs up to the next delimiter or the end of the text; a piece that ends at the end of the
/// text without a delimiter counts only when it is not empty, so "a|b|" has two pieces and ""
/// has none. Views point into the text, which must outlive the cursor.
class SplitCursor {
public:
    /// Starts before the first piece of `text`.
    SplitCursor(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {}

    /// Moves to the next piece and stores it in `piece`; false when the text is used up.
    bool Next(std::string_view& piece) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find(delimiter_, pos_);
        if (end == std::string_view::npos) end = text_.size();
        piece = text_.substr(pos_, end - pos_);
        pos_ = end < text_.size() ? end + 1 : end;
        return true;
    }

    /// The text after the last delimiter passed (empty once the pieces used up the text).
    std::string_view Rest() const { return text_.substr(pos_); }

    /// Offset into the text where the next piece starts.
    size_t Position() const { return pos_; }

private:
    std::string_view text_;
    char delimiter_;
    size_t pos_ = 0;
};

/// The pieces of `text` between `delimiter`s by the SplitCursor rule; empty pieces are left out
/// when `skipEmpty` is set. "a,,b," gives "a", "", "b"; "" gives nothing.
std::vector<std::string> Split(std::string_view text, char delimiter, bool skipEmpty);

/// The pieces of `text` between `separator`s as views into it, in order, by the SplitCursor
/// rule except that an empty text is one empty piece: "a\nb" gives "a", "b"; "a\n" gives "a";
/// "a\n\nb" gives "a", "", "b" ("a", "b" with `dropEmpty`). Text layout splits lines with it.
std::vector<std::string_view> SplitToViews(std::string_view text, char separator, bool dropEmpty);

/// Copy of `text` with every blank (' ') removed; other white space stays.
std::string RemoveBlanks(std::string_view text);

}  // namespace orv
