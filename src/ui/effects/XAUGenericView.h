#pragma once
// The generic form of a plug-in: one row per control input port, in port
// order, built from the plug-in's parameter information: toggled ports as
// check boxes, enumerated ones as combo boxes of their scale points, integer
// ones as spin boxes, the others as a slider with a typed value (on a
// logarithmic scale where the port says so and its range allows one). Every
// change goes through the plug-in host's setter; values set elsewhere show
// when the plug-in announces them (its event listener's poll).
//
// Main thread only. The plug-in is held weakly.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/audiounit/LV2Instance.h"
#include "platform/corefoundation/CfRef.h"

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class XAUPlugin;

class XAUGenericView : public QWidget {
public:
  static constexpr int kSliderSteps = 1000;

  explicit XAUGenericView(XAUPlugin& plugin, QWidget* parent = nullptr);
  ~XAUGenericView() override;

  // Rewrites every control from the plug-in.
  void syncToPlugin();
  uint32_t numOfRows() const { return static_cast<uint32_t>(rows_.size()); }
  // The control of a row (check box, combo box, spin box or slider).
  QWidget* control(uint32_t row) const;
  // The typed value of a slider row (clipped to the port's range), else null.
  QLineEdit* valueField(uint32_t row) const;
  const LV2ControlInfo& info(uint32_t row) const { return rows_[row].info; }

  // A slider position of a row as the port's value and back.
  static float valueForPosition(const LV2ControlInfo& info, int position);
  static int positionForValue(const LV2ControlInfo& info, float value);
  static bool usesLogScale(const LV2ControlInfo& info);

private:
  struct Row {
    LV2ControlInfo info;
    uint32_t paramID = 0;
    QPointer<QWidget> control;
    QPointer<QLineEdit> value;
  };
  void write(uint32_t row, float value);
  // A value typed into a slider row's field.
  void typed(uint32_t row);
  static QString valueText(float value);
  void showValue(const Row& row, float value);

  WeakRef<XAUPlugin> plugin_;
  std::vector<Row> rows_;
  uint64_t observer_ = 0;
  bool syncing_ = false;
};
