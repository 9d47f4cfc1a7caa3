#pragma once
// Keeps the program's windows on the screen they open on: a window is no
// larger than the screen's available area (with the window manager's frame)
// and opens centred on its parent, inside that area. A content taller or
// wider than the room scrolls inside a scroll area made here, while the
// window's buttons stay outside it. Main thread only.

#include <QColor>
#include <QMargins>
#include <QRect>
#include <QScrollArea>

class QDialog;

class XScreenFit {
public:
  // A frameless scroll area around `content` that asks for the content's
  // whole size: the window opens at that size where the screen holds it and
  // scrolls the content where it does not. Not `resizable`: the content
  // keeps its own size instead of following the area's.
  static QScrollArea* scrollable(QWidget* content, QWidget* parent = nullptr, bool resizable = true);

  // Adds `accessory` as the last row of the file dialog's own grid, in a
  // scroll area: on a small screen it scrolls, and the dialog's own rows and
  // buttons stay in sight.
  static void addAccessory(QDialog* fileDialog, QWidget* accessory);

  // Tells the scroll area around `content` that the content's size changed,
  // so that the window asks for the new size.
  static void contentResized(QWidget* content);

  // The available area of the screen under `anchor`'s centre (its own
  // screen, or the primary one, when none is under it).
  static QRect availableArea(const QWidget* anchor);
  // The window manager's frame around `window`: its own once shown, else
  // that of `parent` (unless maximised), else a title bar's worth.
  static QMargins frameMargins(const QWidget* window, const QWidget* parent);

  // Sizes the window to its size hint, no larger than the available area
  // with its frame, and centres it on `parent` (the active window when
  // null), inside the area.
  static void fitAndCentre(QWidget* window, const QWidget* parent = nullptr);
  // Only the size part, keeping the window where it is, but pulled inside
  // the area when it reaches past it.
  static void fitInPlace(QWidget* window);

  // From now on every dialog that shows (the file panels and alerts among
  // them) is kept on its screen, and one without a palette of its own takes
  // the program's window grey. Once, at start-up.
  static void installForDialogs();

  // The program's window grey, set as the window's background.
  static void paintBackground(QWidget* view, float white);
  static QColor windowGrey();
};
