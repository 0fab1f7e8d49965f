// The console's panel on the debug tools' overlay camera: start-up, the per-frame step, opening
// and closing, and shutdown.
#include "devtools/ConsolePanel.h"

#include "core/Color.h"
#include "devtools/CommandConsole.h"
#include "devtools/DebugOverlay.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/Window.h"
#include "gpu/WindowLookup.h"
#include "render/Material.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"
#include "scene/Transform2D.h"
#include "ui/FontRenderer.h"

namespace orv::CommandConsole {

namespace {

// The panel: dark strips behind the log and the prompt, and their two texts.
struct Panel {
    sptr<Canvas*> canvas;
    sptr<Object2D*> inputBackground;
    sptr<Object2D*> logBackground;
    sptr<Object2D*> inputText;
    sptr<Object2D*> logText;
    sptr<FontRenderer*> inputRenderer;
    sptr<FontRenderer*> logRenderer;
    sptr<Object2D*> texturePreview;
};

// A function-local static, created on first use. Its handles stay empty until Init builds the
// panel, and again after Shutdown destroys it.
Panel& ThePanel() {
    static Panel panel;
    return panel;
}

struct Layout {
    Transform2D::AnchorFunction anchor;
    Transform2D::ScaleModeFunction scaleMode;
    float scaleX, scaleY;
    float originX, originY;
    float x, y, z;
};

// Every panel object is put on the debug overlay layer. Scale and origin keep their z, while the
// position sets z explicitly.
void Place(Object2D& object, const Layout& layout) {
    object.layerMask = Debug::kOverlayLayer;
    Transform2D& t = object.GetTransform2D();
    t.SetUiScale(layout.scaleX, layout.scaleY, Transform2D::kKeepScaleZ);
    t.SetUiOrigin(layout.originX, layout.originY, Transform2D::kKeepPositionZ);
    t.SetUiPosition(layout.x, layout.y, layout.z);
    t.SetAnchor(layout.anchor);
    t.SetScaleMode(layout.scaleMode);
}

// Without the debug font the renderer has no font, and Rebuild then leaves its text empty.
sptr<FontRenderer*> AddText(Object2D& object, float size, uint8_t vertical) {
    sptr<FontRenderer*> text = object.AddComponent<FontRenderer>();
    if (Debug::debugFont) text->SetFont(Debug::debugFont);
    text->SetAlignment(0, vertical);
    text->size = size;
    return text;
}

// Rebuilding needs a font: without one (a missing engine font, already reported) the texts
// stay empty instead of taking the fatal path.
void Rebuild(FontRenderer& text) {
    if (text.font) text.Rebuild();
}

void BuildPanel(Panel& panel) {
    // BuildPanel binds this canvas so the objects below are created on it, then restores the
    // previous binding at the end.
    panel.canvas = Canvas::Create(1, 1920, 1080);  // Stretch_XY
    panel.canvas->layerMask = Debug::kOverlayLayer;
    const sptr<Canvas*> remembered = Orv::GetBoundCanvas();
    Orv::BindCanvas(panel.canvas);

    // A single translucent black material (alpha 0.8) is shared by both background strips.
    sptr<Material*> dark(new Material(Graphics::GetPipeline("unlit color transparent")));
    dark->SetPushConstantColor("color", Color(0, 0, 0, 0.8f));
    // Both strips get this width: the input strip is 0.2 high at the bottom, and the log strip is
    // 2 high in the middle.
    const float width = panel.canvas->aspect * 2.0f;

    panel.inputBackground = Object2D::CreateSprite(dark);
    panel.inputBackground->SetName("cc_textInputBG");
    Place(*panel.inputBackground, {&Transform2D::Anchor_BottomMiddle, &Transform2D::ScaleMode_StretchX, width, 0.2f,
                                   0, -0.5f, 0, 0, 0});
    panel.logBackground = Object2D::CreateSprite(dark);
    Place(*panel.logBackground,
          {&Transform2D::Anchor_Middle, &Transform2D::ScaleMode_StretchXY, width, 2, 0, 0, 0, 0, 0});

    panel.inputText = Object2D::Create();
    Place(*panel.inputText, {&Transform2D::Anchor_BottomLeft, &Transform2D::ScaleMode_Fixed, 0.2f, 0.2f, -0.5f,
                             -0.5f, 0.01f, 0.06f, 1});
    panel.inputRenderer = AddText(*panel.inputText, 0.6f, 2);
    Rebuild(*panel.inputRenderer);

    panel.logText = Object2D::Create();
    Place(*panel.logText, {&Transform2D::Anchor_BottomLeft, &Transform2D::ScaleMode_Fixed, 0.2f, 0.2f, -0.5f, -0.5f,
                           -0.03f, 0.2f, 0});
    panel.logRenderer = AddText(*panel.logText, 0.3f, 0);
    panel.logRenderer->layoutLimit = 1;
    Rebuild(*panel.logRenderer);

    Orv::BindCanvas(remembered);
}

Window* MainWindow() { return Orv::FindWindow(0); }

// Raw key-down ignores the console's capture, which is why the toggle, Enter and arrow keys still
// work while the console holds the window's input.
bool KeyPressed(int key) { return runtime.keyDownRaw && runtime.keyDownRaw(key, 0); }

void SetCapturedLastFrame(bool captured) {
    if (Window* window = MainWindow()) window->input.capturedLastFrame = captured;
}

void UpdatePrompt(Panel& panel) {
    if (!panel.inputRenderer) return;
    const std::string prompt = CurrentContext() + "> " + InputLine();
    // The rebuild is skipped when the prompt is unchanged, so idle frames do not rebuild the text.
    if (prompt == panel.inputRenderer->text) return;
    panel.inputRenderer->text = prompt;
    Rebuild(*panel.inputRenderer);
}

void UpdateLog(Panel& panel) {
    // The log is rebuilt only after new prints. The dirty flag is cleared even without a renderer,
    // so it does not stay set.
    if (!IsLogDirty()) return;
    ClearLogDirty();
    if (!panel.logRenderer) return;
    const RingBuffer<std::string>& printed = PrintHistory();
    std::string text;
    // Entries are joined oldest first with newlines between them and no trailing newline.
    for (uint32_t i = 0; i < printed.Count(); ++i) {
        if (i) text += '\n';
        text += printed.At(i);
    }
    panel.logRenderer->text = std::move(text);
    Rebuild(*panel.logRenderer);
}

void UpdateOpenPanel(Panel& panel) {
    // Order matters: typed text first, then history browsing may replace the line, then Enter
    // submits it. Only then are the prompt and log redrawn, so a submitted line's echo appears in
    // the same frame.
    if (runtime.applyTypedTextRaw) runtime.applyTypedTextRaw(InputLine(), 0);
    BrowseHistory(KeyPressed(kUpKey), KeyPressed(kDownKey));
    if (KeyPressed(kEnterKey)) SubmitInputLine();
    UpdatePrompt(panel);
    UpdateLog(panel);
}

}  // namespace

sptr<Canvas*> PanelCanvas() { return ThePanel().canvas; }
sptr<Object2D*>& TexturePreview() { return ThePanel().texturePreview; }

void Init() {
    Panel& panel = ThePanel();
    Scene* rememberedScene = Orv::GetActiveScene();
    // The caller's binding comes back afterwards, so objects it creates next do not land on the
    // overlay camera's canvas.
    const sptr<Canvas*> rememberedCanvas = Orv::GetBoundCanvas();
    // The panel objects are created in the debug scene; the caller's scene and canvas are restored
    // just below.
    Orv::SetActiveScene(Debug::debugScene);
    if (Debug::debugCamera) Orv::BindCanvas(Debug::debugCamera->GetCanvas());
    BuildPanel(panel);
    Orv::BindCanvas(rememberedCanvas);
    Orv::SetActiveScene(rememberedScene);
    // Starting hidden also releases the main window's capture and locks its cursor, unless the
    // cursor is free.
    SetOpen(false);
    // The built-in commands are registered only after the panel exists.
    BuildCommandTable();
}

void SetOpen(bool open) {
    StoreOpenState(open);
    Panel& panel = ThePanel();
    if (panel.canvas) panel.canvas->SetVisible(open, false);
    if (Window* window = MainWindow()) {
        window->input.captured = open;
        // Closing locks the cursor again only when the application had locked it.
        if (runtime.setCursorLocked && (open || !window->input.cursorFree)) runtime.setCursorLocked(!open);
    }
    // The debug overlay and the console panel are never shown together.
    Debug::overlayShown = !open;
}

void Update() {
    Panel& panel = ThePanel();
    bool open = IsOpen();
    // Disable only stops the toggle key from working; an open panel stays open.
    if (IsEnabled() && KeyPressed(kToggleKey)) open = !open;
    // In both branches capturedLastFrame ends up holding the state before this frame's toggle:
    // !open after a change, and open when nothing changed.
    if (panel.canvas && panel.canvas->IsVisible() != open) {
        SetOpen(open);
        SetCapturedLastFrame(!open);
    } else {
        SetOpenFlag(open);
        SetCapturedLastFrame(open);
    }
    if (open) UpdateOpenPanel(panel);
    // Hooks run every frame, whether the panel is open or closed, after any line entered this
    // frame has been executed.
    RunFrameHooks();
}

void Shutdown() {
    // Hook states may hold cameras and other engine objects: they go while the engine lives.
    RemoveAllFrameHooks();
    // The registry is cleared only after the hooks, whose states are destroyed first.
    ClearRegistry();
    Panel& panel = ThePanel();
    panel.texturePreview.Destroy();
    panel.inputRenderer = {};
    panel.logRenderer = {};
    panel.inputText.Destroy();
    panel.logText.Destroy();
    panel.inputBackground.Destroy();
    panel.logBackground.Destroy();
    panel.canvas.Destroy();
    // Only the stored flag is reset. Unlike SetOpen, this does not touch the window's capture, the
    // cursor or the overlay.
    StoreOpenState(false);
}

}  // namespace orv::CommandConsole
