#pragma once

#include <QString>
#include <QStringDecoder>

namespace vek {

// Decodes many short UTF-8 texts into a few shared blocks. Each text comes out as a QString
// of its own to every caller, but the texts of a page of rows share one allocation (held
// by reference count, freed with the last of them) instead of costing one each.
// A text is a slice of its block, ended by a nul like any QString's data: a change to it
// copies it first while others share the block, and once it is the block's only holder
// nobody else reads the memory around it.
class TextBlocks {
public:
    // Texts longer than this get an allocation of their own, so one long text does not
    // keep a block alive.
    static constexpr qsizetype kLongText = 512;
    static constexpr qsizetype kBlockChars = 4096;

    TextBlocks();
    ~TextBlocks();
    TextBlocks(const TextBlocks &) = delete;
    TextBlocks &operator=(const TextBlocks &) = delete;

    // The same text as QString::fromUtf8(bytes, size).
    QString fromUtf8(const char *bytes, qsizetype size);
    // The same text as QString::fromLatin1(chars, size).
    QString fromLatin1(const char *chars, qsizetype size);

private:
    // Where a text of up to units UTF-16 units goes, or nullptr when no block can be had.
    char16_t *room(qsizetype units);
    // The text of length units written at start, which room gave.
    QString take(char16_t *start, qsizetype length);

    QStringDecoder m_decoder;
    QString::DataPointer m_block; // the block being filled, one reference of its own
    qsizetype m_used = 0;
};

} // namespace vek
