#include "ui/controls/XViewEmbedding.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Owned by the subview: follows the content view's size for as long as the
// subview lives.
class EdgePin : public QObject {
public:
  EdgePin(QWidget* subview, QWidget* content) : QObject(subview), subview_(subview), content_(content) {
    content->installEventFilter(this);
  }
  ~EdgePin() override {
    if (content_) content_->removeEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == content_ && e->type() == QEvent::Resize) subview_->setGeometry(content_->rect());
    return false;
  }

private:
  QWidget* subview_;
  QPointer<QWidget> content_;
};

}  // namespace

namespace XViewEmbedding {

void addAndCenterSubviewInContentView(QWidget* subview, QWidget* contentView, bool setFrame, bool below) {
  if (!subview || !contentView) return;
  subview->setParent(contentView);
  if (setFrame) subview->resize(contentView->size());
  // Zero margins on all four edges.
  subview->setGeometry(contentView->rect());
  if (below)
    subview->lower();
  else
    subview->raise();
  new EdgePin(subview, contentView);
  subview->show();
}

}  // namespace XViewEmbedding
