/*
 * Sits as an identity proxy over the documents list's item model and adds colours, tool tips,
 * images and button flags to its rows. A request in data() is sorted by the item's dynamic type:
 * root, audio file or other item; roles not handled there go on to the source model. What an
 * audio-file row shows is worked out once in fileRow and cached by item pointer. The cache is
 * dropped whenever the model signals a change, so a pointer is not looked up after its row has
 * gone.
 */
#include "project/gui/XAudioDocsListOutlineModel.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QStyle>

#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListRootItem.h"
#include "project/XAudioDocsListVirtualInstrumentItem.h"

namespace {

QString localized(const char* key) { return QString::fromStdString(LocalizedString({}, key, key)); }

// An identity proxy keeps the source index's internal pointer, so this is the list's own item. The
// source model must store a CfObject* there, as the cast checks nothing.
CfObject* itemOf(const QModelIndex& index) { return static_cast<CfObject*>(index.internalPointer()); }

}  // namespace

// These connections are made before a view can connect to the model, so on dataChanged the cache
// is already empty when the view asks again.
XAudioDocsListOutlineModel::XAudioDocsListOutlineModel(QObject* parent) : QIdentityProxyModel(parent) {
  // Any change of the list's rows may change what a row shows.
  connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { forgetRows(); });
  connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { forgetRows(); });
  connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { forgetRows(); });
  connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { forgetRows(); });
  connect(this, &QAbstractItemModel::dataChanged, this, [this] { forgetRows(); });
}

void XAudioDocsListOutlineModel::setDocsListController(XAudioDocsListController* list) {
  forgetRows();
  // Set before the source model, because setSourceModel resets the proxy and views may call data()
  // during the reset.
  list_ = list;
  setSourceModel(list ? list->model() : nullptr);
}

int XAudioDocsListOutlineModel::rootButtonsForType(int32_t type) {
  switch (type) {
    case kXAudioDocsListAudioInputsType:
    case kXAudioDocsListVirtualInstrumentsType:
    case kXAudioDocsListAudioInputRecordersType: return kAddButton | kRemoveButton;
    case kXAudioDocsListAudioFilesType: return kAddButton | kRemoveButton | kSaveButton;
    default: return 0;
  }
}

const XAudioDocsListOutlineModel::FileRow& XAudioDocsListOutlineModel::fileRow(const CfObject* item) const {
  if (auto it = rows_.constFind(item); it != rows_.constEnd()) return *it;
  // The row is inserted before it is filled, and r refers into the hash: nothing called from here
  // to the return may change rows_. The returned reference likewise lasts only until the next
  // insertion or clear, so callers read one field at once.
  FileRow& r = rows_[item];
  auto* f = dynamic_cast<const XAudioDocsListAudioFileItem*>(item);
  if (!f || !list_) return r;
  Ref<CfURL> source = f->sourceFileURL();
  r.valid = f->isValid();
  r.toolTip = r.valid ? QString::fromStdString(source ? source->path() : std::string())
                      : localized("It was not possibile to locate the source file.");
  // Being temporary is tested first and wins over being imported.
  if (source && list_->sourceAudioFileIsATempFile(source.get())) {
    r.toolTip = localized("This is a temporary file");
    r.imageShown = true;
  } else if (f->importedIntoProject()) {
    r.imageShown = true;
    // Example: an imported file whose source lies outside the bundle, with the full path always
    // shown, keeps the path or error tool tip set above and shows both the image and the info
    // button. Inside the bundle it shows the image alone.
    if ((source && list_->isSourceAudioFileURLIntoProjectBundle(source.get())) || !list_->alwaysShowSourceFilePath())
      r.toolTip = localized("Imported into the Project Package");
    else
      r.infoShown = true;
  } else {
    r.infoShown = true;
  }
  return r;
}

QVariant XAudioDocsListOutlineModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !list_) return QIdentityProxyModel::data(index, role);
  const CfObject* item = itemOf(index);
  if (auto* root = dynamic_cast<const XOutlineViewRootItem*>(item)) {
    if (role == kRootTypeRole) return root->type();
    if (role == kRootButtonsRole) return rootButtonsForType(root->type());
    if (role == Qt::ForegroundRole) return QColor::fromRgbF(0.9, 0.9, 0.9, 1.0);
    return QIdentityProxyModel::data(index, role);
  }
  if (role == kRootTypeRole || role == kRootButtonsRole) return 0;
  if (dynamic_cast<const XAudioDocsListAudioFileItem*>(item)) {
    switch (role) {
      case Qt::ForegroundRole: return fileRow(item).valid ? QColor::fromRgbF(0.9, 0.9, 0.9, 1.0) : QColor(Qt::red);
      case Qt::ToolTipRole: return fileRow(item).toolTip;
      case kImageShownRole: return fileRow(item).imageShown;
      case kInfoButtonShownRole: return fileRow(item).infoShown;
      case kInfoButtonTagRole:
        return static_cast<qint64>(list_->itemIndex(static_cast<const XOutlineViewListItem*>(item)));
      case Qt::DecorationRole:
        // Answered here even without an image: the empty value means no icon, and the source model
        // is not asked.
        if (fileRow(item).imageShown) return QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
        return {};
      default: break;
    }
    return QIdentityProxyModel::data(index, role);
  }
  if (role == kImageShownRole || role == kInfoButtonShownRole) return false;
  if (role == Qt::ForegroundRole) return QColor::fromRgbF(0.9, 0.9, 0.9, 1.0);
  // An instrument named "Bass" on the plug-in "Synth" reads "Bass - Synth". Both texts go into one
  // arg() call, so a "%2" within the name is not taken for a placeholder.
  if (role == Qt::DisplayRole)
    if (auto* vi = dynamic_cast<const XAudioDocsListVirtualInstrumentItem*>(item))
      return QStringLiteral("%1 - %2").arg(QString::fromStdString(vi->name()),
                                           QString::fromStdString(vi->plugInName()));
  return QIdentityProxyModel::data(index, role);
}

Qt::ItemFlags XAudioDocsListOutlineModel::flags(const QModelIndex& index) const {
  // Drops are enabled for the invalid index too, which stands for the empty area; the view decides
  // by position what it accepts. Dragging is enabled for audio files alone.
  Qt::ItemFlags f = QIdentityProxyModel::flags(index) | Qt::ItemIsDropEnabled;
  if (index.isValid() && dynamic_cast<const XAudioDocsListAudioFileItem*>(itemOf(index))) f |= Qt::ItemIsDragEnabled;
  return f;
}
