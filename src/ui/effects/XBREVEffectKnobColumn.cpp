/*
 * Builds and feeds the knob columns that panels share. A panel adds its knobs while it lays out,
 * prepares them when it awakes, and calls show after each change of a knob's value, since the
 * field's text is derived from the knob.
 */
#include "ui/effects/XBREVEffectKnobColumn.h"

#include <QGridLayout>
#include <QLabel>

#include "ui/editor/XStripArtwork.h"

namespace XBREVEffectKnobColumn {

XImageCircularSlider* addKnob(QGridLayout* grid, int row, int column, const QString& title, const QString& name,
                              XSliderTextField** field) {
  // The grid must already be installed on a widget, which becomes the parent of the three new
  // controls.
  QWidget* parent = grid->parentWidget();
  auto* label = new QLabel(title, parent);
  label->setObjectName(name + QStringLiteral("Label"));
  auto* knob = new XImageCircularSlider(parent);
  knob->setObjectName(name);
  knob->setFixedSize(48, 48);
  knob->setAccessibleName(title);
  auto* value = new XSliderTextField(parent);
  value->setObjectName(name + QStringLiteral("Value"));
  value->setFixedWidth(56);
  // A knob row takes three grid rows: row 1 puts its title in 3, its knob in 4 and its field in 5.
  grid->addWidget(label, 3 * row, column, Qt::AlignHCenter);
  grid->addWidget(knob, 3 * row + 1, column, Qt::AlignHCenter);
  grid->addWidget(value, 3 * row + 2, column, Qt::AlignHCenter);
  if (field) *field = value;
  return knob;
}

void prepare(XImageCircularSlider* knob, XSliderTextField* field, int64_t editorType) {
  if (knob) {
    knob->setImagesArray(XStripArtwork::knobImageNames());
    knob->setTextControlType(editorType);
  }
  if (!field) return;
  field->setTitleTextColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
  if (knob) {
    field->setTextControlDelegate(knob);
    field->setSlider(knob);
  }
}

void show(XSliderTextField* field, const XCircularSlider* knob, const char* format, Shown shown) {
  if (!field || !knob) return;
  // The cast drops the fraction towards zero, 2.9 to 2 and -2.9 to -2. The format must then take
  // an int, while the other two modes pass a double.
  if (shown == kTruncatedTable)
    field->setStringValue(QString::asprintf(format, static_cast<int>(knob->tableValue())));
  else
    field->setStringValue(QString::asprintf(format, shown == kTable ? knob->tableValue() : knob->normalizedValue()));
}

}  // namespace XBREVEffectKnobColumn
