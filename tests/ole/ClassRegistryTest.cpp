/*
 * Checks that the class registry makes a component from the factory registered under a class id,
 * that a later registration takes the place of an earlier one, and that a failed create says why
 * and gives no component. The factories make components with a number in them, which tells a test
 * whose factory answered. The registry is one shared instance, so the fixture removes the test
 * class after each test.
 */
#include "platform/ole/Component.h"

#include <gtest/gtest.h>

namespace {

// A class id of the tests' own, so that no real registration is disturbed.
constexpr CLSID kTestClass{0x0BADF00D, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

class TaggedComponent : public ole::IComponent {
public:
    explicit TaggedComponent(int tag) : tag(tag) {}
    HRESULT Invoke(DISPID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT Load(std::span<const std::byte>) override { return S_OK; }
    HRESULT InitNew() override { return S_OK; }
    HRESULT CreateControlWindow(HWND, const RECT&, UINT, DWORD, HWND*) override {
        return E_NOTIMPL;
    }
    const int tag;
};

ole::ComponentFactory taggedFactory(int tag) {
    return [tag] { return std::make_unique<TaggedComponent>(tag); };
}

// The pointer must be set, so the tests assert that create succeeded first. A component of another
// class makes the reference cast throw std::bad_cast.
int tagOf(const std::unique_ptr<ole::IComponent>& component) {
    return dynamic_cast<const TaggedComponent&>(*component).tag;
}

class ClassRegistryTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so a left-over factory cannot break the next
    // test's first check.
    void TearDown() override { registry.unregisterClass(kTestClass); }
    ole::ClassRegistry& registry = ole::ClassRegistry::instance();
};

TEST_F(ClassRegistryTest, CreatesReplacesAndUnregisters) {
    std::unique_ptr<ole::IComponent> component;
    EXPECT_FALSE(registry.isRegistered(kTestClass));
    EXPECT_EQ(registry.create(kTestClass, component), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(component, nullptr);

    registry.registerClass(kTestClass, taggedFactory(1));
    EXPECT_TRUE(registry.isRegistered(kTestClass));
    ASSERT_EQ(registry.create(kTestClass, component), S_OK);
    EXPECT_EQ(tagOf(component), 1);

    registry.registerClass(kTestClass, taggedFactory(2)); // a test's stand-in takes the place
    ASSERT_EQ(registry.create(kTestClass, component), S_OK);
    EXPECT_EQ(tagOf(component), 2);

    registry.unregisterClass(kTestClass);
    EXPECT_FALSE(registry.isRegistered(kTestClass));
    // The component made with tag 2 is still held here, so the null check below shows that create
    // clears it.
    EXPECT_EQ(registry.create(kTestClass, component), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(component, nullptr) << "a failed create leaves no stale component";
    registry.unregisterClass(kTestClass); // unregistering twice is harmless
}

TEST_F(ClassRegistryTest, FactoryThatGivesNothing) {
    registry.registerClass(kTestClass, [] { return std::unique_ptr<ole::IComponent>(); });
    std::unique_ptr<ole::IComponent> component;
    EXPECT_EQ(registry.create(kTestClass, component), E_OUTOFMEMORY);
    EXPECT_EQ(component, nullptr);
}

} // namespace
