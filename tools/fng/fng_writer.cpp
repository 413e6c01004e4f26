// The package writer: one pass over the description's lines, collecting the
// file's chunks in their places, then the root chunk written in file order.
#include "tools/fng/fng_writer.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_type_lib.h"
#include "fe/engine/core/fng_format.h"
#include "tools/codec/lz_writer.h"
#include "tools/common/byte_writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

namespace kltools {
namespace {

// The tags are kept as encoded bytes. The chunk's size is not known until the last tag is in, so
// its head is written later, in Assemble.
struct SubChunk {
    uint32_t mId;
    ByteWriter mTags;
};

// mType stays null for a kind given as a number that the type library has no node for; such an
// object takes tag lines, but "field" and "track" lines fail on it. mData is empty until the first
// "field" line.
struct Object {
    std::vector<SubChunk> mSubs; // the first is "ObjD"
    const FETypeNode* mType = nullptr;
    std::vector<uint8_t> mData; // the block "field" lines write
    bool mHasFields = false;
};

// Each part gathers here on its own and Assemble fixes the file order, so a description may, say,
// put a "libref" line before its "library" line. Order counts only among entries of the same sort.
struct Package {
    std::string mName, mFile;
    uint32_t mVersion = Fng::kMinVersion;
    std::vector<std::pair<uint32_t, uint32_t>> mTypes;
    std::vector<std::string> mLibraries;
    ByteWriter mLibRefs;
    bool mHasLibRefs = false;
    std::string mNames;
    ByteWriter mRequests;
    uint32_t mNumRequests = 0;
    std::optional<uint32_t> mButtons;
    std::vector<Object> mObjects;
    std::optional<ByteWriter> mPackageResponses, mTargets;
    std::vector<std::pair<uint32_t, ByteWriter>> mRaw;
};

// Splits a line into tokens; quoted text keeps its spaces (a token starting
// with '"' or 'L"' or 'hash:"' holds the text with its prefix).
bool Tokenize(const std::string& line, std::vector<std::string>& tokens, std::string& error) {
    // A quote inside a token reads on to the next quote, spaces included, so hash:"Code List"
    // stays one token. There are no escapes: a backslash is an ordinary character and text cannot
    // hold a quote. A blank line gives no tokens and succeeds.
    size_t i = 0;
    while (i < line.size()) {
        if (isspace(static_cast<unsigned char>(line[i]))) { ++i; continue; }
        if (line[i] == '#') break;
        std::string token;
        while (i < line.size() && !isspace(static_cast<unsigned char>(line[i]))) {
            if (line[i] == '"') {
                size_t close = line.find('"', i + 1);
                if (close == std::string::npos) return (error = "unterminated text"), false;
                token.append(line, i, close - i + 1);
                i = close + 1;
            } else {
                token.push_back(line[i++]);
            }
        }
        tokens.push_back(token);
    }
    return true;
}

// Leaves text untouched when it returns false, which callers use to fall back to the bare token.
bool Quoted(const std::string& token, std::string& text) {
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') return false;
    text = token.substr(1, token.size() - 2);
    return true;
}

// Base 0 accepts decimal, 0x hex and, with a leading zero, octal: "010" is 8. "-1" becomes
// 0xFFFFFFFF. Unsigned parsing of the rest lets 0xFFFFFFFF through even where long has 32 bits.
// Trailing characters make it fail, so "1.0" is left for the float case in Value.
bool Number(const std::string& token, uint32_t& v) {
    if (token.empty()) return false;
    char* end = nullptr;
    if (token[0] == '-') v = uint32_t(std::strtol(token.c_str(), &end, 0));
    else v = uint32_t(std::strtoul(token.c_str(), &end, 0));
    return end && *end == 0;
}

// One value token into the writer.
bool Value(const std::string& token, ByteWriter& w, std::string& error) {
    // The order of the cases decides the type: a token that reads as an integer takes four bytes
    // as such, and only then is a float tried. So "5" is an integer, while "5.0" and "5f" are
    // floats. The u8: and u16: forms keep the low bits only, so u8:300 is stored as 44.
    std::string text;
    uint32_t v = 0;
    if (Quoted(token, text)) {
        w.CString(text);
    } else if (token.rfind("L\"", 0) == 0 && Quoted(token.substr(1), text)) {
        // Each byte of the text is widened by itself, with no UTF-8 decoding. L"Hi" gives three
        // 16-bit units with the terminator, 6 bytes.
        for (unsigned char c : text) w.U16(c);
        w.U16(0);
    } else if (token.rfind("hash:", 0) == 0 && Quoted(token.substr(5), text)) {
        w.U32(FEHashUpper(text.c_str()));
    } else if (token.rfind("u8:", 0) == 0 && Number(token.substr(3), v)) {
        w.U8(uint8_t(v));
    } else if (token.rfind("u16:", 0) == 0 && Number(token.substr(4), v)) {
        w.U16(uint16_t(v));
    } else if (Number(token, v)) {
        w.U32(v);
    } else if (token.find_first_of(".f") != std::string::npos && token.rfind("0x", 0) != 0) {
        char* end = nullptr;
        float f = std::strtof(token.c_str(), &end);
        if (!end || (*end && std::strcmp(end, "f") != 0)) return (error = "bad value '" + token + "'"), false;
        w.F32(f);
    } else {
        return (error = "bad value '" + token + "'"), false;
    }
    return true;
}

// Stops at the first bad token with the earlier values already in w, so callers pass a local
// writer and drop it on failure.
bool Values(const std::vector<std::string>& tokens, size_t from, ByteWriter& w, std::string& error) {
    for (size_t i = from; i < tokens.size(); ++i)
        if (!Value(tokens[i], w, error)) return false;
    return true;
}

// Callers must test kind, not the returned pointer: 0xFFFFFFFF marks an unknown name, while a
// numeric kind is kept as given even if FindType has no node for it.
const FETypeNode* FindKind(const FETypeLib& types, const std::string& token, uint32_t& kind) {
    std::string name;
    if (Quoted(token, name) || !Number(token, kind)) {
        if (name.empty()) name = token;
        for (FEMinNode* n = types.GetHead(); n; n = n->mNext) {
            const FETypeNode* t = static_cast<const FETypeNode*>(n);
            if (t->GetName() && FEStricmp(t->GetName(), name.c_str()) == 0) {
                kind = t->mTypeID;
                return t;
            }
        }
        kind = 0xFFFFFFFFu;
        return nullptr;
    }
    return types.FindType(kind);
}

// The length has 16 bits and is not checked here. Tag lines are held to 65535 bytes by the caller.
void Tag(ByteWriter& w, uint16_t code, const std::vector<uint8_t>& payload) {
    w.U16(code);
    w.U16(uint16_t(payload.size()));
    w.Raw(payload);
}

// The size counts the data alone, without the 8 bytes of the head. Chunks nest by passing one
// writer's finished bytes as the data of the next, from the inside out.
void Chunk(ByteWriter& w, uint32_t id, const std::vector<uint8_t>& data) {
    w.U32(id);
    w.U32(uint32_t(data.size()));
    w.Raw(data);
}

// Field values go into the first sub-chunk as one tag, after that object's own tag lines, even if
// scripts have been added since. Clearing the flag makes a second call do nothing, and that is
// needed because Assemble calls this again for each object.
void FinishObject(Object& o) {
    if (!o.mHasFields) return;
    Tag(o.mSubs[0].mTags, Fng::kObjData, o.mData);
    o.mHasFields = false;
}

// Changes p as it goes, appending the automatic types and closing objects, so it is meant to run
// once per package.
std::vector<uint8_t> Assemble(Package& p, const FETypeLib& types, bool autoTypes) {
    ByteWriter root;
    {
        ByteWriter h;
        h.U32(p.mVersion);
        h.U32(0);
        h.U32(0);
        h.U32(0);
        // The length includes the terminator: "Every" is stored as 6.
        h.U32(uint32_t(p.mName.size() + 1));
        h.U32(0);
        h.CString(p.mName);
        h.CString(p.mFile);
        Chunk(root, Fng::kPackageHeader, h.Bytes());
    }
    // Automatic entries follow those given as KIND=BYTES, wherever "auto" stood on the line.
    // Nothing removes duplicates, so a kind named both ways is listed twice.
    if (autoTypes)
        for (FEMinNode* n = types.GetHead(); n; n = n->mNext)
            p.mTypes.emplace_back(static_cast<const FETypeNode*>(n)->mTypeID, static_cast<const FETypeNode*>(n)->GetTypeSize());
    if (!p.mTypes.empty()) {
        ByteWriter t;
        for (auto [kind, bytes] : p.mTypes) {
            t.U32(kind);
            t.U32(bytes);
        }
        Chunk(root, Fng::kTypeSizes, t.Bytes());
    }
    if (!p.mLibraries.empty()) {
        ByteWriter l;
        l.U32(uint32_t(p.mLibraries.size()));
        // Offsets count from the start of the chunk's data, past the count and the offset table.
        // With the two names "Lib" and "Ab" they are 12 and 16. The table precedes the names,
        // hence two loops.
        uint32_t offset = 4 + 4 * uint32_t(p.mLibraries.size());
        for (const std::string& name : p.mLibraries) {
            l.U32(offset);
            offset += uint32_t(name.size() + 1);
        }
        for (const std::string& name : p.mLibraries) l.CString(name);
        Chunk(root, Fng::kLibraryList, l.Bytes());
    }
    if (p.mHasLibRefs) Chunk(root, Fng::kLibraryRefs, p.mLibRefs.Bytes());
    {
        // Both inner chunks are written even without a "resource" line; the names are then empty
        // and the count is 0.
        ByteWriter res, rq;
        Chunk(res, Fng::kResourceNames, std::vector<uint8_t>(p.mNames.begin(), p.mNames.end()));
        rq.U32(p.mNumRequests);
        rq.Raw(p.mRequests.Bytes());
        Chunk(res, Fng::kResourceRequests, rq.Bytes());
        Chunk(root, Fng::kResources, res.Bytes());
    }
    {
        ByteWriter objects;
        // Tests whether the line was given, not its value, so "buttons 0" still writes the chunk.
        // It goes inside the objects chunk, ahead of the first object.
        if (p.mButtons) {
            ByteWriter b;
            b.U32(*p.mButtons);
            Chunk(objects, Fng::kButtons, b.Bytes());
        }
        for (Object& o : p.mObjects) {
            FinishObject(o);
            ByteWriter subs;
            for (const SubChunk& s : o.mSubs) Chunk(subs, s.mId, s.mTags.Bytes());
            Chunk(objects, Fng::kObject, subs.Bytes());
        }
        Chunk(root, Fng::kObjects, objects.Bytes());
    }
    if (p.mPackageResponses) Chunk(root, Fng::kPackageResponses, p.mPackageResponses->Bytes());
    if (p.mTargets) Chunk(root, Fng::kTargets, p.mTargets->Bytes());
    for (auto& [id, bytes] : p.mRaw) Chunk(root, id, bytes.Bytes());
    ByteWriter file;
    Chunk(file, Fng::kRoot, root.Bytes());
    return file.Take();
}

} // namespace

bool WriteFngFromText(std::string_view description, const FETypeLib& types, std::vector<uint8_t>& out,
                      std::string& error) {
    Package p;
    bool autoTypes = false, haveHeader = false;
    // Points into p, often into a vector element. Adding an object or a sub-chunk can move those
    // elements, so each branch that adds one sets this again at once.
    ByteWriter* tags = nullptr; // the tag list lines go into
    std::istringstream in{std::string(description)};
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        // what may be error itself, as in fail(error). The whole right side is built before the
        // assignment, so the earlier message survives behind the line number.
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    auto object = [&]() -> Object* { return p.mObjects.empty() ? nullptr : &p.mObjects.back(); };
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> t;
        std::string text;
        uint32_t a = 0, b = 0, c = 0;
        if (!Tokenize(line, t, error)) return fail(error);
        if (t.empty()) continue;
        const std::string& k = t[0];
        if (k == "package") {
            if (t.size() < 3 || !Quoted(t[1], p.mName) || !Quoted(t[2], p.mFile)) return fail("package \"Name\" \"File\"");
            if (t.size() == 5 && t[3] == "version" && Number(t[4], a)) p.mVersion = a;
            else if (t.size() != 3) return fail("package: bad version");
            haveHeader = true;
        } else if (k == "types") {
            for (size_t i = 1; i < t.size(); ++i) {
                if (t[i] == "auto") { autoTypes = true; continue; }
                size_t eq = t[i].find('=');
                if (eq == std::string::npos || !Number(t[i].substr(eq + 1), b)) return fail("types KIND=BYTES");
                FindKind(types, t[i].substr(0, eq), a);
                if (a == 0xFFFFFFFFu) return fail("unknown kind " + t[i].substr(0, eq));
                p.mTypes.emplace_back(a, b);
            }
        } else if (k == "library") {
            if (t.size() != 2 || !Quoted(t[1], text)) return fail("library \"Name\"");
            p.mLibraries.push_back(text);
        } else if (k == "libref") {
            if (t.size() != 4 || !Number(t[1], a) || !Number(t[3], c)) return fail("libref REFID KEY GUID");
            if (Quoted(t[2], text)) b = FEHashUpper(text.c_str());
            else if (!Number(t[2], b)) return fail("libref: bad key");
            p.mLibRefs.U32(a);
            p.mLibRefs.U32(b);
            p.mLibRefs.U32(c);
            p.mHasLibRefs = true;
        } else if (k == "resource") {
            if (t.size() != 5 || !Number(t[1], a) || !Quoted(t[2], text) || !Number(t[3], b) || !Number(t[4], c))
                return fail("resource ID \"name\" TYPE WORD");
            p.mRequests.U32(a);
            // Taken before the name is appended, so it is the name's own start in the pool. In the
            // sample "tex_a" gets 0 and "tex_b" 6, five letters and a terminator on. A repeated
            // name is stored again.
            p.mRequests.U32(uint32_t(p.mNames.size()));
            p.mRequests.U32(b);
            p.mRequests.U32(c);
            p.mRequests.U32(0);
            p.mRequests.U32(0);
            p.mNames += text;
            p.mNames.push_back('\0');
            ++p.mNumRequests;
        } else if (k == "buttons") {
            if (t.size() != 2 || !Number(t[1], a)) return fail("buttons N");
            p.mButtons = a;
        } else if (k == "object") {
            if (t.size() < 2 || t.size() > 3) return fail("object KIND [NAME | #HASH]");
            Object o;
            o.mType = FindKind(types, t[1], a);
            if (a == 0xFFFFFFFFu) return fail("unknown kind " + t[1]);
            o.mSubs.push_back(SubChunk{Fng::kObjectData, ByteWriter()});
            ByteWriter w;
            w.U32(a);
            Tag(o.mSubs[0].mTags, Fng::kObjType, w.Bytes());
            if (t.size() == 3) {
                ByteWriter n;
                if (t[2][0] == '#') {
                    if (!Number(t[2].substr(1), b)) return fail("bad hash " + t[2]);
                    n.U32(b);
                    Tag(o.mSubs[0].mTags, Fng::kObjHash, n.Bytes());
                } else {
                    if (!Quoted(t[2], text)) text = t[2];
                    n.CString(text);
                    Tag(o.mSubs[0].mTags, Fng::kObjName, n.Bytes());
                }
            }
            // Must come before the push_back, which may move the objects and leave this pointer
            // dangling.
            if (Object* last = object()) FinishObject(*last);
            p.mObjects.push_back(std::move(o));
            tags = &p.mObjects.back().mSubs[0].mTags;
        } else if (k == "field") {
            Object* o = object();
            if (!o || !o->mType) return fail("field outside an object of a type-library kind");
            if (t.size() < 3) return fail("field NAME VALUES...");
            std::string name;
            if (!Quoted(t[1], name)) name = t[1];
            const FEFieldNode* f = o->mType->GetField(name.c_str());
            if (!f) return fail("kind " + std::string(o->mType->GetName()) + " has no field " + name);
            // The first "field" line fills the whole block with the type's defaults, so fields
            // never mentioned keep theirs. Later lines only overwrite their own bytes.
            if (o->mData.empty()) {
                o->mData.assign(o->mType->GetTypeSize(), 0);
                for (FEMinNode* n = o->mType->mFields.GetHead(); n; n = n->mNext) {
                    const FEFieldNode* d = static_cast<const FEFieldNode*>(n);
                    d->GetDefault(o->mData.data() + d->mFieldOffset);
                }
            }
            ByteWriter v;
            if (!Values(t, 2, v, error)) return fail(error);
            // The match must be exact, which also keeps the copy below within the field. Three
            // floats make 12 bytes, so a field of 16 bytes refuses them.
            if (v.Size() != f->mFieldSize) return fail("field " + name + " takes " + std::to_string(f->mFieldSize) + " bytes");
            std::memcpy(o->mData.data() + f->mFieldOffset, v.Data(), v.Size());
            o->mHasFields = true;
        } else if (k == "responses" || k == "script") {
            Object* o = object();
            if (!o) return fail(k + " outside an object");
            o->mSubs.push_back(SubChunk{k == "script" ? Fng::kScript : Fng::kObjectResponses, ByteWriter()});
            tags = &o->mSubs.back().mTags;
            if (k == "script" && t.size() == 2) {
                ByteWriter n;
                if (!Value(t[1], n, error)) return fail(error);
                Tag(*tags, Fng::kScrName, n.Bytes());
            }
        } else if (k == "track") {
            Object* o = object();
            if (!o || !o->mType || t.size() < 4 || t.size() > 5) return fail("track FIELD INTERP LENGTH [ACTION]");
            std::string name;
            if (!Quoted(t[1], name)) name = t[1];
            const FEFieldNode* f = o->mType->GetField(name.c_str());
            if (!f) return fail("kind " + std::string(o->mType->GetName()) + " has no field " + name);
            if (!Number(t[2], a) || !Number(t[3], b) || (t.size() == 5 && !Number(t[4], c))) return fail("track: bad number");
            ByteWriter w;
            w.U8(uint8_t(f->mFieldType));
            w.U8(uint8_t(f->mFieldSize));
            w.U8(uint8_t(a));
            w.U8(uint8_t(t.size() == 5 ? c : 0));
            w.U32(b);
            Tag(*tags, Fng::kTrackInfo, w.Bytes());
            ByteWriter offset;
            // Stored as a count of 4-byte words: a field at byte 16 gives 4. One byte reaches
            // offsets up to 1020.
            offset.U8(uint8_t(f->mFieldOffset / 4));
            Tag(*tags, Fng::kTrackOffset, offset.Bytes());
        } else if (k == "package-responses") {
            // A second such line starts the list afresh and drops what the first had gathered;
            // "targets" behaves the same.
            p.mPackageResponses.emplace();
            tags = &*p.mPackageResponses;
        } else if (k == "targets") {
            p.mTargets.emplace();
            tags = &*p.mTargets;
        } else if (k == "raw") {
            if (t.size() < 2 || t[1].size() != 4) return fail("raw CHNK VALUES...");
            ByteWriter w;
            if (!Values(t, 2, w, error)) return fail(error);
            p.mRaw.emplace_back(Fng::ChunkId(uint8_t(t[1][0]), uint8_t(t[1][1]), uint8_t(t[1][2]), uint8_t(t[1][3])), std::move(w));
        } else if (k.size() == 2) {
            if (!tags) return fail("tag " + k + " outside a tag list");
            ByteWriter w;
            if (!Values(t, 1, w, error)) return fail(error);
            if (w.Size() > 0xFFFF) return fail("tag " + k + " longer than 65535 bytes");
            // The first letter is the low byte: "OP" is 0x4F | 0x50 << 8 = 0x504F. The casts keep
            // characters above 0x7F from spreading their sign bit.
            Tag(*tags, uint16_t(uint8_t(k[0]) | uint8_t(k[1]) << 8), w.Bytes());
        } else {
            return fail("unknown item '" + k + "'");
        }
    }
    if (!haveHeader) return fail("no package line");
    // out is assigned only here, so a failed call leaves the caller's bytes as they were and sets
    // error instead.
    out = Assemble(p, types, autoTypes);
    return true;
}

// The file's bytes go in as they are, with no hash word in front as the compressed form has.
std::vector<uint8_t> FngPlainChunkPayload(const std::vector<uint8_t>& fng) { return fng; }

std::vector<uint8_t> FngCompressedChunkPayload(const std::vector<uint8_t>& fng) {
    constexpr size_t kNameOffset = 40; // the package name, after the root and header chunk heads and five words
    // The two chunk heads take 8 bytes each and the header's six words 24, together 40; a change
    // to the header in Assemble must be carried over here. The name is hashed only if a terminator
    // lies within the buffer, since the hash reads up to it. Otherwise the word stays 0.
    uint32_t hash = 0;
    if (fng.size() > kNameOffset && std::memchr(fng.data() + kNameOffset, '\0', fng.size() - kNameOffset))
        hash = FEHashUpper(reinterpret_cast<const char*>(fng.data() + kNameOffset));
    ByteWriter w;
    w.U32(hash);
    w.Raw(LZCompressBytes(fng));
    return w.Bytes();
}

std::string FngFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it works on a copy and the original is left
    // for the writing pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string out(length > 0 ? size_t(length) : 0, '\0');
    // The extra byte lets the terminator land on the string's own. A formatting error gives a
    // negative length and so an empty string.
    if (length > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}

} // namespace kltools
