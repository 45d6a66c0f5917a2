#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct zip;
struct zip_file;

namespace vek {

// The parts of a zip package (an OOXML workbook), read through libzip. Every size is
// bounded, so a part that unpacks without end (a zip bomb) stops at the bound.
class ZipPackage {
public:
    explicit ZipPackage(const QString &path); // throws SourceError
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    bool contains(const QString &name) const;
    // A whole part, up to limit bytes; nothing when it is missing or longer.
    std::optional<QByteArray> read(const QString &name, qint64 limit = 256 * 1024 * 1024) const;

    // A part read piece by piece.
    class Stream {
    public:
        Stream(const ZipPackage &package, const QString &name);
        ~Stream();
        Stream(const Stream &) = delete;
        Stream &operator=(const Stream &) = delete;
        bool isOpen() const { return m_file != nullptr; }
        // The next bytes, at most max; empty at the end. Throws on a damaged part.
        QByteArray read(qint64 max);

    private:
        const ZipPackage &m_package;
        zip_file *m_file = nullptr;
    };

    QString path() const { return m_path; }

private:
    QString m_path;
    zip *m_zip = nullptr;
};

} // namespace vek
