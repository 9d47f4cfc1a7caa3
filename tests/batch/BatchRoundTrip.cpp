// The two runs of the batch processor's project round trip.
//   write <folder> <out>: a project in <folder>/Song.brevproject with the
//                         files A, B and C, three rows, eleven set slots and
//                         destination settings; writes the documents list's
//                         archive as "MetaData.plist" and describes the
//                         batch processor in <out>.
//   read <package> <out> <answer>: reads the archive back, answering every
//                         alert with <answer> (1000 Continue, 1001 Cancel),
//                         and describes the batch processor in <out>.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "BatchTestSupport.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "engine/XAudioDriver.h"
#include "project/XAudioProjectDocument.h"
#include "support/LayerLinks.h"

namespace {

// Both modes print through this one function, with the same labels in the same order, so a value
// that the archive loses or alters shows up as a difference between the two texts.
void describe(std::ostream& out, XBatchProcessor& b) {
  out << "rows " << b.numOfAudioFiles() << "\n";
  for (const auto& row : b.itemsList())
    out << "  " << row->itemName()->toUTF8() << " " << row->itemURL()->path() << " frames " << row->itemNumOfFrames()
        << " all " << row->useAllFileLength() << " sel " << row->itemAudioSelection()->start() << "+"
        << row->itemAudioSelection()->length() << "\n";
  // Each slot prints its function id and a sign on one line: "2+" is id 2 switched on, "2-" the
  // same id switched off.
  out << "slots";
  for (uint64_t i = 0; i < b.numOfFunctions(); ++i)
    out << " " << b.funcIDByIndex(int64_t(i)) << (b.isFuncON(int64_t(i)) ? "+" : "-");
  out << "\nrate " << b.destAudioFileSampleRate() << " bits " << b.destAudioFileBitDepth() << " channels "
      << b.destAudioFileNumOfChannels() << " quality " << b.destAudioFileSrcQuality() << " replace "
      << b.replaceOrKeepExistingFiles() << " rows " << b.addIDRowNumberToFileNames() << " load "
      << b.loadAudioFilesAfterProcessing() << " aiff " << b.saveAIFFExtendedChunks() << " wave "
      << b.saveWAVEExtendedChunks() << " editor " << b.currentFuncEditorViewIndex() << "\n";
  out << "state " << batchtest::stateText(b) << "\n";
}

// The index is the slot's position, not the function id. T has to be the parameter class that
// belongs to the id placed there, so setItemFuncID must have run for that slot first.
template <class T>
Ref<T> prms(XBatchProcessor& b, int64_t i) {
  return refCast<T>(b.funcPrmsByIndex(i));
}

// Works on the processor that the list owns, so whatever is set here goes into the list's archive
// without being handed back. The files join the list before any row refers to them.
void build(XBatchProcessor& b, XAudioDocsListController& list, const std::string& folder) {
  const char* files[] = {"A.wav", "B.wav", "C.wav"};
  double seconds = 0.3;
  for (const char* f : files) {
    brevtest::makeSoxFile(folder + "/" + f, seconds);
    // A lasts 0.3 s, B 0.5 s and C 0.7 s, so the three rows print different frame counts.
    seconds += 0.2;
    list.addAudioFile(brevtest::fileURL(folder + "/" + f).get());
  }
  b.addBatchProcessorItemByURL(brevtest::fileURL(folder + "/A.wav").get());
  // The selection starts at frame 2000 and is 3000 frames long; the row prints it as "sel
  // 2000+3000". The -1 in the next call puts the row at the end of the table.
  Ref<XAudioSelection> part = makeRef<XAudioSelection>(1, 2000, 3000);
  b.addBatchProcessorItemByURL(brevtest::fileURL(folder + "/B.wav").get(), -1, part.get(),
                               CfString::fromUTF8("B part"));
  b.addBatchProcessorItemByURL(brevtest::fileURL(folder + "/C.wav").get());
  // Row 2 is C, counted from 0. It gets its range through the processor's setters, where B got one
  // when it was added.
  b.setBatchProcessorItemSelStart(2, 1234);
  b.setBatchProcessorItemUseRegion(2, true);
  // Positions and ids differ from the third call onwards at the latest: position 3 holds id 5,
  // position 10 holds id 17. The prms calls below use positions. Ids 9 and 10 share one parameter
  // class.
  const int64_t ids[] = {2, 3, 4, 5, 6, 8, 9, 10, 15, 16, 17};
  for (int64_t i = 0; i < 11; ++i) b.setItemFuncID(i, ids[i]);
  prms<XBatchProcessorChangePitchFuncPrms>(b, 0)->setPitchChangeRatio(1.25f);
  prms<XBatchProcessorChangePitchFuncPrms>(b, 0)->setPitchChangeAlsoSpeed(true);
  prms<XBatchProcessorTimeStretchingFuncPrms>(b, 1)->setTimeStretchingRatio(0.8f);
  prms<XBatchProcessorFadeInOutFuncPrms>(b, 3)->setFadeInLength(120);
  prms<XBatchProcessorFadeInOutFuncPrms>(b, 3)->setFadeOutLength(340);
  prms<XBatchProcessorFadeInOutFuncPrms>(b, 3)->setFadeInCurve(0);
  prms<XBatchProcessorFadeInOutFuncPrms>(b, 3)->setFadeOutCurve(2);
  prms<XBatchProcessorNormalizeToFuncPrms>(b, 4)->setNormalizeTodBValue(-1.5f);
  prms<XBatchProcessorDitherFuncPrms>(b, 5)->setBitDepth(12);
  prms<XBatchProcessorAddSilenceFuncPrms>(b, 6)->setLength(1500);
  prms<XBatchProcessorAddSilenceFuncPrms>(b, 7)->setLength(250);
  prms<XBatchProcessorTrimStartEndFuncPrms>(b, 8)->setTrimStart(30);
  prms<XBatchProcessorTrimStartEndFuncPrms>(b, 8)->setTrimEnd(40);
  prms<XBatchProcessorLoopOffsetFuncPrms>(b, 9)->setLoopStartOffset(-20000);
  prms<XBatchProcessorLoopOffsetFuncPrms>(b, 9)->setLoopEndOffset(512);
  prms<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(b, 10)->setSourceRPM(33.0);
  prms<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(b, 10)->setDestRPM(45.0);
  prms<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(b, 10)->setUseHDEngineToRender(false);
  // No slot holds id 7, so 7 is the position of the slot with id 10. The archive has to carry the
  // switch as well as the id.
  b.turnOnOffFunc(7, false);
  b.setDestAudioFileTypeID(FourCharCode("WAVE"));
  b.setDestAudioFileBitDepth(24);
  b.setDestAudioFileSampleRate(48000);
  b.setDestAudioFileSrcQuality(1);
  b.setDestAudioFileNumOfChannels(1);
  b.setReplaceOrKeepExistingFiles(0);
  b.setAddIDRowNumberToFileNames(false);
  b.setLoadAudioFilesAfterProcessing(true);
  b.setSaveAIFFExtendedChunks(true);
  b.setSaveWAVEExtendedChunks(true);
  b.setCurrentFuncEditorViewIndex(4);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit codes: 2 for wrong arguments, 4 when archiving fails, 5 when the archive cannot be read
  // back, 0 otherwise.
  if (argc < 4) return 2;
  brevtest::installLayerLinks();
  const std::string mode = argv[1];
  // Opening truncates the file, so a run that fails later leaves an empty description and not one
  // from an earlier run.
  std::ofstream out(argv[3]);
  // JACK clients take their server's name from this variable. The process id makes it a name no
  // running server should have, and it must be set before the driver is made.
  setenv("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str(), 1);
  Ref<XAudioDriver> driver = makeRef<XAudioDriver>();
  XAudioDriver::setCurrentAudioDriver(driver);
  int status = 0;
  if (mode == "write") {
    const std::string folder = argv[2];
    brevtest::DocsListProject project(folder);
    Ref<XBatchProcessor> b = project.list->batchProcessor();
    build(*b, *project.list, folder);
    std::string error;
    const std::vector<uint8_t> bytes = project.list->archivedData(&error);
    // An empty archive counts as failure, and the description is then left out.
    if (bytes.empty()) {
      std::cerr << error << "\n";
      status = 4;
    } else {
      std::ofstream(project.package + "/MetaData.plist", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      describe(out, *b);
    }
  } else if (mode == "read" && argc == 5) {
    const std::string package = argv[2];
    brevtest::AlertScript alerts;
    // Eight copies of the answer are queued, so several alerts in a row get the same reply. Text
    // that is no number becomes 0.
    for (int i = 0; i < 8; ++i) alerts.answers.push_back(std::atoi(argv[4]));
    // For /x/Song.brevproject the project folder is /x. A trailing slash in the argument would
    // make the package its own parent.
    brevtest::DocsListProject project(std::filesystem::path(package).parent_path().string(), false);
    project.movePackageTo(package);
    std::ifstream in(package + "/MetaData.plist", std::ios::binary);
    // A file that cannot be opened gives an empty vector here, so the result of unarchive is the
    // one check on reading.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    project.list = XAudioDocsListController::unarchive(bytes, &error);
    if (!project.list) {
      std::cerr << error << "\n";
      status = 5;
    } else {
      describe(out, *project.list->batchProcessor());
      // The module's own alerts (the driver's about missing devices are not).
      for (const auto& a : alerts.alerts)
        if (a.message.find("BatchProcessor") != std::string::npos)
          out << "alert " << a.message << " | " << a.informative << "\n";
    }
  } else {
    status = 2;
  }
  // Failures above set the status and do not return, so every run that made the driver also takes
  // it back out before the local reference ends.
  XAudioDriver::setCurrentAudioDriver(nullptr);
  return status;
}
