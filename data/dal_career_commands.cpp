// What the career and reward commands were asked.
#include "data/dal_career_commands.h"

namespace {
unsigned sPushedRewards = 0;
int sChallengeCars = 0;
int sLastBasket = -1;
bool sDDayFlowDone = false;
} // namespace

namespace DALRewardsCommands {
void DL_RW_PushRewards(unsigned bits) { sPushedRewards |= bits; }
void DL_RW_AwardChallengeCar(int basketType) {
    ++sChallengeCars;
    sLastBasket = basketType;
}
unsigned GetPushedRewards() { return sPushedRewards; }
unsigned TakePushedRewards() {
    const unsigned bits = sPushedRewards;
    sPushedRewards = 0;
    return bits;
}
int GetChallengeCarsAwarded() { return sChallengeCars; }
int GetLastChallengeBasket() { return sLastBasket; }
} // namespace DALRewardsCommands

namespace DALCareerCommands {
void DDayFlowDone() { sDDayFlowDone = true; }
bool IsDDayFlowDone() { return sDDayFlowDone; }
void ResetForNewCareer() { sDDayFlowDone = false; }
} // namespace DALCareerCommands
