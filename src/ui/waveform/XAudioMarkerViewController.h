#pragma once
// One marker drawn over a waveform: a view holding the flag (header) and the
// line (body), bound to one marker whose name is its tool tip, passing the
// views' move reports to its delegate with the pointer's x turned into the
// view's new left edge. The view is a child of the waveform's viewport; its
// document x is kept here, since the document itself is virtual.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/corefoundation/CfRef.h"
#include "ui/waveform/XAudioMarkerViewDelegates.h"

class QMenu;
class XAudioMarker;
class XMarkerBodyView;
class XMarkerHeaderView;
class XWaveformScrollView;

class XAudioMarkerViewController : public CfObject, public XAudioMarkerViewSubviewController {
public:
  // The marker view kinds by interface file: "XPlaybackMarkerViewController",
  // "XAudioMarkerViewController L", "XAudioMarkerViewController R" and
  // "XAudioMarkerViewController".
  explicit XAudioMarkerViewController(const std::string& interfaceFile = "XAudioMarkerViewController");

  static constexpr int kViewWidth = 11;
  static constexpr int kHeaderHeight = 12;

  QWidget* view() const { return view_; }
  XMarkerHeaderView* headerView() const { return header_; }
  XMarkerBodyView* bodyView() const { return body_; }
  const std::string& interfaceFile() const { return interfaceFile_; }
  void viewDidLoad();

  Ref<XAudioMarker> audioMarker() const;
  void setAudioMarker(const Ref<XAudioMarker>& marker);
  void markerNameChanged();

  XAudioMarkerViewControllerDelegate* audioMarkerViewControllerDelegate() const { return delegate_; }
  void setAudioMarkerViewControllerDelegate(XAudioMarkerViewControllerDelegate* d) { delegate_ = d; }

  int32_t markerType() const { return markerType_; }
  void setMarkerType(int32_t type);
  bool hidden() const { return hidden_; }
  void setHidden(bool v);
  bool selected() const { return selected_; }
  void setSelected(bool v);
  void setHeaderAndBodyImageOrigin(float v);
  void setHeaderImageOrigin(float v);
  float headerImageOrigin() const;

  // The view's left edge in document pixels; the owner places the widget.
  double frameX() const { return frameX_; }
  void setFrameX(double x) { frameX_ = x; }
  // The context menu (a copy owned here), or null.
  QMenu* menu() const { return menu_.get(); }
  void setMenu(std::unique_ptr<QMenu> menu);
  // A keeper's menu used as it is (not owned).
  void setSharedMenu(QMenu* menu);
  QMenu* contextMenu() const;
  void setScrollView(XWaveformScrollView* s);

  void markerViewStartMoveMarker(XMarkerView* view) override;
  void markerViewMoveTo(XMarkerView* view, float x) override;
  void markerViewMoveBy(XMarkerView* view, float dx) override;
  void markerViewEndMoveMarker(XMarkerView* view) override;

protected:
  ~XAudioMarkerViewController() override;

private:
  bool isMine(const XMarkerView* v) const;

  std::string interfaceFile_;
  QPointer<QWidget> view_;
  XMarkerHeaderView* header_ = nullptr;
  XMarkerBodyView* body_ = nullptr;
  WeakRef<XAudioMarker> audioMarker_;
  XAudioMarkerViewControllerDelegate* delegate_ = nullptr;
  int32_t markerType_ = 0;
  bool hidden_ = false;
  bool selected_ = false;
  double frameX_ = 0;
  std::unique_ptr<QMenu> menu_;
  QPointer<QMenu> sharedMenu_;
};
