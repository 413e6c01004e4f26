// The Home-button menu's label file, "HOMEMENU\home.csv": comma-separated
// UTF-8 text, one row a label, one column a language. Its header row names
// the columns in this order; every row gives every language. A field holding
// a comma or a quote is quoted, a quote inside doubled. One definition for
// the reader (hbm_text.cpp), the tools/ writer and the fuzz target.
//
//   key,ENG,GER,FRA,SPA,ITA,NED
//   resume,Resume,Weiter,...
#pragma once
#include <cstddef>

namespace Hbm {

inline constexpr const char* kKeyColumn = "key";
// The console's languages 1..6 in column order; any other language reads the
// first (English): the menu has no Japanese text of ours.
inline constexpr const char* kLanguageColumns[] = {"ENG", "GER", "FRA", "SPA", "ITA", "NED"};
inline constexpr int kLanguageCount = int(sizeof kLanguageColumns / sizeof kLanguageColumns[0]);

// The labels the overlay draws; the file has a row for each, in any order.
enum MessageId : int { kMessageTitle, kMessageResume, kMessageQuit, kMessageReset, kMessageCount };
inline constexpr const char* kMessageKeys[] = {"title", "resume", "quit", "reset"};
static_assert(sizeof kMessageKeys / sizeof kMessageKeys[0] == kMessageCount);

inline constexpr size_t kMaxLabelBytes = 63;  // a label's UTF-8 bytes, its terminator apart
inline constexpr size_t kMaxFileBytes = 16384; // far past any label file; a bigger one is damaged

// A layout file ("HOMEMENU\homeBtn_ENG.arc" and the others, one a
// language): the same comma-separated text, a header of these columns, then
// a row of whole screen units (608x456) for each item.
inline constexpr const char* kLayoutColumns[] = {"item", "x", "y", "width", "height"};
inline constexpr const char* kLayoutItems[] = {"title", "resume", "quit", "reset", "lockout"};
inline constexpr int kLayoutWidth = 608, kLayoutHeight = 456;
enum LayoutItem : int { kLayoutTitle, kLayoutResume, kLayoutQuit, kLayoutReset, kLayoutLockout, kLayoutItemCount };
static_assert(sizeof kLayoutItems / sizeof kLayoutItems[0] == kLayoutItemCount);
inline constexpr int kLayoutColumnCount = int(sizeof kLayoutColumns / sizeof kLayoutColumns[0]);
// Every item's rectangle lies on the layout's screen and is at least a unit
// wide and high; each row gives every item once, in any order.

// A sound file ("HOMEMENU\\HomeButtonSe.brsar", and "HOMEMENU\\SpeakerSe.arc"
// for the remotes' speakers): a RIFF WAVE file of a 16-byte "fmt " chunk
// (PCM, mono, kToneRate Hz, 16 bits) and then its "data" chunk, nothing else,
// holding tones of kToneSamples little-endian samples each, in turn. The
// overlay's table is the first kToneCount of the button sounds.
inline constexpr int kToneRate = 32000, kToneSamples = kToneRate / 20; // 50 ms a tone
enum ToneId : int { kToneMove, kToneResume, kToneQuit, kToneReset, kToneCount };
inline constexpr size_t kToneHeaderBytes = 44; // RIFF, WAVE, "fmt " and its 16 bytes, "data" and its size

// A console language's column (unknown languages: English).
constexpr int LanguageColumn(int consoleLanguage) {
    return consoleLanguage >= 1 && consoleLanguage <= kLanguageCount ? consoleLanguage - 1 : 0;
}

} // namespace Hbm
