// The project's save panel and questions driven as a person would: a name
// typed into the non-native panel saves the project under that name with
// the project extension; the save question's buttons give its answers; the
// documents list's panel hands its files over after its accept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "../DocsListTestSupport.h"
#include "../ProjectTestSupport.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioDocsListFileOpenPanel.h"
#include "project/gui/XAudioProjectDocumentPanels.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

namespace fs = std::filesystem;

namespace {

QApplication& app() { return brevtest::testApplication("brev_project_gui_tests"); }

// Once a modal window is up, `act` gets it; bounded so a missing window
// cannot hang the test.
void whenModal(std::function<void(QWidget*)> act) {
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [=] {
    if (QWidget* w = QApplication::activeModalWidget()) return act(w);
    if (++*tries < 200) QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

void typeNameAndSave(const QString& name, QString* title, QStringList* filters) {
  whenModal([=](QWidget* w) {
    auto* panel = qobject_cast<QFileDialog*>(w);
    ASSERT_TRUE(panel);
    *title = panel->windowTitle();
    *filters = panel->nameFilters();
    auto* field = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(field);
    field->selectAll();
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
  });
}

void press(const QString& buttonText) {
  whenModal([=](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_TRUE(box);
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove('&') == buttonText) return QTest::mouseClick(b, Qt::LeftButton);
    ADD_FAILURE() << "no button " << buttonText.toStdString();
    box->reject();
  });
}

}  // namespace

TEST(ProjectPanels, APersonSavesAnUntitledProjectThroughTheQuestionAndThePanel) {
  app();
  brevtest::TempDir dir;
  brevtest::useDataHome(dir.file("share"));
  brevtest::DriverWithBuses driver;
  XAudioProjectDocumentPanels panels;
  DocumentPanels::install(&panels);
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  XAudioProjectDocument::setCurrentAudioProject(project);
  XAudioProjectDocument::setLastProjectFolder(CfURL::fromFilePath(dir.path().string(), true));
  project->setProjectDirty(true);

  press("Cancel");
  EXPECT_FALSE(project->canClose());

  QString title;
  QStringList filters;
  press("Save");
  typeNameAndSave("Mix", &title, &filters);
  EXPECT_TRUE(project->canClose());
  EXPECT_EQ(title.toStdString(), "Save As");
  EXPECT_EQ(filters, QStringList{"Brevane project (*.brevproject)"});
  EXPECT_TRUE(fs::is_regular_file(dir.file("Mix.brevproject/MetaData.plist")));
  EXPECT_EQ(project->displayName(), "Mix");
  EXPECT_FALSE(project->isDocumentEdited());

  project->setProjectDirty(true);
  press("Don't Save");
  EXPECT_TRUE(project->canClose());
  press("Cancel");
  EXPECT_FALSE(project->revertDocumentToSaved());
  press("Revert");
  EXPECT_TRUE(project->revertDocumentToSaved());
  EXPECT_FALSE(project->isDocumentEdited());
  project->dispose();
  DocumentPanels::install(nullptr);
}

// The documents list's panel hands the chosen files over once its own accept
// has returned: what the completion starts (an import behind a progress
// window, an alert) turns the event loop, which must not delete the dialog
// under its accept. The dialog stays the open panel until then.
TEST(ProjectPanels, TheDocumentsListsPanelHandsItsFilesOverAfterItsAcceptHasReturned) {
  app();
  brevtest::TempDir dir;
  for (const char* name : {"a.wav", "b.wav"}) std::ofstream(dir.file(name)) << "x";
  XAudioDocsListFileOpenPanel& panel = XAudioDocsListFileOpenPanel::sharedPanel();
  bool inAccept = false, ran = false;
  std::vector<std::string> chosen;
  XAudioDocsListOpenPanel::Options options;
  options.message = "Choose one or more audio files";
  panel.beginSheet(options, [&](int64_t response, const std::vector<Ref<CfURL>>& urls) {
    ran = true;
    EXPECT_FALSE(inAccept);
    EXPECT_EQ(response, 1);
    for (const auto& u : urls) chosen.push_back(fs::path(u->path()).filename().string());
    EXPECT_TRUE(panel.dialog());
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  QFileDialog* d = panel.dialog();
  ASSERT_TRUE(d);
  d->setDirectory(QString::fromStdString(dir.path().string()));
  auto* field = d->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_TRUE(field);
  field->setText(QStringLiteral("\"a.wav\" \"b.wav\""));
  inAccept = true;
  QTest::keyClick(field, Qt::Key_Return);
  inAccept = false;
  EXPECT_FALSE(ran) << "not inside the accept";
  for (int i = 0; i < 200 && panel.dialog(); ++i) QTest::qWait(10);
  EXPECT_TRUE(ran);
  EXPECT_EQ(chosen, (std::vector<std::string>{"a.wav", "b.wav"}));
  EXPECT_FALSE(panel.dialog()) << "gone after its completion";
}
