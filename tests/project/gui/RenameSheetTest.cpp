/*
 * Runs the rename sheet from opening to answer, once confirmed and once cancelled, and checks the
 * item's name after each. The answer is queued on a zero-delay timer before renameItem is called,
 * so it is carried out while that call has the sheet up, and the name can be checked as soon as
 * the call returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "../DocsListTestSupport.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioProjectRenameDocumentItemDLG.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

namespace {

QApplication& app() { return brevtest::testApplication("brev_project_gui_tests"); }

// Once the sheet is up: types the title and presses the button.
void answerSheet(const QString& typed, bool ok) {
  // Captured by copy, because the callback runs after answerSheet has returned and its arguments
  // are gone.
  QTimer::singleShot(0, [=] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dlg) dlg = app().findChild<QDialog*>();
    // A visible rename sheet takes precedence over whatever dialog the two lookups above found.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<XAudioProjectRenameDocumentItemDLG*>(w); d && d->isVisible()) dlg = d;
    auto* sheet = dynamic_cast<XAudioProjectRenameDocumentItemDLG*>(dlg);
    // A failure here leaves only the callback, not the test that queued it.
    ASSERT_TRUE(sheet);
    QLineEdit* field = sheet->itemNewTitle();
    // Clears the proposed title first, or the typed text would be added to it.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, typed);
    QTest::mouseClick(ok ? sheet->okButtonControl() : sheet->cancelButtonControl(), Qt::LeftButton);
  });
}

TEST(RenameSheet, APersonRenamesAnItemThroughTheWindowModalSheet) {
  app();
  brevtest::TempDir dir;
  XAudioDocsListController::resetAppSwitches();
  brevtest::DocsListProject project(dir.path());
  QWidget window;
  window.show();
  XAudioProjectRenameSheet sheet(&window);
  XAudioDocsListController::setRenameSheet(&sheet);
  const std::string f = dir.file("Take.wav");
  ASSERT_TRUE(brevtest::makeSoxFile(f));
  Ref<XAudioDocsListAudioFileItem> item = project.list->addAudioFile(brevtest::fileURL(f).get());

  answerSheet(QStringLiteral("Chorus"), true);
  project.list->renameItem(item);
  EXPECT_EQ(item->name(), "Chorus");
  ASSERT_TRUE(sheet.renameDocumentItemDLG());
  // The prompt still quotes the title from before the rename: "Take", from Take.wav, though the
  // item is now "Chorus".
  EXPECT_EQ(sheet.renameDocumentItemDLG()->text()->text(), QStringLiteral("New title for \"Take\":"));
  EXPECT_EQ(sheet.renameDocumentItemDLG()->windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet.renameDocumentItemDLG()->parentWidget(), &window);
  EXPECT_FALSE(project.document->pluginAndToolWindowsHidden());

  // Text is typed this time too, so an unchanged name shows that Cancel discards it.
  answerSheet(QStringLiteral("Ignored"), false);
  project.list->renameItem(item);
  EXPECT_EQ(item->name(), "Chorus");
  // The sheet is a local object, so the controller must let go of it before the test ends.
  XAudioDocsListController::setRenameSheet(nullptr);
}

}  // namespace
