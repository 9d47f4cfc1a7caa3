#pragma once
// The documents outline's rows as the person sees them: over the list's item
// model it answers each row's colour, tool tip and image, and which buttons
// its cell shows. Roots are group rows.
//
// Main thread only. The list is held weakly.

#include <QHash>
#include <QIdentityProxyModel>

#include "platform/corefoundation/CfRef.h"

class XAudioDocsListController;

class XAudioDocsListOutlineModel : public QIdentityProxyModel {
public:
  enum Role {
    // bool: the info button of an audio-file row.
    kInfoButtonShownRole = Qt::UserRole + 1,
    // qint64: the info button's tag, the item's index under its root.
    kInfoButtonTagRole,
    // bool: the imported or temporary file's image.
    kImageShownRole,
    // int: the root type of a root row; 0 for item rows.
    kRootTypeRole,
    // int: the root's buttons shown, kAddButton | kRemoveButton | kSaveButton.
    kRootButtonsRole,
  };
  enum : int { kAddButton = 1, kRemoveButton = 2, kSaveButton = 4 };

  explicit XAudioDocsListOutlineModel(QObject* parent = nullptr);

  void setDocsListController(XAudioDocsListController* list);
  XAudioDocsListController* docsListController() const { return list_; }

  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

  // The buttons a root of the type shows.
  static int rootButtonsForType(int32_t type);

private:
  struct FileRow {
    bool valid = false;
    bool imageShown = false;
    bool infoShown = false;
    QString toolTip;
  };
  // The rows' answers are asked many times a paint: kept until the list's
  // model changes.
  const FileRow& fileRow(const CfObject* item) const;
  void forgetRows() { rows_.clear(); }

  XAudioDocsListController* list_ = nullptr;
  mutable QHash<const CfObject*, FileRow> rows_;
};
