#pragma once
// The CD layout's replace dialogs: the open panel for one audio file with
// the options view under its file list, and the sheet that holds the
// options view for a file already chosen (OK 1000, Cancel 1001). Both are
// window-modal over the active window; the options are saved on OK only.
// install() puts them into the layout's dialog slots.
//
// Main thread only.

#include <QDialog>
#include <QFileDialog>
#include <QPointer>

#include "cd/layout/XAudioCDLayoutDialogs.h"

class XAudioCDReplaceByURLCustomGUI;

class XAudioCDReplaceByURLDLG : public QDialog {
public:
  explicit XAudioCDReplaceByURLDLG(QWidget* owner);
  XAudioCDReplaceByURLCustomGUI* audioCDReplaceGUI() const { return audioCDReplaceGUI_; }
  void okButton() { done(1000); }
  void cancelButton() { done(1001); }

private:
  XAudioCDReplaceByURLCustomGUI* audioCDReplaceGUI_;
};

class XAudioCDReplaceByURLDialogs {
public:
  XAudioCDReplaceByURLDialogs() = delete;
  static void install();
  // The panel until its completion has run, the sheet while it is open, else null.
  static QFileDialog* openPanel();
  static XAudioCDReplaceByURLDLG* sheet();
  // The options view of the open panel (the last one made).
  static XAudioCDReplaceByURLCustomGUI* audioCDReplaceByURLCustomGUI();

  static void beginPanel(const std::string& message, XAudioCDLayoutDialogs::ReplaceCompletion completion);
  static void beginSheet(const Ref<CfURL>& url, XAudioCDLayoutDialogs::ReplaceCompletion completion);
};
