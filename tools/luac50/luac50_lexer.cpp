// Lua 5.0 tokens: names and reserved words, numbers (converted to 4-byte
// floats), quoted strings with their escapes, nested [[long strings]], and
// comments. Errors name the chunk, the line and the text near the fault.
#include "tools/luac50/luac50_internal.h"

#include <cstdlib>

namespace luac50 {

namespace {

// Turns source bytes into tokens, one for each Next(), which the parser reads as the current
// token. Next() takes the token kept by Lookahead() if there is one, and otherwise calls Read(),
// which skips blanks and comments and hands numerals, quoted strings and long strings to their own
// readers. The readers fill in the token's raw text for messages and its value for the parser.
// Errors go through Fail(), which keeps the first message and sets mFailed; from then on Read()
// answers TK_EOS.
constexpr int kEoz = -1;

// Indexed by token minus TK_FIRST_RESERVED, so the order must be that of the token enum; the
// assert below checks only the count.
const char* const kTokenNames[] = {
    "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
    "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
    "<name>", "..", "...", "==", ">=", "<=", "~=", "<number>", "<string>", "<eof>",
};
static_assert(sizeof(kTokenNames) / sizeof(kTokenNames[0]) == TK_EOS - TK_FIRST_RESERVED + 1);

// The character classes of the C locale; the source is bytes, not text.
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAlnum(int c) { return IsAlpha(c) || IsDigit(c); }
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsCntrl(int c) { return (c >= 0 && c < 32) || c == 127; }

// A numeral as 5.0 converts it: the whole text must be a number.
bool StringToNumber(const std::string& text, float& out) {
    const char* s = text.c_str();
    char* end = nullptr;
    // strtod stops at the first byte it cannot use: for "1e" it reads 1 and leaves end on the 'e',
    // so the test for the final NUL refuses the numeral.
    double value = std::strtod(s, &end);
    if (end == s) return false;
    while (IsSpace((unsigned char)*end)) ++end;
    if (*end != '\0') return false;
    out = static_cast<float>(value);
    return true;
}

} // namespace

Lexer::Lexer(std::string_view source, std::string displayName)
    : mSource(source), mDisplayName(std::move(displayName)) {
    // One past the last token marks an empty lookahead slot; TK_EOS would not do, as it can itself
    // be a token read ahead.
    mAhead.mToken = TK_EOS + 1;
}

std::string Lexer::TokenText(int token) {
    if (token >= TK_FIRST_RESERVED && token <= TK_EOS) return kTokenNames[token - TK_FIRST_RESERVED];
    if (token >= 0 && token < 256) {
        if (IsCntrl(token)) return "char(" + std::to_string(token) + ")";
        return std::string(1, char(token));
    }
    return "?";
}

void Lexer::Fail(const std::string& message, const std::string& near) {
    // Only the first error is kept; those that follow while the parser unwinds are its
    // consequences.
    if (mFailed) return;
    mFailed = true;
    // Built before the resets below, since near may refer to mCurrent.mRaw, which they clear.
    mError = mDisplayName + ":" + std::to_string(mLineNumber) + ": " + message + " near '" + near + "'";
    // From here on the parser sees only the end, so no rule can loop on the bad token.
    mCurrent = TokenInfo();
    mAhead = TokenInfo();
    // Also drops a token read ahead, so the next Next() asks Read(), which returns TK_EOS.
    mAhead.mToken = TK_EOS + 1;
}

void Lexer::SyntaxError(const std::string& message) {
    switch (mCurrent.mToken) {
    case TK_NAME: case TK_STRING: case TK_NUMBER: Fail(message, mCurrent.mRaw); break;
    default: Fail(message, TokenText(mCurrent.mToken)); break;
    }
}

void Lexer::Next() {
    // Taken before anything is read, so it holds the line where the lexer stood before this move,
    // not that of the new token.
    mLastLine = mLineNumber;
    if (mAhead.mToken != TK_EOS + 1) {
        mCurrent = std::move(mAhead);
        mAhead = TokenInfo();
        mAhead.mToken = TK_EOS + 1;
        return;
    }
    mCurrent = TokenInfo();
    mCurrent.mToken = Read(mCurrent);
}

void Lexer::Lookahead() {
    if (mAhead.mToken != TK_EOS + 1) return;
    mAhead = TokenInfo();
    mAhead.mToken = Read(mAhead);
}

void Lexer::IncLine() {
    Advance();  // the '\n'
    ++mLineNumber;
}

int Lexer::Read(TokenInfo& out) {
    for (;;) {
        if (mFailed) return TK_EOS;
        int c = CurrentChar();
        switch (c) {
        case kEoz: return TK_EOS;
        case '\n': IncLine(); continue;
        case '-':
            Advance();
            if (CurrentChar() != '-') return '-';
            Advance();
            // "--[" without a second '[' is a short comment, so "--[ not long" runs to the end of
            // its line.
            if (CurrentChar() == '[') {
                Advance();
                if (CurrentChar() == '[') {
                    if (!ReadLongString(nullptr)) return TK_EOS;
                    continue;
                }
            }
            while (CurrentChar() != '\n' && CurrentChar() != kEoz) Advance();
            // The '\n' is left unread so that the next round counts it through IncLine().
            continue;
        case '[':
            Advance();
            // Two brackets in a row open a long string wherever a token starts: t[[x]] is the name
            // t and the string "x", not an index.
            if (CurrentChar() != '[') return '[';
            if (!ReadLongString(&out)) return TK_EOS;
            return TK_STRING;
        case '=':
            Advance();
            if (CurrentChar() != '=') return '=';
            Advance();
            return TK_EQ;
        case '<':
            Advance();
            if (CurrentChar() != '=') return '<';
            Advance();
            return TK_LE;
        case '>':
            Advance();
            if (CurrentChar() != '=') return '>';
            Advance();
            return TK_GE;
        case '~':
            Advance();
            if (CurrentChar() != '=') return '~';
            Advance();
            return TK_NE;
        case '"': case '\'':
            ReadString(out, c);
            return mFailed ? TK_EOS : TK_STRING;
        case '.':
            Advance();
            if (CurrentChar() == '.') {
                Advance();
                if (CurrentChar() == '.') {
                    Advance();
                    return TK_DOTS;
                }
                return TK_CONCAT;
            }
            if (!IsDigit(CurrentChar())) return '.';
            // The dot is already consumed, so the numeral reader is told to put it back in the
            // text.
            ReadNumeral(out, true);
            return mFailed ? TK_EOS : TK_NUMBER;
        default:
            if (IsSpace(c)) {
                Advance();
                continue;
            }
            if (IsDigit(c)) {
                ReadNumeral(out, false);
                return mFailed ? TK_EOS : TK_NUMBER;
            }
            if (IsAlpha(c) || c == '_') {
                size_t start = mPos;
                while (IsAlnum(CurrentChar()) || CurrentChar() == '_') Advance();
                std::string name(mSource.substr(start, mPos - start));
                // Whole words are compared, so "andy" stays a name. The loop needs TK_AND to
                // TK_WHILE to be consecutive.
                for (int t = TK_AND; t <= TK_WHILE; ++t) {
                    if (name == kTokenNames[t - TK_FIRST_RESERVED]) return t;
                }
                out.mRaw = name;
                out.mString = std::move(name);
                return TK_NAME;
            }
            if (IsCntrl(c)) {
                Fail("invalid control char", "char(" + std::to_string(c) + ")");
                return TK_EOS;
            }
            Advance();
            return c;  // single-character tokens
        }
    }
}

void Lexer::ReadNumeral(TokenInfo& out, bool startsWithDot) {
    std::string text;
    if (startsWithDot) text.push_back('.');
    while (IsDigit(CurrentChar())) {
        text.push_back(char(CurrentChar()));
        Advance();
    }
    // A second dot right after the first is refused: "3..4" fails near "3.." instead of giving 3
    // .. 4. In "1.5.2" the numeral ends at "1.5" and ".2" becomes the next one.
    if (CurrentChar() == '.') {
        text.push_back('.');
        Advance();
        if (CurrentChar() == '.') {
            text.push_back('.');
            Advance();
            Fail("ambiguous syntax (decimal point x string concatenation)", text);
            return;
        }
    }
    while (IsDigit(CurrentChar())) {
        text.push_back(char(CurrentChar()));
        Advance();
    }
    if (CurrentChar() == 'e' || CurrentChar() == 'E') {
        text.push_back(char(CurrentChar()));
        Advance();
        if (CurrentChar() == '+' || CurrentChar() == '-') {
            text.push_back(char(CurrentChar()));
            Advance();
        }
        // No digit is demanded here; "1e" gets through and fails in StringToNumber.
        while (IsDigit(CurrentChar())) {
            text.push_back(char(CurrentChar()));
            Advance();
        }
    }
    out.mRaw = text;
    if (!StringToNumber(text, out.mNumber)) Fail("malformed number", text);
}

// After the first '[' of "[["; out is null for a long comment. Nested
// "[[ ]]" pairs are part of the text, as 5.0 has it.
bool Lexer::ReadLongString(TokenInfo* out) {
    std::string text = "[";
    text.push_back('[');
    Advance();  // the second '['
    if (CurrentChar() == '\n') IncLine();  // a first newline is not part of the string
    // Nested pairs still open: in "[[a [[b]] c]]" it goes to 1 at the second "[[" and back to 0 at
    // the first "]]", so only the last "]]" ends the string.
    int level = 0;
    for (;;) {
        int c = CurrentChar();
        switch (c) {
        case kEoz:
            // The message carries the line of the end of input, not that of the opening brackets.
            Fail(out ? "unfinished long string" : "unfinished long comment", TokenText(TK_EOS));
            return false;
        case '[':
            text.push_back('[');
            Advance();
            if (CurrentChar() == '[') {
                ++level;
                text.push_back('[');
                Advance();
            }
            continue;
        case ']':
            text.push_back(']');
            Advance();
            if (CurrentChar() == ']') {
                if (level == 0) {
                    text.push_back(']');
                    Advance();
                    if (out) {
                        // Drops two brackets at each end: "[[]]" has size 4 and gives an empty
                        // string. Must come before text is moved.
                        out->mString = text.substr(2, text.size() - 4);
                        out->mRaw = std::move(text);
                    }
                    return true;
                }
                --level;
                text.push_back(']');
                Advance();
            }
            continue;
        case '\n':
            text.push_back('\n');
            IncLine();
            if (!out) text.resize(2);  // a comment's text is never used
            continue;
        default:
            text.push_back(char(c));
            Advance();
        }
    }
}

void Lexer::ReadString(TokenInfo& out, int delimiter) {
    std::string text(1, char(delimiter));
    Advance();
    while (CurrentChar() != delimiter) {
        int c = CurrentChar();
        if (c == kEoz) {
            Fail("unfinished string", TokenText(TK_EOS));
            return;
        }
        if (c == '\n') {
            Fail("unfinished string", text);
            return;
        }
        if (c != '\\') {
            text.push_back(char(c));
            Advance();
            continue;
        }
        Advance();  // the backslash is not kept
        c = CurrentChar();
        switch (c) {
        case 'a': text.push_back('\a'); Advance(); break;
        case 'b': text.push_back('\b'); Advance(); break;
        case 'f': text.push_back('\f'); Advance(); break;
        case 'n': text.push_back('\n'); Advance(); break;
        case 'r': text.push_back('\r'); Advance(); break;
        case 't': text.push_back('\t'); Advance(); break;
        case 'v': text.push_back('\v'); Advance(); break;
        // An escaped newline stays in the string and must still be counted as a line.
        case '\n': text.push_back('\n'); IncLine(); break;
        case kEoz: break;  // reported as an unfinished string next round
        default:
            if (!IsDigit(c)) {
                text.push_back(char(c));  // \\, \", \' and any other character stand for themselves
                Advance();
                break;
            }
            int value = 0;
            int digits = 0;
            // Takes one to three decimal digits: \0067 gives 006, the byte 6, and leaves '7' as an
            // ordinary character.
            do {
                value = 10 * value + (CurrentChar() - '0');
                Advance();
            } while (++digits < 3 && IsDigit(CurrentChar()));
            // Three digits can reach 999, past what a byte holds; \400 ends here. The text in the
            // message stops before the escape.
            if (value > 255) {
                Fail("escape sequence too large", text);
                return;
            }
            // Zero is allowed, since std::string keeps a NUL inside.
            text.push_back(char(value));
        }
    }
    text.push_back(char(delimiter));
    Advance();
    out.mString = text.substr(1, text.size() - 2);
    out.mRaw = std::move(text);
}

} // namespace luac50
