/*
 * Opens logical files over editable physical ones and passes their edits down to them. A registry,
 * where one is given, is asked first, so that a file already open is shared and not opened twice.
 * The edits fetch the editable physical file and return an error when there is none; range checks
 * and marker updates are left to that layer.
 */
#include "audiofile/XEditableAudioFile.h"

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalFileRegistry.h"
#include "audiofile/XAudioFileEditingLink.h"
#include "core/ReportError.h"

XEditableAudioFile::XEditableAudioFile(const Ref<XPhysicalAudioFile>& f, bool readBuffersOnDemand)
    : XAudioFile(f, readBuffersOnDemand) {}

Ref<XEditableAudioFile> XEditableAudioFile::audioFile(const CfURL* url, bool wantOverview, CfObject* factory,
                                                      bool addToList, bool readBuffersOnDemand) {
  try {
    XPhysicalFileRegistry* registry = asPhysicalFileRegistry(factory);
    ThrowIf(!url || !registry, kCXErrParam);
    Ref<XPhysicalAudioFile> found = registry->searchForPhysicalFile(url);
    Ref<XPhysicalAudioFile> f = found;
    if (!f) {
      f = XEditablePhysicalAudioFile::physicalFileByURL(url);
      ThrowIfNil(f.get());
      // Only a file opened just now is added; one found by the search is in the registry already.
      if (addToList) registry->addPhysicalFileToList(f);
    }
    if (wantOverview && !f->hasGraphicOverview())
      if (auto* overviewFactory = dynamic_cast<XAudioFileFactory*>(factory)) f->initGraphicOverview(overviewFactory);
    Ref<XEditableAudioFile> a = makeRef<XEditableAudioFile>(f, readBuffersOnDemand);
    ThrowIfNil(a.get());
    // Without buffers on demand, the first block is read before the caller gets the file.
    if (!readBuffersOnDemand) a->preLoadSync(0);
    return a;
  } catch (const CXException&) {
    return {};
  }
}

Ref<XEditableAudioFile> XEditableAudioFile::audioFile(const CfURL* url, bool readBuffersOnDemand) {
  try {
    ThrowIf(!url, kCXErrParam);
    Ref<XEditablePhysicalAudioFile> f = XEditablePhysicalAudioFile::physicalFileByURL(url);
    ThrowIfNil(f.get());
    Ref<XEditableAudioFile> a = makeRef<XEditableAudioFile>(f, readBuffersOnDemand);
    if (!readBuffersOnDemand) a->preLoadSync(0);
    return a;
  } catch (const CXException&) {
    return {};
  }
}

OSStatus XEditableAudioFile::cut(const XAudioSelection* selection, bool moveMarkers) {
  Ref<XEditablePhysicalAudioFile> e = editablePhysicalAudioFile();
  if (!e) return kCXErrIErr;
  Ref<XAudioSelection> whole;
  const XAudioSelection* sel = selection;
  if (!sel) {
    // This range over all frames serves the clipboard alone; the physical cut gets the original
    // null selection and works out the same range itself.
    whole = makeRef<XAudioSelection>(-1, 0, e->numOfFrames());
    sel = whole.get();
  }
  // The clipboard must be filled before the cut, while the selected frames are still part of the
  // file.
  if (XAudioFileEditingLink* link = XAudioFileEditingLink::installed()) link->fillClipboardWith(e.get(), sel);
  const OSStatus s = e->cut(selection, moveMarkers);
  if (s != 0) ReportError("XEditableAudioFile cut", s);
  return s;
}

OSStatus XEditableAudioFile::insert(uint64_t position, XAudioFile* other, bool moveMarkers) {
  Ref<XEditablePhysicalAudioFile> e = editablePhysicalAudioFile();
  if (!e) return kCXErrIErr;
  // A null file is passed on as null, which the physical insert turns into an error code.
  Ref<XPhysicalAudioFile> o = other ? other->physicalFile() : Ref<XPhysicalAudioFile>();
  return e->insert(position, o.get(), moveMarkers);
}

OSStatus XEditableAudioFile::replace(const XAudioSelection* selection, XAudioFile* other, bool moveMarkers) {
  Ref<XEditablePhysicalAudioFile> e = editablePhysicalAudioFile();
  if (!e) return kCXErrIErr;
  Ref<XPhysicalAudioFile> o = other ? other->physicalFile() : Ref<XPhysicalAudioFile>();
  return e->replace(selection, o.get(), moveMarkers);
}
