#pragma once
// Tinting of images for the tab buttons: a new image of the same size that
// shows the source's shape (its opaque area) in one colour.

#include <QColor>
#include <QPixmap>

QPixmap imageWithTint(const QPixmap& image, const QColor& tint);
