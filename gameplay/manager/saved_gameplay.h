// What the saved gameplay record asks of the career: its own section, written
// and read by the career at the record's cursor. The career installs its two
// calls when it is made; tests put their own. An empty entry writes no career
// section and reads none.
#pragma once
#include "platform/os_types.h"

struct GSavedCareerCalls {
    // GCareer::SerializeCareerData: writes at cursor (advancing it), never past
    // start + size (the whole record); written gets the bytes written. False
    // when the section does not fit.
    bool (*mSerializeCareerData)(u8*& cursor, u8* start, unsigned size, unsigned& written) = nullptr;
    // GCareer::DeserializeCareerData: reads at cursor (advancing it), at most
    // size bytes; true when the section was read. The record is accepted
    // either way: a refused section leaves the career reset.
    bool (*mDeserializeCareerData)(const u8*& cursor, unsigned size) = nullptr;
};
extern constinit GSavedCareerCalls gSavedCareerCalls;
