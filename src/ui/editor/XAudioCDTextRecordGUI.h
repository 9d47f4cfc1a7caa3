#pragma once
// The base of the editors of a source's CD-Text record (the ID3 tag editor,
// the CD-Text and ISRC editor), for any source that owns a record (a file
// player, the CD layout): line fields bound to the record's texts, shown
// from the record and written back, one undo step per edit, when a field's
// editing ends. Subclasses bind their fields.
//
// Main thread only.

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "ui/editor/XAudioGeneratorGUI.h"

class QLabel;
class XAudioCDTextRecord;
class XAudioFilePlayer;

class XAudioCDTextRecordGUI : public XAudioGeneratorGUI {
public:
  using Getter = std::function<QString(const XAudioCDTextRecord&)>;
  using Setter = std::function<void(XAudioCDTextRecord&, const QString&)>;

  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  XAudioFilePlayer* audioFilePlayer() const;
  // The record the fields edit: the source's; subclasses bound to another
  // record answer theirs (null: nothing to edit).
  virtual Ref<XAudioCDTextRecord> audioCDTextRecord() const;
  // A warning mark for a field, hidden until a check shows it.
  static QLabel* makeWarningMark(const QString& objectName);

  // Shows the record's texts (empties the fields without a record).
  void updateFields();
  // Binds a field; its edit is recorded under the undo name.
  void bindField(QLineEdit* field, Getter get, Setter set, const char* undoName);

protected:
  XAudioCDTextRecordGUI() = default;
  ~XAudioCDTextRecordGUI() override = default;
  // Runs after the fields show the record (or were emptied).
  virtual void fieldsUpdated() {}

private:
  struct Binding {
    QPointer<QLineEdit> field;
    Getter get;
    Setter set;
    const char* undoName;
  };
  void commit(size_t binding);

  std::vector<Binding> bindings_;
};
