#pragma once
// The common part of the envelope strips laid over a waveform: a row of
// 20 x 20 drag pads placed in a layout rectangle over which the attached
// source's frames run from left to right (10 points fewer than its width)
// and the gain from the bottom up, the three template menus the pads' copies
// are made from, and the hooks an owner fills to record an undo step before
// an edit. Layout coordinates have y up, from the rectangle's bottom; the one
// conversion to the widget's pixels is placeEnveloperCntrlInPoint.
//
// Main thread only.

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "ui/controls/X_XYController.h"
#include "ui/editor/XAudioGeneratorGUI.h"

class QAction;
class QMenu;

class XAudioGeneratorEnvelopeGUI : public XAudioGeneratorGUI, public X_XYControllerDelegate {
public:
  static constexpr int kCntrlSize = 20;
  // What a template menu item does (its data).
  enum MenuAction {
    kSetLinear = 1,
    kSetBezierCurve,
    kSetSCurve,
    kResetFadeLength,
    kResetGain,
    kSetAutoMode,
    kSetManualMode
  };

  void awakeFromNib() override;
  // The widget the pads are children of; they are made on first use.
  void setControlsParent(QWidget* parent);
  QWidget* controlsParent() const { return parent_; }

  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  QRectF guiFrame() const { return guiFrame_; }
  void setGuiFrame(const QRectF& frame);
  void placeEnvelopeCntrlsInFrame(const QRectF& frame);
  virtual void placeEnvelopeCntrlsInFrame() = 0;
  bool envelopeCntrlsHidden() const { return envelopeCntrlsHidden_; }
  void setEnvelopeCntrlsHidden(bool hidden);
  // Puts the pad's origin (y up in the layout rectangle) at the point.
  void placeEnveloperCntrlInPoint(X_XYController* cntrl, QPointF point) const;
  // Gives the pad a copy of the template whose items carry the tag, made
  // when first asked for (its context menu, cntrlMenu).
  void setMenu(X_XYController* cntrl, QMenu* menu, int tag);

  double frameWidth() const { return guiFrame_.width() - 10; }
  float framesPerPixel() const;
  // The frames the strip's width stands for: the source's by default.
  virtual uint64_t numOfFrames() const;

  // The pads, left to right (index 0 is envCntrl1), and their menus.
  X_XYController* envCntrl(int number) const;
  int numOfCntrls() const { return int(cntrls_.size()); }
  QMenu* cntrlMenu(int number);
  QMenu* cntrlPointMenu() const { return cntrlPointMenu_.get(); }
  QMenu* fadeLengthCntrlMenu() const { return fadeLengthCntrlMenu_.get(); }
  QMenu* gainCntrlMenu() const { return gainCntrlMenu_.get(); }

  // ---- Hooks called before an edit starts; empty here ----
  virtual void willSetFadeInCntrlPoint() {}
  virtual void willSetFadeInLength() {}
  virtual void willSetGain() {}
  virtual void willSetFadeOutLength() {}
  virtual void willSetFadeOutCntrlPoint() {}

  // ---- Menu actions; the sender must be a menu item, its tag names the pad ----
  virtual void cntrlPointSetLinear(QObject* sender) { (void)sender; }
  virtual void cntrlPointSetBezierCurve(QObject* sender) = 0;
  virtual void cntrlPointSetSCurve(QObject* sender) = 0;
  virtual void fadeCntrlResetFadeLength(QObject* sender) = 0;
  virtual void gainCntrlResetGain(QObject* sender) { (void)sender; }
  virtual void fadeCntrlSetAutoMode(QObject* sender) { (void)sender; }
  virtual void fadeCntrlSetManualMode(QObject* sender) { (void)sender; }

  void xyControllerStopTrackingAt(X_XYController*, QPointF, float, float) override {}

protected:
  explicit XAudioGeneratorEnvelopeGUI(int numOfCntrls);
  ~XAudioGeneratorEnvelopeGUI() override;
  // Which menu each pad gets (tag = pad number); called once the pads exist.
  virtual void attachMenus() = 0;
  // The tag of a menu item, or 0 for anything else.
  static int menuItemTag(QObject* sender);
  // 1-based number of the pad, 0 for none of ours.
  int cntrlNumber(const X_XYController* cntrl) const;
  // Frames across the strip and the frame under a normalised x.
  double framesAtX(double px) const;
  static float clip01(float v);

private:
  void makeControls();
  void dispatch(QAction* item);

  const int count_;
  QPointer<QWidget> parent_;
  std::vector<QPointer<X_XYController>> cntrls_;
  std::vector<QPointer<QMenu>> menus_;
  std::vector<std::pair<QMenu*, int>> menuTemplates_;  // each pad's template and tag
  std::unique_ptr<QMenu> cntrlPointMenu_, fadeLengthCntrlMenu_, gainCntrlMenu_;
  QRectF guiFrame_;
  bool envelopeCntrlsHidden_ = false;
};
