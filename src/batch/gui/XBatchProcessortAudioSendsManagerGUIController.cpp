#include "batch/gui/XBatchProcessortAudioSendsManagerGUIController.h"

#include <QHBoxLayout>

#include "ui/controls/XButton.h"
#include "ui/controls/XTableHeader.h"
#include "ui/effects/XAudioSendsManagerGUI.h"

XBatchProcessortAudioSendsManagerGUIController::XBatchProcessortAudioSendsManagerGUIController() = default;
XBatchProcessortAudioSendsManagerGUIController::~XBatchProcessortAudioSendsManagerGUIController() = default;

void XBatchProcessortAudioSendsManagerGUIController::viewDidLoad() {
  XBREVEffectAudioSendsManagerGUIController::viewDidLoad();
  QWidget* v = view();
  v->setObjectName(QString::fromLatin1(kNibName));
  titleText_ = new QLabel(QObject::tr("Plug-ins"), headerViewContainer());
  titleText_->setObjectName("titleText");
  QPalette p = titleText_->palette();
  p.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
  titleText_->setPalette(p);
  // The batch chain keeps its slot count: no slot is added here either.
  if (XButton* add = audioGeneratorGUI()->fxAddSlotButton()) add->hide();
  if (auto* row = qobject_cast<QHBoxLayout*>(headerViewContainer()->layout())) row->insertWidget(0, titleText_);
  // On the page the editor has the room of the page's lower row, less than
  // eight slots on a small screen: two stay in sight and the rest scroll.
  v->setMinimumHeight(20 + 30 + 2 * 32 + 12);
}
