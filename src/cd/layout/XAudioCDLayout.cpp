#include "cd/layout/XAudioCDLayout.h"

#include <QString>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "platform/foundation/UndoManager.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr const char kNoRegionsText[] = "The AudioCD Layout cannot hold audio regions yet";

bool refuse(const char* operation, Ref<XError>* error) {
  ReportError(std::string("XAudioCDLayout ") + operation, kCXErrIErr);
  if (error) *error = XError::make(kCXErrIErr, kNoRegionsText);
  return false;
}

}  // namespace

XAudioCDLayout::XAudioCDLayout(uint32_t numOfChannels, uint32_t numOfSendEfx) : XAudioGenerator(numOfChannels) {
  (void)numOfSendEfx;
  setTitle(CfString::fromUTF8("AudioCD Layout"));
}

XAudioCDLayout::~XAudioCDLayout() = default;

void XAudioCDLayout::cleanUndoRedoHistory() {
  ++undoHistoryClears_;
  if (Ref<UndoManager> undo = undoManager()) undo->removeAllActions();
}

bool XAudioCDLayout::isLoadedOnAudioCDLayout(const CfURL*) const { return false; }

bool XAudioCDLayout::insertAudioCDRegionByURL(const CfURL*, int64_t, int32_t, const XAudioSelection*,
                                              const Ref<CfString>&, bool, const XAudioCDTextRecord*,
                                              Ref<XError>* error) {
  return refuse("insertAudioCDRegionByURL", error);
}

bool XAudioCDLayout::appendAudioCDRegionByURL(const CfURL*, int32_t, const XAudioSelection*, const Ref<CfString>&,
                                              bool, const XAudioCDTextRecord*, Ref<XError>* error) {
  return refuse("appendAudioCDRegionByURL", error);
}

bool XAudioCDLayout::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    Ref<CfDictionary> mine = CfDictionary::make(true);
    mine->setObject("cursorMode", CfNumber::fromInt64(cursorMode_));
    mine->setObject("editMode", CfNumber::fromInt64(editMode_));
    mine->setObject("listOfItemNames", CfArray::make(true));
    mine->setObject("audioCDRegionProjectRestores", CfArray::make(true));
    mine->setObject("cdTracksProjectRestores", CfArray::make(true));
    mine->setObject("currentAudioCDRegionIndex", CfNumber::fromInt64(currentAudioCDRegionIndex()));
    ThrowIf(!XAudioGenerator::prepareProjectRestore(*mine, error), kCXErrIErr);
    dict.setObject(kClassName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDLayout prepareProjectRestore", e.GetCode());
    XAudioProjectClient::setRestoreError(error, e.GetCode());
    return false;
  }
}

bool XAudioCDLayout::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    const CfDictionary* mine = xundostate::entry(dict, kClassName);
    ThrowIf(!mine, kCXErrIErr);
    cursorMode_ = static_cast<int32_t>(xundostate::integer(*mine, "cursorMode", 0, 16));
    editMode_ = static_cast<int32_t>(xundostate::integer(*mine, "editMode", 0, 16));
    ThrowIf(!XAudioGenerator::projectRestore(*mine, error), kCXErrIErr);
  } catch (const CXException& e) {
    ReportError("XAudioCDLayout projectRestore", e.GetCode());
    XAudioProjectClient::setRestoreError(error, e.GetCode());
    return false;
  }
  NotificationCenter::defaultCenter().post(kXAudioProjectClientUpdateAfterProjectRestore, CfRef::retain(this));
  return true;
}

bool XAudioCDLayout::checkIsrcCode(std::string_view text) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (s.isEmpty() || s == QLatin1String(" ")) return true;
  if (s.size() != 12) return false;
  auto asciiLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  auto asciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  for (qsizetype i = 0; i < 12; ++i) {
    const QChar c = s[i];
    const bool ok = i < 2 ? c.isLetter() : i < 5 ? asciiLetter(c) || asciiDigit(c) : !asciiLetter(c);
    if (!ok) return false;
  }
  return true;
}
