#pragma once
// The ID3 tag editor of the CD layout's current track: the inherited editor
// over the current track's CD-Text record (title, artist and comment are the
// track's CD-Text title, performer and message). The album belongs to the
// disc; its button only says so. A track without a performer shows the
// disc's, as its files get it. Main thread only.

#include "export/gui/XAudioFileID3TagsGUI.h"

class XAudioCDLayout;

class XAudioCDTrackID3TagsGUI : public XAudioFileID3TagsGUI {
public:
  XAudioCDTrackID3TagsGUI() = default;

  bool checkAudioGeneratorClass(const CfObject* object) const override;
  // The layout, or null.
  Ref<XAudioCDLayout> audioCDLayout() const;
  // The current track's record; null without a layout or a current track.
  Ref<XAudioCDTextRecord> audioCDTextRecord() const override;
  // Connects the album button, then the base's set-up.
  void awakeFromNib() override;
  // The album is entered for the disc only: an alert, nothing changes.
  void id3TagAlbumBtn();
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

protected:
  ~XAudioCDTrackID3TagsGUI() override = default;
  // The album button and the artist show what the track's files carry: the
  // track's own, else the disc's (the layout's file tags).
  void fieldsUpdated() override;
  QString shownArtist(const XAudioCDTextRecord& record) const override;

private:
  // The record's texts as the layout tags its files; null without a layout.
  Ref<XAudioCDTextRecord> fileTags(const XAudioCDTextRecord* record) const;
};
