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

bool cFEng::IsPackagePushed(const char* name) const { return name && !mErrorPackage.empty() && mErrorPackage == name; }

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
