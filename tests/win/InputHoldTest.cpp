// Input while the program works: held and handed on in order afterwards, refused to every
// window but the progress window once that shows.
#include "platform/win/InputHold.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

TEST(InputHold, HoldsInputUntilTheWorkEndsThenRefusesAllButTheProgressWindow) {
    QLineEdit owner;
    QLineEdit progress; // stands for the progress window's button
    owner.show();
    progress.show();
    {
        auto hold = std::make_unique<win::InputHold>();
        QTest::keyClicks(&owner, "ab");
        EXPECT_EQ(owner.text(), "") << "held";
        hold->beforeWindowShows(&progress);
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
