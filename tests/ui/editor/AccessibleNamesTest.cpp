// What a screen reader hears for the controls whose titles are glyphs, and
// for the unlabelled waveform panes: the names a person (and the scenario
// tests) find them by.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include "EditorPanesSupport.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorOverview.h"
#include "ui/editor/XAudioTransportBarViewController.h"

namespace {

// Searches the whole tree below the view. The result is null when no widget has that name or when
// the widget offers no interface, so callers must check it. Qt keeps ownership of the interface.
QAccessibleInterface* accessibleChild(QWidget* view, const char* objectName) {
  auto* w = view->findChild<QWidget*>(QString::fromLatin1(objectName));
  return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

}  // namespace

TEST(AccessibleNames, TheTransportBarsControlsAreNamedForWhatTheyDo) {
  panestest::app();
  // The reference keeps the controller alive while the test works with pointers into its view.
  Ref<XAudioTransportBarViewController> bar = makeRef<XAudioTransportBarViewController>();
  QWidget* view = bar->view();
  struct Case {
    const char* objectName;
    const char* name;
    QAccessible::Role role;
  };
  // The role tells a listener how a control behaves: those with an on and off state, such as Cycle
  // and Loop, must appear as check boxes, those that merely trigger something as buttons, and the
  // playback cursor as a slider.
  const Case cases[] = {
      {"goPrevMarkerButton", "Previous Marker", QAccessible::Button},
      {"fastBackwardButton", "Fast Backward", QAccessible::Button},
      {"playBackwardButton", "Play Backward", QAccessible::CheckBox},
      {"stopButton", "Stop", QAccessible::Button},
      {"playForwardButton", "Play", QAccessible::CheckBox},
      {"fastForwardButton", "Fast Forward", QAccessible::Button},
      {"goNextMarkerButton", "Next Marker", QAccessible::Button},
      {"cycleButton", "Cycle", QAccessible::CheckBox},
      {"loopOnOffButton", "Loop", QAccessible::CheckBox},
      {"addMarkerButton", "Add Marker", QAccessible::Button},
      {"playbackCursorControl", "Playback Cursor", QAccessible::Slider},
  };
  for (const Case& c : cases) {
    QAccessibleInterface* a = accessibleChild(view, c.objectName);
    // Stops the test, because the lines below use the pointer. Wrong names and roles are only
    // noted, so the remaining controls still get checked.
    ASSERT_NE(a, nullptr) << c.objectName;
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(c.name)) << c.objectName;
    EXPECT_EQ(a->role(), c.role) << c.objectName;
  }
  // A value field is named by the value it shows and described by what it
  // is; while it shows none (a blank), by what it is.
  for (auto [objectName, about] : {std::pair{"playbackMarkerPosition", "Playback position"},
                                   std::pair{"currentMarkerPositionCntrl", "Marker position"}}) {
    QAccessibleInterface* a = accessibleChild(view, objectName);
    ASSERT_NE(a, nullptr) << objectName;
    // The cast is sound because accessibleChild found this object as a QWidget.
    auto* field = static_cast<QWidget*>(a->object());
    EXPECT_EQ(a->text(QAccessible::Description), QString::fromLatin1(about)) << objectName;
    // No value has been set yet, so name and description are the same here.
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(about)) << objectName;
    // Setting the property by name avoids depending on the field's class. The same interface must
    // then answer with the new value, so the name has to be worked out when asked for and not
    // stored beforehand.
    field->setProperty("text", QStringLiteral("00:00:01:500"));
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("00:00:01:500")) << objectName;
  }
}

TEST(AccessibleNames, TheWaveformAndTheOverviewAreNamed) {
  panestest::app();
  Ref<XAudioFIleEditorWaveformView> waveform = makeRef<XAudioFIleEditorWaveformView>();
  Ref<XAudioFileEditorOverview> overview = makeRef<XAudioFileEditorOverview>();
  for (auto [view, name] : {std::pair{waveform->view(), "Waveform"}, std::pair{overview->view(), "Overview"}}) {
    QStringList names;
    // findChildren leaves out the view itself, so a widget below it must carry the name. The names
    // are gathered first so that a failure can list what was found instead.
    for (QWidget* w : view->findChildren<QWidget*>())
      if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w)) names << a->text(QAccessible::Name);
    EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name << ": " << names.join(", ").toStdString();
  }
}
