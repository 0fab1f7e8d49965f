// Palettes, the fade palette, effect colours and the per-screen fade sliders of the viewer.
#include <algorithm>
#include <string>

#include "apps/roomviewer/ContentSources.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/RoomMaterial.h"
#include "apps/roomviewer/ShortcutNode.h"
#include "apps/roomviewer/Slider.h"
#include "apps/roomviewer/TextInput.h"
#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/Log.h"
#include "core/platform/PathResolver.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"
#include "ui/UI.h"

namespace rain {

namespace {

// Highest effect colour index. SetPalette clamps both effect arguments into [0, 21], so 30 becomes
// 21 and -3 becomes 0, the same range the effect number boxes accept.
constexpr int kLastEffectColor = 21;

// Palettes and the effect table are read exactly (nearest, clamped) and kept on the CPU too,
// since the background and passage colours are read back from them.
orv::sptr<orv::Texture*> LoadLookupImage(const std::filesystem::path& path) {
    const uint8_t nearest = 0;
    const orv::TextureSettings settings{2, 2, 1, 0, 1, 0, 0, -1};
    return orv::Resources::LoadDiskTexture(orv::ResolvePathCase(path), nearest, &settings);
}

// The texture of palette `e`; when its file does not decode, palette 0's; when that fails too,
// `previous` (what the material shows already).
orv::sptr<orv::Texture*> LoadPalette(const PaletteEntry& e, const orv::sptr<orv::Texture*>& previous) {
    // A null pointer from the loader means the file is missing or did not decode; only then does
    // the fallback chain start.
    if (orv::sptr<orv::Texture*> texture = LoadLookupImage(PalettePath(e))) return texture;
    LogError("Could not read palette " + std::to_string(e.number) + " (" + PalettePath(e).string() + ")");
    const PaletteEntry* zero = FindPalette(0);
    // Palette 0 is retried only when it is not the palette that just failed, so a failing palette
    // 0 goes straight to `previous`.
    if (zero != nullptr && zero->number != e.number)
        if (orv::sptr<orv::Texture*> texture = LoadLookupImage(PalettePath(*zero))) return texture;
    // Callers assign the result back to the field they passed in, so when every load fails the
    // field keeps its texture, which is null if none has loaded yet.
    return previous;
}

// The registry entry of `number`, with its position stored in `index`; palette 0's entry (the
// index left alone) when `number` is not registered; null when neither is.
const PaletteEntry* ChoosePalette(int number, int32_t& index) {
    if (const PaletteEntry* entry = FindPalette(number)) {
        // The index is written only here. On the palette 0 fallback it keeps whatever it held, so
        // asking for an unregistered 999 leaves the index as it was.
        index = paletteRegistry.PositionOf(number);
        return entry;
    }
    return FindPalette(0);
}

}  // namespace

// Resolves both palette numbers through the registry and loads their textures with fallbacks. It
// then binds those, the effect table and the clamped effect indexes to the room material, and
// refreshes the node colours and the four number boxes.
void Rain::SetPalette(int palette, int fadePalette, float fadeFactor, int effectA, int effectB) {
    const PaletteEntry* p = ChoosePalette(palette, paletteIndex);
    const PaletteEntry* fp = ChoosePalette(fadePalette, fadePaletteIndex);
    effectA = std::clamp(effectA, 0, kLastEffectColor);
    effectB = std::clamp(effectB, 0, kLastEffectColor);
    const orv::sptr<orv::Material*> material = RoomMaterial(*this);

    if (p == nullptr || fp == nullptr) {
        // No palette 0 to fall back on (an empty registry): what is shown stays.
        LogError("Neither palette " + std::to_string(p ? fadePalette : palette) +
                 " nor palette 0 is available; the palettes stay as they were");
    } else {
        paletteTexture = LoadPalette(*p, paletteTexture);
        fadePaletteTexture = LoadPalette(*fp, fadePaletteTexture);
        if (material) material->SetTexture("palette", paletteTexture, true).SetTexture("fadePalette", fadePaletteTexture, true);
        // Runs after both textures are replaced, because it reads the background and passage
        // colours from their pixels.
        SetFadeFactor(fadeFactor);
    }

    if (instance) {
        const std::filesystem::path table = instance->inputRoot.string() + "palettes/effectcolors.png";
        if (orv::sptr<orv::Texture*> effects = LoadLookupImage(table)) {
            if (material) material->SetTexture("effects", effects, true);
        } else {
            LogError("Could not read the effect colours (" + table.string() + ")");
        }
    }
    if (material) material->SetPushConstantInt("effectA", effectA).SetPushConstantInt("effectB", effectB);

    // This also covers the failure branch; on success SetFadeFactor has already refreshed the
    // nodes once.
    for (ShortcutNode& node : shortcutNodes) node.UpdateColor();
    // The palette boxes show the numbers asked for, not a palette 0 fallback that was actually
    // loaded; the effect boxes show the clamped values.
    if (controls.paletteInput) controls.paletteInput->SetText(std::to_string(palette));
    if (controls.fadePaletteInput) controls.fadePaletteInput->SetText(std::to_string(fadePalette));
    if (controls.effectAInput) controls.effectAInput->SetText(std::to_string(effectA));
    if (controls.effectBInput) controls.effectBInput->SetText(std::to_string(effectB));
}

// With either palette texture missing, the shader gets factor 0 and the clear and passage colours
// stay as they were.
void Rain::SetFadeFactor(float f) {
    const orv::sptr<orv::Material*> material = RoomMaterial(*this);
    if (!fadePaletteTexture || !paletteTexture) {
        if (material) material->SetPushConstantFloat("fadePaletteFactor", 0.0f);
        return;
    }
    if (material) material->SetPushConstantFloat("fadePaletteFactor", f);
    const int lastRow = int(paletteTexture->height) - 1;
    // Both colours come from the palette's bottom row, blended by the same factor the shader gets:
    // column 2 for the camera's clear colour, column 10 for the passage colour.
    if (roomCamera) roomCamera->clearColor = BlendPalettePixel(2, lastRow, f);
    pathColor = BlendPalettePixel(10, lastRow, f);
    for (ShortcutNode& node : shortcutNodes) node.UpdateColor();
}

// A per-channel linear blend with f unclamped. For example, f 0.25 with red 0.8 in the palette and
// 0.4 in the fade palette gives 0.8 * 0.75 + 0.4 * 0.25 = 0.7. With no palette the result is
// opaque black; with no fade palette it is the plain pixel.
orv::Color Rain::BlendPalettePixel(int x, int y, float f) {
    if (!paletteTexture) return orv::Color(0, 0, 0, 1);
    const orv::Color c = paletteTexture->GetPixel(x, y);
    if (!fadePaletteTexture) return c;
    const orv::Color fade = fadePaletteTexture->GetPixel(x, y);
    return orv::Color(c.r * (1 - f) + fade.r * f, c.g * (1 - f) + fade.g * f, c.b * (1 - f) + fade.b * f,
                      c.a * (1 - f) + fade.a * f);
}

float PaletteControls::GetSliderValue(int i) const {
    // An index outside the sliders, which is every index after DestroySliders, reads as 0.
    return i >= 0 && size_t(i) < sliders.size() ? sliders[size_t(i)].value : 0.0f;
}

void PaletteControls::BuildSliders() {
    // One slot per camera screen; a negative count or no room gives none.
    const size_t n = owner->room ? size_t(std::max(owner->room->screenCount, 0)) : 0;
    sliders.resize(n);
    const std::vector<float>& fades = owner->room->settings.fadeAmounts;
    for (size_t i = 0; i < n; ++i) sliders[i].value = i < fades.size() ? fades[i] : 0.0f;
    if (!owner->ui || !owner->uiCanvas) return;  // no UI (tests without a GPU): values only

    const orv::sptr<orv::Object2D*> left = owner->ui->GetElement("fadePalette_left");
    orv::Transform2D& anchor = left->GetTransform2D();
    // The first slider starts level with the "fadePalette_left" element, moved down by half the
    // canvas height when that element has a canvas; each further slider sits 0.1 lower.
    float y = anchor.GetUiPosition().y - (anchor.canvas ? anchor.canvas->GetSize().y * 0.5f : 0.0f);
    const orv::sptr<orv::Canvas*> previous = Orv::boundCanvas;
    // Sliders are created on the UI canvas, and the previously bound canvas is restored
    // afterwards, so callers see no change in binding.
    Orv::BindCanvas(owner->uiCanvas);
    for (SliderSlot& slot : sliders) {
        slot.slider = new Slider(orv::Vector3(0, 0, 0), 0.3f, 0.0f, 1.0f, slot.value, true);
        slot.slider->SetLabelMode(Slider::kLabelPercent);
        orv::Transform2D& track = slot.slider->track->GetTransform2D();
        track.SetAnchor(orv::Transform2D::Anchor_TopLeft);
        track.SetUiPosition(0.85f, y, 0.0f);
        y -= 0.1f;
    }
    Orv::BindCanvas(previous);
}

void PaletteControls::DestroySliders() {
    // Slots hold their sliders as raw pointers deleted here; after the clear, GetSliderValue
    // returns 0 for every screen.
    for (SliderSlot& slot : sliders) delete slot.slider;
    sliders.clear();
}

}  // namespace rain
