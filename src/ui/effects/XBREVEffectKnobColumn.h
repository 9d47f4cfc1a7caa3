#pragma once
// What the knob panels share: a titled column of a film-strip knob over its
// value field, the knob's action bound to a panel member, and the set-up of
// the knob's frames and its field.
//
// Main thread only.

#include <QString>
#include <QWidget>

#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/effects/XBREVEffectGUI.h"

class QGridLayout;

namespace XBREVEffectKnobColumn {

// Adds, in grid rows 3 × row to 3 × row + 2 of column `column`, the title, the knob named `name` and
// its field named `name` + "Value".
XImageCircularSlider* addKnob(QGridLayout* grid, int row, int column, const QString& title, const QString& name,
                              XSliderTextField** field);
// The 129 frames, the editor type and the field bound to its knob, in the
// calibrated white of the panels' titles.
void prepare(XImageCircularSlider* knob, XSliderTextField* field, int64_t editorType);

// What a field shows of its knob: the table value, its integer part, or
// the normalised position.
enum Shown { kTable, kTruncatedTable, kNormalized };
void show(XSliderTextField* field, const XCircularSlider* knob, const char* format, Shown shown);

// Calls panel->action(sender) while the panel lives.
template <class Panel>
void connect(XCircularSlider* knob, const WeakRef<XAudioGeneratorGUI>& self, void (Panel::*action)(XCircularSlider*)) {
  if (!knob) return;
  knob->setAction([self, action](XCircularSlider* sender) {
    if (auto me = refCast<Panel>(self.lock())) ((*me).*action)(sender);
  });
}

}  // namespace XBREVEffectKnobColumn
