/*
 * Points the inherited ID3 editor at whichever CD track is current in the layout. The layout,
 * track and record are looked up on each call and not stored, so a changed track needs only
 * updateFields(), which the message handler calls. Texts for the album button and the artist go
 * through fileTags(), which asks the layout for the record as its files are tagged.
 */
#include "cd/ui/XAudioCDTrackID3TagsGUI.h"

#include <QPushButton>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XAlertPresenter.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/LocalizedStrings.h"
#include "ui/controls/XAlert.h"

// Only a CD layout is accepted; a null object fails the cast and gives false.
bool XAudioCDTrackID3TagsGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioCDLayout*>(object) != nullptr;
}

Ref<XAudioCDLayout> XAudioCDTrackID3TagsGUI::audioCDLayout() const { return refCast<XAudioCDLayout>(audioGenerator()); }

Ref<XAudioCDTextRecord> XAudioCDTrackID3TagsGUI::audioCDTextRecord() const {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  Ref<XAudioCDTrack> track = layout ? layout->currentCDTrack() : Ref<XAudioCDTrack>();
  return track ? track->audioCDTextRecord() : Ref<XAudioCDTextRecord>();
}

void XAudioCDTrackID3TagsGUI::awakeFromNib() {
  if (QPushButton* album = fields().albumButton) {
    // The lambda holds a weak reference, so the button does not keep this editor alive, and a
    // click after the editor is gone does nothing.
    WeakRef<XAudioGeneratorGUI> weak = weakSelf();
    QObject::connect(album, &QPushButton::clicked, album, [weak] {
      if (Ref<XAudioCDTrackID3TagsGUI> me = refCast<XAudioCDTrackID3TagsGUI>(weak.lock())) me->id3TagAlbumBtn();
    });
  }
  XAudioFileID3TagsGUI::awakeFromNib();
}

void XAudioCDTrackID3TagsGUI::id3TagAlbumBtn() {
  const std::string message =
      LocalizedString({}, "Sorry, you cannot enter the Album ID3-Tag individually for each CD-Track", "");
  const std::string explanation = LocalizedString({}, "Enter the Album ID3-Tag for the AudioCD Info, instead.", "");
  // An installed presenter takes the alert; the built-in one is used only when there is none.
  if (XAlertPresenter* presenter = XAlertPresenter::Installed())
    presenter->runAlert(message, explanation, {"OK"});
  else
    XAlert::runAlert(QString::fromStdString(message), QString::fromStdString(explanation), 0, QStringLiteral("OK"));
}

void XAudioCDTrackID3TagsGUI::fieldsUpdated() {
  // The base goes first, so that the album button's text and state set below are the last word.
  XAudioFileID3TagsGUI::fieldsUpdated();
  QPushButton* album = fields().albumButton;
  // With a separate album field present, the button is not used to show the text.
  if (!album || fields().album) return;
  Ref<XAudioCDTextRecord> record = audioCDTextRecord();
  Ref<XAudioCDTextRecord> tags = fileTags(record.get());
  // The conditional yields a temporary, which the const reference keeps alive until the function
  // ends.
  const Ref<CfString>& text = tags ? tags->id3Album() : Ref<CfString>();
  album->setText(text ? QString::fromStdString(text->toUTF8()) : QString());
  // Follows the record, not the text: a track with no album still has a button that can be clicked
  // for the explanation, while no current track disables it.
  album->setEnabled(static_cast<bool>(record));
}

QString XAudioCDTrackID3TagsGUI::shownArtist(const XAudioCDTextRecord& record) const {
  Ref<XAudioCDTextRecord> tags = fileTags(&record);
  // Without a layout record for the tags, the artist is taken from the given record itself.
  return XAudioFileID3TagsGUI::shownArtist(tags ? *tags : record);
}

Ref<XAudioCDTextRecord> XAudioCDTrackID3TagsGUI::fileTags(const XAudioCDTextRecord* record) const {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  // Null also for a null record, so fieldsUpdated() can pass the current record on unchecked.
  return layout && record ? layout->fileTagRecord(record) : Ref<XAudioCDTextRecord>();
}

OSStatus XAudioCDTrackID3TagsGUI::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                                const CfRef& prms) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  // Messages that arrive while not receiving, without a layout or from another controller get the
  // base's treatment only.
  if (!isReceiving() || !layout || controller.get() != layout.get())
    return XAudioFileID3TagsGUI::listenToMessageFromController(controller, m, prms);
  // What changes the current track or its record.
  static constexpr std::string_view kRefreshingMessages[] = {kXAudioGeneratorUpdateAfterUndoCmd,
                                                             kXAudioCDLayoutRemoveAll,
                                                             kXAudioCDLayoutAddFirstCDTrack,
                                                             kXAudioCDLayoutSplitCDTrack,
                                                             kXAudioCDLayoutMovedCDTrackMarkers,
                                                             kXAudioCDLayoutCDTrackLockChanged,
                                                             kXAudioCDLayoutRemoveCDTrackMarkers,
                                                             kXAudioGeneratorProjectRestored,
                                                             kXAudioCDLayoutCDTrackCDTextRecordChanged,
                                                             kXAudioCDLayoutSetCurrentCDTrackIndex,
                                                             "kXAudioGeneratorSavedChanges"};
  // string_view compares the characters, so the entry written as a plain literal matches just like
  // the named constants.
  for (std::string_view name : kRefreshingMessages)
    if (m == name) {
      // The fields are refreshed before the delegate hears of the message. These messages go
      // straight to the delegate and skip the base handler.
      updateFields();
      return broadcastMessageToDelegate(controller, m, prms);
    }
  return XAudioFileID3TagsGUI::listenToMessageFromController(controller, m, prms);
}
