/*
 * Shows the cut editor's CD layout as a waveform in a sheet, with tool buttons, zoom buttons and a
 * transport strip around it. windowDidLoad builds the views; setCutEditor then hands one and the
 * same layout to the waveform, the strip and the buttons. placeLayout sets zoom and scroll, and
 * runs both when a layout arrives and once the sheet is shown. The zoom step sits in a variable
 * common to all sheets of this kind: saveDefaults writes it and placeLayout reads it. Keys go to
 * the file's player first and are tried as undo or redo after that.
 */
#include "ui/editor/XAudioFilePlayerProcessorCutEditorSheetDLG.h"

#include <QHBoxLayout>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutSheet.h"
#include "cd/ui/XCutEditorWaveformView.h"
#include "cd/ui/XCutEditorWaveformViewController.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAppGlobals.h"
#include "core/XKeyEvent.h"
#include "core/XKeyboardUtilities.h"
#include "editing/XAudioFileCutEditor.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayer.h"
#include "ui/controls/XToggleButton.h"
#include "ui/controls/XViewKeyRouter.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/editor/XProcessingSheetWaveformArea.h"
#include "ui/editor/XProcessingSheetWindow.h"
#include "ui/editor/XStripArtwork.h"

namespace {
// Main thread only; kept for the run of the application.
int32_t gCutEditorSheetNumOfFramesPerPixelID = XAudioFilePlayerProcessorCutEditorSheetDLG::kFirstNumOfFramesPerPixelID;
}  // namespace

// Full zoom-out here changes nothing but the ratio text.
class XAudioFilePlayerProcessorCutEditorSheetDLG::WaveformArea : public XProcessingSheetWaveformArea {
public:
  using XProcessingSheetWaveformArea::XProcessingSheetWaveformArea;
  void doHFullZoomOut(void*) override { refreshRatioText(); }
};

int32_t XAudioFilePlayerProcessorCutEditorSheetDLG::rememberedNumOfFramesPerPixelID() {
  return gCutEditorSheetNumOfFramesPerPixelID;
}

XAudioFilePlayerProcessorCutEditorSheetDLG::XAudioFilePlayerProcessorCutEditorSheetDLG() = default;

// Members are destroyed only after this body has run, so the area is reset by hand to be gone
// before the buttons let go of the layout. layoutGUI_ is null if the window was never loaded.
XAudioFilePlayerProcessorCutEditorSheetDLG::~XAudioFilePlayerProcessorCutEditorSheetDLG() {
  area_.reset();
  if (layoutGUI_) layoutGUI_->setAudioGenerator({});
}

// The views exist only after windowDidLoad, so this and the other accessors call window() first to
// have it built.
XCutEditorWaveformView* XAudioFilePlayerProcessorCutEditorSheetDLG::cutEditorWaveformView() {
  window();
  return pane_.get();
}

XCutEditorWaveformViewController* XAudioFilePlayerProcessorCutEditorSheetDLG::cutEditorWaveformViewController() {
  window();
  return pane_ ? pane_->cutEditorWaveformViewController() : nullptr;
}

XAudioCDLayoutGUI* XAudioFilePlayerProcessorCutEditorSheetDLG::audioCDLayoutGUI() {
  window();
  return layoutGUI_.get();
}

XProcessingSheetWaveformArea* XAudioFilePlayerProcessorCutEditorSheetDLG::waveformArea() {
  window();
  return area_.get();
}

void XAudioFilePlayerProcessorCutEditorSheetDLG::windowDidLoad() {
  XProcessingSheetWindow* w = window();
  XProcessingSheetWindow::paintBackground(w, 0.2f);
  const float white = XAppGlobals::appWindowBackWhiteFactor();
  // The layout's waveform over the tool buttons and the zoom buttons.
  const std::vector<QWidget*> c = w->addContainers(2, QColor::fromRgbF(white, white, white, 1.0f));
  // c[0] holds the waveform, c[1] this row: the tools at their fixed width, the zoom part taking
  // the rest through its stretch of 1.
  auto* row = new QHBoxLayout(c[1]);
  row->setContentsMargins(4, 0, 0, 0);
  auto* tools = new QWidget(c[1]);
  tools->setObjectName(QStringLiteral("audioCDLayoutGUI"));
  auto* toolsRow = new QHBoxLayout(tools);
  toolsRow->setContentsMargins(0, 2, 0, 2);
  toolsRow->setSpacing(0);
  auto* zoom = new QWidget(c[1]);
  row->addWidget(tools);
  row->addWidget(zoom, 1);

  layoutGUI_ = makeRef<XAudioCDLayoutGUI>();
  XAudioCDLayoutGUI::CDOutlets& o = layoutGUI_->cdOutlets();
  // Makes one toggle button, appends it to the row and returns it for its outlet. The parent
  // widget owns the button, so the outlets need not delete it.
  const auto tool = [tools, toolsRow](const char* name, const char* title, const char* off, const char* on) {
    auto* b = new XToggleButton(tools);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(brevCDLocalized(title));
    b->setAccessibleName(b->text());
    b->setFixedSize(52, 20);
    XStripArtwork::setToggleImages(b, off, on);
    toolsRow->addWidget(b);
    return b;
  };
  o.cursorToRegionShifter =
      tool("cursorToRegionShifter", "Shift", "tastoBluHalfDarkL 52x20", "tastoBluHalfDarkON L 52x20");
  o.cursorToRegionCutter = tool("cursorToRegionCutter", "Cut", "tastoBluHalfDarkR 52x20", "tastoBluHalfDarkON R 52x20");
  // Called after both outlets are filled, so that it finds the buttons in place.
  layoutGUI_->awakeFromNib();

  pane_ = makeRef<XCutEditorWaveformView>();
  area_ = std::make_unique<WaveformArea>(pane_, c[0], zoom, *this);
  // Room for the lanes of overlapping pieces.
  c[0]->setMinimumHeight(260);

  // The key handler holds the sheet weakly, so it does not keep it alive. Once the sheet is gone,
  // lock() gives null and the key counts as not taken; while a key is handled, the locked
  // reference holds the sheet.
  WeakRef<XAudioFilePlayerProcessorCutEditorSheetDLG> self(this);
  new XViewKeyRouter(w, [self](const XKeyEvent& event) {
    Ref<XAudioFilePlayerProcessorCutEditorSheetDLG> me = self.lock();
    return me && me->keyDown(event);
  });
}

void XAudioFilePlayerProcessorCutEditorSheetDLG::willShow() {
  // Sized at the first showing only; a later one keeps the size the window has by then.
  if (!sized_) XProcessingSheetWaveformArea::sizeToProjectWindow(window());
  sized_ = true;
}

void XAudioFilePlayerProcessorCutEditorSheetDLG::showSheet() {
  XProcessingSheetDLG<XAudioFilePlayerProcessorCutEditorDLG>::showSheet();
  // Centring needs the width the shown window gives the waveform.
  placeLayout();
}

void XAudioFilePlayerProcessorCutEditorSheetDLG::setCutEditor(const Ref<XAudioFileCutEditor>& cutEditor) {
  // The base class comes first, because placeLayout below reads the editor back through
  // cutEditor().
  XAudioFilePlayerProcessorCutEditorDLG::setCutEditor(cutEditor);
  try {
    // Emptied as the sheet ends: no window is made for that.
    if (!cutEditor && !isWindowLoaded()) return;
    window();
    Ref<XAudioCDLayout> layout = cutEditor ? cutEditor->audioCDLayout() : Ref<XAudioCDLayout>();
    // The layout's waveform takes layouts only; it goes with the window.
    if (layout) pane_->setAudioTransportUser(layout);
    // With no editor the layout is null here, which empties the strip and the buttons; the
    // waveform keeps the layout it had.
    if (XAudioTransportUserGUI* strip = window()->sourceAudioFilePlayerTransportGUI()) strip->setAudioGenerator(layout);
    layoutGUI_->setAudioGenerator(layout);
    if (!layout) return;
    layoutGUI_->updateEditModeButtons();
    placeLayout();
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayerProcessorCutEditorDLG setCutEditor", e.GetCode());
  }
}

// Does nothing until both a layout and the waveform's controller exist, so it may be called at any
// stage of the sheet's life.
void XAudioFilePlayerProcessorCutEditorSheetDLG::placeLayout() {
  Ref<XAudioFileCutEditor> editor = cutEditor();
  Ref<XAudioCDLayout> layout = editor ? editor->audioCDLayout() : Ref<XAudioCDLayout>();
  XCutEditorWaveformViewController* c = pane_ ? pane_->cutEditorWaveformViewController() : nullptr;
  if (!layout || !c) return;
  // Zoom comes before scroll, since the frames that fit on either side of the centre depend on it.
  // At 256 frames per pixel, a view 800 pixels wide spans 204800 frames, so the centred position
  // has 102400 on each side.
  c->doHZoomByFramesPerPixel(gCutEditorSheetNumOfFramesPerPixelID);
  // The playback marker reaches the layout's position at the next tick.
  c->scrollToCenterFrame(layout->currentPosition());
  area_->refreshRatioText();
}

// The answer true means the key was used up. The player has the first say; only what it leaves is
// tested for undo and redo.
bool XAudioFilePlayerProcessorCutEditorSheetDLG::keyDown(const XKeyEvent& event) {
  // Return and Escape answer the sheet.
  const std::string& keys = event.charactersIgnoringModifiers;
  if (keys == "\r" || keys == "\x1b") return false;
  try {
    Ref<XAudioFileCutEditor> editor = cutEditor();
    Ref<XAudioFilePlayer> player = editor ? editor->sourceAudioFile() : Ref<XAudioFilePlayer>();
    if (!player) return false;
    if (player->keyDown(CfRef::retain(this), event)) return true;
    // The application's Edit menu cannot be reached while the sheet is open.
    using K = XKeyboardUtilities;
    const uint64_t f = event.modifierFlags;
    // Command must be down and Control and Option must be up; Shift is allowed, as it tells redo
    // from undo.
    if (!(f & K::kCommandKeyFlag) || (f & (K::kControlKeyFlag | K::kOptionKeyFlag))) return false;
    Ref<UndoManager> undo = player->undoManager();
    if (!undo) return false;
    const bool shift = f & K::kShiftKeyFlag;
    // Shift still shapes the character in charactersIgnoringModifiers, so undo arrives as "z" and
    // redo as "Z". With nothing to undo or redo the answer is false and the key stays free for
    // others.
    if (!shift && keys == "z") return undo->canUndo() && undo->undo();
    if (shift && keys == "Z") return undo->canRedo() && undo->redo();
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayerProcessorCutEditorDLG keyDown", e.GetCode());
  }
  // Reached by other Command keys and after a reported exception; both count as not taken.
  return false;
}

// Without a loaded window there is no controller to ask, and the remembered zoom stays as it was.
void XAudioFilePlayerProcessorCutEditorSheetDLG::saveDefaults() {
  if (XCutEditorWaveformViewController* c = pane_ ? pane_->cutEditorWaveformViewController() : nullptr)
    gCutEditorSheetNumOfFramesPerPixelID = c->numOfFramesPerPixelID();
}

// Needs the cut editor to be still set: after setCutEditor has been given none, no layout is found
// and nothing is stopped.
void XAudioFilePlayerProcessorCutEditorSheetDLG::willClose() {
  // Not heard while the layout is rendered into the file.
  if (Ref<XAudioFileCutEditor> editor = cutEditor())
    if (Ref<XAudioCDLayout> layout = editor->audioCDLayout()) layout->doStop(false);
}
