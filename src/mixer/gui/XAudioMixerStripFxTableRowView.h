#pragma once
// A row view for tables of compact effect-slot rows; it draws like the
// insert tables' rows.

#include "ui/effects/XAudioInsertFxTableRowView.h"

class XAudioMixerStripFxTableRowView : public XAudioInsertFxTableRowView {};
