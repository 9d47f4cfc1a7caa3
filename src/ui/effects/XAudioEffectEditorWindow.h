#pragma once
// The floating editor window of one effect slot: a frameless, translucent
// tool window that paints its own rounded outline, with a header (the
// slot's control, the header title and a close box), the effect's editor
// view centred above a bottom band with the bottom title. The window takes
// its size from the editor (never narrower than 350) and follows the
// editor's size changes keeping its top-left corner. Its close box, Ctrl+W
// and the close request only hide it (the slot decides); other keys go to
// the project's key commands through the slot. While the setting says so it
// hides while the application is inactive. Its position is kept in the user
// defaults by the slot's unique number, so it reopens where it was.
// install() makes it the window of every slot and the window-modal file
// dialogs the preset panels.

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include "effects/XAudioEffectWindowController.h"

class QLabel;
class QPushButton;
class QScrollArea;
class XAudioEffectControlGUI;

// What an editor view registered by effect ID hands the window. The window
// follows the widget's size changes.
class XAudioEffectEditorView : public CfObject {
public:
  virtual QWidget* widget() = 0;
};

class XAudioEffectEditorWindow : public QWidget, public XAudioEffectWindowController {
public:
  static constexpr int kMinContentWidth = 350;
  static constexpr int kSideMargins = 12;
  static constexpr int kAboveEditor = 40;
  static constexpr int kBottomBand = 27;

  explicit XAudioEffectEditorWindow(XAudioEffectControl& slot);
  ~XAudioEffectEditorWindow() override;

  static void install();
  // The content size for an editor of that size under a header that high.
  static QSize contentSizeFor(QSize editor, int headerHeight);
  // The user-defaults key of a slot's window position.
  static std::string frameAutosaveKey(uint64_t slotUniqueID);

  void installPluginView(const CfRef& viewController, XAudioEffectControl& slot) override;
  void removePluginView() override;
  void setHeaderTitle(const std::string& title) override;
  void setBottomTitle(const std::string& title) override;
  void showWindow() override;
  void orderOut() override;
  bool isVisible() const override { return QWidget::isVisible(); }
  void close() override;

  // Follows a size change of the editor view.
  void handleEffectGUISizeChanged(QWidget* view);
  // Asks the slot to hide the window, remembering it as closed.
  void hideWindow();
  // Re-reads the hide-while-inactive setting and applies it at once.
  void setHidePlugInWindows();
  bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
  // The application became active or inactive.
  void applicationStateChanged(Qt::ApplicationState state);

  QString headerTitle() const;
  QString bottomTitle() const;
  XAudioEffectControlGUI* audioEffectControlGUI() const { return controlGUI_.get(); }
  QWidget* headerViewContainer() const { return header_; }
  QWidget* pluginViewContainer() const { return pluginContainer_; }
  QPushButton* closeBox() const { return closeBox_; }
  const CfRef& plugInViewController() const { return view_; }

  // The outline and its colours.
  QColor windowBackgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const QColor& c);
  QColor borderColor() const { return borderColor_; }
  void setBorderColor(const QColor& c);
  float borderWidth() const { return borderWidth_; }
  void setBorderWidth(float w);
  float cornerRadius() const { return cornerRadius_; }
  // Clamped to 0 .. half the smaller side of the window.
  void setCornerRadius(float r);
  QPainterPath backgroundPath() const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* editorWidget() const;
  void layoutBands(QSize editor);
  // The editor's area: the editor's size, less what the screen cannot hold, with room for the bars.
  QSize scrolledArea(QSize editor, int headerHeight) const;
  void saveFrame();
  void restoreFrame();
  void parameterChanged(const CfObject* object);

  WeakRef<XAudioEffectControl> slot_;
  Ref<XAudioEffectControlGUI> controlGUI_;
  QWidget* header_ = nullptr;
  QWidget* controlView_ = nullptr;
  QLabel* headerTitle_ = nullptr;
  QPushButton* closeBox_ = nullptr;
  QScrollArea* pluginContainer_ = nullptr;
  QLabel* bottom_ = nullptr;
  CfRef view_;
  QPointer<QWidget> viewWidget_;
  std::string autosaveKey_;
  uint64_t parameterObserver_ = 0;
  uint64_t settingObserver_ = 0;
  QPoint dragOffset_;
  QColor backgroundColor_ = QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.9f);
  QColor borderColor_ = Qt::lightGray;
  float borderWidth_ = 2.0f;
  float cornerRadius_ = 8.0f;
  bool hidesOnDeactivate_ = true;
  bool hiddenWhileInactive_ = false;
  bool inactive_ = false;
  bool handlingSizeChange_ = false;
  bool closing_ = false;
};
