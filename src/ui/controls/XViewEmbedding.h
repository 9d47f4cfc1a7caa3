#pragma once
// Puts a view into a content view and keeps it pinned to the content
// view's four edges with zero margins, as panels and headers are installed.

class QWidget;

namespace XViewEmbedding {

// Nothing happens when either view is missing. `setFrame` starts the
// subview at the content view's size; `below` puts it under every other
// subview of the content view.
void addAndCenterSubviewInContentView(QWidget* subview, QWidget* contentView, bool setFrame, bool below);

}  // namespace XViewEmbedding
