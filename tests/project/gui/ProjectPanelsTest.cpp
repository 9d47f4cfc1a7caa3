// The project's save panel and questions driven as a person would: a name
// typed into the non-native panel saves the project under that name with
// the project extension; the save question's buttons give its answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "../DocsListTestSupport.h"
#include "../ProjectTestSupport.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioProjectDocumentPanels.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "brev_project_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
  return *a;
}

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
