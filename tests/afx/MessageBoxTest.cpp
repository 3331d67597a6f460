// The real message box, offscreen: buttons, default button and which boxes Escape can close.
#include "platform/afx/MessageBox.h"
#include "platform/afx/PromptSeam.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the box and, once it is up, acts on it; returns the box's result.
int RunBox(UINT type, const std::function<void(QMessageBox&)>& act) {
    // These tests are about the real box, so no responder may be installed.
    EXPECT_EQ(afx::GetPromptResponder(), nullptr);
    bool acted = false;
    // The timer is queued before ShowMessageBox blocks and fires in the box's own event loop. Its
    // captures by reference hold because RunBox does not return until the box is done.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box is up";
            return;
        }
        acted = true;
        act(*box);
    });
    const int result = afx::ShowMessageBox("Text", type, "Caption");
    // Catches a call that returned a result without the action ever running on a box.
    EXPECT_TRUE(acted);
    return result;
}

void Escape(QMessageBox& box) {
    QTest::keyClick(&box, Qt::Key_Escape);
}

// Cancel wins where there is one; a box with OK alone answers IDOK.
TEST(MessageBoxTest, EscapeGivesCancelOrOkWhereTheBoxHasThem) {
    EXPECT_EQ(RunBox(MB_OKCANCEL, Escape), IDCANCEL);
    EXPECT_EQ(RunBox(MB_YESNOCANCEL | MB_ICONQUESTION, Escape), IDCANCEL);
    EXPECT_EQ(RunBox(MB_OK | MB_ICONERROR, Escape), IDOK);
}

TEST(MessageBoxTest, YesNoBoxCannotBeEscaped) {
    const int result = RunBox(MB_YESNO | MB_ICONQUESTION, [](QMessageBox& box) {
        Escape(box);
        box.close();
        EXPECT_TRUE(box.isVisible()) << "Escape or close ended a Yes/No box";
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        EXPECT_EQ(box.windowTitle(), "Caption");
        // Ends the box at last: Escape and close have no effect on it, so without this click
        // ShowMessageBox would not return.
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(result, IDNO);
}

TEST(MessageBoxTest, DefaultButtonFollowsTheStyle) {
    // MB_DEFBUTTON3 picks the third button, Ignore, and Return presses whichever button is the
    // default.
    const int result = RunBox(MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, [](QMessageBox& box) {
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Ignore));
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_EQ(result, IDIGNORE);
}

} // namespace
