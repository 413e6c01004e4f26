#include "fe/engine/fe_engine.h"

#include <cstring>

namespace {
cFEng sEngine;
}
cFEng* cFEng::mInstance = &sEngine;

void cFEng::PushErrorPackage(const char* name, int joystickPort, int) {
    mErrorPackage = name ? name : "";
    mErrorPort = joystickPort;
    mText.clear();
    ++mPushes;
}

void cFEng::PopErrorPackage() {
    mErrorPackage.clear();
    mErrorPort = -1;
    mText.clear();
}

bool cFEng::IsPackagePushed(const char* name) const {
    if (name == nullptr) return false;
    if (!mErrorPackage.empty() && mErrorPackage == name) return true;
    return GetNoControlPriority(name) >= 0;
}

void cFEng::PushNoControlPackage(const char* name, int priority, int) {
    if (name == nullptr || name[0] == '\0' || GetNoControlPriority(name) >= 0) return;
    mNoControl.push_back(NoControl{name, priority});
}

void cFEng::PopNoControlPackage(const char* name) {
    if (name == nullptr) return;
    for (auto it = mNoControl.begin(); it != mNoControl.end(); ++it)
        if (it->mName == name) {
            mNoControl.erase(it);
            return;
        }
}

void cFEng::QueuePackagePop(int count) {
    for (int i = 0; i < count && !mNoControl.empty(); ++i) mNoControl.pop_back();
}

int cFEng::GetNoControlPriority(const char* name) const {
    if (name == nullptr) return -1;
    for (const NoControl& p : mNoControl)
        if (p.mName == name) return p.mPriority;
    return -1;
}

void cFEng::TickSinglePackage(const char* name, int ticks) {
    if (IsPackagePushed(name)) mTicks = ticks;
}

const std::u16string& cFEng::GetErrorText(unsigned* objectHash) const {
    if (objectHash) *objectHash = mTextHash;
    return mText;
}

void cFEng::ResetForTests() { *this = cFEng(); }

void FE::String::SetString(const char* package, unsigned objectHash, const char16_t* text) {
    cFEng& e = *cFEng::mInstance;
    if (!e.IsPackagePushed(package)) return; // only the pushed package has objects to set
    e.mText = text ? text : u"";
    e.mTextHash = objectHash;
}
