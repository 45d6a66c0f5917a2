#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace vek {

// The memo file of a .dbf: dBase III and IV .dbt, FoxPro .fpt. Blocks are read where a
// record points, never beyond the file's end.
class DbfMemo {
public:
    enum class Form { DBase3, DBase4, FoxPro };

    // The memo file beside dbfPath (any case of .dbt/.fpt); false when there is none.
    bool open(const QString &dbfPath, Form form);
    bool isOpen() const { return m_file.isOpen(); }
    // The bytes of the memo that starts at block; nothing for block 0 or out of the file.
    std::optional<QByteArray> read(quint32 block);

private:
    QFile m_file;
    Form m_form = Form::DBase3;
    quint32 m_blockSize = 512;
};

} // namespace vek
