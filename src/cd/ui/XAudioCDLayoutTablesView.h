#pragma once
// The CD layout's tables and buttons as one panel: the mode, command, menu
// and information buttons, the region table, the CD-track table, the disc
// length, the time-display buttons and the position fields, all connected
// to one XAudioCDLayoutGUI.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

#include "platform/corefoundation/CfRef.h"

class XAudioCDLayout;
class XAudioCDLayoutGUI;

class XAudioCDLayoutTablesView : public CfObject {
public:
  // Builds the panel inside the container (which it fills).
  explicit XAudioCDLayoutTablesView(QWidget* container);

  QWidget* view() const { return view_; }
  const Ref<XAudioCDLayoutGUI>& gui() const { return gui_; }
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);

protected:
  ~XAudioCDLayoutTablesView() override;

private:
  QPointer<QWidget> view_;
  Ref<XAudioCDLayoutGUI> gui_;
};
