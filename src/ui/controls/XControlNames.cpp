/*
 * Derives one name from a caption and gives it to the controls still unnamed.
 */
#include "ui/controls/XControlNames.h"

void XControlNames::nameAfter(const QString& caption, std::initializer_list<QWidget*> controls) {
  QString name = caption.trimmed();
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  // Drops the space left in "BPM :".
  name = name.trimmed();
  for (QWidget* control : controls)
    if (control && control->accessibleName().isEmpty()) control->setAccessibleName(name);
}
