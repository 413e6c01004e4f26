// Text command files read from the file layer, and "INCLUDESCRIPT:": an
// included file is parsed as a script of its own whose words are spliced in
// right after the include command and its argument.
#include "foundation/base/text_command.h"

#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"

VezevEdozer::VezevEdozer(const char* fileName, bool stopOnError) {
    mErrorFunction = stopOnError ? DefaultErrorFunction : nullptr;
    InitFromFile(fileName);
}

VezevEdozer::VezevEdozer(const char* fileName, Nested nested) {
    mErrorFunction = DefaultErrorFunction; // included files always stop on error
    mFileBudget = nested.mBudget;
    mNested = true;
    InitFromFile(fileName);
}

void VezevEdozer::InitFromFile(const char* fileName) {
    int size = 0;
    char* text = static_cast<char*>(bGetFile(fileName, &size, 0));
    bFileFlushCachedFiles();
    Init(fileName, text, text ? size : 0);
    bFree(text);
}

// The four files are shared along the chain of includes: a script that has
// spent its share refuses the include before the file is even opened, so a
// file that includes itself stops after four levels instead of recursing.
// Only the outermost script reports: in a nested one the refusal makes its
// includer drop it, up to the outermost, which drops the whole include.
void VezevEdozer::HandleIncludeScript(const char* name) {
    if (mOverBudget) return;
    if (mNumFiles >= mFileBudget) {
        if (mNested) mOverBudget = true;
        else Error("Too many nested INCLUDESCRIPT commands at %s\n", GetPositionName());
        return;
    }
    VezevEdozer nested(name, Nested{mFileBudget - mNumFiles});
    if (nested.mOverBudget || mNumFiles + nested.mNumFiles > kMaxFiles) {
        if (mNested) mOverBudget = true;
        else Error("Too many nested INCLUDESCRIPT commands at %s\n", GetPositionName());
        return;
    }
    for (int i = 0; i < nested.mNumEntries; ++i) {
        const Entry& e = nested.mEntries[i];
        AddEntry(e.mFile + mNumFiles, e.mIsCommand != 0, e.mOffset, e.mLine);
    }
    for (int f = 0; f < nested.mNumFiles; ++f) {
        mFiles[mNumFiles + f] = nested.mFiles[f];
        nested.mFiles[f].mWords = nullptr;
    }
    mNumFiles += nested.mNumFiles;
    nested.mNumFiles = 0; // the word buffers are ours now
}
