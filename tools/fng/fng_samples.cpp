// The sample package descriptions the reader's tests load and the fuzz
// target is seeded with.
#include "tools/fng/fng_samples.h"

namespace kltools {

const char* const kFngSampleLibrary = R"(
package "Lib" "Lib.fng"
types auto
resource 1 "libtex" 2 0
object Image "Src"
  OP 7 hash:"Src" 0x40 0
responses
  Mi hash:"PAD_ACCEPT"
  MC 1
  Ri 7
  Ru 1
script "Init"
  Sh hash:"Init" 30 0 1
  Sc hash:"Init"
track Position 1 30
  Tb 0 5.0 6.0 7.0
)";

// The libref's 100 returns on the first tag line of a later Image, which ties the two together.
// Kinds appear as a bare name, as quoted text where a space would split the token ("Code List"),
// and as a number. Indentation carries no meaning: a tag line joins the list opened last.
const char* const kFngSampleEveryTag = R"(
package "Every" "Every.fng"
types auto
library "Lib"
libref 100 "Lib" 7
resource 11 "tex_a" 1 0
resource 12 "tex_b" 4 9
buttons 2
object Group "Root"
  OP 1 hash:"Root" 0 0xFFFF
object Image "Pic"
  OP 2 hash:"Pic" 0x10020000 0
  PA 1
  If 5
  field Position 1.0 2.0 3.0
responses
  Mi hash:"PAD_ACCEPT"
  MC 2
  Ri 513
  Rs "Next"
  Rt 0xFFFFFFFC
  Ri 7
  Ru 42
  Rt 2
script "Init"
  Sh hash:"Init" 100 0 1
track Position 1 100
  Tb 0 1.0 2.0 3.0
  Kd 0 10.0 20.0 30.0
script "Blink"
  Sh hash:"Blink" 50 1 1
  Sc hash:"Init"
  EV hash:"Msg" 2 10 hash:"Other" 0xFFFFFFFF 40
track Color 0 50
  Kd 0 1 2 3 4 25 5 6 7 8
script "Grow"
  Sh hash:"Grow" 40 0 0
  Ti u16:4
  Kd 0 1.0 1.0 1.0 20 2.0 2.0 2.0
  Ti u16:4
  Ta u8:2
object String "Text"
  OP 3 hash:"Text" 0x10000000 0xFFFF
  PA 1
  St L"Hi"
  Sb 32
  SL "LABEL"
  SH 0x1234
  Sj 2
  Sl 4
  Sw 300
object List "Lst"
  OP 4 hash:"Lst" 0 0xFFFF
  Ld 2 1
  Lc 10.0 7
  Lc 12.0 8
  Lr 5.0 9
  Cc 0xFF0000FF
  CT 1
  Cr 1
  Ci 0.0 0.0 0.5 0.5
  Cc 0xFF00FF00
  CT 2
  Ct L"Cell"
  Cs 2.0 3.0
  Lv 20.0 5.0
  Ls 0.5 0.25
  Lw 1
object "Code List" "Codes"
  OP 5 hash:"Codes" 0 0xFFFF
  LD 1 2
  SI 4 16
  Lj 3
  Cc 0xFF112233
  Cs 1.5 2.5
  Lt 0xA
  Lv 10.0 11.0
object MultiImage "Multi"
  OP 6 hash:"Multi" 0 0xFFFF
  M1 1
  M2 2
  M3 3
  Ma 4
  Mb 5
  Mc 6
object 0
  OP 99 hash:"Ghost" 0 0xFFFF
  SA 1 2 3
object Image #0xABCD
  OP 100 0xABCD 0x00100000 0xFFFF
responses
  Mi hash:"PAD_ACCEPT"
  MC 1
  Ri 9
  Ru 77
object Image #0x5150
  OP 8 0x5150 0 1
package-responses
  Mi hash:"PAD_BACK"
  MC 1
  Ri 512
  Rs "Back"
targets
  Tc 1
  Mt hash:"Msg" 2 3 77
  Mt hash:"Late" 2
)";

} // namespace kltools
