#pragma once
// What the slot rows of the insert tables and the compact slot rows share:
// backdrop, slot label, power, choose-effect menu and edit button, bound to
// a slot control, and their face on the pasteboard (a marker of the drag
// type). Choose, edit and power pass through the row's observer first: when
// the row is not selected, the click only selects it and the buttons keep
// the state they had; without an observer every click acts.
//
// Main thread only.

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XToggleButton.h"
#include "ui/effects/fxViewEntity.h"

class XAudioEffectControlGUI;

class XAudioEffectSlotRow : public CfObject {
public:
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }
  const QString& nibName() const { return nibName_; }

  XAudioEffectControlGUI* audioEffectControlGUI() const { return audioEffectControlGUI_.get(); }
  int64_t rowID() const { return rowID_; }
  void setRowID(int64_t id) { rowID_ = id; }
  QWidget* backSquareContainer() const { return backSquareContainer_; }
  QLabel* fxSlotTitle() const { return fxSlotTitle_; }
  QLabel* fxTitle() const { return fxTitle_; }

  // Whether a click may act; when not, the row has asked to be selected.
  bool sendAction();
  void chooseEfxButton(QObject* sender);
  // The name the choose button shows in place of its menu title, or empty.
  QString chosenEffectName() const;
  void editEfxButton(XButton* sender);
  void onOffEfxButton(XButton* sender);

  static QStringList writableTypesForPasteboard() { return fxViewEntity::writableTypesForPasteboard(); }
  static QStringList readableTypesForPasteboard() { return fxViewEntity::readableTypesForPasteboard(); }
  static int64_t writingOptionsForType(const QString& type) { return fxViewEntity::writingOptionsForType(type); }
  static int64_t readingOptionsForType(const QString& type) { return fxViewEntity::readingOptionsForType(type); }
  static CfRef pasteboardPropertyListForType(const QString& type) {
    return fxViewEntity::pasteboardPropertyListForType(type);
  }

protected:
  // A compact row is 32 points high, an ordinary one 50.
  XAudioEffectSlotRow(const QString& nibName, bool compact);
  ~XAudioEffectSlotRow() override;

  // The observer's answers; false from observerSaysSelected without one.
  virtual bool hasObserver() const = 0;
  virtual bool observerSaysSelected() = 0;
  virtual void observerSelectRow() = 0;
  // Builds the row; `trailing` (remove button, drag handle) goes last.
  void buildRow(QWidget* trailing);
  virtual void viewDidLoad() { buildRow(nullptr); }

private:
  static void turnBack(XButton* sender);

  QString nibName_;
  bool compact_;
  Ref<XAudioEffectControlGUI> audioEffectControlGUI_;
  int64_t rowID_ = 0;
  QPointer<QWidget> view_, backSquareContainer_;
  QPointer<QLabel> fxSlotTitle_, fxTitle_;
  QPointer<XToggleButton> onOff_, edit_;
};
