// The front-end engine's package stack as far as the platform's error screen
// uses it: one error package pushed over everything (it pauses the systems
// under it), string objects set by hash, single-package ticks and services.
// No package is loaded or drawn yet; the stack keeps what was asked of it.
#pragma once
#include <string>
#include <vector>

namespace FE {
namespace String {
// Sets the wide text of a string object of a package ('^' breaks the line).
void SetString(const char* package, unsigned objectHash, const char16_t* text);
} // namespace String
} // namespace FE

// The engine also keeps which package, if any, holds the controls (the race
// activities ask).
class cFEng {
public:
    static cFEng* mInstance; // the engine; always there
    static cFEng& Get() { return *mInstance; }

    // Case-sensitive; false for a null name or while no package holds the controls.
    bool IsPackageInControl(const char* name) const;
    // name: a constant package name, or null for none.
    void SetPackageInControl(const char* name) { mInControl = name; }

    void PushErrorPackage(const char* name, int joystickPort, int data);
    void PopErrorPackage();
    // The error package or one of the no-control packages; case-sensitive.
    bool IsPackagePushed(const char* name) const;

    // Packages shown over the game that take no input (subtitles, overlays),
    // kept in push order. Pushing a package already up does nothing, so one
    // pop always takes it down.
    void PushNoControlPackage(const char* name, int priority, int data = 0);
    void PopNoControlPackage(const char* name);
    // Pops the last pushed no-control package; nothing when none is up.
    void QueuePackagePop(int count = 1);
    int CountNoControlPackages() const { return int(mNoControl.size()); }
    int GetNoControlPriority(const char* name) const; // -1 when not up
    void ServiceFengOnly() { ++mServices; }
    void MakeLoadedPackagesDirty() { ++mDirtied; }
    void TickSinglePackage(const char* name, int ticks);

    // What the stack was asked: the error package ("" when none), its port,
    // the last text set on it and the last tick it was given.
    const std::string& GetErrorPackage() const { return mErrorPackage; }
    int GetErrorPort() const { return mErrorPort; }
    const std::u16string& GetErrorText(unsigned* objectHash = nullptr) const;
    int GetLastTicks() const { return mTicks; }
    int GetServices() const { return mServices; }
    int GetDirtied() const { return mDirtied; }
    int GetPushes() const { return mPushes; }
    void ResetForTests();

private:
    friend void FE::String::SetString(const char*, unsigned, const char16_t*);
    std::string mErrorPackage;
    int mErrorPort = -1;
    std::u16string mText;
    unsigned mTextHash = 0;
    int mTicks = 0, mServices = 0, mDirtied = 0, mPushes = 0;
    const char* mInControl = nullptr; // not owned
    struct NoControl {
        std::string mName;
        int mPriority;
    };
    std::vector<NoControl> mNoControl;
};
