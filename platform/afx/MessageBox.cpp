/*
 * Shows message boxes with Qt, translating the platform's style bits into buttons, icon and
 * default button, and the clicked button back into its ID. AfxMessageBox hands the request to the
 * application object if there is one; ShowMessageBox passes it to a prompt responder or builds the
 * box. The list from ButtonsOf and the list of added buttons run in step, so the same index must
 * mean the same choice in both.
 */
#include "platform/afx/MessageBox.h"

#include "platform/afx/PromptOwner.h"
#include "platform/afx/PromptSeam.h"
#include "platform/afx/WinApp.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int id;
};

// The buttons of each MB_TYPEMASK value, in the platform's order (which MB_DEFBUTTONn counts).
std::vector<ButtonSpec> ButtonsOf(UINT type) {
    // The mask drops the icon and default-button bits. An unknown type gets a lone OK, so the list
    // is never empty and index 0 is valid for the default button.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT},
                {QMessageBox::Retry, IDRETRY},
                {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A box without a Cancel button (and with more than OK) cannot be escaped or closed, as on
// the platform; Qt would otherwise pick No or Abort as the escape button.
class PlatformMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // ShowMessageBox sets this once the buttons are known, before the box runs.
    bool escapable = true;

protected:
    // The base class would act on Escape itself, so the key is swallowed before it gets there.
    // Accepting the event also stops it from travelling on to the parent widget.
    void keyPressEvent(QKeyEvent* event) override {
        if (!escapable && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!escapable) {
            // An ignored close event leaves the window open.
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

CString CaptionOr(LPCTSTR lpszCaption) {
    // A null and an empty caption are treated alike. The application's name comes next, and Qt's
    // own application name is the last resort.
    if (lpszCaption && *lpszCaption)
        return CString(lpszCaption);
    if (LPCTSTR name = AfxGetAppName(); name && *name)
        return CString(name);
    return CString(QCoreApplication::applicationName().toStdString());
}

} // namespace

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(lpszText, nType, nIDHelp);
    return afx::ShowMessageBox(lpszText, nType);
}

namespace afx {

int ShowMessageBox(LPCTSTR lpszText, UINT nType, LPCTSTR lpszCaption) {
    const CString caption = CaptionOr(lpszCaption);
    const CString text(lpszText);

    // Asked before any widget is made, so a responder needs no window. It receives the
    // untranslated style bits, and its answer is returned as the button ID.
    if (PromptResponder* responder = GetPromptResponder()) {
        PromptRecord prompt;
        prompt.kind = PromptRecord::Kind::MessageBox;
        prompt.text = text;
        prompt.style = nType;
        prompt.caption = caption;
        return responder->answerMessageBox(prompt);
    }

    const std::vector<ButtonSpec> buttons = ButtonsOf(nType);
    QWidget* owner = detail::PromptOwner(nullptr);
    const detail::OwnerActivation activation(owner);
    PlatformMessageBox box(owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(QString::fromStdString(caption.str()));
    box.setText(QString::fromStdString(text.str()));
    box.setIcon(IconOf(nType));

    QAbstractButton* escapeButton = nullptr;
    int escapeId = 0;
    std::vector<QPushButton*> added;
    for (const ButtonSpec& choice : buttons) {
        QPushButton* button = box.addButton(choice.button);
        added.push_back(button);
        // MB_OKCANCEL picks Cancel and MB_OK its only button; MB_YESNO matches neither test, so
        // escapeButton stays null and the box cannot be escaped.
        if (choice.id == IDCANCEL || buttons.size() == 1) {
            escapeButton = button;
            escapeId = choice.id;
        }
    }
    box.escapable = escapeButton != nullptr;
    if (escapeButton)
        box.setEscapeButton(escapeButton);
    else
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);

    // The default-button bits count from zero after the shift: MB_DEFBUTTON2 is 0x100 and gives
    // index 1, which is No in an MB_YESNO box. An index past the last button, such as 2 in that
    // box, falls back to the first.
    std::size_t defaultIndex = (nType & MB_DEFMASK) >> 8;
    if (defaultIndex >= added.size())
        defaultIndex = 0;
    box.setDefaultButton(added[defaultIndex]);

    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (added[i] == clicked)
            return buttons[i].id;
    }
    // Closed without a button (the application quit under it, for instance).
    return escapeId != 0 ? escapeId : buttons.front().id;
}

} // namespace afx
