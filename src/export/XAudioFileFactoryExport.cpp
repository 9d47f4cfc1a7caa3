// The export driver of XAudioFileFactory: every export of the system, the
// replacing of a file by another's audio among them, passes here.

#include <cerrno>
#include <string>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "editing/XAudioFileProcessor.h"
#include "engine/XAudioIOProcessor.h"
#include "export/XAudioFileExportPrms.h"
#include "export/XAudioFileExporter.h"
#include "export/XLame_mp3.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileID3Tags.h"
#include "audiofile/XAudioFilePrms.h"
#include "core/XFrameworkManager.h"
#include "platform/foundation/FileFailureText.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr const char kExportLabel[] = "XAudioFileFactory exportAudioFile";
constexpr const char kExportFailedText[] =
    "Sorry, an error happened exporting this audio file with the requested settings. Please try again.";
constexpr const char kNoConverterText[] = "Sorry, exporting in this file type is not available in this version.";
constexpr const char kReplaceFailedText[] = "Sorry, an error occurred overwriting the destination file.";
constexpr const char kReplaceFailedExplanation[] =
    "Check if the destination file has a format which is writable by this application or if this application "
    "has not the privileges to write it";

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text); }

enum class ExportPath { PCM, MP3, AACForm, Converter };

ExportPath pathForType(uint32_t type) {
  constexpr uint32_t kPCM[] = {uint32_t(FourCharCode("AIFF")), uint32_t(FourCharCode("AIFC")),
                               uint32_t(FourCharCode("WAVE")), uint32_t(FourCharCode("RF64")),
                               uint32_t(FourCharCode("caff"))};
  constexpr uint32_t kMP3[] = {uint32_t(FourCharCode("MPG1")), uint32_t(FourCharCode("MPG2")),
                               uint32_t(FourCharCode("MPG3"))};
  for (uint32_t code : kPCM)
    if (type == code) return ExportPath::PCM;
  for (uint32_t code : kMP3)
    if (type == code) return ExportPath::MP3;
  if (type == uint32_t(FourCharCode("iTn+"))) return ExportPath::AACForm;
  return ExportPath::Converter;
}

// A path this build cannot take: its own text replaces the general one.
[[noreturn]] void notAvailable(const char* text, std::string* description) {
  SystemLogf("[%s] %s", kExportLabel, text);
  *description = localized(text);
  ThrowCX(kXAudioFileFactoryExportNotAvailable);
}

// The source (or its selection) rendered through the processor, with its
// markers and the tail the parameters ask for, into a temporary file of the
// source's own format, reopened for reading: from then on the export's
// source, as a whole.
Ref<XPhysicalAudioFile> renderThroughProcessor(XPhysicalAudioFile& source, const XAudioSelection* selection,
                                               const CfRef& processorObject, const XAudioFileExportPrms& prms) {
  auto* processor = dynamic_cast<XAudioIOProcessor*>(processorObject.get());
  ThrowIf(!processor, kCXErrParam);
  Ref<XExtAFPhysicalFile> temp = XAudioFileFactory::newTempExtAFPhysicalFile(
      kXPhysicalAudioFileCAFType, source.audioFileAudioStreamBasicDescription());
  ThrowIfNil(temp.get());
  const uint64_t tail = prms.processPluginsAddTail() ? prms.processPluginsTailLength() : 0;
  OSStatus s = source.exportMarkersToAudioFile(temp.get(), selection);
  if (s == 0)
    s = XAudioFileProcessor::processFx(&source, processor, tail, prms.processPluginsFadeOutOnTail(), temp.get(),
                                       selection);
  Ref<CfURL> url = temp->sourceFileURL();
  temp->dispose();
  ThrowIf(s != 0, s);
  Ref<XExtAFPhysicalFile> rendered = XExtAFPhysicalFile::physicalFileByURL(url.get(), 1);
  ThrowIfNil(rendered.get());
  return rendered;
}

// A selection of one channel alone picks that channel where the mix mode
// leaves the choice to the channel counts.
int32_t mixModeFor(const XAudioFileExportPrms& prms, const XAudioSelection* selection) {
  const int32_t mode = prms.monoStereoMixMode();
  if (mode == 0 && selection && selection->channelCode() >= 0) return 4 + selection->channelCode();
  return mode;
}

std::string folderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Every file an export makes is written under a hidden name beside its
// destination and takes the name only once complete and on the disk: a
// failed export leaves the earlier file as it was and nothing partial. A
// destination that is itself such a hidden file (a caller's own) is
// written in place, for its owner to commit.
template <typename Write>
void writeAside(const CfURL* destURL, uint32_t type, Write write) {
  ThrowIfNil(destURL);
  const std::string path = destURL->path();
  if (SafeFileReplace::isHiddenName(path.substr(path.rfind('/') + 1))) {
    write(destURL);
    return;
  }
  const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(type);
  SafeFileReplace replace(path, ext.empty() ? std::string() : "." + ext);
  const int reserved = replace.reserve();
  ThrowIf(reserved != 0, OSStatus(reserved));
  Ref<CfURL> aside = CfURL::fromFilePath(replace.asidePath());
  ThrowIfNil(aside.get());
  write(aside.get());
  const int committed = replace.commit();
  ThrowIf(committed != 0, OSStatus(committed));
}

// The writer's close counts: what it still had to write (the header, the
// chunks) may fail there.
void writeThrough(XPhysicalAudioFile& source, const XAudioSelection* selection, const CfURL* url, uint32_t type,
                  const AudioStreamBasicDescription* asbd, const XAudioFileExportPrms& prms, int32_t mixMode) {
  OSStatus made = 0;
  Ref<XPhysicalAudioFile> writer =
      XAudioFileFactory::fileWriter(url, type, asbd, prms.saveExtendedAudioFilePrms(), &made);
  ThrowIf(!writer, made);
  const OSStatus s =
      source.exportToAudioFile(writer.get(), selection, mixMode, prms.monoStereoMixToMonoGain(), prms.srcQuality());
  const OSStatus closed = writer->closeAndDispose();
  ThrowIf(s != 0, s);
  ThrowIf(closed != 0, closed);
}

void exportPCM(XPhysicalAudioFile& source, const XAudioSelection* selection, const CfURL* destURL, uint32_t type,
               const AudioStreamBasicDescription* asbd, const XAudioFileExportPrms& prms) {
  ThrowIfNil(asbd);
  writeAside(destURL, type, [&](const CfURL* url) {
    writeThrough(source, selection, url, type, asbd, prms, mixModeFor(prms, selection));
  });
}

void exportSplit(XPhysicalAudioFile& source, const CfURL* folder, uint32_t type,
                 const AudioStreamBasicDescription* asbd, const XAudioFileExportPrms& prms) {
  ThrowIfNil(asbd);
  ThrowIf(!XFileUtilities::isAFolder(folder) || asbd->mChannelsPerFrame != 1, kCXErrParam);
  const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(type);
  ThrowIf(ext.empty(), kCXErrAsrt);
  std::string base = XFileUtilities::safeFileName(prms.destAudioFileName());
  if (base.empty())
    base = XFileUtilities::safeFileName(XFileUtilities::fileNameDeletingExtension(source.sourceFileURL().get()));
  if (base.empty()) base = "Untitled";
  const uint32_t channels = source.numOfChannels();
  const std::vector<std::string> names = XAudioFileFactory::splitAudioFileNames(base, channels, ext);
  for (uint32_t c = 0; c < channels; ++c) {
    Ref<CfURL> url = XFileUtilities::urlFromFolderURLAndFileName(folder, names[c]);
    writeAside(url.get(), type,
               [&](const CfURL* aside) { writeThrough(source, nullptr, aside, type, asbd, prms, int32_t(4 + c)); });
  }
}

// An MP3 source's pictures (its cover) go with its tag into an MP3 made
// from it; the encoder writes the record's texts alone.
void keepMP3Pictures(XPhysicalAudioFile& source, const XAudioFileExportPrms& prms, const CfURL* url) {
  Ref<CfURL> from = prms.tagSourceURL() ? prms.tagSourceURL() : source.sourceFileURL();
  Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  if (!from || !settings || !settings->ID3TagsON() || !XAudioFileFactory::isMP3AudioFile(from.get())) return;
  if (!XAudioFileID3Tags::copyMP3Pictures(from->path(), url->path()))
    SystemLogf("[%s] the pictures of %s could not be kept", kExportLabel, from->path().c_str());
}

// The shared MP3 encoder, with the source's CD-Text as the tag. A
// destination of one channel from a source of more is a mono stream.
void exportMP3(XPhysicalAudioFile& source, const XAudioSelection* selection, const CfURL* destURL, uint32_t type,
               const AudioStreamBasicDescription* asbd, const XAudioFileExportPrms& exportPrms,
               std::string* description) {
  Ref<XAudioFilePrms> prms = source.audioFilePrms();
  Ref<XAudioCDTextRecord> record = prms ? prms->audioCDTextRecord() : Ref<XAudioCDTextRecord>();
  const uint32_t channels = asbd && asbd->mChannelsPerFrame == 1 && source.numOfChannels() > 1 ? 1 : 0;
  writeAside(destURL, type, [&](const CfURL* url) {
    Ref<XError> error;
    if (XLame_mp3::lame_mp3()->exportAsMP3(url, &source, selection, record.get(), &error, channels)) {
      keepMP3Pictures(source, exportPrms, url);
      return;
    }
    if (error && !error->localizedDescription().empty()) *description = error->localizedDescription();
    // A failed file call keeps its cause; any other failure is 'asrt'.
    ThrowCX(error && IsFileErrnoStatus(error->code()) ? error->code() : kCXErrAsrt);
  });
}

// The source's CD-Text record, for the tag of a file written from it; none
// when the export leaves the extended parameters out.
Ref<XAudioCDTextRecord> tagRecordOf(XPhysicalAudioFile& source, bool saveExtendedAudioFilePrms) {
  Ref<XAudioFilePrms> prms = saveExtendedAudioFilePrms ? source.audioFilePrms() : Ref<XAudioFilePrms>();
  return prms ? prms->audioCDTextRecord() : Ref<XAudioCDTextRecord>();
}

// Any other type goes through the converter, from the source (or its
// selection) rendered to a temporary CAF file. A format the converter
// cannot write is answered before anything is made, so nothing is left.
// A file made here is taken away again when the conversion fails. The
// record becomes the tag of the complete file before it takes the
// destination's name.
void exportByConverter(XPhysicalAudioFile& source, const XAudioSelection* selection, const CfURL* destURL,
                       uint32_t type, uint32_t formatID, uint32_t sampleRate, uint32_t bitDepth, uint32_t bitRate,
                       const XAudioCDTextRecord* record, std::string* description) {
  ThrowIfNil(destURL);
  if (!XAudioFileExporter::canConvert(type, formatID)) notAvailable(kNoConverterText, description);
  Ref<XError> renderError;
  Ref<CfURL> rendered = XAudioFileFactory::renderAudioFileToTempAudioFile(&source, selection, "", &renderError);
  // A failed write of the copy keeps its cause (a full disk).
  if (!rendered) ThrowCX(renderError && IsFileErrnoStatus(renderError->code()) ? renderError->code() : kCXErrNilP);
  // Only a file made here is ours to take away; one another program made
  // meanwhile is never truncated.
  const int made = XFileUtilities::createFileExclusively(destURL);
  ThrowIf(made != 0 && made != EEXIST, kCXErrAsrt);
  const bool existed = made == EEXIST;
  auto tag = [record](const std::string& path) {
    if (record && !XAudioFileFactory::saveID3Tag(CfURL::fromFilePath(path).get(), record))
      SystemLogf("[%s] the tag of %s could not be written", kExportLabel, path.c_str());
  };
  OSStatus cause = 0;
  const OSStatus s = XAudioFileExporter::convertAudioFile(rendered.get(), destURL, type, formatID, sampleRate, bitDepth,
                                                          bitRate, &cause, tag);
  if (s != 0 && !existed) XFileUtilities::deleteFile(destURL);
  // The failing step's status carries the cause to the alert; the result 1
  // alone would read as an errno.
  ThrowIf(s != 0, cause != 0 ? cause : kCXErrAsrt);
}

// PCM destinations pass their rate and depth, FLAC its depth (0: the
// source's), the others their format alone.
void exportByConverter(XPhysicalAudioFile& source, const XAudioSelection* selection, const CfURL* destURL,
                       uint32_t type, const AudioStreamBasicDescription* asbd, const XAudioCDTextRecord* record,
                       std::string* description) {
  ThrowIfNil(asbd);
  const bool pcm = asbd->mFormatID == uint32_t(FourCharCode("lpcm"));
  const bool flac = asbd->mFormatID == uint32_t(FourCharCode("flac"));
  exportByConverter(source, selection, destURL, type, asbd->mFormatID, pcm ? uint32_t(asbd->mSampleRate) : 0,
                    pcm || flac ? asbd->mBitsPerChannel : 0, 0, record, description);
}

// The AAC form: AAC-LC at 256 kbit/s in an M4A file.
constexpr uint32_t kITunesPlusBitRate = 256000;

}  // namespace

std::vector<std::string> XAudioFileFactory::splitAudioFileNames(std::string_view baseName, uint32_t numOfChannels,
                                                                std::string_view extension) {
  const std::string b(baseName), e(extension);
  if (numOfChannels == 2) return {b + " - L." + e, b + " - R." + e};
  std::vector<std::string> names;
  names.reserve(numOfChannels);
  for (uint32_t c = 1; c <= numOfChannels; ++c) names.push_back(b + " - " + std::to_string(c) + "." + e);
  return names;
}

bool XAudioFileFactory::exportAudioFile(XPhysicalAudioFile* source, const XAudioSelection* selection,
                                        const CfURL* destURL, uint32_t destAudioFileTypeID,
                                        const AudioStreamBasicDescription* destASBD, const XAudioFileExportPrms* prms,
                                        Ref<XError>* error) {
  std::string description = localized(kExportFailedText);
  try {
    ThrowIfNil(source);
    Ref<XAudioFileExportPrms> defaults;
    if (!prms) {
      defaults = makeRef<XAudioFileExportPrms>();
      prms = defaults.get();
    }
    Ref<XPhysicalAudioFile> rendered;
    if (prms->ioProcessor()) {
      rendered = renderThroughProcessor(*source, selection, prms->ioProcessor(), *prms);
      source = rendered.get();
      selection = nullptr;
    }

    if (prms->monoStereoMixMode() == XAudioFileExportPrms::kMixModeSplitToMonoFiles && source->numOfChannels() != 1) {
      exportSplit(*source, destURL, destAudioFileTypeID, destASBD, *prms);
      return true;
    }
    const Ref<XAudioCDTextRecord> tag = tagRecordOf(*source, prms->saveExtendedAudioFilePrms());
    switch (pathForType(destAudioFileTypeID)) {
      case ExportPath::PCM: exportPCM(*source, selection, destURL, destAudioFileTypeID, destASBD, *prms); break;
      case ExportPath::MP3:
        exportMP3(*source, selection, destURL, destAudioFileTypeID, destASBD, *prms, &description);
        break;
      case ExportPath::AACForm:
        exportByConverter(*source, selection, destURL, uint32_t(FourCharCode("m4af")), uint32_t(FourCharCode("aac ")),
                          0, 0, kITunesPlusBitRate, tag.get(), &description);
        break;
      case ExportPath::Converter:
        exportByConverter(*source, selection, destURL, destAudioFileTypeID, destASBD, tag.get(), &description);
        break;
    }
    return true;
  } catch (const CXException& e) {
    ReportError(kExportLabel, e.GetCode());
    if (error)
      *error = XError::make(e.GetCode(), description,
                            FileFailureReason(e.GetCode(), destURL ? folderOfPath(destURL->path()) : std::string()));
    return false;
  }
}

bool XAudioFileFactory::exportAudioFile(XPhysicalAudioFile* source, const CfURL* url) {
  Ref<XError> exportError;
  try {
    ThrowIf(!isAcceptableAudioFile(url), kCXErrAsrt);
    ThrowIfNil(source);
    uint32_t type = audioFileTypeID(url);
    int32_t bits = 16;
    ThrowIf(!audioFileInfo(url, &type, &bits, nullptr, nullptr, nullptr), kCXErrAsrt);
    if (bits == 0) bits = 16;
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(type, source->numOfChannels(), uint32_t(source->sampleRate()), bits, &asbd);

    // The source may be reading the very file it replaces: the new content
    // goes beside it and takes its name only once it is complete.
    const std::string ext = firstAudioFileExtensionsForType(type);
    SafeFileReplace replace(url->path(), ext.empty() ? std::string() : "." + ext);
    ThrowIf(replace.reserve() != 0, kCXErrAsrt);
    Ref<CfURL> aside = CfURL::fromFilePath(replace.asidePath());
    ThrowIfNil(aside.get());
    ThrowIf(!exportAudioFile(source, nullptr, aside.get(), type, &asbd, nullptr, &exportError), kCXErrAsrt);
    ThrowIf(replace.commit() != 0, kCXErrAsrt);
    return true;
  } catch (const CXException& e) {
    ReportError(kExportLabel, e.GetCode());
    std::string message = exportError ? exportError->localizedDescription() : std::string();
    if (message.empty()) message = localized(kReplaceFailedText);
    if (XAlertPresenter* p = XAlertPresenter::Installed())
      p->runAlert(message, localized(kReplaceFailedExplanation), kCXErrIErr, localized("OK"));
    return false;
  }
}
