#pragma once

#include "BlobField.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace vek {

class Prompter;
class RecordSet;

// Changes the binary fields of the current record: a file stored byte for byte (its
// extension into the attachment's companion column), a field emptied, a picture written
// back. Each change puts the record into edit state through beginEdit first; saving is
// left to the window, as for any other change.
class BlobEditor {
public:
    // Files above this size are stored only after the user agreed.
    static constexpr qint64 kAskAboveBytes = 50LL * 1024 * 1024;

    // beginEdit: puts a browsed record into edit state by the window's rules; false when
    // refused. Empty: RecordSet::edit().
    BlobEditor(RecordSet &rs, Prompter &prompter, std::function<bool()> beginEdit = {});

    // Loads the file at path into f. False (told to the user) when it cannot be read, the
    // user declined a large file, or the record could not be edited.
    bool storeFile(const BlobField &f, const QString &path);
    // Stores bytes with extension (the companion column takes it when there is one).
    bool storeBytes(const BlobField &f, const QByteArray &bytes, const QString &extension);
    // Empties f and its companion column.
    bool clear(const BlobField &f);
    // Puts bytes into field only when they differ from what it holds, so a picture that
    // was merely shown is not encoded and written again. True when it wrote.
    bool writeBackIfChanged(const QString &field, const QByteArray &bytes);

    // The stored extension of f in the current record (".doc" for a field without a
    // companion column), not yet cleaned.
    QString extensionOf(const BlobField &f) const;

private:
    bool beginEdit();

    RecordSet &m_rs;
    Prompter &m_prompter;
    std::function<bool()> m_beginEdit;
};

} // namespace vek
