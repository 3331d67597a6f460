// Input while the program works: held and handed on in order afterwards, and refused once the
// progress window shows; windows that open during the work take theirs.
#include "platform/win/InputHold.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

TEST(InputHold, HoldsInputUntilTheWorkEndsThenRefusesItWhileTheProgressShows) {
    QLineEdit owner;
    owner.show();
    {
        auto hold = std::make_unique<win::InputHold>();
        QLineEdit progress; // a window of the work's own, as its progress or a message box
        progress.show();
        QTest::keyClicks(&owner, "ab");
        EXPECT_EQ(owner.text(), "") << "held";
        hold->beforeWindowShows();
        QTest::keyClicks(&owner, "x");
        QTest::keyClicks(&progress, "ok");
        EXPECT_EQ(progress.text(), "ok") << "the progress window takes its input";
        hold.reset();
        EXPECT_EQ(owner.text(), "") << "handed on behind the work, not inside it";
    }
    QApplication::processEvents();
    EXPECT_EQ(owner.text(), "ab") << "in order; what came while the window showed is refused";
    QTest::keyClicks(&owner, "c");
    EXPECT_EQ(owner.text(), "abc") << "and input goes straight on after the work";
}

TEST(InputHold, AMnemonicTypedDuringTheWorkActsAfterIt) {
    QWidget owner;
    auto* box = new QLineEdit(&owner);
    auto* go = new QPushButton("&Go", &owner);
    go->move(0, 40);
    int pressed = 0;
    QObject::connect(go, &QPushButton::clicked, [&] { ++pressed; });
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    box->setFocus();
    {
        const win::InputHold hold;
        QTest::keyClick(box, Qt::Key_G, Qt::AltModifier);
        QTest::qWait(300); // events served during the work do not let it through
        EXPECT_EQ(pressed, 0);
    }
    for (int i = 0; i < 100 && pressed == 0; ++i) {
        QTest::qWait(10); // a mnemonic presses its button with a short animation
    }
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(box->text(), "") << "a shortcut, not a character";
}
