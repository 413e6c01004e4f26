// The one registered front-end source.
#include "data/dal_frontend_source.h"

namespace {
DALFrontEndSource* sFrontEndSource = nullptr;
} // namespace

void DALFrontEnd::SetSource(DALFrontEndSource* source) { sFrontEndSource = source; }
DALFrontEndSource* DALFrontEnd::GetSource() { return sFrontEndSource; }
