#pragma once
// A component that shows a string on its 2D or 3D object.
//
//     sptr<FontRenderer*> label = object->AddComponent<FontRenderer>();  // default font, top-left
//     label->text = "<c(1, .5, .5)>Hello\nworld";
//     label->SetAlignment(1, 1);   // centred both ways
//     label->Rebuild();            // nothing rebuilds on its own
#include <cfloat>
#include <cstdint>
#include <string>

#include "core/BaseRenderer.h"
#include "core/Component.h"
#include "core/ComponentRegistry.h"
#include "core/Sptr.h"
#include "gpu/VertexStructure.h"
#include "render/Mesh.h"
#include "ui/Font.h"

namespace orv {

/// Text on an object: on attach it adds a renderer (Renderer3D on a 3D object, else Renderer2D)
/// with a material of the "font" pipeline showing the font's atlas as "mainTex"; Rebuild turns
/// `text` into one quad per visible character. Main thread only.
class FontRenderer : public Component {
public:
    /// The enabled font renderers, in the order they were enabled.
    static inline constinit ComponentRegistry<FontRenderer> instances{};
    /// The 40-byte text vertex (TextVertex): POSITION_0, UV_0, INT, COLOR_0.
    static const VertexStructure vertexStruct;
    /// The engine's default font, the font of every text without one of its own; empty until
    /// the debug tools load ".engine/Zedevar.ttf" at start-up.
    static inline sptr<Font*> defaultFont;

    FontRenderer() = default;
    ~FontRenderer() override;

    /// Takes the default font when none is set, adds the renderer and its "font" material.
    void OnAttach() override;
    /// Removes the renderer from the owner (a warning when it is already gone).
    void OnDetach() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Stores `newFont`; when attached, the renderer gets a new empty mesh (until the next
    /// Rebuild) and the material shows the new atlas. Attached, an empty font is fatal.
    void SetFont(sptr<Font*> newFont);
    /// Stores both alignments (horizontal 0 left, 1 centre, 2 right; vertical 0 bottom,
    /// 1 centre, 2 top); takes effect at the next Rebuild.
    void SetAlignment(uint8_t horizontal, uint8_t vertical);
    /// Rebuilds the text mesh from `text`, `size`, `colorTags` and the alignment, uploads it and
    /// keeps the material on the font's atlas. Fatal when not attached.
    void Rebuild();

    /// Fills `mesh` (made when empty) with the quads of `text` (see LayoutText), handing the
    /// arrays over without a copy; an empty text, or one of blanks and line feeds only, gives
    /// one transparent vertex and one index. `limit` is not read. The mesh is not applied.
    /// A non-empty text needs a font (fatal otherwise).
    static void BuildTextMesh(sptr<Mesh*>& mesh, const std::string& text, sptr<Font*> font, float size,
                              bool colorTags, uint8_t horizontal, uint8_t vertical, float limit);
    /// A copy of `defaultFont`.
    static sptr<Font*> GetDefaultFont();
    /// Per frame: Update of every enabled font renderer (which does nothing).
    static void UpdateAll();

    std::string text;
    float size = 1.0f;              ///< height of one line in the owner's units
    float layoutLimit = FLT_MAX;    ///< handed to BuildTextMesh, which does not read it
    bool colorTags = true;          ///< parse "<c(r, g, b[, a])>" tags
    sptr<Font*> font;
    uint8_t horizontalAlignment = 0;
    uint8_t verticalAlignment = 2;
    /// The Renderer2D or Renderer3D this component added to its owner; null when detached.
    /// Owned by the owner's component list.
    BaseRenderer* renderer = nullptr;

private:
    /// Shows the font's atlas as "mainTex" on `material`.
    void BindAtlas(Material& material) const;
};

}  // namespace orv
