#pragma once

#include <QByteArray>
#include <QString>
#include <list>

struct zip;

namespace vek {

// A new zip package (an OOXML document) written through libzip: parts are added in
// memory and the file is written whole by commit(); nothing is left when it fails or
// the writer is dropped unfinished.
class ZipWriter {
public:
    explicit ZipWriter(const QString &path);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool add(const QString &name, QByteArray data);
    bool commit();
    QString errorString() const { return m_error; }

private:
    void fail();

    QString m_path;
    zip *m_zip = nullptr;
    std::list<QByteArray> m_parts; // libzip reads them when the file is closed
    QString m_error;
};

} // namespace vek
