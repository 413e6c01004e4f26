// The career a session plays, loaded at its start and saved at the run's end
// through the memory-card manager: one operation run to its end, the manager
// (and the back end's passes) pumped outside the game's frames, as nothing
// else is due there. A capture records the results and the loaded bytes; a
// replay takes them from its log and never touches the save directory.
#pragma once

namespace Uq::Memcard {

class SessionCareer {
public:
    static constexpr int kSlot = 1;             // the session's career is "C01"
    static constexpr int kPumpMs = 16;          // frame time of one pump
    static constexpr int kMaxPumpMs = 60000;    // an operation still running after this is given up

    // False when nothing was loaded: no file (the records keep their
    // defaults, and a career an earlier build kept beside the title's folder
    // is read once), a file refused (reported), the card off or no manager.
    static bool Load();
    // False, after a line, when the career could not be saved; the old file
    // is kept. Nothing without a save directory.
    static bool Save();
    // Frame time the last operation pumped, in ms.
    static int GetLastPumpedMs();
};

} // namespace Uq::Memcard
