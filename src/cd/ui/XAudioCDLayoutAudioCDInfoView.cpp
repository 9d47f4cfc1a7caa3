#include "cd/ui/XAudioCDLayoutAudioCDInfoView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "cd/layout/XAudioCDLayout.h"
#include "ui/controls/XBackSquareView.h"

XAudioCDLayoutAudioCDInfoView::XAudioCDLayoutAudioCDInfoView()
    : audioCDInfoGUI_(makeRef<XAudioCDInfoGUI>()), audioFileID3TagsGUI_(makeRef<XAudioFileID3TagsGUI>()) {}

// The controls hold the editors as their delegate: they go first.
XAudioCDLayoutAudioCDInfoView::~XAudioCDLayoutAudioCDInfoView() { delete view_; }

QWidget* XAudioCDLayoutAudioCDInfoView::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    viewDidLoad();
  }
  return view_;
}

void XAudioCDLayoutAudioCDInfoView::viewDidLoad() {
  view_->setObjectName(QStringLiteral("XAudioCDLayoutAudioCDInfoView"));
  auto* column = new QVBoxLayout(view_);
  auto* cdTexts = new QWidget;
  cdTexts->setObjectName(QStringLiteral("cdTextsContainer"));
  auto* id3Tags = new QWidget;
  id3Tags->setObjectName(QStringLiteral("id3TagContainer"));
  cdTextsContainer_ = cdTexts;
  id3TagContainer_ = id3Tags;
  for (auto [title, container] : {std::pair{"CD-Text", cdTexts}, std::pair{"ID3 Tags", id3Tags}}) {
    auto* heading = new QLabel(QString::fromLatin1(title));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    column->addWidget(container);
  }
  column->addStretch(1);
  for (QWidget* w : {view_.data(), cdTextsContainer_.data(), id3TagContainer_.data()})
    XBackSquareView::installBackSquareView(w);
  audioCDInfoGUI_->loadView(cdTexts);
  audioFileID3TagsGUI_->loadView(id3Tags);
  view_->adjustSize();
}

void XAudioCDLayoutAudioCDInfoView::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  audioCDInfoGUI_->setAudioGenerator(layout);
  audioFileID3TagsGUI_->setAudioGenerator(layout);
}
