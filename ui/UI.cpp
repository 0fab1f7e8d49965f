// The device half of the UI markup loader: panels and texts built on a canvas.
#include "ui/UI.h"

#include "core/Log.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Transform2D.h"
#include "ui/FontRenderer.h"

namespace orv {

namespace {

/// The parent canvas of a load: the given one, else the bound one, else the main camera's.
sptr<Canvas*> ChooseCanvas(const sptr<Canvas*>& parentCanvas) {
    // Tried in order: the given canvas, the currently bound one, then the main camera's; null only
    // when all three are missing.
    if (parentCanvas) return parentCanvas;
    if (sptr<Canvas*> bound = Orv::GetBoundCanvas()) return bound;
    if (Orv::mainCamera) return Orv::mainCamera->GetCanvas();
    return nullptr;
}

void ApplyAnchor(Transform2D& t, UI::Anchor anchor) {
    using F = Transform2D::AnchorFunction;
    // Indexed by int(anchor): entry k is the preset for the enumerator of value k, and None is
    // never looked up.
    static const F kPresets[] = {
        &Transform2D::Anchor_TopLeft,    &Transform2D::Anchor_TopMiddle,    &Transform2D::Anchor_TopRight,
        &Transform2D::Anchor_MiddleLeft, &Transform2D::Anchor_Middle,       &Transform2D::Anchor_MiddleRight,
        &Transform2D::Anchor_BottomLeft, &Transform2D::Anchor_BottomMiddle, &Transform2D::Anchor_BottomRight};
    if (anchor != UI::Anchor::None) t.SetAnchor(kPresets[int(anchor)]);
}

void ApplyScaleMode(Transform2D& t, UI::ScaleMode mode) {
    using F = Transform2D::ScaleModeFunction;
    // Indexed the same way by int(mode); None keeps the transform's own scale mode.
    static const F kPresets[] = {&Transform2D::ScaleMode_Fixed, &Transform2D::ScaleMode_StretchX,
                                 &Transform2D::ScaleMode_StretchY, &Transform2D::ScaleMode_StretchXY};
    if (mode != UI::ScaleMode::None) t.SetScaleMode(kPresets[int(mode)]);
}

}  // namespace

void UI::LoadFromString(const std::string& text, sptr<Canvas*> parentCanvas) {
    const sptr<Canvas*> canvas = ChooseCanvas(parentCanvas);
    if (!canvas) {
        LogError("UI::LoadFromString() failed due to parentCanvas being nullptr and Orv::mainCamera being "
                 "nullptr, no parent canvas could be selected.");
        return;
    }
    // The chosen canvas is bound only while nodes are built; the binding from before the call is
    // put back afterwards.
    const sptr<Canvas*> previous = Orv::GetBoundCanvas();
    Orv::BindCanvas(canvas);
    std::vector<Node> nodes = Parse(text);
    // A child finds its parent's object only when the parent's node was built earlier in this
    // loop; otherwise AttachToParent warns.
    for (Node& node : nodes) {
        if (node.kind == "canvas") LogError("no canvas parser yet!!");
        else if (node.kind == "panel") BuildPanel(nodes, node.index);
        else if (node.kind == "text") BuildText(nodes, node.index);
    }
    Orv::BindCanvas(previous);
}

// Returns an empty handle for an unknown name.
sptr<Object2D*> UI::GetElement(const std::string& name) const {
    const auto found = elements.find(name);
    return found == elements.end() ? sptr<Object2D*>() : found->second;
}

sptr<Object2D*> UI::BuildPanel(std::vector<Node>& nodes, int index) {
    Node& node = nodes[size_t(index)];
    const std::optional<ElementSettings> settings = ReadElement(node);
    // A node whose settings do not read builds nothing and stores no element, so its children log
    // a warning and stay where they were created.
    if (!settings) return nullptr;
    sptr<Material*> material(new Material(Graphics::GetPipeline("sprite")));
    if (!settings->image.empty()) {
        TextureSettings textureSettings;
        textureSettings.addressModeU = 2;  // clamp to edge: no bleeding from the far side
        textureSettings.addressModeV = 2;
        // Anisotropic sampling blends texels even under a nearest filter: "point" must stay sharp.
        if (settings->filter == 0) textureSettings.anisotropy = 0;
        // The texture is set only when it loads; otherwise the sprite keeps its material without
        // "mainTex".
        if (sptr<Texture*> texture = Resources::LoadTexture(settings->image, settings->filter, &textureSettings))
            material->SetTexture("mainTex", texture, true);
    }
    sptr<Object2D*> object = Object2D::CreateSprite(material);
    AttachToParent(node, object, nodes);
    if (!node.name.empty()) object->SetName(node.name);
    Finish(node, object, *settings);
    return object;
}

sptr<Object2D*> UI::BuildText(std::vector<Node>& nodes, int index) {
    Node& node = nodes[size_t(index)];
    const std::optional<ElementSettings> settings = ReadElement(node);
    if (!settings) return nullptr;
    sptr<Object2D*> object = Object2D::Create("unnamed object");
    if (!node.name.empty()) object->SetName(node.name);
    AttachToParent(node, object, nodes);
    // Attaching gives the renderer the engine's default font.
    sptr<FontRenderer*> renderer = object->AddComponent<FontRenderer>();
    renderer->SetAlignment(settings->hAlign, settings->vAlign);
    renderer->text = settings->text;
    // Rebuilt at once because a FontRenderer never rebuilds on its own; with a non-empty text and
    // no default font this is fatal.
    renderer->Rebuild();
    Finish(node, object, *settings);
    return object;
}

void UI::AttachToParent(const Node& node, const sptr<Object2D*>& object, const std::vector<Node>& nodes) {
    // A negative parent index marks a top-level element, which stays where it was created.
    if (node.parent < 0) return;
    const Node& parent = nodes[size_t(node.parent)];
    // A parent node holds its object only after Finish has stored it.
    if (const sptr<Object2D*>* parentObject = std::get_if<sptr<Object2D*>>(&parent.element)) {
        object->GetTransform2D().SetParent(*parentObject);
        return;
    }
    // The parent was not built (a "canvas", unknown or dropped element): the child stays where
    // it was created rather than moving to a canvas that does not exist.
    LogWarning("UI: element '" + node.name + "' stays on the parent canvas: its parent '" + parent.name +
               "' (" + parent.kind + ") was not built.");
}

void UI::Finish(Node& node, const sptr<Object2D*>& object, const ElementSettings& s) {
    Transform2D& t = object->GetTransform2D();
    // Scale mode and anchor presets apply only when not None; origin, position and scale always
    // apply, local or not as the settings say.
    ApplyScaleMode(t, s.scaleMode);
    t.SetUiOrigin(s.origin.x, s.origin.y, s.origin.z);
    ApplyAnchor(t, s.anchor);
    if (s.localPosition) t.SetUiLocalPosition(s.position.x, s.position.y, s.position.z);
    else t.SetUiPosition(s.position.x, s.position.y, s.position.z);
    if (s.localScale) t.SetUiLocalScale(s.scale.x, s.scale.y);
    else t.SetUiScale(s.scale.x, s.scale.y);
    // Stored on the node so that later children can attach to it.
    node.element = object;
    // emplace keeps the first object under a name; a later duplicate is still built and attached,
    // but GetElement returns the first. Unnamed elements all share the key "", so the second of
    // them also logs this error.
    if (!elements.emplace(node.name, object).second)
        LogError("UI Parse Failure: panel name '" + node.name + "' is duplicate.");
}

}  // namespace orv
