// The one registered front-end source.
#include "data/dal_frontend_source.h"

namespace {
DALFrontEndSource* sSource = nullptr;
} // namespace

void DALFrontEnd::SetSource(DALFrontEndSource* source) { sSource = source; }
DALFrontEndSource* DALFrontEnd::GetSource() { return sSource; }
