// ASCII FBX 7.x: "Key: value, value, ... {" opens a node with children, "}" closes it, a node
// without children ends where no comma follows its last value. ';' starts a comment that runs
// to the line's end. Strings are quoted; an array is "Key: *N { a: v,v,... }".
#include <charconv>

#include "resources/fbx/FbxDocument.h"
#include "resources/fbx/FbxParsers.h"

namespace orv::fbx {

// Builds the document's tree in one forward pass over the text, with `position_` as the only
// cursor. Every helper reads or advances it, and each failure stores its message in the caller's
// `error` and returns false back up the recursion.
class AsciiParser {
public:
    AsciiParser(Document& document, std::string_view text, std::string& error)
        : doc_(document), text_(text), error_(error) {}

    // The whole text is parsed before the version is checked, because the version lives in a node:
    // the first property of "FBXVersion" under "FBXHeaderExtension". It is read with -1 as the
    // fallback, so a missing or non-integer value counts as not FBX; "FBXVersion: 7400" gives
    // 7400.
    bool Parse() {
        if (!ParseList(0, 0)) return false;
        const Node* header = doc_.Child(doc_.Root(), "FBXHeaderExtension");
        const Node* versionNode = header ? doc_.Child(*header, "FBXVersion") : nullptr;
        const int64_t version = versionNode ? doc_.GetInteger(*versionNode, 0, -1) : -1;
        if (version < 0) return Fail("it is not an FBX file (no FBXHeaderExtension with an FBXVersion)");
        if (version < Document::kMinVersion) return Fail("version " + std::to_string(version) + " is older than 7.0");
        doc_.version_ = static_cast<uint32_t>(version);
        return true;
    }

private:
    /// Parses nodes until the '}' closing `parent` (or the end of the text at the top level).
    bool ParseList(int32_t parent, int depth) {
        // Depth 0 is the top level under the root, and each '{' recurses one level deeper, so too
        // many open braces stop the parse rather than the stack.
        if (depth > Document::kMaxDepth) return Fail("nodes are nested too deeply");
        // The previous sibling, so AddNode can link each new node after it; -1 makes the next node
        // `parent`'s first child.
        int32_t lastChild = -1;
        while (true) {
            SkipSpace();
            // Running out of text succeeds only at the top level; inside a node it means a '{' was
            // never closed.
            if (AtEnd()) return depth == 0 || Fail("a '{' is never closed");
            if (Peek() == '}') {
                ++position_;
                return depth > 0 || Fail("a '}' closes nothing");
            }
            const std::string_view key = Word();
            if (key.empty() || AtEnd() || Peek() != ':') return Fail("a line does not start with 'Key:'");
            ++position_;
            // The node is added before its values are read, because AddNode records the current
            // end of the property list as its first property. Its children come only afterwards,
            // so each node's properties stay contiguous.
            const int32_t node = doc_.AddNode(parent, lastChild, key);
            if (!ParseValues(node)) return false;
            SkipSpace();
            // A '{' right after the values opens the children; without one the loop goes straight
            // on to the next key.
            if (!AtEnd() && Peek() == '{') {
                ++position_;
                if (!ParseList(node, depth + 1)) return false;
            }
        }
    }

    /// Reads the node's values: a list separated by commas (an empty value before a comma is
    /// allowed), ending where no comma follows.
    bool ParseValues(int32_t node) {
        SkipSpace();
        // A key followed straight by a brace, the end or the next "Key:" has no values. Without
        // the StartsKey test, a word such as "Child" on the next line would be taken as this
        // node's value.
        if (AtEnd() || Peek() == '{' || Peek() == '}' || StartsKey()) return true;
        while (true) {
            SkipSpace();
            if (AtEnd()) return true;
            const char c = Peek();
            if (c == '"') {
                if (!String(node)) return false;
            } else if (c == '*') {
                // An array ends the node's value list; no comma is looked for after it.
                return Array(node);
            } else if (c != ',') {
                const std::string_view token = Word();
                if (token.empty()) return Fail(std::string("unexpected '") + c + "'");
                // Bare tokens, numbers or words, are kept as text of type 'n', and GetInteger
                // converts them only when asked.
                AddProperty(node, 'n', token, 0);
            }
            SkipSpace();
            // A value with no comma after it ends the list, whatever follows.
            if (AtEnd() || Peek() != ',') return true;
            ++position_;
        }
    }

    bool String(int32_t node) {
        // The string ends at the next '"' after the opening one, and the property views the
        // characters between the quotes, so "" gives an empty property.
        const size_t close = text_.find('"', position_ + 1);
        if (close == std::string_view::npos) return Fail("a string is never closed");
        AddProperty(node, 'S', text_.substr(position_ + 1, close - position_ - 1), 0);
        position_ = close + 1;
        return true;
    }

    /// "*N { a: values }": the values stay text until the array is read.
    bool Array(int32_t node) {
        // Skips the '*'. The count must be a whole unsigned decimal token: "*3" gives 3, while "*"
        // or "*3x" is refused.
        ++position_;
        const std::string_view countText = Word();
        uint32_t count = 0;
        const auto [end, ec] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
        if (countText.empty() || ec != std::errc() || end != countText.data() + countText.size())
            return Fail("an array has no element count");
        SkipSpace();
        if (AtEnd() || Peek() != '{') return Fail("an array has no '{'");
        ++position_;
        SkipSpace();
        // The body runs to the first '}'. For "*3 { a: 1,2,3 }" it is "a: 1,2,3 ", and " 1,2,3 "
        // is kept with count 3 for ParseAsciiArray to check later.
        const size_t close = text_.find('}', position_);
        if (close == std::string_view::npos) return Fail("an array is never closed");
        std::string_view body = text_.substr(position_, close - position_);
        // An empty body, as in "*0 {}", is accepted without "a:".
        if (!body.empty()) {
            if (body.substr(0, 2) != "a:") return Fail("an array's values do not start with 'a:'");
            body.remove_prefix(2);
        }
        AddProperty(node, 'a', body, count);
        position_ = close + 1;
        return true;
    }

    // Appends to the document's single property list and counts the property on `node`. This is
    // correct only while `node` is the most recently added node, which ParseList ensures by
    // reading values before children.
    void AddProperty(int32_t node, char type, std::string_view bytes, uint32_t count) {
        Property property;
        property.type = type;
        property.bytes = bytes;
        property.count = count;
        doc_.properties_.push_back(property);
        ++doc_.nodes_[node].propertyCount;
    }

    // Anything but whitespace and the syntax's separators belongs to a word, so signs, dots,
    // digits and letters together form tokens such as "-1.5e3".
    static bool IsWordChar(char c) {
        return !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '{' || c == '}' || c == ':' ||
                 c == ';' || c == '"');
    }
    std::string_view Word() {
        const size_t start = position_;
        while (!AtEnd() && IsWordChar(Peek())) ++position_;
        return text_.substr(start, position_ - start);
    }
    /// Whether a word followed by ':' starts here (a new key, so the values before it ended).
    bool StartsKey() const {
        // Looks ahead without moving `position_`; only a non-empty word immediately followed by
        // ':' counts as a key.
        size_t p = position_;
        while (p < text_.size() && IsWordChar(text_[p])) ++p;
        return p > position_ && p < text_.size() && text_[p] == ':';
    }
    void SkipSpace() {
        while (!AtEnd()) {
            const char c = Peek();
            // ';' skips to just past the next newline, or to the end when the comment is on the
            // last line.
            if (c == ';') {
                const size_t lineEnd = text_.find('\n', position_);
                position_ = lineEnd == std::string_view::npos ? text_.size() : lineEnd + 1;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++position_;
            } else {
                return;
            }
        }
    }
    bool AtEnd() const { return position_ >= text_.size(); }
    // No bounds check; every caller tests AtEnd first.
    char Peek() const { return text_[position_]; }
    // Returning false lets callers write `return Fail(...)`, and `ok || Fail(...)` for checks that
    // may pass.
    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    Document& doc_;
    std::string_view text_;
    std::string& error_;
    size_t position_ = 0;
};

// A fresh parser per call, so the cursor starts at the beginning of the text.
bool ParseAscii(Document& document, std::string_view text, std::string& error) {
    return AsciiParser(document, text, error).Parse();
}

}  // namespace orv::fbx
