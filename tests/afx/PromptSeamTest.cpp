/*
 * Runs message boxes and file dialogs without a user: the prompts take their answers from a
 * scripted queue instead of a window. A test first queues buttons and paths, then opens prompts,
 * which use them up in order, and lastly reads the records, the errors and the number of answers
 * left. The fixture keeps the script installed as responder for the whole test. Two plain tests at
 * the end cover the nesting of responder scopes and the conversion of filter strings.
 */
#include "platform/afx/PromptSeam.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/WinApp.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Kind = afx::PromptRecord::Kind;

class PromptSeamTest : public ::testing::Test {
protected:
    afx::ScriptedPrompts prompts;
    // Declared after prompts, so it is destroyed first and the responder is uninstalled while the
    // script it refers to still exists.
    afx::ScopedPromptResponder scope{prompts};
};

TEST_F(PromptSeamTest, MessageBoxIsAnsweredAndRecorded) {
    prompts.button(IDYES).button(IDNO);
    EXPECT_EQ(AfxMessageBox("Do you want to save changes?", MB_ICONQUESTION | MB_YESNO), IDYES);
    // The script's answer comes back as it is: IDNO is returned although an MB_OK box has no such
    // button.
    EXPECT_EQ(afx::ShowMessageBox("Second", MB_OK, "Own caption"), IDNO);

    ASSERT_EQ(prompts.records().size(), 2u);
    const afx::PromptRecord& first = prompts.records()[0];
    EXPECT_EQ(first.kind, Kind::MessageBox);
    EXPECT_EQ(first.text, "Do you want to save changes?");
    EXPECT_EQ(first.style, MB_ICONQUESTION | MB_YESNO);
    EXPECT_EQ(first.result, IDYES);
    // Without an application object the caption is the executable's name.
    if (!AfxGetApp()) {
        EXPECT_EQ(first.caption, QCoreApplication::applicationName().toStdString());
    }
    EXPECT_EQ(prompts.records()[1].caption, "Own caption");
    EXPECT_TRUE(prompts.errors().empty());
    EXPECT_EQ(prompts.pendingAnswers(), 0u);
}

TEST_F(PromptSeamTest, MessageBoxGoesThroughTheApplicationAndItsName) {
    CWinApp app("Palvane Demo");
    // With an application object made earlier in the process, the caption would not be this app's
    // name.
    if (AfxGetApp() != &app)
        GTEST_SKIP() << "another application object exists in this process";
    prompts.button(IDNO);
    EXPECT_EQ(AfxMessageBox("Question?", MB_ICONQUESTION | MB_YESNO), IDNO);
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].caption, "Palvane Demo");
}

TEST_F(PromptSeamTest, FileDialogsTakeTheChosenPathOrCancel) {
    prompts.choose("relative/data.bin").cancel().choose("/abs/dir/../out.bin");

    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr,
                     nullptr);
    ASSERT_EQ(open.DoModal(), IDOK);
    // A relative choice is made absolute against the current folder. Name, title and extension
    // then come from it: data.bin, data and bin.
    EXPECT_EQ(open.GetPathName(), (std::filesystem::current_path() / "relative/data.bin").string());
    EXPECT_EQ(open.GetFileName(), "data.bin");
    EXPECT_EQ(open.GetFileTitle(), "data");
    EXPECT_EQ(open.GetFileExt(), "bin");

    CFileDialog cancelled(FALSE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(cancelled.GetPathName().IsEmpty());

    CFileDialog saveAs(FALSE, nullptr, "initial.bin");
    ASSERT_EQ(saveAs.DoModal(), IDOK);
    EXPECT_EQ(saveAs.GetPathName(), "/abs/out.bin");

    ASSERT_EQ(prompts.records().size(), 3u);
    const afx::PromptRecord& first = prompts.records()[0];
    EXPECT_EQ(first.kind, Kind::FileDialog);
    EXPECT_TRUE(first.openDialog);
    // OFN_HIDEREADONLY (4) and OFN_OVERWRITEPROMPT (2) give 6.
    EXPECT_EQ(first.flags, 6u);
    EXPECT_EQ(first.caption, "Open");
    EXPECT_EQ(first.result, IDOK);
    EXPECT_FALSE(prompts.records()[1].openDialog);
    EXPECT_EQ(prompts.records()[1].caption, "Save As");
    EXPECT_EQ(prompts.records()[1].result, IDCANCEL);
    EXPECT_EQ(prompts.records()[2].text, "initial.bin");
    EXPECT_TRUE(prompts.errors().empty());
}

TEST_F(PromptSeamTest, MissingOrMismatchedAnswersFailLoudlyWithoutBlocking) {
    EXPECT_EQ(AfxMessageBox("Nobody answers", MB_YESNO), IDCANCEL);
    CFileDialog dialog(TRUE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(prompts.errors().size(), 2u);
    EXPECT_NE(prompts.errors()[0].Find("no answer left"), -1);
    EXPECT_NE(prompts.errors()[0].Find("Nobody answers"), -1);

    prompts.button(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL); // the next answer is a button, not a path
    ASSERT_EQ(prompts.errors().size(), 3u);
    EXPECT_NE(prompts.errors()[2].Find("for a message box"), -1);
    EXPECT_EQ(prompts.pendingAnswers(), 1u); // still there for the box it was meant for
    // Unanswered prompts are recorded too: one message box and two runs of the dialog make three.
    EXPECT_EQ(prompts.records().size(), 3u);
}

TEST(PromptResponderTest, ScopeRestoresThePreviousResponder) {
    // No fixture here, since its own scope would already have set a responder and this starting
    // condition would fail.
    ASSERT_EQ(afx::GetPromptResponder(), nullptr);
    afx::ScriptedPrompts outer;
    {
        const afx::ScopedPromptResponder outerScope(outer);
        afx::ScriptedPrompts inner;
        {
            const afx::ScopedPromptResponder innerScope(inner);
            EXPECT_EQ(afx::GetPromptResponder(), &inner);
        }
        EXPECT_EQ(afx::GetPromptResponder(), &outer);
    }
    EXPECT_EQ(afx::GetPromptResponder(), nullptr);
}

TEST(FileDialogFilterTest, PlatformFiltersBecomeQtNameFilters) {
    // Each label is followed by its pattern, and || ends the list. Semicolons become spaces, and
    // Text, whose label shows no pattern, gets (*.txt) added.
    const std::vector<CString> filters = afx::detail::NameFiltersOf(
        "Data files (*.bin;*.dat)|*.bin;*.dat|Text|*.txt|All files (*.*)|*.*||");
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0], "Data files (*.bin *.dat)");
    EXPECT_EQ(filters[1], "Text (*.txt)");
    EXPECT_EQ(filters[2], "All files (*)"); // "*.*" would need a dot in the name here
    EXPECT_TRUE(afx::detail::NameFiltersOf("").empty());
}

} // namespace
