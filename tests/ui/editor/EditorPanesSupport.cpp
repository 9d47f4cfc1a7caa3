#include "EditorPanesSupport.h"

#include <QWidget>
#include <filesystem>

#include "audiofile/XEditableAudioFile.h"
#include "platform/corefoundation/CfURL.h"

namespace panestest {

QApplication& app() {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  static int argc = 1;
  static char name[] = "brev_editor_tests";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}

void PanesFixture::SetUp() {
  app();
  manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  project = makeRef<XAudioProjectDocument>();
  factory = project->audioFileFactory();
  std::filesystem::create_directories(dir.path() / "Overviews");
  project->setAudioFileOverviewsFolderURL(CfURL::fromFilePath((dir.path() / "Overviews").string(), true));
}

void PanesFixture::TearDown() {
  for (auto& p : players) p->dispose();
  players.clear();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

std::string PanesFixture::sox(const std::string& name, const std::string& format, const std::string& synth) {
  const std::string path = dir.file(name);
  std::string out;
  EXPECT_EQ(brevtest::RunCommand("sox -D -R -n " + format + " '" + path + "' synth " + synth + " 2>&1", &out), 0)
      << out;
  return path;
}

Ref<XEditableAudioFile> PanesFixture::openFile(const std::string& path) {
  Ref<XEditableAudioFile> file =
      XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get(), true, factory.get(), true);
  EXPECT_TRUE(file) << path;
  return file;
}

Ref<XAudioFilePlayer> PanesFixture::player(const std::string& path) {
  Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(openFile(path), 2, 0);
  p->setAudioProject(project);
  return keep(p);
}

void PanesFixture::savePNG(QWidget* w, const std::string& name) {
  w->grab().save(QString::fromStdString(name + ".png"));
}

}  // namespace panestest
