#pragma once
// Base of the batch chain's step editors: the panel that shows one slot's
// parameters, built on first use under the interface name its creator gives,
// with the backdrop behind `efxContainer`. The editor reaches its parameters
// only through customFuncPrms<P>() (nothing when the slot's object is of
// another class) and is the delegate of all its value fields. Sliders commit
// on "XSliderMouseUp" only; their action just updates the labels.
//
// Main thread only. The batch processor and the parameters are held weakly;
// the editor owns its view.

#include <QPointer>
#include <QSignalBlocker>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XTextControl.h"

class QAbstractSpinBox;
class QDoubleSpinBox;
class QAbstractButton;
class QLabel;
class QWidget;
class XBatchProcessor;
class XBatchProcessorFuncPrms;
struct Notification;

class XBatchProcessorGUIController : public CfObject, public XTextControlDelegate {
public:
  explicit XBatchProcessorGUIController(const QString& nibName);

  const QString& nibName() const { return nibName_; }
  // Builds the view on first use (viewDidLoad and the first refresh).
  QWidget* view();
  bool isViewLoaded() const { return view_ != nullptr; }

  Ref<XBatchProcessor> batchProcessor() const;
  void setBatchProcessor(const Ref<XBatchProcessor>& batchProcessor);
  Ref<XBatchProcessorFuncPrms> batchProcessorFuncPrms() const;
  void setBatchProcessorFuncPrms(const Ref<XBatchProcessorFuncPrms>& prms);
  QWidget* efxContainer() const { return efxContainer_; }
  void setEfxContainer(QWidget* container) { efxContainer_ = container; }

  // Re-reads the parameters into the controls.
  virtual void syncGUIToBatchProcessor() {}
  // Commits the slider's value when it is one of this editor's sliders.
  void sliderMouseUpNotification(const Notification& note);

  // Value fields.
  int64_t textControlType(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl*) override { return false; }

  // The leading number of a text as the platform reads it; 0 without one.
  static double doubleValue(const QString& text);
  static int64_t integerValue(const QString& text);

protected:
  ~XBatchProcessorGUIController() override;
  virtual void viewDidLoad();

  template <class P>
  P* customFuncPrms() const {
    return dynamic_cast<P*>(batchProcessorFuncPrms().get());
  }

  // The editor's own value fields: their type, pre-filled text and the
  // confirmed text. Only called for fields of this editor.
  virtual int64_t fieldType(XTextControl*) { return XTextControl::kFloatType; }
  virtual QString fieldText(XTextControl*) { return {}; }
  virtual void fieldDone(XTextControl*, const QString&) {}
  // A release of one of the editor's sliders.
  virtual void sliderReleased(XSlider*) {}

  // Control makers: each control is named for its outlet and placed by the
  // caller. A slider gets the table, the default value and the editor's
  // release observer; its action calls sliderMoved.
  XSlider* makeSlider(const char* name, std::initializer_list<double> table, double defaultValue);
  virtual void sliderMoved(XSlider*) {}
  XTextControl* makeField(const char* name);
  static QLabel* makeLabel(const char* name, const QString& text = {});
  static QLabel* makeTitle(const QString& text);
  // A stepper of whole steps over min...max that shows its value but is not
  // typed into (the field beside it is); each new value goes to `changed`.
  static QDoubleSpinBox* makeStepper(const char* name, double min, double max, int decimals,
                                     std::function<void(double)> changed);
  // The stepper's text is read-only.
  static void noTyping(QAbstractSpinBox* spin);
  // Shows a value without calling the stepper's action.
  template <class Spin, class V>
  static void showQuietly(Spin* spin, V value) {
    if (!spin) return;
    const QSignalBlocker quiet(spin);
    spin->setValue(value);
  }
  // A dark sub-panel with the backdrop, holding a vertical layout.
  static QWidget* makePanel(const char* name);
  // A row of a title and controls in a panel.
  static void addRow(QWidget* panel, const QString& title, std::initializer_list<QWidget*> controls);
  bool ownsField(const XTextControl* field) const;
  // Runs a write to the parameters, reporting a failure under the name.
  template <class F>
  static void guarded(const char* where, F&& write) {
    try {
      write();
    } catch (const CXException& e) {
      ReportError(where, e.GetCode());
    }
  }
  bool ownsSlider(const XSlider* slider) const;

private:
  QString nibName_;
  WeakRef<XBatchProcessor> batchProcessor_;
  WeakRef<XBatchProcessorFuncPrms> prms_;
  QPointer<QWidget> view_;
  QPointer<QWidget> efxContainer_;
  std::vector<QPointer<XSlider>> sliders_;
  std::vector<QPointer<XTextControl>> fields_;
};
