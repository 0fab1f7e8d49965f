#pragma once
// Interface screens from a small markup text:
//
//     [panel: frame]{
//         image: ui/frame.png
//         scale: 400, 300
//         [text: title]{
//             text: Paused, press Escape
//             pos: 0, 120
//         }
//     }
//
//     sptr<UI*> ui(new UI());
//     ui->LoadFromString(Resources::LoadText("ui/pause/ui.txt"), nullptr);
//     ui->GetElement("title");   // the built text, to rewrite or listen to
//
// Parse turns the text into node records without touching the device (tested and fuzzed
// alone); ReadElement reads a node's properties, also device-free; LoadFromString builds the
// objects on a canvas.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/Sptr.h"
#include "core/Vector2.h"
#include "core/Vector3.h"

namespace orv {

class Canvas;
class Object2D;

/// The elements of loaded markup texts, by name. Main thread only.
class UI {
public:
    /// One key and its values; also one part of a markup line (its text in `key`).
    struct Property {
        std::string key;
        std::vector<std::string> values;
    };

    /// A classified markup line: a header has one part (the line as written); a property line
    /// up to two, the trimmed key and the trimmed value text, part 1 carrying the values.
    struct Line {
        Property parts[2];
        uint8_t partCount = 0;
    };

    /// One element of the markup, in order of appearance; parents precede their children.
    struct Node {
        int32_t parent = -1;  ///< index of the enclosing node, -1 at top level
        int32_t index = 0;    ///< own position in the node list
        std::string kind;
        std::string name;
        std::vector<Property> properties;  ///< in order of appearance
        /// Empty canvas handle until the element is built, then the built object.
        std::variant<sptr<Canvas*>, sptr<Object2D*>> element;
    };

    /// Anchor presets in the order of their names: "topleft" .. "bottomright".
    enum class Anchor : int8_t {
        None = -1, TopLeft, TopMiddle, TopRight, MiddleLeft, Middle, MiddleRight,
        BottomLeft, BottomMiddle, BottomRight
    };
    /// Scale-mode presets; None when the "scalemode" pair is not one of the four.
    enum class ScaleMode : int8_t { None = -1, Fixed, StretchX, StretchY, StretchXY };

    /// A panel's or text's properties read with their defaults; what the build applies.
    struct ElementSettings {
        Vector3 position{0, 0, 0};  ///< "pos" or "lpos", canvas units
        bool localPosition = false; ///< the last of "pos"/"lpos" was "lpos"
        Vector3 origin{0, 0, 0};    ///< pivot, fractions of the size
        Vector2 scale{1, 1};        ///< "scale" or "lscale"
        bool localScale = false;    ///< the last of "scale"/"lscale" was "lscale"
        ScaleMode scaleMode = ScaleMode::Fixed;
        Anchor anchor = Anchor::None;  ///< None: the transform's own default
        std::string image;             ///< panel: texture resource, empty for none
        uint8_t filter = 1;            ///< panel: 1 linear, 0 point
        uint8_t hAlign = 0;            ///< text: 0 left, 1 centre, 2 right
        uint8_t vAlign = 2;            ///< text: 0 bottom, 1 centre, 2 top
        std::string text = "Text";     ///< text: the string shown
    };

    UI() = default;

    /// Parses `text` and builds its panels and texts on `parentCanvas`, or when that is empty
    /// on the bound canvas, else on the main camera's canvas. The binding before the call is
    /// restored. Failures are logged; elements accumulate over several loads.
    void LoadFromString(const std::string& text, sptr<Canvas*> parentCanvas);
    /// The element loaded under `name` (the first one when names repeat), or an empty handle.
    sptr<Object2D*> GetElement(const std::string& name) const;

    /// The node records of `text`; empty, after one logged message with the line number, on
    /// any syntax error. No device calls; any thread.
    static std::vector<Node> Parse(const std::string& text);
    /// The properties of the panel or text node `node` with the defaults; nothing, after a
    /// logged message (or none for a bad alignment), when the element must be dropped. No
    /// device calls.
    static std::optional<ElementSettings> ReadElement(const Node& node);

    /// The pieces of `text` between `delimiter`s as successive delimited reads give them:
    /// "a,,b," gives "a", "", "b"; "" gives none.
    static std::vector<std::string> Split(const std::string& text, char delimiter);
    /// The leading float of `text`; 0 with a logged message when none can be read.
    static float ParseFloat(const std::string& text);
    /// Whether `given` >= `needed`; logs the shortfall for `key` when not.
    static bool RequireParams(int given, int needed, const std::string& key);
    /// Whether `text` holds a character other than "[", "]", "{" and "}".
    static bool HasContent(const std::string& text);

private:
    sptr<Object2D*> BuildPanel(std::vector<Node>& nodes, int index);
    sptr<Object2D*> BuildText(std::vector<Node>& nodes, int index);
    /// Parents `object` to its node's parent object; a child of a node holding no object stays
    /// on the canvas it was created on, with a warning.
    static void AttachToParent(const Node& node, const sptr<Object2D*>& object, const std::vector<Node>& nodes);
    /// Applies the settings to the transform, stores the handle in the node and the map.
    void Finish(Node& node, const sptr<Object2D*>& object, const ElementSettings& settings);

    std::map<std::string, sptr<Object2D*>> elements;
};

}  // namespace orv
