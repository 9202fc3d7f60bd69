// Owned Win32 handles: one move-only template for everything that is closed by a
// single call, and guards for the pairs that need a partner to undo them (a window
// DC, a paint DC, a selected GDI object, COM initialisation, a COM pointer).
// Not here: stock objects and shared icons, which nobody owns.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace ui {

template <class Traits> class UniqueHandle {
public:
    using Type = typename Traits::Type;

    UniqueHandle() = default;
    explicit UniqueHandle(Type handle) : m_handle(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Type get() const { return m_handle; }
    Type release() { return std::exchange(m_handle, Traits::Invalid()); }
    void reset(Type handle = Traits::Invalid()) {
        Type old = std::exchange(m_handle, handle);
        if (old != Traits::Invalid()) Traits::Close(old);
    }
    explicit operator bool() const { return m_handle != Traits::Invalid(); }

private:
    Type m_handle = Traits::Invalid();
};

// Each kind of handle says which value means "none": nullptr for most,
// INVALID_HANDLE_VALUE for what CreateFileW returns.
template <class T, auto CloseFunction> struct HandleTraits {
    using Type = T;
    static constexpr Type Invalid() { return nullptr; }
    static void Close(Type handle) { CloseFunction(handle); }
};

struct FileHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type handle) { CloseHandle(handle); }
};

using UniqueWindow = UniqueHandle<HandleTraits<HWND, DestroyWindow>>;
using UniqueFont = UniqueHandle<HandleTraits<HFONT, DeleteObject>>;
using UniqueBitmap = UniqueHandle<HandleTraits<HBITMAP, DeleteObject>>;
using UniqueBrush = UniqueHandle<HandleTraits<HBRUSH, DeleteObject>>;
using UniquePen = UniqueHandle<HandleTraits<HPEN, DeleteObject>>;
using UniqueIcon = UniqueHandle<HandleTraits<HICON, DestroyIcon>>;
using UniqueMenu = UniqueHandle<HandleTraits<HMENU, DestroyMenu>>;
using UniqueMemoryDc = UniqueHandle<HandleTraits<HDC, DeleteDC>>;
using UniqueKernelHandle = UniqueHandle<HandleTraits<HANDLE, CloseHandle>>;
using UniqueFile = UniqueHandle<FileHandleTraits>;
using UniqueGlobal = UniqueHandle<HandleTraits<HGLOBAL, GlobalFree>>;
using UniqueHook = UniqueHandle<HandleTraits<HHOOK, UnhookWindowsHookEx>>;

// GetDC (or GetWindowDC with DCX_WINDOW)/ReleaseDC: releasing needs the window the DC
// came from. A null window is the screen.
class WindowDc {
public:
    explicit WindowDc(HWND window, DWORD flags = 0)
        : m_window(window), m_dc(flags & DCX_WINDOW ? GetWindowDC(window) : GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (m_dc) ReleaseDC(m_window, m_dc);
    }
    HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// BeginPaint/EndPaint.
class PaintDc {
public:
    explicit PaintDc(HWND window) : m_window(window) { BeginPaint(window, &m_paint); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() { EndPaint(m_window, &m_paint); }
    HDC get() const { return m_paint.hdc; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
};

// SelectObject with the previous object put back on scope exit.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
    ~SelectGuard() {
        if (m_previous && m_previous != HGDI_ERROR) SelectObject(m_dc, m_previous);
    }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// CoInitializeEx for this thread; uninitialised only if it succeeded (S_FALSE included).
class ComInit {
public:
    explicit ComInit(DWORD model = COINIT_APARTMENTTHREADED) : m_result(CoInitializeEx(nullptr, model)) {}
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;
    ~ComInit() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }
    HRESULT Result() const { return m_result; }

private:
    HRESULT m_result;
};

// A counted COM reference: Release on reset and destruction.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        // Taken before the old one goes: moving into itself keeps the reference.
        T* taken = std::exchange(other.m_ptr, nullptr);
        if (T* old = std::exchange(m_ptr, taken)) old->Release();
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    // For out-parameters: releases what is held first.
    T** put() {
        reset();
        return &m_ptr;
    }
    void reset() {
        if (m_ptr) std::exchange(m_ptr, nullptr)->Release();
    }

private:
    T* m_ptr = nullptr;
};

}  // namespace ui
