// Accessible; see Accessible.h.
#include "ui/Accessible.h"

#include "ui/SystemLibrary.h"

#include <oleacc.h>

#include <new>

namespace ui {

namespace {

// Links by value, not by MinGW's oleacc import (whose IID_IAccessible Wine does not know).
const IID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The accessibility DLLs come into the process when a screen reader first asks, not at
// start-up: most sessions never need them.
struct AccessibilityFunctions {
    HRESULT(WINAPI* createStdAccessibleObject)(HWND, LONG, REFIID, void**) = nullptr;
    LRESULT(WINAPI* lresultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
    BSTR(WINAPI* sysAllocStringLen)(const OLECHAR*, UINT) = nullptr;

    // Runs once, from the static in Functions. The string is allocated through oleaut32 found at
    // run time, like the two oleacc calls, so the program needs neither library to start.
    AccessibilityFunctions() {
        HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
        HMODULE oleaut32 = LoadSystemLibrary(L"oleaut32.dll");
        LoadFunction(oleacc, "CreateStdAccessibleObject", createStdAccessibleObject);
        LoadFunction(oleacc, "LresultFromObject", lresultFromObject);
        LoadFunction(oleaut32, "SysAllocStringLen", sysAllocStringLen);
    }
    // All three are needed together: one makes the standard object, one hands ours to the reader,
    // one allocates its strings. AnswerGetObject checks this before it makes a NamedAccessible,
    // which is why Text calls sysAllocStringLen without a test of its own.
    bool Complete() const { return createStdAccessibleObject && lresultFromObject && sysAllocStringLen; }
};

// Loaded once, on the window thread that answers screen readers.
const AccessibilityFunctions& Functions() {
    // Constructed at the first call and kept until the process ends. An incomplete load is
    // therefore not tried again: later requests go to DefWindowProcW as well.
    static const AccessibilityFunctions functions;
    return functions;
}

// Serves both get_accName and get_accValue. The owner's function runs anew for each request, so
// the reader gets the text of that moment. The string returned belongs to the caller, who frees
// it.
HRESULT Text(const std::function<std::wstring()>& source, VARIANT child, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The owner's text describes the object itself and no child element. Child id 0 (CHILDID_SELF)
    // passes; id 1 gets E_INVALIDARG, with the output already null.
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return E_INVALIDARG;
    try {
        // The length goes along explicitly, so "12:30" allocates 5 characters and no terminator is
        // searched for. Empty text still gives a non-null, empty string and S_OK; null can only
        // mean that the allocation failed.
        const std::wstring text = source();
        *out = Functions().sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;  // nothing crosses into the caller
    }
}

// The standard object, with our name and value.
class NamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to the standard object, hence no AddRef here. The text is
    // copied because a reader may hold this object long after AnswerGetObject has returned;
    // whatever its functions capture must still be valid when they run.
    NamedAccessible(IAccessible* standard, AccessibleText text) : m_standard(standard), m_text(std::move(text)) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // These three must lead back to this object. If they were forwarded, a client that queries
        // again would hold the standard object and lose our name and value.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kIAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // Anything else the standard object offers (IEnumVARIANT, IOleWindow) is its own.
        return m_standard->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_references); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local, since m_references no longer exists once the object
        // has deleted itself.
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return m_standard->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        return m_standard->GetTypeInfo(index, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        return m_standard->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argument) override {
        return m_standard->Invoke(id, iid, lcid, flags, params, result, exception, argument);
    }

    // IAccessible: the name and the value are ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // An empty function tests false and leaves the answer, for whatever child id, to the
        // standard object.
        return m_text.name ? Text(m_text.name, child, name) : m_standard->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        // Decided separately from the name: an owner that gives only a name keeps the standard
        // value.
        return m_text.value ? Text(m_text.value, child, value) : m_standard->get_accValue(child, value);
    }
    // From here to put_accValue, arguments and results pass through unchanged; the interface
    // requires each method to be implemented.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return m_standard->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return m_standard->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return m_standard->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        return m_standard->get_accDescription(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        return m_standard->get_accRole(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        return m_standard->get_accState(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
        return m_standard->get_accHelp(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return m_standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        return m_standard->get_accKeyboardShortcut(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override { return m_standard->get_accFocus(out); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override { return m_standard->get_accSelection(out); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
        return m_standard->get_accDefaultAction(child, out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return m_standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        return m_standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return m_standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override {
        return m_standard->accHitTest(x, y, out);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return m_standard->accDoDefaultAction(child);
    }
    // Setting a name does not touch m_text, so a name function given by the owner still decides
    // what get_accName returns.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return m_standard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_standard->put_accValue(child, value);
    }

private:
    // Private, so that the object can only live on the heap and end through Release.
    ~NamedAccessible() { m_standard->Release(); }

    IAccessible* m_standard;  // owned: one reference
    AccessibleText m_text;
    // Starts at one for the creator; AnswerGetObject gives that reference back when it is done.
    LONG m_references = 1;
};

}  // namespace

// Gets the standard object, wraps it in a NamedAccessible and turns that into the number the
// window procedure must return unaltered. Each early exit after the standard object is made
// releases what was obtained so far.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, const AccessibleText& text) {
    // Object ids are signed 32-bit numbers, and OBJID_CLIENT is -4. In a 64-bit process lParam may
    // arrive as 0x00000000FFFFFFFC, which equals -4 only after the cast to LONG.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    const AccessibilityFunctions& functions = Functions();
    // Without the functions the system's default answer still goes out, only without our name and
    // value.
    if (!functions.Complete()) return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    IUnknown* unknown = nullptr;
    if (FAILED(functions.createStdAccessibleObject(window, OBJID_CLIENT, IID_IUnknown,
                                                   reinterpret_cast<void**>(&unknown))))
        return 0;
    IAccessible* standard = nullptr;
    const HRESULT found = unknown->QueryInterface(kIAccessible, reinterpret_cast<void**>(&standard));
    // Released before the result is tested, so that both outcomes give this reference back. On
    // success `standard` holds its own and keeps the object alive.
    unknown->Release();
    if (FAILED(found)) return 0;
    // The nothrow form gives null when memory is short, and `standard` is then still ours to
    // release. Once constructed, the wrapper's destructor does that.
    auto* named = new (std::nothrow) NamedAccessible(standard, text);
    if (!named) {
        standard->Release();
        return 0;
    }
    // wParam comes from the system with the request and must be passed on as it came. Should this
    // call fail, its error code is returned and the Release below destroys the wrapper.
    const LRESULT result = functions.lresultFromObject(kIAccessible, wParam, static_cast<IAccessible*>(named));
    named->Release();  // LresultFromObject holds its own reference
    return result;
}

}  // namespace ui
