// Lays out sequence records through the shared head definitions; the arrays
// behind each head follow the format's order.
#include "tools/events/event_seq_writer.h"

#include "foundation/base/name_hash.h"
#include "tools/common/byte_writer.h"

#include <algorithm>

namespace kltools {
namespace {

using namespace EventSys::Data;

struct HeadWriter {
    ByteWriter& mOut;
    void operator()(uint32_t& v) { mOut.U32(v); }
    void operator()(float& v) { mOut.F32(v); }
};

// The head is taken by value because the visitor binds to non-const references, which a temporary
// could not supply. The callers can then build the head in the call.
template <class Head>
void Put(ByteWriter& out, Head head) {
    HeadWriter writer{out};
    Fields(writer, head);
}

// Fills `tree` (implicit-tree order) from `sorted` (ascending).
template <class T>
void FillTree(const std::vector<T>& sorted, std::vector<T>& tree, size_t node, size_t& next) {
    // Ends the recursion below the leaves. The tree must already have as many elements as the
    // sorted list.
    if (node >= sorted.size()) return;
    // An in-order walk: the left subtree takes the smaller values, then the node, then the right
    // subtree. Sorted 1, 2, 3, 4 becomes 3, 2, 4, 1, with the children of node n at 2n + 1 and 2n
    // + 2.
    FillTree(sorted, tree, 2 * node + 1, next);
    tree[node] = sorted[next++];
    FillTree(sorted, tree, 2 * node + 2, next);
}

} // namespace

std::vector<uint8_t> WriteExpression(const std::vector<uint8_t>& codes, const std::vector<uint32_t>& operands) {
    ByteWriter out;
    Put(out, ExpressionHead{uint32_t(codes.size()), uint32_t(operands.size())});
    // The operand words go ahead of the codes, so an odd number of code bytes cannot shift them
    // off a 4-byte offset.
    for (uint32_t w : operands) out.U32(w);
    out.Raw(codes);
    return out.Take();
}

// Each type has its own counter starting at 0, so the second "eA" entry gets index 1 however many
// entries of other types lie between. The tag is fixed here and does not depend on where the entry
// ends up in the block.
uint32_t EventSeqBuilder::Add(const char (&type)[3], std::vector<uint8_t> payload) {
    const uint32_t typeWord = EventSys::Pipe::PipeIndexedType(type);
    auto it = std::find_if(mIndices.begin(), mIndices.end(), [&](const auto& p) { return p.first == typeWord; });
    if (it == mIndices.end()) it = mIndices.insert(mIndices.end(), {typeWord, 0});
    EventBlockEntry e;
    e.mTag = EventBlockIndexedTag(type, it->second++);
    e.mIndexed = true;
    e.mPayload = std::move(payload);
    mEntries.push_back(std::move(e));
    // Read from the stored entry, since e has been moved from.
    return mEntries.back().mTag;
}

uint32_t EventSeqBuilder::AddRaw(const char (&type)[3], std::vector<uint8_t> payload) { return Add(type, std::move(payload)); }

uint32_t EventSeqBuilder::AddText(const std::string& text) {
    ByteWriter out;
    out.CString(text);
    return Add("St", out.Take());
}

uint32_t EventSeqBuilder::AddEventList(const std::vector<SeqEventRecord>& events) {
    ByteWriter out;
    out.U32(uint32_t(events.size()));
    // The count and these 12 zeros form the 16-byte list header. The offsets below count it as
    // sizeof(EventList), so the two must agree.
    out.Fill(0, 12);
    // Records follow the entries, one after another (they keep no alignment).
    uint32_t recordAt = uint32_t(sizeof(EventList) + events.size() * sizeof(EventListEntry));
    for (size_t i = 0; i < events.size(); ++i) {
        const uint32_t entryAt = uint32_t(sizeof(EventList) + i * sizeof(EventListEntry));
        // The record's location is relative to its own entry, not to the list. With a 16-byte
        // header and 16-byte entries, two events put the first record at 48, so the entry at 16
        // stores 32. If that record has 4 field bytes, the second one is at 56 and the entry at 32
        // stores 24.
        EventListEntry entry{events[i].mKey, 0, recordAt - entryAt, 0};
        HeadWriter writer{out};
        Fields(writer, entry);
        // The extra 4 bytes are the record's key, written ahead of its fields.
        recordAt += uint32_t(4 + events[i].mFields.size());
    }
    for (const SeqEventRecord& r : events) {
        out.U32(r.mKey);
        out.Raw(r.mFields);
    }
    return Add("el", out.Take());
}

uint32_t EventSeqBuilder::AddAction(float duration, std::vector<TagList> tags, std::vector<TimedList> times) {
    std::stable_sort(tags.begin(), tags.end(), [](const TagList& a, const TagList& b) { return a.mKey < b.mKey; });
    std::stable_sort(times.begin(), times.end(), [](const TimedList& a, const TimedList& b) { return a.mTime < b.mTime; });
    ByteWriter out;
    Put(out, EventSeqActionHead{0, uint32_t(tags.size()), uint32_t(times.size()), duration});
    // Keys, times and lists are separate arrays matched by index, so sorting has to be finished
    // before the first is written. Two tags and three times give 2 keys, 3 times, 2 tag lists and
    // 3 timed lists.
    for (const TagList& t : tags) out.U32(t.mKey);
    for (const TimedList& t : times) out.F32(t.mTime);
    for (const TagList& t : tags) out.U32(t.mList);
    for (const TimedList& t : times) out.U32(t.mList);
    return Add("eA", out.Take());
}

uint32_t EventSeqBuilder::AddFilter(std::vector<Variable> variables, const std::vector<uint8_t>& codes,
                                    const std::vector<uint32_t>& operands) {
    // Padded before the head is written, so the size in the head includes the padding and the
    // parameter blocks begin on a 4-byte offset.
    std::vector<uint8_t> expression = WriteExpression(codes, operands);
    while (expression.size() % 4 != 0) expression.push_back(0);

    std::vector<uint32_t> offsets;
    uint32_t staticSize = 0;
    for (const Variable& v : variables) {
        // Offsets follow the caller's order, the same order in which the parameter blocks are
        // written at the end. Sizes 4, 0 and 6 give offsets 0, 4 and 4, so an empty block shares
        // its offset with the next.
        offsets.push_back(staticSize);
        staticSize += uint32_t((v.mParameters.size() + 3) / 4 * 4);
    }
    std::vector<QueryDesc> sorted;
    for (size_t i = 0; i < variables.size(); ++i) {
        const Variable& v = variables[i];
        // Each description carries its own offset, so sorting and tree order can move it without
        // moving its parameters.
        sorted.push_back(QueryDesc{v.mQueryKey, v.mVariableKey, v.mFirstValue, v.mNumValues, offsets[i]});
    }
    // This sort is not stable, so variables that share a key have no fixed order.
    std::sort(sorted.begin(), sorted.end(),
              [](const QueryDesc& a, const QueryDesc& b) { return a.mVariableKey < b.mVariableKey; });
    std::vector<QueryDesc> tree(sorted.size());
    size_t next = 0;
    FillTree(sorted, tree, 0, next);

    ByteWriter out;
    Put(out, StimulusFilterHead{uint32_t(variables.size()), 0, uint32_t(expression.size()), 0});
    for (QueryDesc q : tree) {
        HeadWriter writer{out};
        Fields(writer, q);
    }
    out.Raw(expression);
    for (const Variable& v : variables) {
        out.Raw(v.mParameters);
        // Aligns the position in the whole payload. That matches the offsets computed above,
        // because everything ahead of the blocks is a multiple of 4 bytes long.
        out.Align(4);
    }
    return Add("sf", out.Take());
}

uint32_t EventSeqBuilder::AddState(std::vector<Response> responses, uint32_t entryAction, uint32_t entryFlags,
                                   uint32_t filter) {
    std::stable_sort(responses.begin(), responses.end(),
                     [](const Response& a, const Response& b) { return a.mStimulus < b.mStimulus; });
    ByteWriter out;
    Put(out, EventSeqStateHead{uint32_t(responses.size()), filter, entryAction, entryFlags});
    // The stimuli stand alone in one array, followed by the next-state and action pairs. Entry i
    // of one belongs to entry i of the other, and responses with equal stimuli keep the order they
    // were given in.
    for (const Response& r : responses) out.U32(r.mStimulus);
    for (const Response& r : responses) Put(out, EventSeqResponse{r.mNextState, r.mAction});
    return Add("eT", out.Take());
}

uint32_t EventSeqBuilder::AddSystem(uint32_t initialState, uint32_t fallbackState, std::vector<Keyed> states) {
    std::stable_sort(states.begin(), states.end(), [](const Keyed& a, const Keyed& b) { return a.mKey < b.mKey; });
    ByteWriter out;
    Put(out, EventSeqSystemHead{initialState, fallbackState, uint32_t(states.size())});
    for (const Keyed& s : states) out.U32(s.mKey);
    for (const Keyed& s : states) out.U32(s.mTag);
    return Add("eS", out.Take());
}

uint32_t EventSeqBuilder::AddEngine(const std::string& name, std::vector<Keyed> systems) {
    // The name becomes an entry of its own first, because the engine's head stores its tag.
    const uint32_t nameTag = AddText(name);
    std::stable_sort(systems.begin(), systems.end(), [](const Keyed& a, const Keyed& b) { return a.mKey < b.mKey; });
    ByteWriter out;
    Put(out, EventSeqEngineHead{nameTag, uint32_t(systems.size()), 0});
    for (const Keyed& s : systems) out.U32(s.mKey);
    for (const Keyed& s : systems) out.U32(s.mTag);
    return Add("eE", out.Take());
}

EventBlockGroup EventSeqBuilder::Group() const {
    EventBlockGroup root;
    root.mSorted = true;
    root.mEntries = mEntries;
    // Sorts the copy and leaves mEntries in the order of the Add calls, so more entries can be
    // added after a call to Group. References stay valid, since they hold tags and not positions.
    std::stable_sort(root.mEntries.begin(), root.mEntries.end(),
                     [](const EventBlockEntry& a, const EventBlockEntry& b) { return a.mTag < b.mTag; });
    return root;
}

void WriteEventSequenceChunk(ChunkWriter& out, const std::vector<uint8_t>& block) {
    out.Begin(kChunkEventSequenceBlock);
    // The padding comes after Begin and so belongs to the chunk's payload. The size written next
    // counts the block alone, without padding or block header.
    out.Out().Align(16);
    out.Out().U32(uint32_t(block.size()));
    out.Out().U32(0);
    out.Out().U32(0); // flags: not yet registered
    out.Out().U32(0);
    out.Out().Raw(block);
    out.End();
}

void WriteEventSequenceContainer(ChunkWriter& out, const std::vector<std::vector<uint8_t>>& blocks) {
    out.Begin(kChunkEventSequenceContainer);
    // The block chunks are written between the container's Begin and End, which nests them inside
    // it. An empty list leaves a container with no block chunks.
    for (const std::vector<uint8_t>& block : blocks) WriteEventSequenceChunk(out, block);
    out.End();
}

} // namespace kltools
