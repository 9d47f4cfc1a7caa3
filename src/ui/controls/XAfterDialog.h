#pragma once
// Runs a dialog's completion once its own accept or reject has returned,
// then deletes the dialog. What a completion starts (an import behind a
// progress window, an alert) turns the event loop, which must not delete the
// dialog under its accept; the dialog stays up to be found until then.
// Call it from the dialog's finished signal, on a dialog without
// WA_DeleteOnClose. A context that goes first drops both the completion and
// the deletion (a dialog it parents goes with it).

#include <functional>

class QDialog;
class QObject;

void afterDialog(QDialog* dialog, std::function<void()> completion, QObject* context = nullptr);
