#pragma once
// The editor of one open file: the overview pane stacked over the waveform
// pane in a split view, under a header with the Edit, Commands, Processing,
// Info and Export buttons and the zoom control. Every zoom request ends in
// the waveform pane; the overview's lens is kept on the range the pane shows,
// and gestures on the lens zoom and move the pane. The pane's zoom step and
// the overview's height are kept in the project.
//
// Main thread only.

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/XAudioProjectClient.h"
#include "core/XKeyEvent.h"
#include "core/XReceiverDelegate.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XButton.h"
#include "ui/waveform/XWaveformViewDelegate.h"
#include "ui/waveform/XZoomInOutControllerDelegate.h"

class QAction;
class QMenu;
class XAudioDocsListPane;
class XAudioFIleEditorWaveformView;
class XAudioFileEditorOverview;
class XAudioFileEditorZoomController;
class XAudioFilePlayer;
class XAudioFilePlayerGUI;
class XAudioTransportUserGUI;
class XSplitView;

inline constexpr const char kXAudioEditorToggleFileInfoViewNotification[] =
    "XAudioEditorToggleFileInfoViewNotification";

class XAudioFileEditorMainViewController : public CfObject,
                                           public XWaveformViewDelegate,
                                           public XReceiverDelegate,
                                           public XZoomInOutControllerDelegate,
                                           public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioFileEditorMainViewController";
  static constexpr const char kDefaultUpperFrameWidthKey[] = "defaultUpperFrameWidth";
  static constexpr int kUpperMinThickness = 120;
  static constexpr int kUpperMaxThickness = 190;
  static constexpr int kLowerMinThickness = 120;

  // The least width the upper split gives the tabs manager's pane.
  static int64_t audioFileEditorMainViewMinWidth();
  static void setAudioFileEditorMainViewMinWidth(int64_t width);

  XAudioFileEditorMainViewController();

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  void viewDidLoad();

  Ref<XAudioFilePlayer> audioFilePlayer() const;
  void setAudioFilePlayer(const Ref<XAudioFilePlayer>& player);
  bool askPermissionToClose() const { return true; }

  // ---- Parts ----
  XAudioFileEditorOverview* upperViewController() const { return upperViewController_.get(); }
  XAudioFIleEditorWaveformView* bottomViewController() const { return bottomViewController_.get(); }
  XAudioFileEditorZoomController* zoomController() const { return zoomController_.get(); }
  XAudioFilePlayerGUI* audioFilePlayerGUI() const { return audioFilePlayerGUI_.get(); }
  XAudioTransportUserGUI* audioTransportUserGUI() const { return audioTransportUserGUI_.get(); }
  // The documents list's file commands in the header.
  // The documents pane in the header (an XAudioDocsListControllerGUI); null
  // outside any project.
  XAudioDocsListPane* audioDocsListControllerGUI() const { return audioDocsListControllerGUI_.get(); }
  void setAudioFilePlayerGUI(const Ref<XAudioFilePlayerGUI>& gui);
  void setAudioTransportUserGUI(const Ref<XAudioTransportUserGUI>& gui);
  XSplitView* splitView() const;
  QMenu* editmenu() const { return editmenu_; }
  QMenu* cmdsMenu() const { return cmdsMenu_; }
  QMenu* processingMenu() const { return processingMenu_; }
  QMenu* exportMenu() const { return exportMenu_; }
  QMenu* waveformViewMenu() const { return waveformViewMenu_; }
  QAction* processingButtonEditAUPlugin() const { return processingButtonEditAUPlugin_; }
  QAction* waveformViewMenuEditAUPlugin() const { return waveformViewMenuEditAUPlugin_; }
  XButton* editButton() const { return editButton_; }
  XButton* cmdsButton() const { return cmdsButton_; }
  XButton* processingButton() const { return processingButton_; }
  XButton* infoButton() const { return infoButton_; }
  XButton* exportButton() const { return exportButton_; }
  float defaultUpperFrameWidth() const { return defaultUpperFrameWidth_; }

  // ---- Header actions ----
  void editButton(QObject* sender);
  void cmdsButton(QObject* sender);
  void processingButton(QObject* sender);
  void exportButton(QObject* sender);
  void infoButton(QObject* sender);
  void editAUEffect(QObject* sender);
  // -1 when the item is left to its target, else 0 (disabled) or 1.
  int validateMenuItem(QAction* item) override;

  // ---- Keys typed anywhere in the view that no control kept ----
  // To the project's editor (its current player, then undo and redo), or to
  // the player itself when no editor holds it. YES when consumed.
  bool keyDown(const XKeyEvent& event);

  // ---- Zoom requests ----
  void doHZoomIn(void* sender) override;
  void doHZoomOut(void* sender) override;
  void doHFullZoomIn(void* sender) override;
  void doHFullZoomOut(void* sender) override;
  void doHFullZoomIn(void*, uint64_t) override {}
  void doVZoomIn(void* sender) override;
  void doVZoomOut(void* sender) override;
  void doVFullZoomOut(void* sender) override;
  void doHVFullZoomOut(void* sender) override;
  void doHZoomFromFrame(void* sender, uint64_t fromFrame, uint64_t toFrame) override;
  bool doHZoomOnSelection(void* sender) override;
  bool doHZoomOnLoop(void* sender) override;

  void doHZoomFromFrame(uint64_t fromFrame, uint64_t toFrame);
  void doCenterHZoomOnFrame(uint64_t frame);
  void doHFullZoomOut();
  void zoomControllerDidDoubleClick(uint64_t frame);
  void zoomControllerDidTripleClick();
  // Puts the overview's lens on the range the waveform pane shows.
  void updateZoomController();

  // ---- Overview events ----
  void waveformViewMouseDown(XWaveformView* sender, double where, int32_t channelID, int32_t areaID,
                             uint64_t keyModifiers, int64_t clicksCount) override;
  void waveformViewMouseDragged(XWaveformView* sender, double where, int32_t channelID, int32_t areaID,
                                uint64_t keyModifiers) override;
  void waveformViewMouseUp(XWaveformView* sender, double where, int32_t channelID, int32_t areaID,
                           uint64_t keyModifiers, int64_t clicksCount) override;
  std::optional<bool> waveformViewScrollWheel(XWaveformView* sender, float where, int32_t channelID, int32_t areaID,
                                              QInputEvent* event) override;
  bool waveformViewDoZoom(XWaveformView* sender, float ratio, float where, QInputEvent* event) override;

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XAudioFileEditorMainViewController() override;

private:
  void buildWidgets();
  void buildMenus();
  void installWaveformViewMenuAUEffects();
  void popUp(QMenu* menu, XButton* at);
  void updateZoomText();
  bool isLens(const XWaveformView* sender) const;

  WeakRef<XAudioFilePlayer> audioFilePlayer_;
  Ref<XAudioFileEditorOverview> upperViewController_;
  Ref<XAudioFIleEditorWaveformView> bottomViewController_;
  std::unique_ptr<XAudioFileEditorZoomController> zoomController_;
  Ref<XAudioFilePlayerGUI> audioFilePlayerGUI_;
  Ref<XAudioTransportUserGUI> audioTransportUserGUI_;
  std::unique_ptr<XAudioDocsListPane> audioDocsListControllerGUI_;
  QPointer<QWidget> view_;
  QPointer<QWidget> fullViewContainer_, headerViewContainer_;
  QPointer<XSplitView> splitView_;
  QPointer<QMenu> editmenu_, cmdsMenu_, processingMenu_, exportMenu_, waveformViewMenu_;
  QPointer<QAction> processingButtonEditAUPlugin_, waveformViewMenuEditAUPlugin_;
  QPointer<QMenu> waveformViewMenuAUEffects_;
  QPointer<XButton> editButton_, cmdsButton_, processingButton_, infoButton_, exportButton_;
  float defaultUpperFrameWidth_ = 120;
};
