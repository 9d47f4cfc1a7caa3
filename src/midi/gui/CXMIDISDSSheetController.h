#pragma once
// What the transmit and receive sheets of a sample dump share: a sheet on a
// window showing a CXMidiSDSRxTxPrms record (sample number, device ID shown
// plus one, the MIDI ports) and writing the user's choices back into it.
// The sheet ends with 1000 (OK) or 1001 (Cancel).
//
// Threads: main thread only. The record and the ports are not owned.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "midi/CXMidiSDSRxTxPrms.h"

class CXMIDIPortController;
class QVBoxLayout;
class QWidget;

class CXMIDISDSSheetController : public QObject {
public:
  using DidEnd = std::function<void(int returnCode, CXMidiSDSRxTxPrms* contextInfo)>;

  ~CXMIDISDSSheetController() override;

  void closeSheet();
  void cancelSheet();
  virtual OSStatus populateSheet();
  virtual OSStatus retrieveValues();

  CXMidiSDSRxTxPrms* prms() const { return prms_; }
  QDialog* sheet() const { return sheet_; }
  void setSheet(QDialog* s) { sheet_ = s; }
  QWidget* window() const { return window_; }
  void setWindow(QWidget* w) { window_ = w; }
  QLineEdit* sampleNumber() const { return sampleNumber_; }
  QLineEdit* deviceID() const { return deviceID_; }
  QComboBox* midiInDevice() const { return midiInDevice_; }
  QComboBox* midiOutDevice() const { return midiOutDevice_; }
  CXMIDIPortController* midiInPortController() const { return inController_.get(); }
  CXMIDIPortController* midiOutPortController() const { return outController_.get(); }

protected:
  CXMIDISDSSheetController(const char* sheetTitle);
  // Loads the sheet when none is, takes the record and begins it on the window.
  void beginSheet(QWidget* window, DidEnd didEnd, CXMidiSDSRxTxPrms* prms);
  bool loadSheet(QWidget* parent);
  virtual void addOwnControls(QVBoxLayout* sheet) { (void)sheet; }
  // The steps of the transmit sheet only; nothing in the receive sheet.
  virtual void populateOwnControls() {}
  virtual void retrieveOwnValues() {}
  void endSheet(int code);

private:
  const char* title_;
  CXMidiSDSRxTxPrms* prms_ = nullptr;
  std::unique_ptr<CXMIDIPortController> inController_, outController_;
  QPointer<QDialog> sheet_;
  QPointer<QWidget> window_;
  QPointer<QLineEdit> sampleNumber_, deviceID_;
  QPointer<QComboBox> midiInDevice_, midiOutDevice_;
  DidEnd didEnd_;
};
