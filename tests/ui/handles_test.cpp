// Owned handles and COM references: what a move, a self-move, release and reset
// leave open and what they close, on real kernel objects and a counted object.
#include "ui/Handles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

namespace {

bool IsOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

HANDLE NewEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

TEST(UniqueHandle, MovesReleasesAndResetsWithoutLeakingOrClosingTwice) {
    HANDLE first = NewEvent();
    ui::UniqueKernelHandle a(first);

    ui::UniqueKernelHandle b(std::move(a));
    EXPECT_FALSE(a) << "moved from: empty";
    EXPECT_EQ(b.get(), first);

    ui::UniqueKernelHandle& alias = b;
    b = std::move(alias);
    EXPECT_EQ(b.get(), first) << "a self-move keeps the handle";
    EXPECT_TRUE(IsOpen(first));

    HANDLE second = NewEvent();
    b.reset(second);
    EXPECT_FALSE(IsOpen(first)) << "reset closes what was held";
    EXPECT_EQ(b.get(), second);

    HANDLE released = b.release();
    EXPECT_EQ(released, second);
    EXPECT_FALSE(b);
    b.reset();
    EXPECT_TRUE(IsOpen(released)) << "released: no longer ours to close";
    CloseHandle(released);

    {
        ui::UniqueKernelHandle scoped(NewEvent());
        ui::UniqueKernelHandle target(NewEvent());
        HANDLE replaced = target.get(), kept = scoped.get();
        target = std::move(scoped);
        EXPECT_FALSE(IsOpen(replaced)) << "move-assigning closes the target's old handle";
        EXPECT_EQ(target.get(), kept);
        first = kept;
    }
    EXPECT_FALSE(IsOpen(first)) << "the destructor closes";
}

TEST(UniqueHandle, FilesUseTheirOwnNoneValue) {
    ui::UniqueFile none(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(none);
    none.reset();  // closes nothing
    EXPECT_EQ(none.get(), INVALID_HANDLE_VALUE);
}

// A COM object that counts its references.
class Counted : public IUnknown {
public:
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(ComPtr, MovesAndResetsReleaseEachReferenceOnce) {
    Counted one, two;
    {
        ui::ComPtr<Counted> a;
        *a.put() = &one;
        ui::ComPtr<Counted> b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), &one);

        ui::ComPtr<Counted>& alias = b;
        b = std::move(alias);
        EXPECT_EQ(b.get(), &one) << "a self-move keeps the reference";
        EXPECT_EQ(one.refs, 1u) << "and releases nothing";

        ui::ComPtr<Counted> c;
        *c.put() = &two;
        b = std::move(c);
        EXPECT_EQ(one.refs, 0u) << "the replaced reference is released";
        EXPECT_EQ(b.get(), &two);
        EXPECT_FALSE(c);

        two.AddRef();
        *b.put() = &two;  // put() releases what is held before the call fills it
        EXPECT_EQ(two.refs, 1u);
    }
    EXPECT_EQ(two.refs, 0u) << "the destructor releases";
}

}  // namespace
