// Test entry for the dialog: Qt offscreen, the program's application object (its message map
// is under test too) named after this executable, and hosting of components enabled.
#include "app/DemoApp.h"
#include "platform/afx/PromptSeam.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// A prompt that no test scripted fails that test instead of waiting for a person.
class UnexpectedPrompts final : public afx::PromptResponder {
public:
    int answerMessageBox(const afx::PromptRecord& prompt) override {
        ADD_FAILURE() << "unexpected message box: " << prompt.text.GetString();
        return IDCANCEL;
    }
    std::optional<CString> answerFileDialog(const afx::PromptRecord& prompt) override {
        ADD_FAILURE() << "unexpected " << (prompt.openDialog ? "Open" : "Save As") << " dialog";
        return std::nullopt;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    theApp.SetModuleName("test_dialog");
    AfxEnableControlContainer(NULL);
    UnexpectedPrompts unexpected;
    afx::SetPromptResponder(&unexpected);
    return RUN_ALL_TESTS();
}
