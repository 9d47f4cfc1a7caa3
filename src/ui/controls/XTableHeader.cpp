/*
 * Creates a painted strip, puts it into a container through XViewEmbedding and returns a
 * controller that the caller owns. The strip draws itself with XTableHeaderCell::drawWithFrame(),
 * so it shares the look of real table headers.
 */
#include "ui/controls/XTableHeader.h"

#include <QPainter>
#include <QStringList>

#include "ui/controls/XViewEmbedding.h"
#include "ui/controls/XTableHeaderCell.h"

namespace {

class HeaderStrip : public QWidget {
public:
  explicit HeaderStrip(QWidget* parent) : QWidget(parent) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    XTableHeaderCell::drawWithFrame(p, rect(), false, QString(), font());
  }
};

}  // namespace

XTableHeader::~XTableHeader() = default;

std::unique_ptr<XTableHeader> XTableHeader::installTableHeaderView(QWidget* container) {
  return installTableHeaderView(QString::fromLatin1(kDefaultDefinition), container);
}

std::unique_ptr<XTableHeader> XTableHeader::installTableHeaderView(const QString& definition, QWidget* container) {
  // The header definitions the windows, panes and the nested chain's editor use.
  static const QStringList kDefinitions = {QString::fromLatin1(kDefaultDefinition), QStringLiteral("XTableHeader2"),
                                           QStringLiteral("XTableHeaderUpper"), QStringLiteral("XTableHeaderBottom")};
  // The name must match exactly, case included. It ends up only as the strip's object name; the
  // drawing is the same for each definition.
  if (!container || !kDefinitions.contains(definition)) return nullptr;
  // The constructor is private, which rules out make_unique.
  std::unique_ptr<XTableHeader> header(new XTableHeader);
  header->view_ = new HeaderStrip(nullptr);
  header->view_->setObjectName(definition);
  header->viewDidLoad();
  XViewEmbedding::addAndCenterSubviewInContentView(header->view_, container, true, true);
  return header;
}
