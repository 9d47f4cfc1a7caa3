/*
 * Builds the widget tree of the track panel in code and hands the controls to two controller
 * objects, one for the track data and CD-Text and one for the ID3 tags. Construction creates the
 * controllers alone; the widgets follow at the first call of view, through viewDidLoad. That
 * method fills the controllers' outlets, wakes both controllers and binds the layout if one was
 * set earlier. setAudioCDLayout can therefore be called before or after the widgets exist.
 */
#include "cd/ui/XAudioCDTrackInfoView.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutSheet.h"
#include "cd/ui/XAudioCDTrackID3TagsGUI.h"
#include "cd/ui/XAudioCDTrackInfoGUI.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XToggleButton.h"

namespace {

// The small grey captions of the panel's rows.
QLabel* trackInfoCaption(const char* text) {
  auto* l = new QLabel(brevCDLocalized(text));
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, QColor::fromRgbF(0.7f, 0.7f, 0.7f));
  l->setPalette(p);
  QFont f = l->font();
  // Scales the default font, so captions follow the application's font size: 10 points become 8.5.
  f.setPointSizeF(f.pointSizeF() * 0.85);
  l->setFont(f);
  return l;
}

QLabel* trackInfoWarningMark(const QString& name) {
  auto* mark = new QLabel;
  mark->setObjectName(name);
  mark->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(14, 14));
  // Hidden explicitly, because Qt shows a child together with its parent unless it was hidden
  // itself. The controllers turn the mark on when a check fails.
  mark->setVisible(false);
  return mark;
}

template <class W>
W* trackInfoNamed(W* w, const char* name) {
  // Returns the pointer it was given, with its type kept, so that a widget can be created, named
  // and assigned to an outlet in one expression.
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A caption, the control across the middle and an optional mark.
void trackInfoRow(QGridLayout* grid, const char* caption, QWidget* control, QLabel* mark = nullptr) {
  // The next free row. An empty QGridLayout already reports one row, so each grid here places
  // something in row 0 by hand first; the first call on it then gives row 1.
  const int row = grid->rowCount();
  grid->addWidget(trackInfoCaption(caption), row, 0);
  // The grids have five columns. Without a mark the control covers columns 1 to 4; with one it
  // stops at column 3 and leaves column 4 for the mark.
  grid->addWidget(control, row, 1, 1, mark ? 3 : 4);
  if (mark) grid->addWidget(mark, row, 4);
}

QLabel* trackInfoHeading(const char* text) {
  auto* l = new QLabel(brevCDLocalized(text));
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
  l->setPalette(p);
  return l;
}

}  // namespace

XAudioCDTrackInfoView::XAudioCDTrackInfoView()
    : audioCDTrackInfoGUI_(makeRef<XAudioCDTrackInfoGUI>()),
      audioCDTrackID3TagsGUI_(makeRef<XAudioCDTrackID3TagsGUI>()) {}

// Deleting the container also deletes the controls inside it. The destructor body runs before the
// members are released, so the controllers are still there while their widgets go. Deleting a null
// pointer does nothing.
XAudioCDTrackInfoView::~XAudioCDTrackInfoView() { delete fullViewContainer_.data(); }

// Builds the widgets when there is no container yet and moves the existing one when another parent
// is given. A null parent leaves it where it is. Qt hides a widget whose parent changes, so after
// a move it has to be shown again.
QWidget* XAudioCDTrackInfoView::view(QWidget* parent) {
  if (!fullViewContainer_)
    viewDidLoad(parent);
  else if (parent && fullViewContainer_->parentWidget() != parent)
    fullViewContainer_->setParent(parent);
  return fullViewContainer_;
}

// Empty once the layout is gone, as this member refers to it weakly.
Ref<XAudioCDLayout> XAudioCDTrackInfoView::audioCDLayout() const { return audioCDLayout_.lock(); }

// Keeps both controllers on the same layout. An empty reference unbinds them, which is how the
// track panel drops the view of a previous sheet.
void XAudioCDTrackInfoView::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  audioCDLayout_ = layout;
  audioCDTrackInfoGUI_->setAudioGenerator(layout);
  audioCDTrackID3TagsGUI_->setAudioGenerator(layout);
}

XAudioCDTrackInfoGUI* XAudioCDTrackInfoView::audioCDTrackInfoGUI() const { return audioCDTrackInfoGUI_.get(); }
XAudioCDTrackID3TagsGUI* XAudioCDTrackInfoView::audioCDTrackID3TagsGUI() const { return audioCDTrackID3TagsGUI_.get(); }

// The order matters: create the controls, fill the outlets, add the blocks to the column, then
// wake the controllers. An outlet filled after the waking would have no delegate or action.
void XAudioCDTrackInfoView::viewDidLoad(QWidget* parent) {
  fullViewContainer_ = new QWidget(parent);
  fullViewContainer_->setObjectName(QStringLiteral("XAudioCDTrackInfoView"));
  fullViewContainer_->setMinimumWidth(140);
  auto* column = new QVBoxLayout(fullViewContainer_);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(4);
  auto grid = [](QWidget* w) {
    auto* g = new QGridLayout(w);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    // Column 1 is the one that stretches, so extra width goes to the text fields while captions,
    // buttons and marks keep their size.
    g->setColumnStretch(1, 1);
    return g;
  };

  // A reference to the controller's own outlets: each assignment below connects a control
  // directly.
  XAudioCDTrackInfoGUI::Outlets& o = audioCDTrackInfoGUI_->outlets();
  auto text = [](const char* name) { return trackInfoNamed(new XTextControl, name); };
  auto button = [](const char* name, const char* title) {
    return trackInfoNamed(new XButton(brevCDLocalized(title)), name);
  };

  // The track's number, times, flags, ISRC and comment.
  container2_ = new QWidget;
  container2_->setObjectName(QStringLiteral("container2"));
  QGridLayout* g2 = grid(container2_);
  o.cdTrackIndex = text("cdTrackIndex");
  o.cdTrackIndexDown = button("cdTrackIndexDown", "<");
  o.cdTrackIndexUp = button("cdTrackIndexUp", ">");
  o.editAudioCDTrackInfoButton = button("editAudioCDTrackInfoButton", "Edit");
  for (XButton* b : {o.cdTrackIndexDown.data(), o.cdTrackIndexUp.data()}) b->setFixedWidth(24);
  g2->addWidget(trackInfoCaption("CD-Track"), 0, 0);
  g2->addWidget(o.cdTrackIndex, 0, 1);
  g2->addWidget(o.cdTrackIndexDown, 0, 2);
  g2->addWidget(o.cdTrackIndexUp, 0, 3);
  g2->addWidget(o.editAudioCDTrackInfoButton, 0, 4);
  o.cdTrackStart = text("cdTrackStart");
  o.cdTrackLength = text("cdTrackLength");
  o.cdTrackPause = text("cdTrackPause");
  trackInfoRow(g2, "Start", o.cdTrackStart);
  trackInfoRow(g2, "Length", o.cdTrackLength);
  o.cdTrackPauseLocked = trackInfoNamed(new XToggleButton, "cdTrackPauseLocked");
  o.cdTrackPauseLocked->setFixedSize(32, 20);
  o.cdTrackPreGapMode = trackInfoNamed(new XToggleButton, "cdTrackPreGapMode");
  o.cdTrackPreGapMode->setFixedSize(56, 20);
  {
    // Laid out by hand because the field shares its row with two toggles. It takes column 1, and
    // the toggles' layout spans three columns from 2, ending at column 4 like the other rows.
    const int row = g2->rowCount();
    g2->addWidget(trackInfoCaption("Pause"), row, 0);
    g2->addWidget(o.cdTrackPause, row, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(o.cdTrackPauseLocked);
    buttons->addWidget(o.cdTrackPreGapMode);
    g2->addLayout(buttons, row, 2, 1, 3);
  }
  o.cdTrackCopyProtection = trackInfoNamed(new QCheckBox(brevCDLocalized("Copy Protection")), "cdTrackCopyProtection");
  o.cdTrackPreEmphasis = trackInfoNamed(new QCheckBox(brevCDLocalized("Pre-Emphasis")), "cdTrackPreEmphasis");
  for (QCheckBox* c : {o.cdTrackCopyProtection.data(), o.cdTrackPreEmphasis.data()}) {
    QPalette p = c->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    c->setPalette(p);
  }
  {
    const int row = g2->rowCount();
    // The two boxes divide the five columns, the first taking 0 and 1 and the second 2 to 4.
    g2->addWidget(o.cdTrackCopyProtection, row, 0, 1, 2);
    g2->addWidget(o.cdTrackPreEmphasis, row, 2, 1, 3);
  }
  o.cdTrackIsrcCode = text("cdTrackIsrcCode");
  o.cdTrackIsrcWarning = trackInfoWarningMark(QStringLiteral("cdTrackIsrcWarning"));
  trackInfoRow(g2, "ISRC", o.cdTrackIsrcCode, o.cdTrackIsrcWarning);
  o.cdTrackComment = text("cdTrackComment");
  trackInfoRow(g2, "Comment", o.cdTrackComment);

  // The track's CD-Text.
  container3_ = new QWidget;
  container3_->setObjectName(QStringLiteral("container3"));
  QGridLayout* g3 = grid(container3_);
  g3->addWidget(trackInfoHeading("CD-Text"), 0, 0, 1, 5);
  // The rows hold pointers to the outlets, so the loop can store each new widget in the
  // controller. The name of a mark is the control's name with "Warning" added, as in
  // cdTextPerformerWarning.
  const struct {
    QPointer<XTextControl>* control;
    QPointer<QLabel>* mark;
    const char* name;
    const char* caption;
  } texts[] = {{&o.cdTrackTitle, &o.cdTextTitleWarning, "cdTrackTitle", "Title"},
               {&o.cdTextPerformer, &o.cdTextPerformerWarning, "cdTextPerformer", "Performer"},
               {&o.cdTextSongwriter, &o.cdTextSongwriterWarning, "cdTextSongwriter", "Songwriter"},
               {&o.cdTextComposer, &o.cdTextComposerWarning, "cdTextComposer", "Composer"},
               {&o.cdTextArranger, &o.cdTextArrangerWarning, "cdTextArranger", "Arranger"},
               {&o.cdTextMessage, &o.cdTextMessageWarning, "cdTextMessage", "Message"}};
  for (const auto& t : texts) {
    *t.control = text(t.name);
    *t.mark = trackInfoWarningMark(QString::fromLatin1(t.name) + QStringLiteral("Warning"));
    trackInfoRow(g3, t.caption, *t.control, *t.mark);
  }
  // The 32 in this text repeats kCDTextMaxLength by hand, so both have to change together. The
  // label is not hidden here; the track controller's first refresh, during awakeFromNib, sets its
  // visibility.
  o.cdTextLengthWarningMessage =
      trackInfoNamed(new QLabel(brevCDLocalized("CD-Text fields hold up to 32 characters: longer texts may be cut.")),
                     "cdTextLengthWarningMessage");
  o.cdTextLengthWarningMessage->setWordWrap(true);
  {
    QPalette p = o.cdTextLengthWarningMessage->palette();
    p.setColor(QPalette::WindowText, QColor(255, 190, 60));
    o.cdTextLengthWarningMessage->setPalette(p);
  }
  g3->addWidget(o.cdTextLengthWarningMessage, g3->rowCount(), 0, 1, 5);
  o.cdTextCopyToNext = button("cdTextCopyToNext", "Copy to Next");
  o.cdTextCopyToAll = button("cdTextCopyToAll", "Copy to All");
  {
    auto* line = new QHBoxLayout;
    // The stretch in front pushes both buttons to the right edge.
    line->addStretch(1);
    line->addWidget(o.cdTextCopyToNext);
    line->addWidget(o.cdTextCopyToAll);
    g3->addLayout(line, g3->rowCount(), 0, 1, 5);
  }

  // The track's ID3 tags.
  container4_ = new QWidget;
  container4_->setObjectName(QStringLiteral("container4"));
  QGridLayout* g4 = grid(container4_);
  g4->addWidget(trackInfoHeading("ID3 Tags"), 0, 0, 1, 5);
  XAudioFileID3TagsGUI::Fields& id3 = audioCDTrackID3TagsGUI_->fields();
  // A null field marks the album row, which gets a button in place of a line edit. A null mark, as
  // for the year, gives a row without a warning whose field runs across to the last column.
  const struct {
    QPointer<QLineEdit>* field;
    QPointer<QLabel>* mark;
    const char* name;
    const char* caption;
  } tags[] = {{&id3.title, &id3.titleWarning, "id3Title", "Title"},
              {&id3.artist, &id3.artistWarning, "id3Artist", "Artist"},
              {nullptr, nullptr, "id3AlbumButton", "Album"},
              {&id3.year, nullptr, "id3Year", "Year"},
              {&id3.comment, &id3.commentWarning, "id3Comment", "Comment"},
              {&id3.genre, &id3.genreWarning, "id3Genre", "Genre"}};
  for (const auto& t : tags) {
    if (!t.field) {
      // The album is the disc's: a button that says so.
      id3.albumButton = trackInfoNamed(new QPushButton, t.name);
      id3.albumButton->setFlat(true);
      trackInfoRow(g4, t.caption, id3.albumButton);
      continue;
    }
    *t.field = trackInfoNamed(new QLineEdit, t.name);
    // Created before the row is laid out, since trackInfoRow picks the field's width by whether a
    // mark is passed.
    if (t.mark) *t.mark = trackInfoWarningMark(QString::fromLatin1(t.name) + QStringLiteral("Warning"));
    trackInfoRow(g4, t.caption, *t.field, t.mark ? t.mark->data() : nullptr);
  }
  id3.lengthWarningMessage =
      trackInfoNamed(new QLabel(brevCDLocalized("ID3 version 1 tags keep only the first 30 characters.")),
                     "id3TextLengthWarningMessage");
  id3.lengthWarningMessage->setWordWrap(true);
  g4->addWidget(id3.lengthWarningMessage, g4->rowCount(), 0, 1, 5);

  // The blocks were created without a parent; adding them to the column makes them children of the
  // container, which then owns them.
  column->addWidget(container2_);
  column->addWidget(container3_);
  column->addWidget(container4_);
  // Takes up spare height below, so the blocks stay together at the top.
  column->addStretch(1);
  for (QWidget* w : {fullViewContainer_.data(), container2_.data(), container3_.data(), container4_.data()})
    XBackSquareView::installBackSquareView(w);
  // Both controllers are woken when the whole tree is in place, because the track controller's
  // awakeFromNib also refreshes its controls.
  audioCDTrackInfoGUI_->awakeFromNib();
  audioCDTrackID3TagsGUI_->awakeFromNib();
  // A layout set before the widgets were built is bound again here, so that both controllers go
  // through their binding with the controls present.
  if (Ref<XAudioCDLayout> layout = audioCDLayout()) setAudioCDLayout(layout);
  fullViewContainer_->adjustSize();
}
