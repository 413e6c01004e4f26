// The career and reward commands the gameplay layer runs through the
// data-access layer. The front end's reward screens and the career record are
// not built: the commands keep what they were asked, for the front end to
// take when it comes, and for tests.
#pragma once

namespace DALRewardsCommands {
// Queues the hub rewards of the bits (1 win, 2 domination, 4 showdown).
void DL_RW_PushRewards(unsigned bits);
// Awards the challenge car of the basket.
void DL_RW_AwardChallengeCar(int basketType);
unsigned GetPushedRewards();   // every bit pushed since the last take
unsigned TakePushedRewards();  // and clears them
int GetChallengeCarsAwarded();
int GetLastChallengeBasket();  // -1 before the first
} // namespace DALRewardsCommands

namespace DALCareerCommands {
// The opening flow is finished in the career data.
void DDayFlowDone();
bool IsDDayFlowDone();
void ResetForNewCareer();
} // namespace DALCareerCommands
