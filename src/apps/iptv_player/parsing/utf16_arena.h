#pragma once
// Many short strings in one allocation. A playlist of 100,000 entries keeps about half a
// million texts (names, addresses, logos, guide ids); allocating each on its own costs more
// than reading the whole file. The arena decodes them one after another into a single UTF-16
// buffer, each followed by a terminating zero, and hands out QStrings that share that buffer
// by reference count. They behave as ordinary QStrings: changing one copies it out first
// (the buffer is shared), and the buffer is freed with the last string that points into it.
#include <QString>

class Utf16Arena
{
public:
    // The room that `count` texts of `utf8Bytes` UTF-8 bytes in all need: a UTF-8 text never
    // takes more UTF-16 units than it has bytes, plus one unit each for the terminating zero.
    static qsizetype unitsFor(qsizetype utf8Bytes, qsizetype count) { return utf8Bytes + count; }

    explicit Utf16Arena(qsizetype units);
    Utf16Arena(const Utf16Arena &) = delete;
    Utf16Arena &operator=(const Utf16Arena &) = delete;

    // Fills one range of the arena with up to `count` texts. Writers on distinct ranges may run
    // on different threads at once: each takes its references to the buffer in one step.
    class Writer
    {
    public:
        Writer(const Writer &) = delete;
        Writer &operator=(const Writer &) = delete;
        ~Writer();

        // The text of valid UTF-8 bytes [b, e) as a string inside the arena. It must fit in the
        // writer's range and be one of the `count` texts asked for.
        QString take(const char *b, const char *e);

    private:
        friend class Utf16Arena;
        Writer(QTypedArrayData<char16_t> *header, char16_t *begin, char16_t *limit, qsizetype count);
        QTypedArrayData<char16_t> *m_header;
        char16_t *m_cursor;
        char16_t *m_limit;
        qsizetype m_unusedRefs;
    };

    // A writer for units [offset, offset + units) of the arena and at most `count` texts.
    Writer writer(qsizetype offset, qsizetype units, qsizetype count);

private:
    QString m_storage;
    char16_t *m_begin = nullptr;
    qsizetype m_units = 0;
};

namespace Utf8Decode {
// Writes the UTF-16 form of valid UTF-8 bytes [b, e) at out; returns the end of what was written.
char16_t *toUtf16(const char *b, const char *e, char16_t *out);
} // namespace Utf8Decode
