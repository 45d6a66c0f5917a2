#pragma once

// What the fuzz targets share: a failed check aborts, so that libFuzzer keeps the input
// (and the corpus replay fails on it), and the input is cut into texts.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vek::fuzz {

[[noreturn]] inline void fail(const char *target, const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", target, what.toLocal8Bit().constData());
    std::abort();
}

inline void check(bool ok, const char *target, const QString &what)
{
    if (!ok)
        fail(target, what);
}

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as UTF-8 text cut at its first parts - 1 line feeds; the last part keeps any
// further ones. Always parts texts, the missing ones empty.
inline QStringList splitInput(const uint8_t *data, size_t size, int parts)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList out;
    qsizetype from = 0;
    for (int i = 0; i + 1 < parts; ++i) {
        const qsizetype lf = text.indexOf(u'\n', from);
        if (lf < 0) {
            out << text.mid(from);
            from = text.size();
            continue;
        }
        out << text.mid(from, lf - from);
        from = lf + 1;
    }
    out << text.mid(from);
    return out;
}

} // namespace vek::fuzz
