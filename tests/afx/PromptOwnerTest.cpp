// A modal prompt's owner gets the activation back once the prompt has closed.
#include "platform/afx/PromptOwner.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The assertion in this void helper returns only from the helper, so a window that stays inactive
// fails the test while the caller runs on.
void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(PromptOwnerTest, OwnerIsActiveAgainWhenThePromptIsGone) {
    QWidget owner;
    ShowActive(owner);
    {
        // Declared before prompt and so destroyed after it: the prompt window is already gone when
        // the owner gets the activation back.
        const afx::detail::OwnerActivation activation(&owner);
        QWidget prompt;
        ShowActive(prompt);
    }
    EXPECT_TRUE(QTest::qWaitForWindowActive(&owner));
}

TEST(PromptOwnerTest, HiddenDeletedOrMissingOwnersAreLeftAlone) {
    auto deleted = std::make_unique<QWidget>();
    deleted->show();
    QWidget hidden;
    QWidget other;
    ShowActive(other);
    {
        const afx::detail::OwnerActivation ofHidden(&hidden);
        const afx::detail::OwnerActivation ofDeleted(deleted.get());
        const afx::detail::OwnerActivation ofNothing(nullptr);
        // The widget dies while ofDeleted, made for it, is still alive.
        deleted.reset();
    }
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &other);
    EXPECT_FALSE(hidden.isVisible());
}

} // namespace
