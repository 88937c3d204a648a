/*
 * Fills the slot array that find probes: each word is lower-cased, hashed the same way find hashes
 * it, and stored at the first free slot from its hash.
 */
#include "platform/codeview/LexKeywords.h"

#include <stdexcept>

namespace qavi::codeview {

KeywordTable::KeywordTable(std::initializer_list<Entry> entries) {
    // A power of two at least four times the entry count, so find always meets an empty slot; 20
    // entries give 128.
    size_t size = 16;
    while (size < entries.size() * 4) size *= 2;
    slots_.resize(size);
    mask_ = static_cast<uint32_t>(size - 1);
    for (const Entry& e : entries) {
        if (e.word.empty() || e.word.size() > kMaxLen || e.id == 0)
            throw std::logic_error("bad keyword table entry");
        uint32_t h = static_cast<uint32_t>(e.word.size());
        for (char c : e.word) h = h * 31u + kLowerAscii[static_cast<unsigned char>(c)];
        uint32_t i = h & mask_;
        while (slots_[i].len != 0) i = (i + 1) & mask_;
        Slot& s = slots_[i];
        for (size_t k = 0; k < e.word.size(); ++k)
            s.text[k] = static_cast<char>(kLowerAscii[static_cast<unsigned char>(e.word[k])]);
        s.len = static_cast<uint8_t>(e.word.size());
        s.id = e.id;
    }
}

}  // namespace qavi::codeview
